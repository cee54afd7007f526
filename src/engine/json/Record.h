#pragma once
// Plain data structs (saves, tables, request and reply bodies) map to JSON through one list of
// their fields, written once in the struct:
//
//   struct SaveData {
//       int coin = 0;
//       std::optional<float> best;
//       std::vector<Stage> stages;
//       static void Map(engine::RecordMap<SaveData>& m) {
//           m.Field("coin", &SaveData::coin).Field("best", &SaveData::best).Field("stages", &SaveData::stages);
//       }
//   };
//
// Writing puts keys in field order so the text is byte-stable. Reading is forgiving in the
// way old saves and other clients need: a missing key keeps the field's default, and a key of
// the wrong kind (or a number the field cannot hold) is treated as missing, with a warning.
//
// Field types: bool, the integer types, float (written widened to double), double,
// std::string, engine::Json (taken as is), std::optional<T> (null when empty),
// std::vector<T>, std::map<std::string, T>, engine::OrderedMap<T> and nested records (anything with a static Map).
#include <cassert>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/json/Json.h"
#include "engine/json/JsonNumber.h"
#include "engine/json/JsonText.h"
#include "engine/json/OrderedMap.h"
#include "engine/log/Log.h"

namespace engine {

template <class R>
class RecordMap;

template <class T>
concept MappedRecord = requires(RecordMap<T>& m) { T::Map(m); };

namespace record_detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class T, class C, class A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};
template <class T>
struct IsStringMap<OrderedMap<T>> : std::true_type {};

template <class T>
inline constexpr bool kIsInteger = JsonIntegerField<T>;

// The field types Read maps (the list at the top of this file).
template <class T>
struct IsField : std::bool_constant<std::is_same_v<T, bool> || JsonNumberField<T> || std::is_same_v<T, std::string> ||
                                    std::is_same_v<T, Json> || MappedRecord<T>> {};
template <class T>
struct IsField<std::optional<T>> : IsField<T> {};
template <class T, class A>
struct IsField<std::vector<T, A>> : IsField<T> {};
template <class T, class C, class A>
struct IsField<std::map<std::string, T, C, A>> : IsField<T> {};
template <class T>
struct IsField<OrderedMap<T>> : IsField<T> {};

template <class T>
inline constexpr bool kAlwaysFalse = false;

// Where a value sits, for warnings: the caller's context plus "sub.list[2].x".
struct Path {
    std::string_view context;
    std::string field;
    Path Member(std::string_view name) const {
        return {context, field.empty() ? std::string(name) : field + "." + std::string(name)};
    }
    Path Element(std::size_t index) const { return {context, field + "[" + std::to_string(index) + "]"}; }
    Path Key(const std::string& key) const { return {context, field + "[\"" + key + "\"]"}; }
};

template <class T>
Json Write(const T& v);

template <class R>
Json WriteRecord(const R& r);

template <class R>
void ReadRecordFields(const Json& j, R& r, const Path& path);

template <class T>
Json Write(const T& v) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, double> || std::is_same_v<T, std::string> ||
                  std::is_same_v<T, Json>)
        return Json(v);
    else if constexpr (kIsInteger<T>)
        return Json(v);
    else if constexpr (std::is_same_v<T, float>)
        return Json(static_cast<double>(v));  // the widened value is what the bytes pin
    else if constexpr (IsOptional<T>::value)
        return v ? Write(*v) : Json(nullptr);
    else if constexpr (IsVector<T>::value) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(Write(static_cast<const typename T::value_type&>(e)));
        return a;
    } else if constexpr (IsStringMap<T>::value) {
        Json o = Json::object();
        for (const auto& [k, e] : v) o[k] = Write(e);
        return o;
    } else if constexpr (MappedRecord<T>)
        return WriteRecord(v);
    else
        static_assert(kAlwaysFalse<T>, "this field type has no JSON mapping");
}

// Reads `j` into `out`; on false `why` says what was wrong and `out` may be partly written
// (callers read into a copy). Nested records warn about their own fields and still succeed.
template <class T>
bool Read(const Json& j, T& out, const Path& path, std::string& why) {
    if constexpr (std::is_same_v<T, Json>) {
        out = j;
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return why = std::string("expected a boolean, got ") + j.type_name(), false;
        out = j.get<bool>();
        return true;
    } else if constexpr (JsonNumberField<T>) {
        switch (ReadJsonNumber(j, out)) {
            case JsonNumberFit::Fits: return true;
            case JsonNumberFit::NotANumber:
                why = std::string(kIsInteger<T> ? "expected an integer, got " : "expected a number, got ") + j.type_name();
                return false;
            case JsonNumberFit::NotWhole: why = "expected an integer, got " + WriteJson(j); return false;
            case JsonNumberFit::NotFinite: why = "expected a finite number"; return false;
            case JsonNumberFit::OutOfRange: why = "value " + WriteJson(j) + " is out of range"; return false;
        }
        return false;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return why = std::string("expected a string, got ") + j.type_name(), false;
        out = j.get_ref<const std::string&>();
        return true;
    } else if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        typename T::value_type v = out ? *out : typename T::value_type{};
        if (!Read(j, v, path, why)) return false;
        out = std::move(v);
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return why = std::string("expected an array, got ") + j.type_name(), false;
        T list;
        list.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            typename T::value_type e{};
            if (!Read(j[i], e, path.Element(i), why)) return why = "element " + std::to_string(i) + ": " + why, false;
            list.push_back(std::move(e));
        }
        out = std::move(list);
        return true;
    } else if constexpr (IsStringMap<T>::value) {
        if (!j.is_object()) return why = std::string("expected an object, got ") + j.type_name(), false;
        T map;
        for (const auto& [k, v] : j.items()) {
            typename T::mapped_type e{};
            if (!Read(v, e, path.Key(k), why)) return why = "key \"" + k + "\": " + why, false;
            map.emplace(k, std::move(e));
        }
        out = std::move(map);
        return true;
    } else if constexpr (MappedRecord<T>) {
        if (!j.is_object()) return why = std::string("expected an object, got ") + j.type_name(), false;
        ReadRecordFields(j, out, path);
        return true;
    } else {
        static_assert(kAlwaysFalse<T>, "this field type has no JSON mapping");
    }
}

}  // namespace record_detail

template <class R>
class RecordMap {
public:
    template <class T>
    RecordMap& Field(std::string_view name, T R::*member) {
        for ([[maybe_unused]] const auto& f : fields_) assert(f.name != name && "field mapped twice");
        FieldEntry f;
        f.name = std::string(name);
        f.write = [member](const R& r) { return record_detail::Write(r.*member); };
        f.read = [member](const Json& j, R& r, const record_detail::Path& path) {
            // Read into a copy so a rejected value leaves the default (or nested defaults) intact.
            T value = r.*member;
            std::string why;
            if (record_detail::Read(j, value, path, why))
                r.*member = std::move(value);
            else
                Logf(LogLevel::Warning, "[{}] field '{}' {}; default kept", path.context, path.field, why);
        };
        fields_.push_back(std::move(f));
        return *this;
    }

    // Built once per record type from R::Map.
    static const RecordMap& Get() {
        static const RecordMap map = [] {
            RecordMap m;
            R::Map(m);
            return m;
        }();
        return map;
    }

    struct FieldEntry {
        std::string name;
        std::function<Json(const R&)> write;
        std::function<void(const Json&, R&, const record_detail::Path&)> read;
    };
    const std::vector<FieldEntry>& fields() const { return fields_; }

private:
    std::vector<FieldEntry> fields_;
};

namespace record_detail {

template <class R>
Json WriteRecord(const R& r) {
    Json o = Json::object();
    for (const auto& f : RecordMap<R>::Get().fields()) o[f.name] = f.write(r);
    return o;
}

template <class R>
void ReadRecordFields(const Json& j, R& r, const Path& path) {
    for (const auto& f : RecordMap<R>::Get().fields()) {
        auto it = j.find(f.name);
        if (it == j.end()) continue;
        f.read(*it, r, path.Member(f.name));
    }
}

}  // namespace record_detail

template <MappedRecord R>
Json ToJson(const R& r) {
    return record_detail::WriteRecord(r);
}

template <MappedRecord R>
std::string ToJsonText(const R& r) {
    return WriteJson(ToJson(r));
}

// False (with a warning) only when `j` is not an object; `r` is then untouched. Keys the
// record does not map are ignored.
template <MappedRecord R>
bool FromJson(const Json& j, R& r, std::string_view context) {
    if (!j.is_object()) {
        Logf(LogLevel::Warning, "[{}] expected an object, got {}", context, j.type_name());
        return false;
    }
    record_detail::ReadRecordFields(j, r, record_detail::Path{context, {}});
    return true;
}

template <class T>
concept RecordFieldType = record_detail::IsField<T>::value;

// One value read as a field of a record would be, for a reader that is not a record (a component
// property): false with `why` when it does not fit, and `out` is then untouched.
template <RecordFieldType T>
bool ReadJsonField(const Json& j, T& out, std::string& why, std::string_view context = {}) {
    T value = out;
    if (!record_detail::Read(j, value, record_detail::Path{context, {}}, why)) return false;
    out = std::move(value);
    return true;
}

}  // namespace engine
