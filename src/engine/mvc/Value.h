#pragma once
// The closed set of things a notification or an event carries. A handler reads the kind it
// expects; reading another kind is the sender's or the handler's mistake, so it logs one warning
// and yields the kind's default instead of throwing. Objects travel as Ref because they may be
// destroyed while a notification is being handled; anything richer travels as a shared record
// whose type is checked when it is read back.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Texture2D;

class Value {
public:
    enum class Kind {
        Null,
        Bool,
        Int,
        Double,
        String,
        Vector2,
        Vector3,
        Vector4,
        Quaternion,
        Color,
        Object,
        Texture,
        Record,
        List,
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : data_(b) {}
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    Value(T i) : data_(static_cast<std::int64_t>(i)) {}
    template <std::floating_point T>
    Value(T d) : data_(static_cast<double>(d)) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(std::string_view s) : data_(std::string(s)) {}
    Value(const char* s) : data_(std::string(s ? s : "")) {}
    // A raw pointer would otherwise become a bool; objects travel as Ref.
    template <class T>
        requires(!std::same_as<std::remove_cv_t<T>, char>)
    Value(T*) = delete;
    Value(const Vector2& v) : data_(v) {}
    Value(const Vector3& v) : data_(v) {}
    Value(const Vector4& v) : data_(v) {}
    Value(const Quaternion& q) : data_(q) {}
    Value(const Color& c) : data_(c) {}
    template <class T>
        requires std::derived_from<T, engine::Object>
    Value(const Ref<T>& object) : data_(Ref<engine::Object>(object)) {}
    Value(std::shared_ptr<Texture2D> texture) : data_(std::move(texture)) {}
    Value(std::vector<Value> list) : data_(std::make_shared<const std::vector<Value>>(std::move(list))) {}

    // A shared record of any class; AsRecord<T>() gives it back only as the same T.
    template <class T>
    static Value Record(std::shared_ptr<T> record) {
        Value v;
        v.data_ = RecordBox{std::type_index(typeid(T)), std::static_pointer_cast<const void>(std::move(record))};
        return v;
    }
    static Value List(std::vector<Value> items) { return Value(std::move(items)); }

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool IsNull() const { return kind() == Kind::Null; }
    static std::string_view KindName(Kind kind);

    bool AsBool() const;
    // Reads of Int outside the range of int are refused like a wrong kind.
    int AsInt() const;
    std::int64_t AsInt64() const;
    // An Int widens silently: a handler expecting a number need not care how it was written.
    double AsDouble() const;
    float AsFloat() const;
    // The empty string when the kind is wrong.
    const std::string& AsString() const;
    Vector2 AsVector2() const;
    Vector3 AsVector3() const;
    Vector4 AsVector4() const;
    Quaternion AsQuaternion() const;
    Color AsColor() const;

    // Null reads as "no object" without complaint, as does an object that has died since it was
    // sent; a live object of another class is a mistake and warns.
    template <class T = engine::Object>
    Ref<T> AsObject() const {
        if (IsNull()) return {};
        const auto* ref = std::get_if<Ref<engine::Object>>(&data_);
        if (!ref) {
            WarnKind("AsObject", Kind::Object);
            return {};
        }
        if (!*ref) return {};
        Ref<T> cast = RefCast<T>(*ref);
        if (!cast) WarnType("AsObject", typeid(T), typeid(*ref->get()));
        return cast;
    }

    // Null reads as no texture without complaint.
    std::shared_ptr<Texture2D> AsTexture() const;

    // Null reads as no record without complaint; a record of another class warns.
    template <class T>
    std::shared_ptr<T> AsRecord() const {
        if (IsNull()) return nullptr;
        const auto* box = std::get_if<RecordBox>(&data_);
        if (!box) {
            WarnKind("AsRecord", Kind::Record);
            return nullptr;
        }
        if (box->type != std::type_index(typeid(T))) {
            WarnType("AsRecord", typeid(T), box->type);
            return nullptr;
        }
        return std::const_pointer_cast<T>(std::static_pointer_cast<const T>(box->record));
    }
    // True when this is a record of class T (no warning either way).
    template <class T>
    bool HoldsRecord() const {
        const auto* box = std::get_if<RecordBox>(&data_);
        return box && box->type == std::type_index(typeid(T));
    }

    // An empty list when the kind is wrong.
    const std::vector<Value>& AsList() const;
    // The element at i of a list; a null value (with a warning) when out of range or not a list.
    const Value& At(std::size_t i) const;

private:
    struct RecordBox {
        std::type_index type;
        std::shared_ptr<const void> record;
    };
    // Alternatives are in Kind order: kind() is the index.
    using Data = std::variant<std::monostate, bool, std::int64_t, double, std::string, Vector2, Vector3, Vector4,
                              Quaternion, Color, Ref<engine::Object>, std::shared_ptr<Texture2D>, RecordBox,
                              std::shared_ptr<const std::vector<Value>>>;
    static_assert(std::variant_size_v<Data> == static_cast<std::size_t>(Kind::List) + 1);

    void WarnKind(std::string_view getter, Kind wanted) const;
    static void WarnType(std::string_view getter, std::type_index wanted, std::type_index held);

    Data data_;
};

}  // namespace engine
