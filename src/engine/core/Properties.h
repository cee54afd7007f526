#pragma once
// One property table per component class. The same table drives template loading, run-time
// cloning, the content check and page-view binding, so a class lists its fields once:
//
//   static void Describe(engine::Properties<UILoginPage>& p) {
//       p.Ref("btnLogin", &UILoginPage::btnLogin).Float("speed", &UILoginPage::speed);
//   }
//
// A field whose property takes its name from the member names it once, the kind following the
// field's type (the form for page views, whose property names are the widget fields' names):
//
//   static void Describe(engine::Properties<UIDialogPage>& p) {
//       JOINERY_FIELDS(p, UIDialogPage, text_title, btn_ok, btn_close);
//   }
//
// Value properties read and write JSON; object references are written in templates as
// "relative/path:Type" (resolved against the component's own object after the whole tree
// exists; "" or "." is the object itself, "Type" may be omitted for a GameObject); asset
// properties are written "bundle:path" and resolved through the asset layer.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/json/Json.h"
#include "engine/json/Record.h"

namespace engine {

class Component;
class GameObject;

enum class PropKind { Bool, Int, Float, String, Vector2, Vector3, Vector4, Quaternion, Color, Json, ObjectRef, ObjectRefList, Asset };

struct PropertyInfo {
    std::string name;
    PropKind kind = PropKind::Int;
    // ObjectRef/ObjectRefList: the referenced class's type name ("GameObject", "Transform" or a
    // registered component). Asset: the asset class's kind name (e.g. "Sprite", "Texture2D").
    std::string refType;
    std::type_index cppType = typeid(void);  // referenced or asset C++ type

    // Values: read returns false when the JSON has the wrong type (the field keeps its value).
    std::function<bool(Component&, const Json&)> read;
    std::function<Json(const Component&)> write;
    // Object references (a single reference uses a list of one).
    std::function<void(Component&, const std::vector<Ref<Object>>&)> setRefs;
    std::function<std::vector<Ref<Object>>(const Component&)> getRefs;
    // Assets are shared pointers; cloning shares them.
    std::function<void(Component&, std::shared_ptr<void>)> setAsset;
    std::function<std::shared_ptr<void>(const Component&)> getAsset;
    // Values and assets: field copy from another component of the same class.
    std::function<void(Component& dst, const Component& src)> copy;
};

// Converts a JSON value to a field; false when the JSON is of the wrong kind, or a number the
// field cannot hold (an int field refuses 2.5 and 1e20 but takes 3.0).
bool ReadJsonValue(const Json& j, bool& out);
bool ReadJsonValue(const Json& j, int& out);
bool ReadJsonValue(const Json& j, float& out);
bool ReadJsonValue(const Json& j, std::string& out);
bool ReadJsonValue(const Json& j, Vector2& out);  // [x, y]
bool ReadJsonValue(const Json& j, Vector3& out);  // [x, y, z]
bool ReadJsonValue(const Json& j, Vector4& out);  // [x, y, z, w]
bool ReadJsonValue(const Json& j, Quaternion& out);  // [x, y, z, w]
bool ReadJsonValue(const Json& j, Color& out);       // [r, g, b(, a)] or "#RRGGBB(AA)"
Json WriteJsonValue(bool v);
Json WriteJsonValue(int v);
Json WriteJsonValue(float v);
Json WriteJsonValue(const std::string& v);
Json WriteJsonValue(const Vector2& v);
Json WriteJsonValue(const Vector3& v);
Json WriteJsonValue(const Vector4& v);
Json WriteJsonValue(const Quaternion& v);
Json WriteJsonValue(const Color& v);

// The type name the table records for a referenced class: T::kTypeName for components,
// "GameObject" for GameObject, "Object" and "Component" for the bases (any kind accepted).
template <class U>
constexpr std::string_view RefTypeName() {
    if constexpr (std::is_same_v<U, GameObject>)
        return "GameObject";
    else if constexpr (std::is_same_v<U, Object>)
        return "Object";
    else if constexpr (std::is_same_v<U, Component>)
        return "Component";
    else
        return U::kTypeName;
}

namespace detail {
template <class M>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<Ref<U>> : std::true_type {};
template <class M>
struct IsRefList : std::false_type {};
template <class U>
struct IsRefList<std::vector<Ref<U>>> : std::true_type {};
template <class M>
struct IsSharedPtr : std::false_type {};
template <class U>
struct IsSharedPtr<std::shared_ptr<U>> : std::true_type {};
template <class>
inline constexpr bool kNoFieldKind = false;
}  // namespace detail

template <class T>
class Properties {
public:
    template <class C>
    Properties& Bool(std::string name, bool C::*m) { return Value(std::move(name), PropKind::Bool, m); }
    template <class C>
    Properties& Int(std::string name, int C::*m) { return Value(std::move(name), PropKind::Int, m); }
    template <class C>
    Properties& Float(std::string name, float C::*m) { return Value(std::move(name), PropKind::Float, m); }
    template <class C>
    Properties& String(std::string name, std::string C::*m) { return Value(std::move(name), PropKind::String, m); }
    template <class C>
    Properties& Vec2(std::string name, Vector2 C::*m) { return Value(std::move(name), PropKind::Vector2, m); }
    template <class C>
    Properties& Vec3(std::string name, Vector3 C::*m) { return Value(std::move(name), PropKind::Vector3, m); }
    template <class C>
    Properties& Vec4(std::string name, Vector4 C::*m) { return Value(std::move(name), PropKind::Vector4, m); }
    template <class C>
    Properties& Quat(std::string name, Quaternion C::*m) { return Value(std::move(name), PropKind::Quaternion, m); }
    template <class C>
    Properties& Colour(std::string name, engine::Color C::*m) { return Value(std::move(name), PropKind::Color, m); }
    // Enumerations are stored as their integer value.
    template <class C, class E>
    Properties& Enum(std::string name, E C::*m) {
        static_assert(std::is_enum_v<E>);
        PropertyInfo info;
        info.name = std::move(name);
        info.kind = PropKind::Int;
        info.read = [m](Component& c, const Json& j) {
            int v = 0;
            if (!ReadJsonValue(j, v)) return false;
            static_cast<T&>(c).*m = static_cast<E>(v);
            return true;
        };
        info.write = [m](const Component& c) { return WriteJsonValue(static_cast<int>(static_cast<const T&>(c).*m)); };
        info.copy = [m](Component& d, const Component& s) { static_cast<T&>(d).*m = static_cast<const T&>(s).*m; };
        list_.push_back(std::move(info));
        return *this;
    }
    // Any field that nlohmann can convert (lists of numbers or strings, small records). Types the
    // record reader maps are read by it, so that a number the field cannot hold is refused rather
    // than cast; others go through their own from_json.
    template <class C, class V>
    Properties& Data(std::string name, V C::*m) {
        PropertyInfo info;
        info.name = std::move(name);
        info.kind = PropKind::Json;
        info.read = [m](Component& c, const Json& j) {
            if constexpr (RecordFieldType<V>) {
                std::string why;
                return ReadJsonField(j, static_cast<T&>(c).*m, why);
            } else {
                try {
                    static_cast<T&>(c).*m = j.get<V>();
                    return true;
                } catch (const std::exception&) {
                    return false;
                }
            }
        };
        info.write = [m](const Component& c) { return Json(static_cast<const T&>(c).*m); };
        info.copy = [m](Component& d, const Component& s) { static_cast<T&>(d).*m = static_cast<const T&>(s).*m; };
        list_.push_back(std::move(info));
        return *this;
    }
    template <class C, class U>
    Properties& Ref(std::string name, engine::Ref<U> C::*m) {
        PropertyInfo info;
        info.name = std::move(name);
        info.kind = PropKind::ObjectRef;
        info.refType = std::string(RefTypeName<U>());
        info.cppType = typeid(U);
        info.setRefs = [m](Component& c, const std::vector<engine::Ref<Object>>& refs) {
            static_cast<T&>(c).*m = refs.empty() ? engine::Ref<U>() : RefCast<U>(refs.front());
        };
        info.getRefs = [m](const Component& c) {
            return std::vector<engine::Ref<Object>>{engine::Ref<Object>(static_cast<const T&>(c).*m)};
        };
        list_.push_back(std::move(info));
        return *this;
    }
    template <class C, class U>
    Properties& RefList(std::string name, std::vector<engine::Ref<U>> C::*m) {
        PropertyInfo info;
        info.name = std::move(name);
        info.kind = PropKind::ObjectRefList;
        info.refType = std::string(RefTypeName<U>());
        info.cppType = typeid(U);
        info.setRefs = [m](Component& c, const std::vector<engine::Ref<Object>>& refs) {
            auto& field = static_cast<T&>(c).*m;
            field.clear();
            for (auto& r : refs) field.push_back(RefCast<U>(r));
        };
        info.getRefs = [m](const Component& c) {
            std::vector<engine::Ref<Object>> out;
            for (auto& r : static_cast<const T&>(c).*m) out.emplace_back(r);
            return out;
        };
        list_.push_back(std::move(info));
        return *this;
    }
    // U must name its asset kind as U::kAssetKind ("Sprite", "Texture2D", "Material", "TextAsset"...).
    template <class C, class U>
    Properties& Asset(std::string name, std::shared_ptr<U> C::*m) {
        PropertyInfo info;
        info.name = std::move(name);
        info.kind = PropKind::Asset;
        info.refType = std::string(U::kAssetKind);
        info.cppType = typeid(U);
        info.setAsset = [m](Component& c, std::shared_ptr<void> a) {
            static_cast<T&>(c).*m = std::static_pointer_cast<U>(std::move(a));
        };
        info.getAsset = [m](const Component& c) { return std::shared_ptr<void>(static_cast<const T&>(c).*m); };
        info.copy = [m](Component& d, const Component& s) { static_cast<T&>(d).*m = static_cast<const T&>(s).*m; };
        list_.push_back(std::move(info));
        return *this;
    }
    // A value reached through accessors rather than a field (e.g. a setter that updates state).
    template <class V>
    Properties& Accessor(std::string name, PropKind kind, std::function<V(const T&)> get, std::function<void(T&, const V&)> set) {
        PropertyInfo info;
        info.name = std::move(name);
        info.kind = kind;
        info.read = [set](Component& c, const Json& j) {
            V v{};
            if (!ReadJsonValue(j, v)) return false;
            set(static_cast<T&>(c), v);
            return true;
        };
        info.write = [get](const Component& c) { return WriteJsonValue(get(static_cast<const T&>(c))); };
        info.copy = [get, set](Component& d, const Component& s) { set(static_cast<T&>(d), get(static_cast<const T&>(s))); };
        list_.push_back(std::move(info));
        return *this;
    }

    // The kind the field's type calls for: Ref, RefList, Asset, Bool, Int, Float, String, Vec2,
    // Vec3, Vec4, Quat, Colour or Enum. Other types (lists of values, small records) name their
    // form, Data or Accessor.
    template <class C, class M>
    Properties& Field(std::string name, M C::*m) {
        if constexpr (detail::IsRef<M>::value)
            return Ref(std::move(name), m);
        else if constexpr (detail::IsRefList<M>::value)
            return RefList(std::move(name), m);
        else if constexpr (detail::IsSharedPtr<M>::value)
            return Asset(std::move(name), m);
        else if constexpr (std::is_same_v<M, bool>)
            return Bool(std::move(name), m);
        else if constexpr (std::is_same_v<M, int>)
            return Int(std::move(name), m);
        else if constexpr (std::is_same_v<M, float>)
            return Float(std::move(name), m);
        else if constexpr (std::is_same_v<M, std::string>)
            return String(std::move(name), m);
        else if constexpr (std::is_same_v<M, Vector2>)
            return Vec2(std::move(name), m);
        else if constexpr (std::is_same_v<M, Vector3>)
            return Vec3(std::move(name), m);
        else if constexpr (std::is_same_v<M, Vector4>)
            return Vec4(std::move(name), m);
        else if constexpr (std::is_same_v<M, Quaternion>)
            return Quat(std::move(name), m);
        else if constexpr (std::is_same_v<M, engine::Color>)
            return Colour(std::move(name), m);
        else if constexpr (std::is_enum_v<M>)
            return Enum(std::move(name), m);
        else
            static_assert(detail::kNoFieldKind<M>, "no property kind follows from the field's type: use Data or Accessor");
    }

    std::vector<PropertyInfo>& list() { return list_; }

private:
    template <class C, class V>
    Properties& Value(std::string name, PropKind kind, V C::*m) {
        static_assert(std::is_base_of_v<C, T>);
        PropertyInfo info;
        info.name = std::move(name);
        info.kind = kind;
        info.read = [m](Component& c, const Json& j) { return ReadJsonValue(j, static_cast<T&>(c).*m); };
        info.write = [m](const Component& c) { return WriteJsonValue(static_cast<const T&>(c).*m); };
        info.copy = [m](Component& d, const Component& s) { static_cast<T&>(d).*m = static_cast<const T&>(s).*m; };
        list_.push_back(std::move(info));
        return *this;
    }
    std::vector<PropertyInfo> list_;
};

}  // namespace engine

// JOINERY_FIELDS(p, Class, field, ...) is p.Field("field", &Class::field)... for each field, and
// yields p, so other properties may follow: JOINERY_FIELDS(p, A, x, y).Float("speed", &A::speed).
#define JOINERY_FIELDS(p, Class, ...) ((p) JOINERY_PP_FOR_EACH(JOINERY_PP_FIELD, Class, __VA_ARGS__))

// A for-each over macro arguments: each rescan of JOINERY_PP_EXPAND takes one more step, and the
// nesting below allows 256 fields, more than any page view has.
#define JOINERY_PP_FIELD(Class, field) .Field(#field, &Class::field)
#define JOINERY_PP_PARENS ()
#define JOINERY_PP_EXPAND(...) JOINERY_PP_EXPAND4(JOINERY_PP_EXPAND4(JOINERY_PP_EXPAND4(JOINERY_PP_EXPAND4(__VA_ARGS__))))
#define JOINERY_PP_EXPAND4(...) JOINERY_PP_EXPAND3(JOINERY_PP_EXPAND3(JOINERY_PP_EXPAND3(JOINERY_PP_EXPAND3(__VA_ARGS__))))
#define JOINERY_PP_EXPAND3(...) JOINERY_PP_EXPAND2(JOINERY_PP_EXPAND2(JOINERY_PP_EXPAND2(JOINERY_PP_EXPAND2(__VA_ARGS__))))
#define JOINERY_PP_EXPAND2(...) JOINERY_PP_EXPAND1(JOINERY_PP_EXPAND1(JOINERY_PP_EXPAND1(JOINERY_PP_EXPAND1(__VA_ARGS__))))
#define JOINERY_PP_EXPAND1(...) __VA_ARGS__
#define JOINERY_PP_FOR_EACH(macro, context, ...) \
    __VA_OPT__(JOINERY_PP_EXPAND(JOINERY_PP_FOR_EACH_STEP(macro, context, __VA_ARGS__)))
#define JOINERY_PP_FOR_EACH_STEP(macro, context, first, ...) \
    macro(context, first) __VA_OPT__(JOINERY_PP_FOR_EACH_AGAIN JOINERY_PP_PARENS(macro, context, __VA_ARGS__))
#define JOINERY_PP_FOR_EACH_AGAIN() JOINERY_PP_FOR_EACH_STEP
