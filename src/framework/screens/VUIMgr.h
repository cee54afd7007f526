#pragma once
// The persistent UI root and every panel shown by name. The root "UIManager" is a camera canvas
// scaled to the 1080 × 1920 portrait reference, with the UI camera "UICamera" and three layers
// drawn in order: "NormalRoot", "FixedRoot" (over normal pages) and "PopupRoot" (over both).
// Panels are templates of the shared bundle "share/runtime", made on first request and cached
// by name until closed or until the whole cache is reset.
//
// The manager is a component of its root object, not a Singleton: the root must be a canvas in
// its own right, which "[Singleton]" is not. Its instance lives in the app context, so a test
// that destroys the context starts the next one with a fresh root.
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {
class Camera;
class Registry;
}  // namespace engine

namespace game {

// The layer a panel is put under; None leaves it where it was made, at the top of the active
// scene.
enum class UIType { Normal = 0, Fixed = 1, PopUp = 2, None = 3 };
std::string_view UITypeName(UIType type);

class VUIMgr : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "VUIMgr";
    static constexpr std::string_view kRuntimeBundle = "share/runtime";

    // The one instance, building the root on first use; nullptr when no app context runs.
    static VUIMgr* Instance();
    // Whether the root has been built in this app context (nothing is built by asking).
    static bool Exists();

    // Start-up calls it so that the root exists before the first screen.
    void Init();

    // A registered panel is activated and returned as it is (it keeps its first layer). Otherwise
    // the template of that name is made under the type's layer and registered; a name with no
    // template logs an error and gives none.
    engine::Ref<engine::GameObject> Show(std::string_view name, UIType type);
    // The registered panel when it is active itself, else none (also while it is hidden).
    engine::Ref<engine::GameObject> Get(std::string_view name) const;
    // Deactivates a registered panel; it stays cached.
    void Hide(std::string_view name);
    // Destroys a registered panel at once and forgets it.
    void Close(std::string_view name);
    bool IsActive(std::string_view name) const;
    // Destroys every registered panel at once (the back-to-top reset).
    void Reset();
    // Registers an object made elsewhere (a panel that lives in a scene) under the name,
    // replacing an earlier entry.
    void SetPageData(std::string_view name, const engine::Ref<engine::GameObject>& page);

    // The component T on the active panel of that name, or none.
    template <class T>
    engine::Ref<T> GetPanel(std::string_view name) const {
        auto panel = Get(name);
        return panel ? panel->GetComponent<T>() : engine::Ref<T>();
    }

    engine::Ref<engine::Transform> root;
    engine::Ref<engine::Transform> fixedRoot;
    engine::Ref<engine::Transform> normalRoot;
    engine::Ref<engine::Transform> popupRoot;
    engine::Ref<engine::Camera> uiCamera;
    // The input event system handed over at start-up.
    engine::Ref<engine::GameObject> eventSystem;

    const std::map<std::string, engine::Ref<engine::GameObject>, std::less<>>& allPages() const { return m_allPages; }

private:
    // A registered entry whose object has died (destroyed with a scene, say) counts as absent.
    engine::Ref<engine::GameObject> Registered(std::string_view name) const;
    engine::Transform* LayerRoot(UIType type) const;
    void BuildRoot();

    std::map<std::string, engine::Ref<engine::GameObject>, std::less<>> m_allPages;
};

}  // namespace game
