/*
 * Turns a JSON object tree into a detached GameObject tree and can also check such a tree without
 * making any objects. Building takes two stages: one walk makes the objects and components and
 * sets plain values, while object and asset references are queued. The queues are worked through
 * once the whole tree stands, and only then is the root attached to a world or parent. The check
 * mirrors the tree in light nodes and shares the path walking and reference splitting with the
 * build, but gathers its problems in a list instead of logging them. Readers for extra object keys
 * live in the registry's state, where both sides look them up.
 */
#include "engine/assets/Template.h"

#include <algorithm>
#include <array>
#include <map>

#include "engine/assets/BundleManager.h"
#include "engine/core/ComponentAccess.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/json/JsonText.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

// The keys BuildObject handles itself. SetKeyReader refuses them and the extra-key loop skips
// them, so a key added to the base format has to be added here as well, and the array size raised
// with it.
constexpr std::array<std::string_view, 7> kObjectKeys{"name", "active", "layer", "tag", "transform", "components",
                                                       "children"};

bool IsObjectKey(std::string_view key) {
    for (auto k : kObjectKeys)
        if (k == key) return true;
    return false;
}

// Per registry: the readers of extra object keys, and what each adds to an object (for the
// content check).
struct TemplateKeys {
    // Called by BuildObject with the object, the key's value and the log path, for a key that is
    // not in kObjectKeys.
    std::map<std::string, TemplateKeyReader, std::less<>> readers;
    // Component type names that count as present on an object carrying the key. CheckRef needs
    // them because such components never appear in the object's "components" list.
    std::map<std::string, std::vector<std::string>, std::less<>> provides;
};

// May be null, with or without a registry, so callers test the result before they look up a key.
const TemplateKeys* KeysOf(const Registry* registry) { return registry ? registry->FindState<TemplateKeys>() : nullptr; }

// Cuts after the last ':' or '/', whichever comes later: "dlc0/craft:ui/panel" gives "panel". A
// source with neither is returned whole. The result is a view into the argument.
std::string_view LastSegment(std::string_view source) {
    const std::size_t cut = source.find_last_of(":/");
    return cut == std::string_view::npos ? source : source.substr(cut + 1);
}

// A value as a short piece of text for a log line.
std::string Excerpt(const Json& value) {
    std::string text = WriteJson(value);
    // Keeps the result within 60 bytes: a text of 61 or more becomes its first 57 plus three dots.
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

bool IsReference(PropKind kind) { return kind == PropKind::ObjectRef || kind == PropKind::ObjectRefList; }

// "relative/path:Type". A colon followed by a '/' belongs to an object's name, not to a type.
struct ObjectRefText {
    // Both fields are views into the text that was split, so that text must outlive them.
    std::string_view path;
    std::string_view type;
};

ObjectRefText SplitObjectRef(std::string_view text) {
    // Searching from the right makes the last colon decide. "panel/btn_ok:Button" splits into path
    // "panel/btn_ok" and type "Button", while "a:b/c" stays one path because a '/' follows its
    // colon. ":Button" gives an empty path, which means the object that holds the reference.
    const std::size_t colon = text.rfind(':');
    if (colon != std::string_view::npos && text.find('/', colon) == std::string_view::npos)
        return {text.substr(0, colon), text.substr(colon + 1)};
    return {text, {}};
}

// The class a reference without ":Type" names: the property's own, so "btn_ok" fills a Button
// field with the Button on btn_ok, and a GameObject (or Object) field with the object itself.
std::string_view DefaultRefType(const PropertyInfo& prop) {
    return prop.refType.empty() || prop.refType == "Object" ? std::string_view("GameObject")
                                                            : std::string_view(prop.refType);
}

// Walks `path` from `start` through a tree whose top is `root`. Null and a reason when the walk
// leaves the tree or names no child.
template <class Node, class ParentOf, class ChildNamed>
Node* WalkPath(Node* start, const Node* root, std::string_view path, ParentOf parentOf, ChildNamed childNamed,
               std::string& problem) {
    Node* node = start;
    // An empty path or "." is the starting object itself.
    if (path.empty() || path == ".") return node;
    std::size_t pos = 0;
    while (true) {
        // One segment is taken per turn. From btn_a, "../box/btn_b" goes up to the parent, down to
        // its child box, then down to btn_b, and returns there because no slash is left.
        const std::size_t slash = path.find('/', pos);
        const std::string_view segment =
            path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
        // Catches a leading, doubled or trailing slash: "/a", "a//b" and "a/" all end here.
        if (segment.empty()) {
            problem = "has an empty path segment";
            return nullptr;
        }
        if (segment == "..") {
            // Must come before parentOf: the top node has no parent, and the builder's parentOf
            // dereferences the parent without a test. Because of this check a reference cannot
            // reach objects outside the template.
            if (node == root) {
                problem = "goes above the template root";
                return nullptr;
            }
            node = parentOf(node);
        } else if (segment != ".") {
            Node* next = childNamed(node, segment);
            if (!next) {
                problem = fmt::format("finds no object \"{}\" under \"{}\"", segment, node->name());
                return nullptr;
            }
            node = next;
        }
        if (slash == std::string_view::npos) return node;
        pos = slash + 1;
    }
}

// Whether a value of this kind would be taken by the property's reader, without a component to
// read into (the content check has none).
bool ValueFits(PropKind kind, const Json& value) {
    switch (kind) {
        // This case and the ones like it read into a throwaway local, so only whether the read
        // succeeded counts.
        case PropKind::Bool: {
            bool v;
            return ReadJsonValue(value, v);
        }
        case PropKind::Int: {
            int v;
            return ReadJsonValue(value, v);
        }
        case PropKind::Float: {
            float v;
            return ReadJsonValue(value, v);
        }
        case PropKind::String: {
            std::string v;
            return ReadJsonValue(value, v);
        }
        case PropKind::Vector2: {
            Vector2 v;
            return ReadJsonValue(value, v);
        }
        case PropKind::Vector3: {
            Vector3 v;
            return ReadJsonValue(value, v);
        }
        case PropKind::Vector4: {
            Vector4 v;
            return ReadJsonValue(value, v);
        }
        case PropKind::Quaternion: {
            Quaternion v;
            return ReadJsonValue(value, v);
        }
        case PropKind::Color: {
            Color v;
            return ReadJsonValue(value, v);
        }
        case PropKind::Json: return true;
        // Null is accepted as a deliberately empty reference. Whether a string really leads to
        // something is left to CheckRef and CheckAsset.
        case PropKind::ObjectRef:
        case PropKind::Asset: return value.is_string() || value.is_null();
        case PropKind::ObjectRefList: {
            // One entry of the wrong kind fails the whole list here, whereas the builder warns
            // about that entry and keeps the others.
            if (!value.is_array()) return false;
            for (const auto& e : value)
                if (!e.is_string() && !e.is_null()) return false;
            return true;
        }
    }
    // Reached only when the kind matches none of the cases above.
    return false;
}

// Builder --------------------------------------------------------------------------------------

class Builder {
public:
    // Keeps a view of the source and references to the world and the lookup, so all three must
    // outlive the builder.
    Builder(World& world, const Registry* registry, std::string_view source, const AssetLookup& assets)
        : world_(world), registry_(registry), source_(source), assets_(assets) {}

    // Builds one object and, by recursion, everything below it, and returns it without a parent or
    // scene. Property references are only queued on the way, so ResolveReferences and
    // ResolveAssets must run after the outermost call, while the JSON tree still exists.
    std::unique_ptr<GameObject> BuildObject(const Json& j, std::string_view defaultName,
                                            const std::string& parentWhere) {
        std::string name(defaultName);
        if (auto it = j.find("name"); it != j.end()) {
            if (it->is_string())
                name = it->get<std::string>();
            else
                Warn(parentWhere, fmt::format("\"name\" {} is not a string", Excerpt(*it)));
        }
        // The path shown in log lines, grown by one name per level: "panel", then "panel/box",
        // then "panel/box/btn_ok".
        const std::string where = parentWhere.empty() ? name : parentWhere + "/" + name;
        std::unique_ptr<GameObject> go = ComponentAccess::NewDetached(name, world_);
        // Parents are built before their children, so the first object made is the template root.
        // It becomes the upper limit for ".." in references.
        if (!root_) root_ = go.get();

        // Outside any scene SetActive runs nothing; it only records the flag for the attach.
        if (auto it = j.find("active"); it != j.end()) {
            if (it->is_boolean())
                go->SetActive(it->get<bool>());
            else
                Warn(where, fmt::format("\"active\" {} is not true or false", Excerpt(*it)));
        }
        if (auto it = j.find("layer"); it != j.end()) ReadLayer(*go, *it, where);
        if (auto it = j.find("tag"); it != j.end()) {
            if (it->is_string())
                go->SetTag(it->get<std::string>());
            else
                Warn(where, fmt::format("\"tag\" {} is not a string", Excerpt(*it)));
        }
        if (auto it = j.find("components"); it != j.end()) {
            if (it->is_array()) {
                for (const Json& c : *it) AddComponent(*go, c, where);
            } else {
                Error(where, "\"components\" is not a list; no components made");
            }
        }
        // After the components, so that a specialised Transform among them gets the pose.
        if (auto it = j.find("transform"); it != j.end()) ReadPose(go->transform(), *it, where);
        // Extra keys run after the components and the pose, so a reader can work on both, but
        // before the children, which do not exist yet. A key without a reader is passed over
        // silently.
        if (const TemplateKeys* keys = KeysOf(registry_))
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (IsObjectKey(it.key())) continue;
                if (auto r = keys->readers.find(it.key()); r != keys->readers.end()) r->second(*go, it.value(), where);
            }
        if (auto it = j.find("children"); it != j.end()) {
            if (it->is_array()) {
                // Counts skipped entries too, so the number in the message is the entry's position
                // in the JSON list, starting at 0.
                int index = 0;
                for (const Json& child : *it) {
                    if (child.is_object())
                        ComponentAccess::Adopt(go->transform(), BuildObject(child, "GameObject", where));
                    else
                        Error(where, fmt::format("child {} is not an object; skipped", index));
                    ++index;
                }
            } else {
                Error(where, "\"children\" is not a list; no children made");
            }
        }
        return go;
    }

    // Runs after the whole tree is built, so a reference may name an object that comes later in
    // the JSON, such as a child or the next sibling.
    void ResolveReferences() {
        for (const PendingRef& p : pendingRefs_) {
            // The queue holds a Ref rather than owning the component, so one destroyed since it
            // was queued is skipped.
            if (!p.component) continue;
            std::vector<Ref<Object>> refs;
            if (p.prop->kind == PropKind::ObjectRef) {
                if (p.value->is_string())
                    refs.push_back(Resolve(p, p.value->get_ref<const std::string&>()));
                else if (!p.value->is_null())
                    WarnProp(p, fmt::format("{} is not a reference; left empty", Excerpt(*p.value)));
            } else if (p.value->is_array()) {
                for (const Json& e : *p.value) {
                    if (e.is_string()) {
                        refs.push_back(Resolve(p, e.get_ref<const std::string&>()));
                    } else {
                        if (!e.is_null()) WarnProp(p, fmt::format("{} is not a reference; left empty", Excerpt(e)));
                        // A null or unusable entry still takes its place, so list positions are
                        // kept: ["a", null, "b"] gives three references with the middle one empty.
                        // TextOf relies on this when it uses the same index in the JSON list.
                        refs.emplace_back();
                    }
                }
            } else {
                WarnProp(p, fmt::format("{} is not a list of references; left empty", Excerpt(*p.value)));
            }
            // Also called when nothing was resolved. A single reference that is null or not a
            // string arrives as an empty list, not as a list with one empty entry.
            p.prop->setRefs(*p.component, refs);
            // The table's setter casts to the field's class; a target of another class comes back
            // empty, which the content author should hear about.
            const std::vector<Ref<Object>> stored = p.prop->getRefs(*p.component);
            // Bounded by both sizes because the property may hand back fewer references than it
            // was given. An entry that was already empty has had its warning and is not reported
            // twice.
            for (std::size_t i = 0; i < refs.size() && i < stored.size(); ++i)
                if (refs[i] && !stored[i])
                    WarnProp(p, fmt::format("\"{}\" is not a {}; left empty", TextOf(p, i), p.prop->refType));
        }
    }

    void ResolveAssets() {
        AssetLookup fallback;
        // The template's own lookup comes first. The current manager is asked only when the
        // template has none, and `fallback` lives outside the branch because `lookup` points at it
        // for the rest of the method.
        const AssetLookup* lookup = &assets_;
        if (!*lookup) {
            if (BundleManager* current = BundleManager::Current()) fallback = current->Lookup();
            lookup = &fallback;
        }
        for (const PendingAsset& p : pendingAssets_) {
            if (!p.component) continue;
            // Tested per asset, not once up front, so that each property left empty gets a line
            // with its own name.
            if (!*lookup) {
                Warn(p.where, fmt::format("{}.{}: no bundle manager to load \"{}\"; left empty", p.typeName,
                                          p.prop->name, p.ref));
                continue;
            }
            std::shared_ptr<Object> asset = (*lookup)(p.ref, p.prop->refType);
            if (!asset) continue;  // the asset layer has said why
            // The setter takes an untyped pointer, so the asset is first converted to the kind the
            // property names. A null result leaves the property as it was.
            std::shared_ptr<void> typed = AssetAsKind(asset, p.prop->refType);
            if (typed) p.prop->setAsset(*p.component, std::move(typed));
        }
    }

private:
    // One reference property waiting for the finished tree. `value` points into the template's
    // JSON and `prop` into the component type's data, so neither may change or go away before
    // ResolveReferences has run.
    struct PendingRef {
        Ref<Component> component;
        GameObject* owner;
        const PropertyInfo* prop;
        std::string_view typeName;
        const Json* value;
        std::string where;
    };
    // One asset property waiting to be loaded. Unlike PendingRef it holds its own copy of the
    // text, so it needs nothing from the JSON afterwards.
    struct PendingAsset {
        Ref<Component> component;
        const PropertyInfo* prop;
        std::string_view typeName;
        std::string ref;
        std::string where;
    };

    // Makes one component and sets its properties. A bad entry or an unknown type costs that
    // component, and a bad property costs only itself, so the rest of the object is still built.
    void AddComponent(GameObject& go, const Json& entry, const std::string& where) {
        // The order of the tests matters: the key is read only from an object that has it.
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            Error(where, fmt::format("component {} has no \"type\"; skipped", Excerpt(entry)));
            return;
        }
        const std::string& typeName = entry["type"].get_ref<const std::string&>();
        const ComponentType* type = registry_ ? registry_->FindComponent(typeName) : nullptr;
        if (!type) {
            Error(where, fmt::format("unknown component type \"{}\"; skipped", typeName));
            return;
        }
        Component* component = nullptr;
        // An object already has its Transform, so an entry of that type configures the existing
        // one instead of adding another. The test stands before the one for `create`, which
        // therefore does not matter for Transform.
        if (type->type == typeid(Transform)) {
            component = &go.transform();
        } else if (!type->create) {
            Error(where, fmt::format("component type \"{}\" cannot be made by name; skipped", typeName));
            return;
        } else {
            Ref<Component> added = go.AddComponent(typeName);
            if (!added) return;  // refused, with the core's own line
            component = added.get();
        }
        if (auto it = entry.find("enabled"); it != entry.end()) {
            if (it->is_boolean())
                component->SetEnabled(it->get<bool>());
            else
                Warn(where, fmt::format("{}: \"enabled\" {} is not true or false", typeName, Excerpt(*it)));
        }
        auto props = entry.find("props");
        if (props == entry.end()) return;
        if (!props->is_object()) {
            Warn(where, fmt::format("{}: \"props\" is not an object; ignored", typeName));
            return;
        }
        for (auto it = props->begin(); it != props->end(); ++it) {
            const PropertyInfo* prop = type->FindProperty(it.key());
            if (!prop) {
                Warn(where, fmt::format("{} has no property \"{}\"; ignored", type->name, it.key()));
                continue;
            }
            // References and assets are put off until the tree is complete, and everything else is
            // read at once. A reference or asset property without the matching setter falls
            // through to its plain reader, if it has one.
            if (IsReference(prop->kind) && prop->setRefs) {
                pendingRefs_.push_back({Ref<Component>(component), &go, prop, type->name, &it.value(), where});
            } else if (prop->kind == PropKind::Asset && prop->setAsset) {
                // Null means no asset, so the property is left untouched and no warning is given.
                if (it.value().is_null()) continue;
                // Malformed text is turned away here, so the queue only holds references that
                // parse.
                if (!it.value().is_string() || !AssetRef::Parse(it.value().get_ref<const std::string&>())) {
                    Warn(where, fmt::format("{}.{}: {} is not a \"bundle:path\" reference; left empty", type->name,
                                            prop->name, Excerpt(it.value())));
                    continue;
                }
                pendingAssets_.push_back(
                    {Ref<Component>(component), prop, type->name, it.value().get<std::string>(), where});
            } else if (prop->read) {
                if (!prop->read(*component, it.value()))
                    Warn(where, fmt::format("{}.{}: {} is the wrong kind of value; kept its default", type->name,
                                            prop->name, Excerpt(it.value())));
            }
        }
    }

    // Turns one reference text into an object or a component. The path starts at the object that
    // owns the property, not at the template root. Each failure logs one warning and returns an
    // empty reference.
    Ref<Object> Resolve(const PendingRef& p, std::string_view text) {
        const ObjectRefText parts = SplitObjectRef(text);
        const std::string_view type = parts.type.empty() ? DefaultRefType(*p.prop) : parts.type;
        std::string problem;
        GameObject* target = WalkPath<GameObject>(
            p.owner, root_, parts.path,
            [](GameObject* go) { return &go->transform().parent()->gameObject(); },
            [](GameObject* go, std::string_view name) -> GameObject* {
                // Names need not be unique among siblings: the first living child with the name
                // wins. CheckRef also takes the first match.
                for (const auto& child : go->transform().children())
                    if (child->IsAlive() && child->name() == name) return child.get();
                return nullptr;
            },
            problem);
        if (!target) {
            WarnProp(p, fmt::format("\"{}\" {}; left empty", text, problem));
            return {};
        }
        // GameObject and Transform are answered directly. Other types are compared by exact name,
        // so asking for a base class does not find a component of a derived one, and of two equal
        // components the first living one is taken.
        if (type == "GameObject") return Ref<Object>(target);
        if (type == "Transform") return Ref<Object>(&target->transform());
        for (const auto& c : target->components())
            if (c->IsAlive() && c->TypeName() == type) return Ref<Object>(c.get());
        WarnProp(p, fmt::format("\"{}\" finds no {} on \"{}\"; left empty", text, type, target->name()));
        return {};
    }

    std::string TextOf(const PendingRef& p, std::size_t index) const {
        // The index counts only for a list, where it is the entry's position in the JSON.
        const Json& v = p.prop->kind == PropKind::ObjectRef ? *p.value : (*p.value)[index];
        return v.is_string() ? v.get<std::string>() : Excerpt(v);
    }

    void ReadLayer(GameObject& go, const Json& value, const std::string& where) {
        // Stays negative until a layer is found, so an unknown name, a number out of range and a
        // value of another kind share one warning. Numbers 0 to 31 are accepted; 32 is not.
        int layer = -1;
        if (value.is_string()) {
            layer = LayerFromName(value.get_ref<const std::string&>());
        } else if (int n = 0; ReadJsonValue(value, n) && n >= 0 && n < 32) {
            layer = n;
        }
        if (layer < 0) {
            Warn(where, fmt::format("\"layer\" {} is no layer; left at Default", Excerpt(value)));
            return;
        }
        go.SetLayer(layer);
    }

    void ReadPose(Transform& t, const Json& pose, const std::string& where) {
        if (!pose.is_object()) {
            Warn(where, "\"transform\" is not an object; ignored");
            return;
        }
        // Scratch space shared by the three fields. It is passed on only after a successful read,
        // so a failed field cannot apply the value of the one before it.
        Vector3 v;
        auto field = [&](const char* key, auto apply) {
            auto it = pose.find(key);
            if (it == pose.end()) return;
            if (ReadJsonValue(*it, v))
                apply(v);
            else
                Warn(where, fmt::format("transform \"{}\" {} is not [x, y, z]; ignored", key, Excerpt(*it)));
        };
        // Each part stands alone: one that is missing or malformed leaves that part of the pose as
        // it was and does not stop the others.
        field("position", [&](const Vector3& p) { t.SetLocalPosition(p); });
        field("rotation", [&](const Vector3& e) { t.SetLocalEulerAngles(e); });
        field("scale", [&](const Vector3& s) { t.SetLocalScale(s); });
    }

    void Warn(std::string_view where, std::string_view what) const {
        LogWarning(fmt::format("[Template.Instantiate] {} {}: {}", source_, where, what));
    }
    void Error(std::string_view where, std::string_view what) const {
        LogError(fmt::format("[Template.Instantiate] {} {}: {}", source_, where, what));
    }
    void WarnProp(const PendingRef& p, std::string_view what) const {
        Warn(p.where, fmt::format("{}.{}: {}", p.typeName, p.prop->name, what));
    }

    World& world_;
    // May be null; every component entry is then reported as unknown and skipped, while the
    // objects themselves are still made.
    const Registry* registry_;
    std::string_view source_;
    const AssetLookup& assets_;
    GameObject* root_ = nullptr;
    std::vector<PendingRef> pendingRefs_;
    std::vector<PendingAsset> pendingAssets_;
};

// Content check ----------------------------------------------------------------------------------

struct CheckNode {
    // Points into the JSON under check, which must outlive the node.
    const Json* json = nullptr;
    std::string objectName;
    std::string where;
    // Not owning. Nodes are held through unique_ptr, so their addresses stay put while `children`
    // grows. Null only at the root.
    CheckNode* parent = nullptr;
    std::vector<std::unique_ptr<CheckNode>> children;
    // WalkPath calls name() on its node for the error text, so CheckNode offers the same method as
    // GameObject.
    const std::string& name() const { return objectName; }
};

class Checker {
public:
    Checker(const Registry* registry, BundleManager* assets) : registry_(registry), assets_(assets) {}

    void Run(const Json& tree) {
        if (!tree.is_object()) {
            problems.push_back("the template is not a JSON object");
            return;
        }
        // The whole mirror tree is made before anything is checked, because a reference may name
        // an object that comes later in the JSON.
        root_ = MakeNode(tree, "GameObject", nullptr);
        CheckObject(*root_);
    }

    std::vector<std::string> problems;

private:
    std::unique_ptr<CheckNode> MakeNode(const Json& j, std::string_view defaultName, CheckNode* parent) {
        auto node = std::make_unique<CheckNode>();
        node->json = &j;
        node->parent = parent;
        node->objectName = std::string(defaultName);
        if (auto it = j.find("name"); it != j.end() && it->is_string()) node->objectName = it->get<std::string>();
        // Must be set before the children are visited: they build their own paths on it, and Add
        // puts it in front of each message.
        node->where = parent ? parent->where + "/" + node->objectName : node->objectName;
        if (auto it = j.find("children"); it != j.end() && it->is_array()) {
            int index = 0;
            for (const Json& child : *it) {
                if (child.is_object())
                    node->children.push_back(MakeNode(child, "GameObject", node.get()));
                else
                    Add(*node, fmt::format("child {} is not an object", index));
                ++index;
            }
        }
        return node;
    }

    void CheckObject(const CheckNode& node) {
        const Json& j = *node.json;
        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) {
                Add(node, "\"components\" is not a list");
            } else {
                for (const Json& c : *it) CheckComponent(node, c);
            }
        }
        // Entries that are not objects were reported by MakeNode; only a "children" value that is
        // no list at all is left to report here.
        if (auto it = j.find("children"); it != j.end() && !it->is_array()) Add(node, "\"children\" is not a list");
        for (const auto& child : node.children) CheckObject(*child);
    }

    void CheckComponent(const CheckNode& node, const Json& entry) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            Add(node, fmt::format("component {} has no \"type\"", Excerpt(entry)));
            return;
        }
        const std::string& typeName = entry["type"].get_ref<const std::string&>();
        const ComponentType* type = registry_ ? registry_->FindComponent(typeName) : nullptr;
        if (!type) {
            Add(node, fmt::format("unknown component type \"{}\"", typeName));
            return;
        }
        auto props = entry.find("props");
        if (props == entry.end()) return;
        if (!props->is_object()) {
            Add(node, fmt::format("{}: \"props\" is not an object", typeName));
            return;
        }
        for (auto it = props->begin(); it != props->end(); ++it) {
            const PropertyInfo* prop = type->FindProperty(it.key());
            if (!prop) {
                Add(node, fmt::format("{} has no property \"{}\"", typeName, it.key()));
                continue;
            }
            const Json& value = it.value();
            // Comes before the reference checks, which rely on it: past this point an
            // ObjectRefList value is an array of strings and nulls, and the nulls need no further
            // check.
            if (!ValueFits(prop->kind, value)) {
                Add(node, fmt::format("{}.{}: {} is the wrong kind of value", typeName, prop->name, Excerpt(value)));
                continue;
            }
            const std::string label = fmt::format("{}.{}", typeName, prop->name);
            if (prop->kind == PropKind::ObjectRef && value.is_string()) {
                CheckRef(node, *prop, label, value.get_ref<const std::string&>());
            } else if (prop->kind == PropKind::ObjectRefList) {
                for (const Json& e : value)
                    if (e.is_string()) CheckRef(node, *prop, label, e.get_ref<const std::string&>());
            } else if (prop->kind == PropKind::Asset && value.is_string()) {
                CheckAsset(node, *prop, label, value.get_ref<const std::string&>());
            }
        }
    }

    // Follows the same steps as Builder::Resolve, but on the mirror nodes, and adds a problem
    // where that one logs a warning.
    void CheckRef(const CheckNode& node, const PropertyInfo& prop, std::string_view label, std::string_view text) {
        const ObjectRefText parts = SplitObjectRef(text);
        const std::string_view type = parts.type.empty() ? DefaultRefType(prop) : parts.type;
        std::string problem;
        const CheckNode* target = WalkPath<const CheckNode>(
            &node, root_.get(), parts.path, [](const CheckNode* n) { return n->parent; },
            [](const CheckNode* n, std::string_view name) -> const CheckNode* {
                for (const auto& child : n->children)
                    if (child->objectName == name) return child.get();
                return nullptr;
            },
            problem);
        if (!target) {
            Add(node, fmt::format("{}: \"{}\" {}", label, text, problem));
            return;
        }
        // A GameObject property given "btn_ok:Button" is reported even if the Button exists, since
        // a component is not a GameObject.
        if (prop.refType == "GameObject" && type != "GameObject") {
            Add(node, fmt::format("{}: \"{}\" names a {}, the property holds a GameObject", label, text, type));
            return;
        }
        if (type == "GameObject" || type == "Transform") return;
        // A component may come from an extra key's reader instead of the "components" list. If the
        // target carries a key registered as providing the type, the reference counts as good,
        // whatever the key's value is.
        if (const TemplateKeys* keys = KeysOf(registry_))
            for (const auto& [key, types] : keys->provides)
                if (target->json->contains(key) && std::find(types.begin(), types.end(), type) != types.end()) return;
        if (auto it = target->json->find("components"); it != target->json->end() && it->is_array())
            for (const Json& c : *it)
                if (c.is_object() && c.contains("type") && c["type"] == type) return;
        Add(node, fmt::format("{}: \"{}\" finds no {} on \"{}\"", label, text, type, target->objectName));
    }

    void CheckAsset(const CheckNode& node, const PropertyInfo& prop, std::string_view label, std::string_view text) {
        if (!AssetRef::Parse(text)) {
            Add(node, fmt::format("{}: \"{}\" is not a \"bundle:path\" reference", label, text));
            return;
        }
        // Without a manager only the form of the reference is checked, not whether the asset
        // exists.
        if (assets_ && !assets_->HasAsset(text, prop.refType))
            Add(node, fmt::format("{}: no {} \"{}\"", label, prop.refType, text));
    }

    void Add(const CheckNode& node, std::string what) { problems.push_back(node.where + ": " + what); }

    const Registry* registry_;
    BundleManager* assets_;
    std::unique_ptr<CheckNode> root_;
};

}  // namespace

Template::Template(Json tree, std::string source, AssetLookup assets)
    : tree_(std::move(tree)), source_(std::move(source)), assets_(std::move(assets)) {
    // Reads the member because the parameter has been moved from. The name set here is also what
    // the root object gets when the JSON gives it none.
    SetName(std::string(LastSegment(source_)));
}

std::shared_ptr<Template> Template::FromJson(Json tree, std::string source, AssetLookup assets) {
    // BuildObject looks up keys on the tree without testing it first, so anything but an object is
    // refused here.
    if (!tree.is_object()) {
        LogError(fmt::format("[Template.FromJson] {}: a template must be a JSON object", source));
        return nullptr;
    }
    return std::shared_ptr<Template>(new Template(std::move(tree), std::move(source), std::move(assets)));
}

// The order is fixed: objects first, then references between them, then assets. The root comes
// back still detached, so its properties are filled in before anything attaches it to a scene.
std::unique_ptr<GameObject> Template::Build(World& world) const {
    const Registry* registry = Registry::Current();
    if (!registry)
        LogError(fmt::format("[Template.Instantiate] {}: no registry; no component can be made", source_));
    Builder builder(world, registry, source_, assets_);
    std::unique_ptr<GameObject> root = builder.BuildObject(tree_, name(), std::string());
    builder.ResolveReferences();
    builder.ResolveAssets();
    return root;
}

Ref<GameObject> Template::Instantiate(Transform* parent) const {
    // With a parent the objects are built in the parent's world, which need not be the current
    // one. The current world is used only when there is no parent.
    World* world = parent ? ComponentAccess::WorldOf(parent->gameObject()) : World::Current();
    if (!world) {
        LogError(fmt::format("[Template.Instantiate] {}: no current world to build in", source_));
        return {};
    }
    if (parent && !parent->IsAlive()) {
        LogError(fmt::format("[Template.Instantiate] {}: the parent is destroyed", source_));
        return {};
    }
    return ComponentAccess::Attach(Build(*world), parent);
}

void Template::SetKeyReader(Registry& registry, std::string key, TemplateKeyReader reader,
                            std::vector<std::string> provides) {
    // BuildObject skips these keys when it looks for readers, so a reader registered for one would
    // never be called.
    if (IsObjectKey(key)) {
        LogError(fmt::format("[Template.SetKeyReader] \"{}\" is a key of the base format", key));
        return;
    }
    TemplateKeys& keys = registry.State<TemplateKeys>();
    // An empty reader removes the key. A second registration replaces both the reader and the list
    // of types it provides.
    if (reader) {
        // Copies the key, so it has to come before the next line, which moves it away.
        keys.provides[key] = std::move(provides);
        keys.readers[std::move(key)] = std::move(reader);
    } else {
        keys.provides.erase(key);
        keys.readers.erase(key);
    }
}

void Template::SetKeyReader(std::string key, TemplateKeyReader reader, std::vector<std::string> provides) {
    Registry* registry = Registry::Current();
    if (!registry) {
        LogError(fmt::format("[Template.SetKeyReader] no current registry for \"{}\"", key));
        return;
    }
    SetKeyReader(*registry, std::move(key), std::move(reader), std::move(provides));
}

// An empty result means no problem was found. `assets` may be null, and with no current registry
// every component that names a type is reported as unknown.
std::vector<std::string> CheckTemplate(const Json& tree, BundleManager* assets) {
    Checker checker(Registry::Current(), assets);
    checker.Run(tree);
    // The explicit move is needed because a member of a local is not moved on return by itself;
    // without it the list would be copied.
    return std::move(checker.problems);
}

}  // namespace engine
