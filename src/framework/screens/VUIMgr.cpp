/*
 * Builds one UI root per app context and keeps the panels in a map from name to object. Instance
 * makes the root object and BuildRoot gives it its canvas, camera and layers; Show then
 * reactivates a cached panel or makes one from its template under the chosen layer and records it.
 * Show, Get, Hide and IsActive look panels up through Registered, so a dead object counts as
 * absent although its entry stays in the map until it is overwritten, closed or reset.
 */
#include "framework/screens/VUIMgr.h"

#include <fmt/format.h>

#include "engine/app/AppContext.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/Template.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/mvc/Facade.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/util/MethodExtendWidget.h"
#include "framework/screens/PointPanelCtrl.h"
#include "framework/screens/RenamePanelCtrl.h"
#include "framework/managers/ResMgr.h"
#include "framework/screens/SelectPanelCtrl.h"
#include "framework/screens/ScreenNames.h"

namespace game {

namespace {

// Per app context: the instance, and whether it has been destroyed (at teardown nothing may
// build a second root).
struct VUIMgrState {
    engine::Ref<VUIMgr> m_Instance;
    // Stays true once the root has been started, which tells a destroyed instance from one that
    // was never made.
    bool built = false;
};

// With make the state is created on first use; without it a context that has none gives nullptr,
// so Exists can ask without leaving anything behind.
VUIMgrState* State(bool make) {
    auto* context = engine::AppContext::Current();
    if (!context) return nullptr;
    return make ? &context->Service<VUIMgrState>() : context->FindService<VUIMgrState>();
}

engine::Ref<engine::Transform> MakeLayer(engine::Transform& parent, const char* name, int uiLayer) {
    // Each layer starts as "canvas", as the layers of the screen templates do, and takes its
    // own name once it is in place.
    auto go = engine::GameObject::Create("canvas", &parent);
    go->SetLayer(uiLayer);
    engine::ui::RectTransform& rect = engine::ui::EnsureRectTransform(*go);
    rect.Stretch();
    rect.SetLocalScale({1, 1, 1});
    go->SetName(name);
    return engine::Ref<engine::Transform>(&go->transform());
}

}  // namespace

std::string_view UITypeName(UIType type) {
    switch (type) {
        case UIType::Normal: return "Normal";
        case UIType::Fixed: return "Fixed";
        case UIType::PopUp: return "PopUp";
        case UIType::None: return "None";
    }
    // Reached only by a number cast to UIType that is none of its values.
    return "Unknown";
}

VUIMgr* VUIMgr::Instance() {
    VUIMgrState* state = State(true);
    if (!state) {
        engine::LogError("[VUIMgr.Instance] no app context");
        return nullptr;
    }
    if (!state->m_Instance) {
        if (state->built) return nullptr;  // destroyed with the app context
        // Set before the object is made: a nested call to Instance while m_Instance is still empty
        // gets nullptr instead of starting a second root.
        state->built = true;
        auto go = engine::CreatePersistent("UIManager");
        const int uiLayer = engine::LayerFromName("UI");
        go->SetLayer(uiLayer);
        state->m_Instance = go->AddComponent<VUIMgr>();
        // Runs after m_Instance is stored, so code reached from BuildRoot can already ask for the
        // manager.
        state->m_Instance->BuildRoot();
    }
    return state->m_Instance.get();
}

bool VUIMgr::Exists() {
    VUIMgrState* state = State(false);
    return state && state->m_Instance;
}

void VUIMgr::BuildRoot() {
    engine::GameObject& go = gameObject();
    const int uiLayer = engine::LayerFromName("UI");
    engine::ui::RectTransform& rect = engine::ui::EnsureRectTransform(go);
    rect.SetPosition({0, 0, 0});
    auto canvas = go.AddComponent<engine::ui::Canvas>();
    canvas->renderMode = engine::ui::RenderMode::ScreenSpaceCamera;
    canvas->pixelPerfect = true;
    root = engine::Ref<engine::Transform>(&go.transform());

    auto cameraObject = engine::GameObject::Create("UICamera", &go.transform());
    cameraObject->SetLayer(uiLayer);
    cameraObject->transform().SetLocalPosition({0, 0, -100});
    auto camera = cameraObject->AddComponent<engine::Camera>();
    camera->depth = 200;
    camera->clearFlags = engine::CameraClearFlags::Depth;
    camera->orthographic = true;
    // The UI camera draws this one layer only, which is why the root and its three layers are put
    // on it too. A panel on another layer would not appear through this camera.
    camera->cullingMask = engine::LayerMask(uiLayer);
    camera->nearClipPlane = -50;
    camera->farClipPlane = 50;
    canvas->worldCamera = engine::Ref<engine::Component>(camera.get());
    uiCamera = camera;

    auto scaler = go.AddComponent<engine::ui::CanvasScaler>();
    scaler->uiScaleMode = engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    scaler->screenMatchMode = engine::ui::CanvasScaler::ScreenMatchMode::Expand;

    // The order of these three calls is the drawing order: swapping two of them would put fixed
    // pages under normal ones, or popups under either.
    normalRoot = MakeLayer(go.transform(), "NormalRoot", uiLayer);
    fixedRoot = MakeLayer(go.transform(), "FixedRoot", uiLayer);
    popupRoot = MakeLayer(go.transform(), "PopupRoot", uiLayer);

    // The back key waits while the dialog panel is up, in any of its layouts.
    if (GlobalMgr* global = GlobalMgr::Instance()) {
        // The hook holds a Ref and tests it, so a call after the manager is gone answers false
        // instead of reaching into a dead component.
        const engine::Ref<VUIMgr> self(this);
        global->SetDialogOpenHook(*this, [self] { return self && self->IsActive(kDialogPanelName); });
    }
    // UIManager is made in the persistent scene already: it survives scene changes.
}

void VUIMgr::Init() { engine::Log("VUIMgr.Init"); }

engine::Ref<engine::GameObject> VUIMgr::Registered(std::string_view name) const {
    // The map's std::less<> comparator finds a string_view without building a string; only the
    // writes need an owned key.
    auto it = m_allPages.find(name);
    return it == m_allPages.end() ? engine::Ref<engine::GameObject>() : it->second;
}

engine::Transform* VUIMgr::LayerRoot(UIType type) const {
    switch (type) {
        case UIType::Normal: return normalRoot.get();
        case UIType::Fixed: return fixedRoot.get();
        case UIType::PopUp: return popupRoot.get();
        // Show passes this null on as the parent, which is how None asks for no layer.
        case UIType::None: return nullptr;
    }
    return nullptr;
}

engine::Ref<engine::GameObject> VUIMgr::Show(std::string_view name, UIType type) {
    engine::Log(fmt::format("[VUIMgr] Open UI <color=green>{}</color> by type <color=green>{}</color>", name,
                            UITypeName(type)));
    // An entry whose object has died falls through, and the fresh copy overwrites it at the end.
    if (auto page = Registered(name)) {
        page->SetActive(true);
        return page;
    }
    // Placed ahead of the bundle check, so an empty name gives none without logging a missing
    // template.
    if (name.empty()) return {};

    ResMgr* res = ResMgr::Instance();
    std::shared_ptr<engine::Bundle> bundle = res ? res->ShareRuntime() : nullptr;
    // The kind is tested before loading, so a name that belongs to another sort of asset is
    // reported like a missing one. An absent ResMgr or bundle ends in the same message.
    if (!bundle || bundle->KindOf(name) != engine::Template::kAssetKind) {
        engine::LogError(fmt::format("[VUIMgr.Show] the panel template \"{}\" is missing from \"{}\"", name,
                                     kRuntimeBundle));
        return {};
    }
    auto panelTemplate = bundle->LoadAsset<engine::Template>(name);
    if (!panelTemplate) return {};  // a damaged file; the bundle has said so

    // Made straight under its layer, the copy keeps the anchored position, size and scale the
    // template gives it; None leaves it at the top of the active scene.
    engine::Ref<engine::GameObject> page = panelTemplate->Instantiate(LayerRoot(type));
    if (!page) return {};
    // Recorded only when a copy exists: a failure above adds no entry, and the next Show of that
    // name tries the bundle again.
    m_allPages[std::string(name)] = page;
    return page;
}

engine::Ref<engine::GameObject> VUIMgr::Get(std::string_view name) const {
    auto page = Registered(name);
    // Only the panel's own flag counts, so a panel under an inactive parent still passes as open.
    return page && page->activeSelf() ? page : engine::Ref<engine::GameObject>();
}

void VUIMgr::Hide(std::string_view name) {
    if (auto page = Registered(name)) page->SetActive(false);
}

void VUIMgr::Close(std::string_view name) {
    // Searches the map directly instead of through Registered, so that an entry whose object has
    // already died is removed as well.
    auto it = m_allPages.find(name);
    if (it == m_allPages.end()) return;
    engine::Log(fmt::format("[VUIMgr] Close UI <color=green>{}</color>", name));
    // Forgotten first: the panel's own destroy callbacks may ask for it again.
    engine::Ref<engine::GameObject> page = it->second;
    // Erasing invalidates the iterator, so the object had to be copied out of the entry
    // beforehand.
    m_allPages.erase(it);
    engine::DestroyImmediate(page);
}

bool VUIMgr::IsActive(std::string_view name) const {
    auto page = Registered(name);
    return page && page->activeSelf();
}

void VUIMgr::Reset() {
    // The pages are moved out before any is destroyed, so a destroy callback that shows or closes
    // a panel changes the emptied map and not the one being looped over. A panel shown that way
    // outlives the reset.
    auto pages = std::move(m_allPages);
    // A moved-from map has no guaranteed content, so it is emptied explicitly.
    m_allPages.clear();
    for (auto& [name, page] : pages) engine::DestroyImmediate(page);
}

void VUIMgr::SetPageData(std::string_view name, const engine::Ref<engine::GameObject>& page) {
    // A replaced object is forgotten, not destroyed. The new one is from now on destroyed by Close
    // and Reset like a panel made by Show.
    m_allPages[std::string(name)] = page;
}

}  // namespace game
