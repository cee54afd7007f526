#pragma once
// A strict check of a JSON tree against a record's fields, for records that arrive from outside
// (downloaded player levels, the bodies of requests to the local server). The ordinary record
// reader forgives a value of the wrong kind by keeping the default; for a downloaded level that
// would build a different level than the one published, and a request would do something other
// than what was asked, so a value of the wrong kind refuses the whole record instead.
//
// Records checked this way write their field list once as a template,
//   template <class M> static void Map(M& m) { m.Field("a", &R::a).Field("b", &R::b); }
// which serves the ordinary reader and writer (engine::RecordMap) and this check alike.
// Missing keys and keys the record does not map are fine, as for the ordinary reader.
#include <string>
#include <string_view>

#include "engine/json/Json.h"
#include "engine/json/Record.h"

namespace engine {

template <class T>
bool CheckJsonShape(const Json& j, const std::string& where, std::string& why);

template <class R>
class ShapeCheck {
public:
    ShapeCheck(const Json& object, std::string where, std::string& why)
        : object_(object), where_(std::move(where)), why_(why) {}

    template <class T>
    ShapeCheck& Field(std::string_view name, T R::*) {
        if (!ok_) return *this;
        auto it = object_.find(name);
        if (it == object_.end()) return *this;
        std::string where = where_.empty() ? std::string(name) : where_ + "." + std::string(name);
        ok_ = CheckJsonShape<T>(*it, where, why_);
        return *this;
    }
    bool ok() const { return ok_; }

private:
    const Json& object_;
    std::string where_;
    std::string& why_;
    bool ok_ = true;
};

// True when every mapped value of `j` has the kind (and range) of its field; otherwise false with
// `why` naming the first offending value ("Config.SubParts[1].Subsection: expected an array ...").
template <class T>
bool CheckJsonShape(const Json& j, const std::string& where, std::string& why) {
    namespace rd = record_detail;
    if constexpr (rd::IsOptional<T>::value) {
        return j.is_null() || CheckJsonShape<typename T::value_type>(j, where, why);
    } else if constexpr (rd::IsVector<T>::value) {
        if (!j.is_array()) return why = where + ": expected an array, got " + j.type_name(), false;
        for (std::size_t i = 0; i < j.size(); ++i)
            if (!CheckJsonShape<typename T::value_type>(j[i], where + "[" + std::to_string(i) + "]", why)) return false;
        return true;
    } else if constexpr (rd::IsStringMap<T>::value) {
        if (!j.is_object()) return why = where + ": expected an object, got " + j.type_name(), false;
        for (const auto& [key, value] : j.items())
            if (!CheckJsonShape<typename T::mapped_type>(value, where + "[\"" + key + "\"]", why)) return false;
        return true;
    } else if constexpr (MappedRecord<T>) {
        if (!j.is_object())
            return why = (where.empty() ? std::string("the record") : where) + ": expected an object, got " + j.type_name(),
                   false;
        ShapeCheck<T> check(j, where, why);
        T::Map(check);
        return check.ok();
    } else {
        // Plain values: the ordinary reader's own test of kind and range, without its warning.
        T value{};
        std::string reason;
        if (rd::Read(j, value, rd::Path{}, reason)) return true;
        why = where + ": " + reason;
        return false;
    }
}

template <MappedRecord R>
bool CheckRecordShape(const Json& j, std::string& why) {
    return CheckJsonShape<R>(j, "", why);
}

}  // namespace engine
