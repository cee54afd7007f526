#pragma once
// A template is an object tree written as JSON, instantiated by name from a bundle:
//
//   {"name": "UIDialogPanel", "active": true, "layer": "UI" (or 5), "tag": "Untagged",
//    "transform": {"position": [x, y, z], "rotation": [euler degrees], "scale": [x, y, z]},
//    "components": [{"type": "TypeName", "enabled": true, "props": {"field": value, ...}}],
//    "children": [ ...objects of the same shape... ]}
//
// Instantiation builds the whole tree outside any scene first (so no callback sees half of it),
// makes each component through the registry by its type name and reads its props through the
// class's property table, then resolves object references ("relative/path:Type", against the
// component's own object, never above the template root) and asset references ("bundle:path"),
// and only then attaches the tree, which runs Awake/OnEnable as the lifecycle table says.
// Content mistakes (an unknown type, a value of the wrong kind, a reference to nothing) cost a
// log line and leave that part out or at its default; they never stop the rest of the tree.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetRef.h"
#include "engine/core/Object.h"
#include "engine/json/Json.h"

namespace engine {

class BundleManager;
class GameObject;
class Registry;
class Transform;
class World;

// Reads an object key the base format does not know (a UI object's "rect", say), after the
// object's components and props exist and before its children are built. `where` names the
// object for log lines.
using TemplateKeyReader = std::function<void(GameObject& object, const Json& value, std::string_view where)>;

class Template : public Object {
public:
    static constexpr std::string_view kAssetKind = "Template";

    // Null (with an error line) unless `tree` is a JSON object. `source` names the template in log
    // lines ("share/ui:UIDialogPanel"); its last path segment is the root's name when the tree
    // has none. Asset references go through `assets`, else through BundleManager::Current().
    static std::shared_ptr<Template> FromJson(Json tree, std::string source, AssetLookup assets = {});

    const Json& json() const { return tree_; }
    const std::string& source() const { return source_; }

    // Under `parent`, or a root of the current world's active scene. Empty (with an error line)
    // when there is no world to build in.
    Ref<GameObject> Instantiate(Transform* parent = nullptr) const;

    // The finished tree outside any scene: components, props and references are in place and
    // nothing on it has been called. Bring it to life with ComponentAccess::Attach (for callers
    // that place several trees before any of them wakes, such as a scene load).
    std::unique_ptr<GameObject> Build(World& world) const;

    // Installs the reader for an extra object key (empty `reader` removes it) in the registry
    // that templates are then built and checked with (Registry::Current() without one). Keys with
    // no reader are ignored without a log line, so content may carry data for modules not yet
    // linked.
    // `provides` names the component types the reader gives the object (the UI's "rect" gives a
    // RectTransform), so the content check accepts references to them.
    static void SetKeyReader(Registry& registry, std::string key, TemplateKeyReader reader,
                             std::vector<std::string> provides = {});
    static void SetKeyReader(std::string key, TemplateKeyReader reader, std::vector<std::string> provides = {});

private:
    Template(Json tree, std::string source, AssetLookup assets);
    Json tree_;
    std::string source_;
    AssetLookup assets_;
};

// The content check, without building anything: unknown component types, unknown property
// names, values of the wrong kind, object references that name no object or component inside
// the tree, and, when `assets` is given, asset references that name no asset of the property's
// kind. One line per problem ("Root/Child: ..."); empty when the template is sound.
std::vector<std::string> CheckTemplate(const Json& tree, BundleManager* assets = nullptr);

}  // namespace engine
