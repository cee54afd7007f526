/*
 * Reads a variant value through typed getters that do not throw on a mismatch: they log a warning
 * and return a neutral default, so a caller gets something usable either way. Conversion is
 * narrow: an integer can be read as a double or float, but a double is not accepted as an integer.
 * Strings, lists and list elements come back by reference, either into the value itself or to one
 * of the constants below.
 */
#include "engine/mvc/Value.h"

#include <limits>

#include <fmt/format.h>

#include "engine/log/Log.h"
#include "engine/mvc/TypeName.h"

namespace engine {

namespace {
// Fallbacks for the getters that return references; a local object would be gone by the time the
// caller read it.
const std::string kEmptyString;
const std::vector<Value> kEmptyList;
const Value kNullValue;
}  // namespace

std::string_view Value::KindName(Kind kind) {
    switch (kind) {
        case Kind::Null: return "null";
        case Kind::Bool: return "bool";
        case Kind::Int: return "int";
        case Kind::Double: return "double";
        case Kind::String: return "string";
        case Kind::Vector2: return "Vector2";
        case Kind::Vector3: return "Vector3";
        case Kind::Vector4: return "Vector4";
        case Kind::Quaternion: return "Quaternion";
        case Kind::Color: return "Color";
        case Kind::Object: return "object";
        case Kind::Texture: return "texture";
        case Kind::Record: return "record";
        case Kind::List: return "list";
    }
    // Reached only by a kind outside the cases above.
    return "?";
}

// AsInt on a string value logs "[Value.AsInt] expected int, the value is string".
void Value::WarnKind(std::string_view getter, Kind wanted) const {
    LogWarning(fmt::format("[Value.{}] expected {}, the value is {}", getter, KindName(wanted), KindName(kind())));
}

void Value::WarnType(std::string_view getter, std::type_index wanted, std::type_index held) {
    LogWarning(fmt::format("[Value.{}] expected class {}, the value holds {}", getter, ReadableTypeName(wanted),
                           ReadableTypeName(held)));
}

bool Value::AsBool() const {
    if (const auto* b = std::get_if<bool>(&data_)) return *b;
    WarnKind("AsBool", Kind::Bool);
    return false;
}

int Value::AsInt() const {
    const auto* i = std::get_if<std::int64_t>(&data_);
    if (!i) {
        WarnKind("AsInt", Kind::Int);
        return 0;
    }
    // Integers are held as 64 bits. With a 32-bit int, 3000000000 exceeds the maximum of
    // 2147483647, so the result is 0 with a warning rather than a truncated number.
    if (*i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max()) {
        LogWarning(fmt::format("[Value.AsInt] {} does not fit an int", *i));
        return 0;
    }
    return static_cast<int>(*i);
}

std::int64_t Value::AsInt64() const {
    if (const auto* i = std::get_if<std::int64_t>(&data_)) return *i;
    WarnKind("AsInt64", Kind::Int);
    return 0;
}

double Value::AsDouble() const {
    if (const auto* d = std::get_if<double>(&data_)) return *d;
    // An integer 3 reads as 3.0 without a warning. Beyond 2^53 the result may be rounded:
    // 9007199254740993 becomes 9007199254740992.
    if (const auto* i = std::get_if<std::int64_t>(&data_)) return static_cast<double>(*i);
    WarnKind("AsDouble", Kind::Double);
    return 0.0;
}

float Value::AsFloat() const {
    if (const auto* d = std::get_if<double>(&data_)) return static_cast<float>(*d);
    // A float holds whole numbers exactly only up to 2^24, so 16777217 becomes 16777216.
    if (const auto* i = std::get_if<std::int64_t>(&data_)) return static_cast<float>(*i);
    WarnKind("AsFloat", Kind::Double);
    return 0.f;
}

const std::string& Value::AsString() const {
    // The reference points into this value, so copy the string if it must outlive the value or a
    // change to it.
    if (const auto* s = std::get_if<std::string>(&data_)) return *s;
    WarnKind("AsString", Kind::String);
    return kEmptyString;
}

Vector2 Value::AsVector2() const {
    if (const auto* v = std::get_if<Vector2>(&data_)) return *v;
    WarnKind("AsVector2", Kind::Vector2);
    return Vector2(0.f);
}

Vector3 Value::AsVector3() const {
    if (const auto* v = std::get_if<Vector3>(&data_)) return *v;
    WarnKind("AsVector3", Kind::Vector3);
    return Vector3(0.f);
}

Vector4 Value::AsVector4() const {
    if (const auto* v = std::get_if<Vector4>(&data_)) return *v;
    WarnKind("AsVector4", Kind::Vector4);
    return Vector4(0.f);
}

Quaternion Value::AsQuaternion() const {
    if (const auto* q = std::get_if<Quaternion>(&data_)) return *q;
    WarnKind("AsQuaternion", Kind::Quaternion);
    // Unlike the vector fallbacks this is not all zeros; the leading 1 gives it unit length.
    return Quaternion(1.f, 0.f, 0.f, 0.f);
}

Color Value::AsColor() const {
    if (const auto* c = std::get_if<Color>(&data_)) return *c;
    WarnKind("AsColor", Kind::Color);
    return Color();
}

std::shared_ptr<Texture2D> Value::AsTexture() const {
    // Null is a valid way to say "no texture", so it passes without the warning that other kinds
    // get.
    if (IsNull()) return nullptr;
    if (const auto* t = std::get_if<std::shared_ptr<Texture2D>>(&data_)) return *t;
    WarnKind("AsTexture", Kind::Texture);
    return nullptr;
}

const std::vector<Value>& Value::AsList() const {
    // The first dereference reaches the shared_ptr inside the variant, the second the list it
    // shares.
    if (const auto* l = std::get_if<std::shared_ptr<const std::vector<Value>>>(&data_)) return **l;
    WarnKind("AsList", Kind::List);
    return kEmptyList;
}

const Value& Value::At(std::size_t i) const {
    const auto* l = std::get_if<std::shared_ptr<const std::vector<Value>>>(&data_);
    if (!l) {
        WarnKind("At", Kind::List);
        return kNullValue;
    }
    // Index 3 in a list of 3 is already outside. A negative number passed as the index wraps to a
    // huge one and is caught here too.
    if (i >= (*l)->size()) {
        LogWarning(fmt::format("[Value.At] index {} is outside a list of {}", i, (*l)->size()));
        // Calls can be chained on this: At(5).AsInt() on a short list warns twice and gives 0.
        return kNullValue;
    }
    return (**l)[i];
}

}  // namespace engine
