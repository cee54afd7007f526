/*
 * Runs the carving screen of one level, from building the wood and its target parts to handling
 * play and leaving again. Registration loads the level's record, checks its templates, builds the
 * main block and the sub parts, and then starts play; a level that fails a check goes back to the
 * menu. After that, notifications and button presses drive everything, and presses pass through a
 * latch that the handler has to reopen. The working state lives in the tool proxy and the global
 * manager, so the order in which methods touch those two matters. Cutting changes the cells, after
 * which the merged mesh and the outline are rebuilt from the main grid. Tweens and delayed calls
 * are owned by one lifetime object, which removal replaces.
 */
#include "carving/ToolPageMediator.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <unordered_map>

#include <fmt/format.h>

#include "carving/CellComponents.h"
#include "carving/ColliderController.h"
#include "carving/FinishNames.h"
#include "carving/CombineMeshes.h"
#include "carving/LevelLighting.h"
#include "carving/Outliner.h"
#include "data/GameConfigs.h"
#include "data/GameSettingData.h"
#include "data/GlobalData.h"
#include "engine/app/AppContext.h"
#include "engine/app/Provided.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/loop/Task.h"
#include "engine/log/Log.h"
#include "engine/mvc/Facade.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/text/Format.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/EventData.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/managers/PoolMgr.h"
#include "framework/managers/ResMgr.h"
#include "framework/managers/RoutineMgr.h"
#include "framework/screens/AudioMgr.h"
#include "framework/screens/ChapterProgress.h"
#include "framework/screens/LoadMgr.h"
#include "framework/screens/ScreenNames.h"
#include "framework/screens/UtilPopup.h"
#include "framework/util/MethodExtendValue.h"
#include "framework/util/Callback.h"
#include "framework/util/MethodExtendWidget.h"
#include "framework/util/UtilLighting.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

std::string Upper(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is required: std::toupper has undefined behaviour for a negative
    // char, which a byte above 127 can be.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Removes every leading lower-case b, not just one: "b12" and "bb12" both give "12", and a name
// made only of b's gives an empty string. The result is the bare cell number under which the rest
// of the code looks cells up.
std::string StripLeadingB(std::string_view name) {
    while (!name.empty() && name.front() == 'b') name.remove_prefix(1);
    return std::string(name);
}

// A record triple that does not hold exactly three numbers is read as the origin instead of being
// refused, so an absent position or rotation in a level record means zero.
Vector3 ToVector3(const ToolProxyRecords::Triple& v) {
    return v.size() == 3 ? Vector3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]))
                         : Vector3(0, 0, 0);
}

// The share of the wood maps each face of a cell shows: a few rings, not the whole tile.
constexpr float kCellTextureWindow = 0.25f;

int WoodLayer() { return engine::LayerFromName(kWoodLayerName); }

// The children of a transform as they are now (the loops below move them away).
std::vector<Ref<GameObject>> ChildrenOf(const Transform& t) {
    std::vector<Ref<GameObject>> children;
    for (int i = 0; i < t.childCount(); ++i) children.emplace_back(&t.GetChild(i)->gameObject());
    return children;
}

// The builders pass a null parent, fill the holder with cells while it is loose, and attach it to
// the block or part afterwards.
Ref<GameObject> MakeHolder(std::string_view name, Transform* parent) {
    auto holder = GameObject::Create(std::string(name), parent);
    holder->SetLayer(WoodLayer());
    return holder;
}

// Reuses a collider the cell already has, so a template that brings its own does not end up with
// two. Without a mesh filter the collider keeps whatever mesh it had.
void AddCellCollider(GameObject& cell, const std::shared_ptr<engine::PhysicMaterial>& material) {
    auto collider = cell.GetComponent<engine::MeshCollider>();
    if (!collider) collider = cell.AddComponent<engine::MeshCollider>();
    collider->convex = true;
    if (auto filter = cell.GetComponent<engine::MeshFilter>()) collider->sharedMesh = filter->mesh;
    collider->sharedMaterial = material;
}

// Switches only the renderer. The object stays active, so its collider and its children go on
// working while it is hidden.
void SetDisplay(GameObject& go, bool on) {
    if (auto renderer = go.GetComponent<engine::MeshRenderer>()) renderer->SetEnabled(on);
}

// May be null. The callers test it, and some of them then do the work at once or leave out the
// animation.
engine::TweenManager* Tweens() { return engine::TweenManager::Current(); }

}  // namespace

// Registration and removal -------------------------------------------------------------------------

std::vector<std::string> ToolPageMediator::ListNotificationInterests() const {
    // A notification has to be named here as well as in HandleNotification's chain: this list is
    // what the mediator subscribes to, and the chain is what acts on it. Adding a name in one
    // place only has no useful effect.
    return {std::string(kSendButtonClickNotification), std::string(kWinToNextNotification),
            std::string(kSetButtonStateNotification), std::string(kDestroyToolMediatorNotification),
            std::string(kLineUiGreyNotification), std::string(kOnCubeSplitNotification),
            std::string(kOnSplitOverNotification), std::string(kSetMakegroupStateNotification),
            std::string(kReadyCubeSplitNotification), std::string(kCutCubeLineNotification),
            std::string(kCutLineFinishNotification), std::string(kSetWoodHandleNotification),
            std::string(kSetSelectCubeNotification), std::string(kSelectCubeRemoveNotification),
            std::string(kClearCubeSelectNotification), std::string(kSetCalcCubeNotification),
            std::string(kSetWoodRotateNotification), std::string(kChangeCameraFollowNotification),
            std::string(kTipErrorNotification), std::string(kTipCombineNotification),
            std::string(kRestToFixNotification), std::string(kBackToHelpNotification),
            std::string(kBackToFixNotification)};
}

// Turns each notification into one method call. Bodies with a fixed layout are checked for their
// length first and a wrong one is logged and dropped, so the methods behind them can rely on their
// arguments.
void ToolPageMediator::HandleNotification(const engine::mvc::Notification& n) {
    const std::string_view name = n.name;
    if (name == kSendButtonClickNotification)
        SendButtonClick(n.body.AsString());
    else if (name == kSetButtonStateNotification)
        SetAllButtonState(n.body.AsBool());
    else if (name == kDestroyToolMediatorNotification)
        DestroyToolMediator();
    else if (name == kOnCubeSplitNotification) {
        const auto& list = n.body.AsList();
        if (list.size() != 2) {
            engine::LogWarning("[ToolPageMediator.OnSplitCube] the body is not [object, pieces]");
            return;
        }
        // The order of the pieces is kept, because OnSplitCube builds each piece's cut label from
        // its place in the list.
        std::vector<Ref<GameObject>> pieces;
        for (const engine::Value& piece : list[1].AsList()) pieces.push_back(piece.AsObject<GameObject>());
        OnSplitCube(list[0].AsObject<GameObject>(), std::move(pieces));
    } else if (name == kOnSplitOverNotification)
        OnSplitOver();
    else if (name == kSetMakegroupStateNotification)
        SetMakegroupState(n.body.AsBool());
    else if (name == kReadyCubeSplitNotification)
        ReadyRecordScene();
    else if (name == kSetWoodHandleNotification) {
        const auto& list = n.body.AsList();
        // The fourth switch may be left out and then counts as true: a body of [true, false, true]
        // acts like [true, false, true, true].
        if (list.size() == 3)
            SetCubeHandle(list[0].AsBool(), list[1].AsBool(), list[2].AsBool(), true);
        else if (list.size() == 4)
            SetCubeHandle(list[0].AsBool(), list[1].AsBool(), list[2].AsBool(), list[3].AsBool());
        else
            engine::LogWarning("[ToolPageMediator.SetCubeHandle] the body is not three or four switches");
    } else if (name == kCutCubeLineNotification) {
        const auto& list = n.body.AsList();
        if (list.size() != 3) {
            engine::LogWarning("[ToolPageMediator.CutCubeLine] the body is not [cell name, corner, corner]");
            return;
        }
        CutCubeLine(list[0].AsString(), static_cast<int>(list[1].AsInt()), static_cast<int>(list[2].AsInt()));
    } else if (name == kCutLineFinishNotification)
        CutLineFinish();
    else if (name == kLineUiGreyNotification)
        LineUIGrey(n.body.AsBool());
    else if (name == kSetSelectCubeNotification || name == kSetCalcCubeNotification) {
        // Both notifications carry the same body, a list of cell names, so it is unpacked once and
        // the name of the notification is tested again to pick the method.
        std::vector<std::string> names;
        for (const engine::Value& v : n.body.AsList()) names.push_back(v.AsString());
        if (name == kSetSelectCubeNotification)
            SetSelectMode(names);
        else
            SetCalcCube(names);
    } else if (name == kSelectCubeRemoveNotification)
        SelectCubeRemove(false);
    else if (name == kTipErrorNotification)
        ProcessAnalysis(true);
    else if (name == kClearCubeSelectNotification)
        ClearSelectMode();
    else if (name == kRestToFixNotification)
        BackToCarving([this] { RestAllWood(); });
    else if (name == kBackToHelpNotification)
        BackToCarving([this] { OnQuestClick(); });
    else if (name == kBackToFixNotification)
        BackToCarving({});
    else if (name == kSetWoodRotateNotification)
        SetCubeRotate(n.body.AsVector3());
    else if (name == kChangeCameraFollowNotification)
        ChangeCameraFollow(n.body.AsString());
    else if (name == kTipCombineNotification)
        TipTheCombine();
    // "WinToNext" asks for nothing.
}

// The steps depend on each other: the proxy must exist before the record can be read, the record
// before InitData, and InitData's templates and materials before the two build methods. Any
// refusal returns straight away, which leaves built_ unset and the start of play undone.
void ToolPageMediator::OnRegister() {
    engine::mvc::Facade* facade = this->facade();
    if (!facade) return;
    proxy_ = std::make_shared<ToolProxy>();
    facade->RegisterProxy(proxy_);
    // Remembered because the stage values and the saved settings are read only when the menu's
    // proxy is there. InitData and InitFinish fall back to defaults without it.
    menuRegistered_ = facade->HasProxy(kMenuProxyName);

    page_ = viewComponent ? viewComponent->GetComponent<UIToolPage>() : Ref<UIToolPage>();
    if (!page_) {
        RefuseLevel("the page has no UIToolPage");
        return;
    }
    clicks_.Bind(*page_, *this, false);
    // The page is given the mediator through the facade's own shared pointer, cast back to this
    // type. OnRemove resets the link again.
    page_->mediator = std::dynamic_pointer_cast<ToolPageMediator>(facade->RetrieveMediator(MediatorName()));

    auto* global = GlobalMgr::Instance();
    if (!global) return;
    // Stays off for the whole build and is switched on again by FastLineSetup(true) when
    // InitFinish starts play.
    global->optimizeEnable = false;
    ReadDesignerFile();
    if (!proxy_->configJson) {
        RefuseLevel(fmt::format("level {} of content set {} has no valid record", global->nowLevel, global->dlcType));
        return;
    }
    levelBundle_ = engine::Format(kLevelBundleFormat, {global->dlcType, global->nowLevel});
    // A failed load clears the name, so a non-empty levelBundle_ means there is a loaded bundle
    // that OnRemove has to unload.
    if (auto* res = ResMgr::Instance(); !res || !res->LoadBundleSync(levelBundle_)) levelBundle_.clear();

    SetAllButtonState(false);
    InitWinPlan();
    InitData();
    const ToolProxy::ConfigSetting& config = proxy_->configJson->Config;
    // InitData leaves a null where a template could not be found. Those gaps have to be caught
    // here, since GenerateSetup and ConsultSetup use the templates without testing them.
    if (!proxy_->mainTemplate) {
        RefuseLevel(fmt::format("the main part's template \"{}\" is missing", config.MainParts.CenterRoot));
        return;
    }
    // results has one entry for each sub part in the same order, null where the template is
    // missing, so the index names the faulty part in the message.
    for (std::size_t i = 0; i < config.SubParts.size(); ++i)
        if (!proxy_->results[i]) {
            RefuseLevel(fmt::format("sub part {}'s template \"{}\" is missing", i, config.SubParts[i].CenterRoot));
            return;
        }
    if (config.SubParts.empty()) {
        RefuseLevel("the level has no sub part");
        return;
    }
    // The check answers with the reason for refusing, and an empty string means the template fits
    // the level.
    if (auto bad = CheckMainTemplate(); !bad.empty()) {
        RefuseLevel(bad);
        return;
    }
    // GenerateSetup has already called RefuseLevel when it answers false, so nothing more is
    // reported here.
    if (!GenerateSetup()) return;
    ConsultSetup();
    // Set only once the block and the parts both exist. OnBackClick does nothing before that,
    // because it works on those objects.
    built_ = true;
    InitFinish();
}

// Ends the loading screen before asking for the menu, as the normal end of loading in InitFinish
// is not reached on this path. It does not stop the caller, which has to return by itself.
void ToolPageMediator::RefuseLevel(const std::string& why) {
    engine::LogError("[ToolPageMediator.OnRegister] level refused: " + why);
    if (auto* load = LoadMgr::Instance()) load->SceneLoadFinish();
    if (engine::mvc::Facade* facade = this->facade()) facade->SendNotification(kBackToMenuNotification);
}

void ToolPageMediator::OnRemove() {
    EndFinishTest();
    if (auto* global = GlobalMgr::Instance()) global->ZeroData();
    // The facade lets go of the proxy here, but proxy_ still holds it, so the chip template can be
    // read from it on the next line.
    if (engine::mvc::Facade* facade = this->facade()) facade->RemoveProxy(kToolProxyName);
    if (auto* pool = PoolMgr::Instance(); pool && proxy_ && proxy_->woodChipp) pool->CollectObject(proxy_->woodChipp);
    if (auto* res = ResMgr::Instance(); res && !levelBundle_.empty()) res->UnloadBundle(levelBundle_, true);
    levelBundle_.clear();
    clicks_.Unbind();
    // Tweens, delayed calls and the escape key were started with the old object as their owner.
    // Replacing it ends that ownership, and the callbacks that capture a bare this rely on it, so
    // keep lifetime_ as the owner of new ones too.
    lifetime_ = std::make_unique<engine::Object>();
    if (page_) page_->mediator.reset();
}

// Compares the template with the level's grid before anything is made. With a Subsection of 3 x 2
// x 2 the template must have 12 children named 1 to 12, with or without leading b's. The returned
// text is the reason for a refusal, and empty means accepted.
std::string ToolPageMediator::CheckMainTemplate() const {
    const auto& sub = proxy_->configJson->Config.Subsection;
    const int cells = sub[0] * sub[1] * sub[2];
    const engine::Json& tree = proxy_->mainTemplate->json();
    auto children = tree.find("children");
    const std::size_t count = children != tree.end() && children->is_array() ? children->size() : 0;
    if (count != static_cast<std::size_t>(cells))
        return fmt::format("template \"{}\" has {} cells, the level's Subsection {} x {} x {} needs {}",
                           proxy_->configJson->Config.MainParts.CenterRoot, count, sub[0], sub[1], sub[2], cells);
    // The count already matches, so if each number lies in the range and none repeats, every
    // number from 1 to the cell count must be present. No separate search for gaps is needed.
    std::set<int> seen;
    for (const engine::Json& child : *children) {
        // The name is stripped the same way as GenerateSetup does it, so the check sees the names
        // that later lookups will use. A child whose name is missing or not a string is treated as
        // having an empty name.
        const std::string name = child.contains("name") && child["name"].is_string() ? StripLeadingB(child["name"].get<std::string>()) : "";
        const auto number = ToolProxyRecords::IsWholeCellName(name) ? ToolProxyRecords::CellNumberOfName(name) : std::nullopt;
        // The insert comes last in the condition, so only a number inside the range is remembered,
        // and a failed insert means the same cell was named twice.
        if (!number || *number < 1 || *number > cells || !seen.insert(*number).second)
            return fmt::format("template \"{}\": cell \"{}\" is not one of the cells 1..{}, each named once",
                               proxy_->configJson->Config.MainParts.CenterRoot, name, cells);
    }
    return {};
}

// Build --------------------------------------------------------------------------------------------

bool ToolPageMediator::IsFirstExpansionLevel() const {
    // Decides whether the hide materials are made and used: they exist only for level 1 of content
    // set 1.
    auto* global = GlobalMgr::Instance();
    return global && global->dlcType == 1 && ToolProxy::LevelNumber() == 1;
}

Transform* ToolPageMediator::ManagerTransform() const {
    return proxy_ && proxy_->managerObj ? &proxy_->managerObj->transform() : nullptr;
}

// Fills the proxy from the level record and the shared assets, and sets up the page, before any
// wood exists. A missing asset does not stop it but leaves a null: OnRegister tests the templates
// afterwards, and a missing material only gives a warning.
void ToolPageMediator::InitData() {
    ToolProxy& p = *proxy_;
    const ToolProxy::ConfigSetting& config = p.configJson->Config;
    auto* global = GlobalMgr::Instance();
    auto* res = ResMgr::Instance();
    p.handleCount = p.revokeCount = p.helpTexIdx = p.questUsage = 0;

    auto runtime = res ? res->DLCRuntime() : nullptr;
    // Gives null both when the runtime bundle is not there and when the name is unknown in it, so
    // one null test later covers both cases.
    auto templateOf = [&](const std::string& name) -> std::shared_ptr<engine::Template> {
        if (!runtime || !runtime->Contains(name)) return nullptr;
        return runtime->LoadAsset<engine::Template>(name);
    };
    p.mainTemplate = templateOf(config.MainParts.CenterRoot);
    p.phyMode = config.PhysicsMode;
    p.results.clear();
    // A missing template is still pushed, as a null. Leaving it out would shift the later entries
    // away from their settings in SubParts.
    for (const auto& sub : config.SubParts) p.results.push_back(templateOf(sub.CenterRoot));

    if (auto camera = engine::Camera::main()) p.startCameraPos = camera->transform().position();
    if (page_->BackGroundMat) page_->BackGroundMat->SetColor(engine::ShaderProperty::kColor, engine::Color(1, 1, 1, 0));

    auto share = res ? res->ShareRuntime() : nullptr;
    const int wood = config.MainParts.MatIndex;
    // The main part's wood picks the chip template: 0, 2, 3, 6 and 7 use the light one, the rest
    // the other. A MatIndex of 5, for example, gives kWoodChipTemplate.
    const bool lightChips = wood == 0 || wood == 2 || wood == 3 || wood == 6 || wood == 7;
    const std::string_view chips = lightChips ? kWoodChipTemplateLight : kWoodChipTemplate;
    p.woodChipp = share && share->Contains(chips) ? share->LoadAsset<engine::Template>(chips) : nullptr;
    if (auto* pool = PoolMgr::Instance(); pool && p.woodChipp) {
        GameObject::Create(std::string(kPoolObjectsName));
        // Makes 50 chips ahead of play so that cutting does not have to create them. OnRemove
        // collects them by the same template, which is why it stays in the proxy.
        pool->WarmPool(p.woodChipp, 50);
    }

    // A manager object already in the scene is used and one is created only when there is none, so
    // the builders have a parent for what they make.
    if (auto* context = engine::AppContext::Current()) p.managerObj = context->world().Find(kManagerName);
    if (!p.managerObj) p.managerObj = GameObject::Create(std::string(kManagerName));
    if (engine::Application::platform() == engine::RuntimePlatform::Android) p.xSpeed = p.ySpeed = 150;

    // Without a menu proxy, or without a "tip" value for the stage, questUsageLimit keeps the
    // value it had.
    if (menuRegistered_)
        if (const auto tip = ToolProxy::StageValue("tip")) p.questUsageLimit = *tip;
    UpdateTipsText(true);
    // The designer's panels serve only the designer, in the designer scene of a developer build.
    if (auto* context = engine::AppContext::Current()) p.isEditorMode = DesignerAllowed(context->scenes().GetActiveScene().name);
    for (const auto& group : {page_->scrollCanvasGroup, page_->extendCanvasGroup})
        if (group) group->gameObject().SetActive(p.isEditorMode);
    for (const auto& button : {page_->btn_back, page_->btn_rest, page_->btn_helpQuest, page_->btn_close1, page_->btn_close2,
                               page_->btn_quest, page_->btn_line, page_->btn_finish, page_->btn_map, page_->btn_revoke})
        if (button) MethodExtend::MonitorButtonFX(*button);

    // Logs and returns null for an empty or unknown name, so the line, outline and cut materials
    // can be null later. MakeLine allows for that.
    auto shared = [&](const std::string& name) -> std::shared_ptr<engine::Material> {
        if (name.empty() || !share || !share->Contains(name)) {
            engine::LogWarning(fmt::format("[ToolPageMediator.InitData] no material \"{}\" in \"{}\"", name, ResMgr::kShareRuntime));
            return nullptr;
        }
        return share->LoadAsset<engine::Material>(name);
    };
    p.lineMat = shared(config.LineMaterial);
    p.outlineMat = shared(config.OutLineMaterial);
    p.cutMat = shared(config.CutMaterial);
    p.normalMat = CreateNormalMaterial(config.MainParts.CenterRoot, wood);
    // The cells share these two materials: normalMat for plain wood and selectMat for selected
    // cells. FastLineChange swaps between them, so changing a property of one changes every cell
    // that shows it.
    p.selectMat = CreateOffsetMaterial(config.MainParts.CenterRoot, wood);
    // Cleared first, so outside the first expansion level hideSubMat is empty. SetNormalMaterals
    // compares its index with the size of that list and then leaves the sub parts alone.
    p.hideMat.reset();
    p.hideSubMat.clear();
    if (IsFirstExpansionLevel()) {
        p.hideMat = CreateHideMaterial(config.MainParts.CenterRoot, wood);
        for (const auto& sub : config.SubParts) p.hideSubMat.push_back(CreateHideMaterial(sub.CenterRoot, wood));
    }
    if (share && share->Contains(kDefaultPhysicsName)) p.physicMat = share->LoadAsset<engine::PhysicMaterial>(kDefaultPhysicsName);
    p.distance = config.Distance;
    p.colliderCtr.clear();
    const std::shared_ptr<engine::Material> editorShaded[] = {p.lineMat, p.outlineMat, p.cutMat, p.hideMat};
    Util::ReplaceEditorShader(editorShaded);
    InitMapItemData();
    InitShadowColor();
    RefreshPowerBar();

    // The saved setting counts only when the menu is registered. The fade background then settles
    // the kind and returns it; on a page without one, a value that is not day, dusk or night, such
    // as Automatic, is worked out from the clock's hour.
    int kind = menuRegistered_ ? GameSettingData::SceneTimeState() : FadeMateralAlpha::Automatic;
    if (page_->fadeBg)
        kind = page_->fadeBg->SetBackgroundTex(kind);
    else if (kind != FadeMateralAlpha::Day && kind != FadeMateralAlpha::Dusk && kind != FadeMateralAlpha::Night)
        kind = FadeMateralAlpha::TimeKindForHour(engine::Clock::Now().hour);
    if (page_->staticCenter) page_->staticCenter->LoadLightingData(kind);
    auto shadows = [&](bool on) {
        for (const auto& shadow : {page_->softShadowProjector, page_->fastShadow})
            if (shadow) shadow->SetEnabled(on);
    };
    // Shadows are switched on first and then taken away again by time of day: at night for each
    // content set, at dusk only for content set 1. Daylight keeps them.
    shadows(true);
    if (kind == FadeMateralAlpha::Night) {
        RandomPlayVoice(std::string(kNightVoice));
        shadows(false);
        if (page_->staticCenter)
            if (Transform* dust = page_->staticCenter->transform().Find(kDustParticlesName)) dust->gameObject().SetActive(false);
    } else if (kind == FadeMateralAlpha::Dusk && global->dlcType == 1) {
        shadows(false);
    }
}

// Makes the block: every cell of the template is renamed, given its material and collider, and
// moved under one of two holders, one for cells that can be cut and one for fixed cells. The
// holders are then merged and hung under the block. Answers false after it has refused the level
// itself.
bool ToolPageMediator::GenerateSetup() {
    ToolProxy& p = *proxy_;
    const ToolProxy::ConfigSetting& config = p.configJson->Config;
    auto* global = GlobalMgr::Instance();
    Transform* manager = ManagerTransform();
    auto plank = p.mainTemplate->Instantiate();
    if (!plank || !manager) {
        RefuseLevel("the main part could not be made");
        return false;
    }
    plank->AddComponent<Wood>()->lineMaterial = p.cutMat;
    plank->SetName(std::string(kPlankName));
    plank->SetLayer(WoodLayer());
    p.obj = Ref<Transform>(plank->transform());
    // The manager is put at the origin before the block is attached, so that a local position
    // given to the block is also its position in the world.
    manager->SetPosition({0, 0, 0});
    plank->transform().SetParent(manager, false);

    auto combine = MakeHolder(kCombineMeshName, nullptr);
    auto combineStatic = MakeHolder(kCombineMeshStaticName, nullptr);
    p.SetCombineMesh(combine);
    p.SetCombineMeshStatic(combineStatic);
    const std::set<std::string, std::less<>> fixed(config.NoEditorCube.begin(), config.NoEditorCube.end());
    // Cells start with drawing enabled only if the frame button can be pressed at this moment.
    // EnableBoxSelect turns drawing off again when play starts.
    const bool drawing = page_->btn_frame && page_->btn_frame->interactable;
    for (const Ref<GameObject>& cell : ChildrenOf(plank->transform())) {
        // Has to come before the test against NoEditorCube, which compares bare names: a cell that
        // arrives as "b12" is looked up as "12". CutCubeLine and virtualVecList use the same bare
        // name.
        cell->SetName(StripLeadingB(cell->name()));
        if (auto renderer = cell->GetComponent<engine::MeshRenderer>()) {
            renderer->SetSharedMaterial(p.normalMat);
            renderer->SetEnabled(true);
        }
        MethodExtend::FixedLocalVector3(cell->transform());
        cell->SetLayer(WoodLayer());
        AddCellCollider(*cell, p.physicMat);
        const bool editable = fixed.find(cell->name()) == fixed.end();
        auto draw = cell->AddComponent<DrawOnModel>();
        // Only cells that may be cut get a PlaneSplitter and a place in the main grid. Fixed cells
        // go to noEditorList with drawing off, so loops over the main grid do not reach them.
        if (editable) {
            cell->AddComponent<PlaneSplitter>();
            draw->SetEnabled(drawing);
            global->GetMainGrid().push_back(cell);
        } else {
            draw->SetEnabled(false);
            global->noEditorList.push_back(cell);
        }
        // With false the cell keeps its local values under the new parent. The holder sits at the
        // block's origin later on, so the cell ends up in the place the template gave it.
        cell->transform().SetParent(editable ? &combine->transform() : &combineStatic->transform(), false);
    }

    Ref<GameObject> sample;
    // An empty SampleIndex takes the first cell that can be cut. Otherwise the named cell is
    // looked for among the cuttable ones and then among the fixed ones, and if neither has it the
    // sample stays null.
    if (config.SampleIndex.empty()) {
        if (!global->GetMainGrid().empty()) sample = global->GetMainGrid().front();
    } else if (Transform* t = combine->transform().Find(config.SampleIndex)) {
        sample = Ref<GameObject>(&t->gameObject());
    } else if (Transform* s = combineStatic->transform().Find(config.SampleIndex)) {
        sample = Ref<GameObject>(&s->gameObject());
    }
    plank->GetComponent<Wood>()->InitData(sample);

    const int nx = config.Subsection[0], ny = config.Subsection[1], nz = config.Subsection[2];
    p.virtualVecList.clear();
    for (int n = 1; n <= nx * ny * nz; ++n) {
        // Cell numbers start at 1 and run along x first, then y, then z. In a 3 x 2 x 2 grid cell
        // 8 has index 7: x is 7 % 3 = 1, y is (7 / 3) % 2 = 0 and z is 7 / 6 = 1, which gives (1,
        // 0, 1).
        const int index = n - 1;
        p.virtualVecList[std::to_string(n)] = Vector3(static_cast<float>(index % nx), static_cast<float>((index / nx) % ny),
                                                      static_cast<float>(index / (nx * ny)));
    }
    // Counts the cells that can be cut, before any cut has been made. Fixed cells are not in it.
    p.beginCubeNum = static_cast<int>(global->GetMainGrid().size());

    for (const Ref<GameObject>& holder : {combine, combineStatic}) {
        holder->transform().SetParent(&plank->transform(), false);
        holder->AddComponent<CombineMeshes>()->ReCombineMesh(p.normalMat, config.Subsection);
        holder->transform().SetLocalPosition({0, 0, 0});
        holder->transform().SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
        holder->SetLayer(WoodLayer());
    }

    // This is the shared origin from the level. InitFinish later moves the block to the pose that
    // the record gives for the main part.
    plank->transform().SetLocalPosition(ToVector3(config.VecInfo.OriginPos));
    p.SetCameraFollow(plank);
    auto body = plank->AddComponent<engine::Rigidbody>();
    body->useGravity = false;
    body->isKinematic = false;
    body->interpolation = engine::RigidbodyInterpolation::None;
    // With all axes frozen and gravity off, the physics step cannot move or turn the block,
    // although the body is not kinematic.
    body->constraints = engine::RigidbodyConstraints::FreezeAll;
    // A StaticCenter of "M" leaves the block without a ColliderController, so colliderCtr stays
    // empty after this method.
    if (config.StaticCenter != "M") p.colliderCtr.push_back(plank->AddComponent<ColliderController>());

    // The returned points are not needed here. The call is made for what it does to the cells on
    // the way: it clears their selection and gives each DrawOnModel its merged corner points.
    LineInsideTrim(global->noEditorList);
    // The line starts without points. FastLineSetup fills them in at the start of play and again
    // after each finished cut.
    auto line = MakeLine("VectorLine", p.lineMat, p.lineWidth, plank->transform(), true);
    p.vectorLine = line->GetComponent<engine::LineRenderer>();
    return true;
}

// Makes the sub parts under one parent, obj2, and sorts each part's children by name. A name
// containing CenterRoot is the visible model, UCX is a hidden collider, COL is a hidden cell, and
// anything else only lends its edges to the part's outline.
void ToolPageMediator::ConsultSetup() {
    ToolProxy& p = *proxy_;
    const ToolProxy::ConfigSetting& config = p.configJson->Config;
    auto* global = GlobalMgr::Instance();
    auto* res = ResMgr::Instance();
    // Counts the parts while they are built. InitFinish sets it to -1 once play begins.
    global->gridIndex = 0;
    auto parent = GameObject::Create(std::string(kResultParentName), ManagerTransform());
    parent->transform().SetLocalScale({1, 1, 1});
    parent->transform().SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    parent->transform().SetPosition({0, 0, 0});
    p.obj2 = Ref<Transform>(parent->transform());
    p.objParts.clear();
    // objParts, subCombineMesh and vectorLineCross are emptied together and then get one entry per
    // part, so the same index means the same part in all of them.
    p.vectorLineCross.clear();
    p.subCombineMesh.clear();
    const bool expansion = global->dlcType > 0;

    for (std::size_t i = 0; i < p.results.size(); ++i) {
        const ToolProxy::PartsSetting& setting = config.SubParts[i];
        global->subGridList.emplace_back();
        global->subNoEditorList.emplace_back();
        auto part = p.results[i]->Instantiate(&parent->transform());
        part->SetName(StripLeadingB(part->name()));
        part->transform().SetLocalPosition({0, 0, 0});
        part->transform().SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
        part->SetLayer(WoodLayer());
        auto holder = MakeHolder(kCombineMeshName, nullptr);
        p.subCombineMesh.push_back(holder);
        // The parts have a body only in physics mode, and it starts fully frozen, so they stay
        // where the level places them.
        if (p.phyMode) {
            auto body = part->AddComponent<engine::Rigidbody>();
            body->constraints = engine::RigidbodyConstraints::FreezeAll;
            body->useGravity = false;
            body->interpolation = engine::RigidbodyInterpolation::None;
        }
        p.objParts.push_back(part);

        std::vector<Vector3> outline;
        GlobalMgr::PieceList cells;
        const engine::Matrix4x4 toPart = part->transform().worldToLocalMatrix();
        for (const Ref<GameObject>& child : ChildrenOf(part->transform())) {
            if (child == holder) continue;
            MethodExtend::FixedLocalVector3(child->transform());
            const std::string upper = Upper(child->name());
            // Tested first and with exact case, so a child whose name holds both CenterRoot and
            // UCX counts as the model. The UCX and COL tests use the upper-case copy and therefore
            // also match "ucx_1".
            if (child->name().find(setting.CenterRoot) != std::string::npos) {
                child->SetName(std::string(kCenterRootName));
                if (auto renderer = child->GetComponent<engine::MeshRenderer>()) renderer->SetSharedMaterial(GetPartMaterial(static_cast<int>(i)));
                child->SetLayer(WoodLayer());
                SetDisplay(*child, true);
            } else if (upper.find("UCX") != std::string::npos) {
                SetDisplay(*child, false);
                AddCellCollider(*child, p.physicMat);
                child->SetLayer(WoodLayer());
            } else if (upper.find("COL") != std::string::npos) {
                SetDisplay(*child, false);
                AddCellCollider(*child, p.physicMat);
                if (expansion) {
                    // The copy has to be made at this point: after the collider was added and the
                    // renderer hidden, so that it has both, but before the drawing component and
                    // the change of layer. It stays directly under the part on the wood layer,
                    // while the original moves into the holder.
                    auto copy = engine::Instantiate(*child, &part->transform());
                    copy->SetName("UCX");
                    copy->SetLayer(WoodLayer());
                }
                // Layer 0 takes the cell off the wood layer that the rest of the part is on.
                child->SetLayer(0);
                child->AddComponent<DrawOnModel>()->SetEnabled(false);
                // The cells are only collected here and move into the holder after the loop.
                cells.push_back(child);
            } else {
                if (auto renderer = child->GetComponent<engine::MeshRenderer>()) renderer->SetSharedMaterial(GetPartMaterial(static_cast<int>(i)));
                SetDisplay(*child, false);
                auto filter = child->GetComponent<engine::MeshFilter>();
                if (filter && filter->mesh) {
                    Outliner outliner;
                    // Despite the name, the result is in the part's own space: child to world,
                    // then world to part. The outline is drawn with the part as its transform, so
                    // points stored this way follow the part when it moves or turns.
                    const engine::Matrix4x4 toWorld = toPart * child->transform().localToWorldMatrix();
                    for (const LineInfo& line : outliner.GetOutline(filter->mesh->vertices(), filter->mesh->triangles()))
                        for (const Vector3& end : {line.v1, line.v2})
                            outline.push_back(MethodExtend::FixedVector3(Vector3(toWorld * engine::Vector4(end, 1))));
                }
            }
        }
        for (const Ref<GameObject>& cell : cells) cell->transform().SetParent(&holder->transform(), false);
        global->subNoEditorList.back() = cells;
        holder->transform().SetParent(&part->transform(), false);
        holder->transform().SetLocalPosition({0, 0, 0});
        holder->transform().SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
        // As with the fixed cells of the block, only the effect on the cells is wanted here, and
        // the points are dropped.
        LineInsideTrim(cells);
        // A part without outline edges still gets one segment, of zero length, so its line
        // renderer has a pair of points.
        if (outline.empty()) outline = {Vector3(0, 0, 0), Vector3(0, 0, 0)};
        auto line = MakeLine(fmt::format("VectorLineCross{}", i), p.outlineMat, 3, part->transform(), false);
        auto renderer = line->GetComponent<engine::LineRenderer>();
        renderer->SetPoints(std::move(outline));
        p.vectorLineCross.push_back(renderer);

        part->transform().SetLocalScale({1, 1, 1});
        part->transform().SetLocalPosition(ToVector3(setting.VecInfo.OriginPos));
        // The pose is given after the outline was collected. The points are relative to the part,
        // so they move along with it.
        part->transform().SetLocalEulerAngles(ToVector3(setting.VecInfo.OriginRotate));
        ++global->gridIndex;
    }
    (void)res;
    parent->transform().SetLocalScale({1, 1, 1});
    parent->transform().SetLocalEulerAngles(ToVector3(config.VecInfo.OriginRotate));
    parent->transform().SetLocalPosition(ToVector3(config.VecInfo.OriginPos));
}

// The line object hangs under the manager but is drawn with the transform of follow, so its points
// must be in that object's local space. A null material is allowed and leaves the texture unset.
Ref<GameObject> ToolPageMediator::MakeLine(const std::string& name, std::shared_ptr<engine::Material> material, float width,
                                           Transform& follow, bool smooth) {
    auto go = GameObject::Create(name, ManagerTransform());
    auto line = go->AddComponent<engine::LineRenderer>();
    line->width = width;
    if (material) line->texture = material->GetTexture(engine::ShaderProperty::kMainTex);
    // Must stay below the texture lookup, because moving the pointer leaves material empty.
    line->material = std::move(material);
    line->drawTransform = Ref<Transform>(follow);
    line->smoothWidth = smooth;
    return go;
}

// Start of play ------------------------------------------------------------------------------------

void ToolPageMediator::InitFinish() {
    ToolProxy& p = *proxy_;
    const ToolProxy::ConfigSetting& config = p.configJson->Config;
    auto* global = GlobalMgr::Instance();
    // Input starts locked. EnableBoxSelect further down turns canRotateScreen back on, and in
    // designer mode the block below opens the other input switches as well.
    p.canClickDown = p.canRotateScreen = p.canRaycast = p.canRemove = p.moveMode = false;
    global->isUpdateLine = false;
    // The block gets its own starting pose here. FastLineSetup reads this pose, clears it for the
    // rebuild and puts it back, so the pose has to be set first.
    p.obj->SetEulerAngles(ToVector3(config.MainParts.VecInfo.OriginRotate));
    p.obj->SetLocalPosition(ToVector3(config.MainParts.VecInfo.OriginPos));
    SetAllButtonState(false);
    global->gridIndex = -1;
    if (p.isEditorMode) {
        if (!p.configJson->WinDetail.empty()) ClickFirstPlan();
        p.canClickDown = p.canRotateScreen = p.canRaycast = p.canRemove = true;
        p.moveMode = false;
        SetAllButtonState(true);
        p.spliteTempObj.clear();
    }
    FastLineSetup(true);
    EnableBoxSelect(false, false);
    if (Transform* manager = ManagerTransform()) EnableAllCollider(*manager, true);

    // Held weakly, so the key binding does not keep the mediator alive. The callback locks it on
    // each press and does nothing once it is gone.
    std::weak_ptr<ToolPageMediator> self =
        std::dynamic_pointer_cast<ToolPageMediator>(facade() ? facade()->RetrieveMediator(MediatorName()) : nullptr);
    global->BindEscapeKey(std::string(kToolBackAction), *lifetime_, [self] {
        auto page = self.lock();
        if (!page) return;
        // With the line tool on, the key first puts it away.
        if (const auto& line = page->page()->btn_line)
            if (Transform* back = line->transform().Find("Back"); back && back->gameObject().activeSelf()) page->EnableDrawLine();
        page->OnBackClick(false);
    });
    if (menuRegistered_) {
        // OnFrameSwitchClick flips the switch instead of setting it, so it is called once here,
        // and only if the saved line flag is off.
        if (!GameSettingData::LineFlag()) OnFrameSwitchClick();
        CheckHelpTexture();
    }

    if (auto camera = engine::Camera::main(); camera && Tweens()) {
        // Opens at a field of view of 40 and eases over five seconds to the level's distance plus
        // 32. The fraction of the distance is dropped first: a Distance of 20.7 ends at 20 + 32 =
        // 52.
        camera->fieldOfView = 40;
        Ref<engine::Camera> target = camera;
        Tweens()
            ->To(engine::TweenOwner(*lifetime_), [target] { return target ? target->fieldOfView : 0.f; },
                 [target](float fov) {
                     if (target) target->fieldOfView = fov;
                 },
                 static_cast<float>(static_cast<int>(config.Distance)) + 32.f, 5.f)
            .SetId(std::string(kFieldOfViewTween))
            .SetTarget(target);
    }
    if (auto* audio = AudioMgr::Instance()) audio->PlayMusic(kCarvingMusic, true);

    Ref<UIToolPage> page = page_;
    Util::DelayInvoke(engine::TweenOwner(*lifetime_), 0.2f, [page] {
        if (!page) return;
        if (page->makeCanvasGroup) {
            // An enabled layout group places its children itself, which would work against the
            // intro animation played just below, so it is switched off first.
            if (auto layout = page->makeCanvasGroup->gameObject().GetComponent<engine::ui::HorizontalOrVerticalLayoutGroup>())
                layout->SetEnabled(false);
            if (auto* rect = engine::ui::AsRectTransform(&page->makeCanvasGroup->transform())) rect->SetAnchoredPosition({0, 0});
        }
        if (page->makeAnimator) page->makeAnimator->Play(kIntoState, 1);
    });
    if (page_->makeAnimator && page_->power_help && page_->btn_quest) {
        Ref<GameObject> power = page_->power_help;
        Ref<engine::ui::Button> quest = page_->btn_quest;
        // Once the intro state has ended, the power display moves next to the quest button and
        // becomes the last sibling, which draws it over the others. Both objects are tested again,
        // as they may be gone by then.
        RoutineMgr::StartRoutine(Util::YieldAniFinish(page_->makeAnimator, std::string(kIntoState), Callback<>(*lifetime_, [power, quest] {
                                                          if (power && quest) {
                                                              power->transform().SetParent(quest->transform().parent(), false);
                                                              power->transform().SetAsLastSibling();
                                                          }
                                                      }),
                                                      1, 1.f));
    }
    // Loading ends only after the scene is fully set up. RefuseLevel makes the same call for a
    // level that is turned away.
    if (auto* load = LoadMgr::Instance()) load->SceneLoadFinish();
}

// Colliders, display, materials --------------------------------------------------------------------

void ToolPageMediator::EnableAllCollider(Transform& parent, bool enable) {
    // flagCollider holds the last state asked for, whatever parent it was asked for. A second call
    // with the same state does nothing, even for another parent or for colliders added since.
    // EnableAllColliderFlag switches them without this test.
    if (enable == proxy_->flagCollider) return;
    proxy_->flagCollider = enable;
    EnableAllColliderFlag(parent, enable);
}

// The true also takes in colliders on inactive objects, so they have the right state when they are
// shown again.
void ToolPageMediator::EnableAllColliderFlag(Transform& parent, bool enable) {
    for (const auto& collider : parent.gameObject().GetComponentsInChildren<engine::MeshCollider>(true)) collider->SetEnabled(enable);
}

// Drops the selection and hides the renderers of the single cells, which leaves the merged mesh of
// the holder to show the wood.
void ToolPageMediator::ChangeMeshRender(bool) {
    proxy_->selectGrid.clear();
    for (const auto& cell : GlobalMgr::Instance()->GetMainGrid()) {
        if (!cell) continue;
        if (auto draw = cell->GetComponent<DrawOnModel>()) draw->selectMode = false;
        if (auto renderer = cell->GetComponent<engine::MeshRenderer>()) {
            renderer->SetSharedMaterial(proxy_->normalMat);
            renderer->SetEnabled(false);
        }
    }
}

// Compares the given object with the block and then with each part. The block's two holders get
// normalMat, while a part's centre gets the entry with its index from hideSubMat. That list is
// filled only on the first expansion level, so on other levels a part is left as it is.
void ToolPageMediator::SetNormalMaterals(const Ref<GameObject>& part) {
    if (!part) return;
    if (proxy_->obj && part.get() == &proxy_->obj->gameObject()) {
        for (const auto& holder : {proxy_->combineMesh(), proxy_->combineMeshStatic()})
            if (holder)
                if (auto renderer = holder->GetComponent<engine::MeshRenderer>()) renderer->SetSharedMaterial(proxy_->normalMat);
        return;
    }
    for (std::size_t i = 0; i < proxy_->objParts.size(); ++i)
        if (proxy_->objParts[i].get() == part.get() && i < proxy_->hideSubMat.size())
            if (Transform* centre = part->transform().Find(kCenterRootName))
                if (auto renderer = centre->gameObject().GetComponent<engine::MeshRenderer>())
                    renderer->SetSharedMaterial(proxy_->hideSubMat[i]);
}

// The scale is set on the object that carries the collider, so its mesh, if drawn, changes size
// too. Callers use 1 to return everything to full size.
void ToolPageMediator::ScaleAllCollider(float scale) {
    auto scaleUnder = [scale](const GameObject& root) {
        for (const auto& collider : root.GetComponentsInChildren<engine::MeshCollider>(true))
            collider->transform().SetLocalScale({scale, scale, scale});
    };
    if (proxy_->obj) scaleUnder(proxy_->obj->gameObject());
    for (const auto& part : proxy_->objParts)
        if (part) scaleUnder(*part);
}

void ToolPageMediator::ReCombineMesh() {
    ToolProxy& p = *proxy_;
    // Cells must be at full size and the block unrotated while their meshes are merged, or the
    // scale and the turn would become part of the merged shape. The rotation is kept as a
    // quaternion and put back at the end.
    ScaleAllCollider(1);
    const engine::Quaternion rotation = p.obj->rotation();
    p.obj->SetEulerAngles({0, 0, 0});
    // Only the holder with the cuttable cells is merged again. The fixed cells do not change after
    // GenerateSetup has merged them.
    if (auto holder = p.combineMesh()) {
        if (auto combine = holder->GetComponent<CombineMeshes>()) combine->ReCombineMesh(p.normalMat, p.configJson->Config.Subsection);
        SetDisplay(*holder, true);
    }
    p.obj->SetRotation(rotation);
}

// Makes a new material on each call, so two children of one part do not share theirs. An index
// outside the sub parts gives null.
std::shared_ptr<engine::Material> ToolPageMediator::GetPartMaterial(int index) {
    const auto& subs = proxy_->configJson->Config.SubParts;
    if (index < 0 || static_cast<std::size_t>(index) >= subs.size()) return nullptr;
    const auto& sub = subs[static_cast<std::size_t>(index)];
    return CreateNormalMaterial(sub.CenterRoot, sub.MatIndex);
}

// The shared recipe for the wood materials: shader kind, the two map keywords, blend mode and then
// the textures of the wood index. The three Create methods differ only in the kind, the mode and
// what they set afterwards.
std::shared_ptr<engine::Material> ToolPageMediator::MakeWoodMaterial(engine::ShaderKind kind, engine::RenderingMode mode,
                                                                    std::string_view centre, int matIndex) {
    auto material = std::make_shared<engine::Material>(std::string(engine::ShaderKindName(kind)));
    material->SetName(fmt::format("{}_{}_{}", centre, matIndex, engine::ShaderKindName(kind)));
    material->EnableKeyword("_NORMALMAP");
    material->EnableKeyword("_METALLICGLOSSMAP");
    engine::SetupMaterialWithBlendMode(*material, mode);
    SetMaterialTextures(*material, centre, matIndex);
    return material;
}

std::shared_ptr<engine::Material> ToolPageMediator::CreateNormalMaterial(std::string_view centre, int matIndex) {
    return MakeWoodMaterial(engine::ShaderKind::Wood, engine::RenderingMode::Opaque, centre, matIndex);
}

std::shared_ptr<engine::Material> ToolPageMediator::CreateOffsetMaterial(std::string_view centre, int matIndex) {
    auto material = MakeWoodMaterial(engine::ShaderKind::WoodOffset, engine::RenderingMode::Transparent, centre, matIndex);
    // FastLineChange marks selected cells through the emission colour of this material, and the
    // keyword is what makes the shader use it.
    material->EnableKeyword(engine::ShaderProperty::kEmission);
    return material;
}

std::shared_ptr<engine::Material> ToolPageMediator::CreateHideMaterial(std::string_view centre, int matIndex) {
    auto material = MakeWoodMaterial(engine::ShaderKind::WoodAlphaHide, engine::RenderingMode::Transparent, centre, matIndex);
    // Set after MakeWoodMaterial has applied the blend mode, so this value is the one that stays.
    // A higher queue is drawn later.
    material->renderQueue = 3100;
    return material;
}

void ToolPageMediator::SetMaterialTextures(engine::Material& material, std::string_view, int matIndex) {
    auto* res = ResMgr::Instance();
    auto share = res ? res->ShareRuntime() : nullptr;
    // The kind is tested before loading, so both an unknown name and an asset of another kind give
    // a warning and a null texture. The material is still made in that case.
    auto texture = [&](const std::string& name) -> std::shared_ptr<engine::Texture2D> {
        if (!share || share->KindOf(name) != engine::Texture2D::kAssetKind) {
            engine::LogWarning(fmt::format("[ToolPageMediator.SetMaterialTextures] no wood texture \"{}\" (are the assets generated?)", name));
            return nullptr;
        }
        return share->LoadAsset<engine::Texture2D>(name);
    };
    // Our wood shader reads the grain maps; each face of a cell shows a window of them.
    const std::pair<std::string_view, std::string> maps[] = {
        {engine::ShaderProperty::kMainTex, fmt::format("{}_basecolor", matIndex)},
        {engine::ShaderProperty::kBumpMap, fmt::format("{}_normal", matIndex)},
        {engine::ShaderProperty::kRoughnessMap, fmt::format("{}_roughness", matIndex)}};
    // The names come from the wood index, so index 5 uses "5_basecolor", "5_normal" and
    // "5_roughness". All three maps need the same scale, or the bumps and the gloss would not line
    // up with the grain.
    for (const auto& [property, name] : maps) {
        material.SetTexture(property, texture(name));
        material.SetTextureScale(property, {kCellTextureWindow, kCellTextureWindow});
    }
    material.SetFloat("_color_switch", matIndex == 1 || matIndex == 5 || matIndex == 8 ? 1.f : 0.f);
}

void ToolPageMediator::InitShadowColor() {
    if (!page_->shadowTex) return;
    // Our projected shadow reads its colour's alpha as its strength: the level picks the colour,
    // the scene keeps the strength it was made with.
    const float strength = page_->shadowTex->shadowColor.a;
    // A ShadowColor of 1 gives the brown 154, 78, 59, divided by 255 to fit the 0 to 1 range. Any
    // other value gives black.
    page_->shadowTex->shadowColor = proxy_->configJson->Config.ShadowColor == 1
                                        ? engine::Color(154 / 255.f, 78 / 255.f, 59 / 255.f, strength)
                                        : engine::Color(0, 0, 0, strength);
}

// Outlines -----------------------------------------------------------------------------------------

std::vector<Vector3> ToolPageMediator::LineInsideTrim(const GlobalMgr::PieceList& cubes) {
    // Collects the edges of all cells in world space and counts how many cells share each one. An
    // edge inside solid wood belongs to four cells, as in the middle of a 2 x 2 block, and is
    // dropped. A seam between two cells on a flat face counts 2 and is kept. The points come back
    // in pairs, two for each line.
    std::vector<LineInfo> lines;
    // Maps an edge's key to its place in lines. An index stays valid while the vector grows, which
    // a pointer to the element would not.
    std::unordered_map<std::string, std::size_t> byKey;
    // Cells share the canonical cube's mesh: its outline is taken once per mesh.
    struct MeshOutline {
        std::vector<LineInfo> lines;
        std::vector<Vector3> merged;
    };
    std::map<const engine::Mesh*, MeshOutline> outlines;
    for (const auto& cube : cubes) {
        if (!cube) continue;
        auto draw = cube->GetComponent<DrawOnModel>();
        // A side effect to keep in mind: every cell passed in loses its selection, even when the
        // caller only wants the points.
        if (draw) draw->selectMode = false;
        auto filter = cube->GetComponent<engine::MeshFilter>();
        if (!filter || !filter->mesh) continue;
        auto [it, fresh] = outlines.try_emplace(filter->mesh.get());
        if (fresh) {
            Outliner outliner;
            it->second.lines = outliner.GetOutline(filter->mesh->vertices(), filter->mesh->triangles());
            it->second.merged = outliner.mergedVert();
        }
        if (draw) draw->mergedVert = it->second.merged;
        const engine::Matrix4x4 toWorld = cube->transform().localToWorldMatrix();
        // Taken by copy on purpose. The cached lines stay in mesh space, since the next cell with
        // the same mesh needs them unchanged.
        for (LineInfo line : it->second.lines) {
            line.v1 = MethodExtend::FixedVector3(Vector3(toWorld * engine::Vector4(line.v1, 1)));
            line.v2 = MethodExtend::FixedVector3(Vector3(toWorld * engine::Vector4(line.v2, 1)));
            // The key has to be made again after both ends have changed. Two cells find their
            // common edge only because both put their ends through the same conversion.
            line.UpdateKey();
            // Neighbouring cells can list the same edge in opposite directions, so the reversed
            // key is tried as well before the edge counts as new.
            if (auto found = byKey.find(line.key1); found != byKey.end()) {
                ++lines[found->second].count;
            } else if (auto reversed = byKey.find(line.key2); reversed != byKey.end()) {
                ++lines[reversed->second].count;
            } else {
                line.count = 1;
                byKey.emplace(line.key1, lines.size());
                lines.push_back(std::move(line));
            }
        }
    }
    std::vector<Vector3> points;
    for (const LineInfo& line : lines)
        if (line.count <= 3) {
            points.push_back(line.v1);
            points.push_back(line.v2);
        }
    return points;
}

// The full rebuild after the cells have changed: merge the mesh, trace the outline, refresh what
// is shown. Passing false leaves optimizeEnable as it is.
void ToolPageMediator::FastLineSetup(bool enableOptimize) {
    ToolProxy& p = *proxy_;
    auto* global = GlobalMgr::Instance();
    if (enableOptimize) global->optimizeEnable = true;
    const Vector3 angles = MethodExtend::FixedVector3(p.obj->eulerAngles());
    const Vector3 position = MethodExtend::FixedVector3(p.obj->position());
    // With the block at the origin and unturned, world positions equal the block's local ones.
    // LineInsideTrim works in world space while the line is drawn with the block's transform, so
    // without this step the pose would be applied twice. The saved pose is put back right after.
    p.obj->SetPosition({0, 0, 0});
    p.obj->SetRotation(engine::Quaternion(1, 0, 0, 0));
    ReCombineMesh();
    if (p.vectorLine) p.vectorLine->SetPoints(LineInsideTrim(global->GetMainGrid()));
    p.obj->SetEulerAngles(angles);
    p.obj->SetPosition(position);
    p.oldTempRotate = p.newTempRotate;
    global->isUpdateLine = true;
    // The tracing above has cleared the selection of the cells, so this call also hides the
    // renderers of those that were highlighted.
    FastLineChange();
}

// A cell draws itself only while it is selected, in the highlight material. Otherwise its own
// renderer is off and the merged mesh shows the wood.
void ToolPageMediator::FastLineChange() {
    ToolProxy& p = *proxy_;
    for (const auto& cube : GlobalMgr::Instance()->GetMainGrid()) {
        if (!cube) continue;
        auto draw = cube->GetComponent<DrawOnModel>();
        auto renderer = cube->GetComponent<engine::MeshRenderer>();
        if (!renderer) continue;
        const bool selected = draw && draw->selectMode;
        if (selected && p.selectMat) {
            p.selectMat->SetInt("_ZTest", 4);
            p.selectMat->SetColor(engine::ShaderProperty::kEmissionColor, p.greenCol);
        }
        renderer->SetSharedMaterial(selected ? p.selectMat : p.normalMat);
        renderer->SetEnabled(selected);
    }
}

void ToolPageMediator::SetAllVecLine(bool enable) {
    if (proxy_->vectorLine) proxy_->vectorLine->gameObject().SetActive(enable);
    for (const auto& line : proxy_->vectorLineCross)
        if (line) line->gameObject().SetActive(enable);
}

// In box mode the outline follows the switch at once. With the line tool on it stays visible
// whatever the switch says, and the new value is applied by the next EnableBoxSelect. The last
// line reopens the latch that the press closed.
void ToolPageMediator::OnFrameSwitchClick() {
    ToolProxy& p = *proxy_;
    p.frameSwitch = !p.frameSwitch;
    if (p.boxMode && p.vectorLine) p.vectorLine->gameObject().SetActive(p.frameSwitch);
    p.enableButtons = true;
}

// The shell ----------------------------------------------------------------------------------------

bool ToolPageMediator::Latch(const engine::ui::Button& pressed) { return pressed.interactable && Latch(); }

// Takes the single permission to handle a press: enableButtons goes to false, and further presses
// are refused until the handler sets it to true again. A handler that forgets this leaves the page
// dead. Presses are also refused while the help or the way-back animation runs.
bool ToolPageMediator::Latch() {
    if (!proxy_ || !proxy_->enableButtons) return false;
    if (auto* tweens = Tweens(); tweens && (tweens->IsTweening(kHelpSequenceTween) || tweens->IsTweening(kBackToMakeTween)))
        return false;
    proxy_->enableButtons = false;
    return true;
}

void ToolPageMediator::OnFrameSwitchPress(engine::ui::Button& pressed) {
    if (Latch(pressed)) OnFrameSwitchClick();
}

void ToolPageMediator::OnConfigPress(engine::ui::Button& pressed) {
    if (Latch(pressed)) proxy_->enableButtons = true;
}

// EnableDrawLine reopens the latch on each of its ways out, including the one where the tool is
// not available, so nothing is left to do here.
void ToolPageMediator::OnLinePress(engine::ui::Button& pressed) {
    if (Latch(pressed)) EnableDrawLine();
}

void ToolPageMediator::OnMapPress(engine::ui::Button& pressed) {
    if (Latch(pressed)) OnMapClick();
}

void ToolPageMediator::OnMapBackPress(engine::ui::Button& pressed) {
    if (!Latch(pressed)) return;
    OnMapBack();
    if (auto* global = GlobalMgr::Instance()) global->UnBindEscapeKey("UIToolPage_OnMapBack");
}

void ToolPageMediator::OnUnlockMapPress(engine::ui::Button& pressed) {
    if (Latch(pressed)) OnMapBack();
}

void ToolPageMediator::OnPurchaseMapPress(engine::ui::Button& pressed) {
    if (!Latch(pressed)) return;
    OnPurchaseMapClick();
    proxy_->enableButtons = true;
}

void ToolPageMediator::OnBackPress(engine::ui::Button& pressed) {
    if (!Latch(pressed)) return;
    OnBackClick(false);
    if (auto* global = GlobalMgr::Instance()) global->UnBindEscapeKey(kToolBackAction);
    proxy_->enableButtons = true;
}

// Has two results. If the camera follows the sub parts' parent, the page returns to carving
// through BackToMake; otherwise the level is left after a short delay. The mute flag affects only
// the sound.
void ToolPageMediator::OnBackClick(bool mute) {
    if (!proxy_ || !built_) return;
    if (!mute)
        if (auto* audio = AudioMgr::Instance()) audio->PlaySound("e01");
    if (page_->makeAnimator) page_->makeAnimator->Play("LevelScene_Canvas_ani02", 0, 0);
    // The colliders go off at once so the wood cannot be touched during the animation. On the way
    // back to carving BackToMakeDone switches them on again.
    if (Transform* manager = ManagerTransform()) EnableAllCollider(*manager, false);
    if (auto* tweens = Tweens()) tweens->Kill(kHelpSequenceTween, true);
    if (proxy_->obj2 && proxy_->cameraFollow().get() == &proxy_->obj2->gameObject()) {
        BackToMake();
        return;
    }
    // Keeps a second press of the key from starting the exit again during the delay. The back
    // button is disabled below for the same reason.
    if (auto* global = GlobalMgr::Instance()) global->PauseEscapeKey();
    EnableBoxSelect(false, false);
    if (IChapterProgress* progress = engine::Provided<IChapterProgress>()) progress->TakeFinishBack();
    engine::mvc::Facade* facade = this->facade();
    // Only the facade is captured, so the callback uses nothing of the mediator while the
    // notifications that lead out of the page are sent.
    Util::DelayInvoke(engine::TweenOwner(*lifetime_), 0.3f, [facade] {
        if (!facade) return;
        facade->SendNotification(kLineUiGreyNotification, engine::Value(false));
        facade->SendNotification(kBackToMenuNotification);
    });
    if (page_->btn_back) MethodExtend::SetInteractable(*page_->btn_back, false);
}

// Brings the view back from the sub parts to the block. The parent turns for 0.3 s, then block,
// parent and parts glide home together for 0.7 s, and after a pause of another 0.7 s
// BackToMakeDone runs, 1.7 s in all. Input stays off until then.
void ToolPageMediator::BackToMake() {
    ToolProxy& p = *proxy_;
    auto* global = GlobalMgr::Instance();
    const ToolProxy::ConfigSetting& config = p.configJson->Config;
    p.rbCanMove = false;
    if (p.obj) p.SetCameraFollow(Ref<GameObject>(&p.obj->gameObject()));
    ScaleAllCollider(1);
    if (Transform* manager = ManagerTransform()) EnableAllCollider(*manager, false);
    p.canClickDown = false;
    global->isUpdateLine = true;
    auto* tweens = Tweens();
    if (tweens && p.obj && p.obj2) {
        Ref<Transform> block = p.obj, parent = p.obj2;
        Ref<GameObject> manager = p.managerObj;
        auto sequence = engine::CreateSequence(engine::TweenOwner(*lifetime_));
        // Latch looks for this id, so button presses are refused for as long as the sequence runs.
        sequence.SetId(std::string(kBackToMakeTween));
        sequence.Append(engine::DOLocalRotate(*parent, ToVector3(config.VecInfo.OriginRotate), 0.3f).SetEase(engine::Ease::OutSine));
        sequence.AppendCallback([block, manager] {
            if (!block || !manager) return;
            // Changes the parent with its world pose kept, so the block does not jump. The move
            // appended below is then measured in the manager's space, where OriginPos is meant.
            block->SetParent(&manager->transform(), true);
            block->SetLocalScale({1, 1, 1});
        });
        sequence.Append(engine::DOLocalMove(*block, ToVector3(config.MainParts.VecInfo.OriginPos), 0.7f).SetEase(engine::Ease::OutSine));
        sequence.Join(engine::DOLocalMove(*parent, ToVector3(config.VecInfo.OriginPos), 0.7f).SetEase(engine::Ease::OutSine));
        for (std::size_t i = 0; i < p.objParts.size() && i < config.SubParts.size(); ++i)
            if (p.objParts[i])
                sequence.Join(engine::DOLocalMove(p.objParts[i]->transform(), ToVector3(config.SubParts[i].VecInfo.OriginPos), 0.7f)
                                  .SetEase(engine::Ease::OutSine));
        sequence.AppendInterval(0.7f);
        sequence.AppendCallback([this] { BackToMakeDone(); });
    }
    ScaleAllCollider(1);
    // This and the calls around it run at once, while the sequence built above has yet to play.
    ChangeMeshRender(false);
    UpdateCurGrid();
    // With no tween manager there is no sequence to call it, so the final state is set directly.
    if (!tweens) BackToMakeDone();
}

// Undoes the locks that BackToMake and OnBackClick set: the escape key, clicking, rotation, the
// buttons and the colliders.
void ToolPageMediator::BackToMakeDone() {
    ToolProxy& p = *proxy_;
    auto* global = GlobalMgr::Instance();
    global->ResumeEscapeKey();
    global->isUpdateLine = false;
    p.canRotateScreen = p.canClickDown = true;
    for (const auto& button : {page_->btn_quest, page_->btn_finish, page_->btn_revoke})
        if (button) MethodExtend::SetInteractable(*button, true);
    // Starting over makes sense only if something has been recorded, so the button stays off while
    // recordList is empty.
    if (page_->btn_rest) MethodExtend::SetInteractable(*page_->btn_rest, !p.recordList.empty());
    // The two tools exclude each other: in box mode only the line button can be pressed, in line
    // mode only the frame button.
    if (page_->btn_frame) MethodExtend::SetInteractable(*page_->btn_frame, !p.boxMode);
    if (page_->btn_line) MethodExtend::SetInteractable(*page_->btn_line, p.boxMode);
    for (const auto& group : {page_->scrollCanvasGroup, page_->extendCanvasGroup})
        if (group) group->interactable = true;
    FadeToFinish(true);
    // With the line tool on the outline shows in any case, because cuts are drawn along it. In box
    // mode the frame switch decides.
    if (p.vectorLine) p.vectorLine->gameObject().SetActive(!p.boxMode || p.frameSwitch);
    for (const auto& line : p.vectorLineCross)
        if (line) line->gameObject().SetActive(true);
    FastLineChange();
    if (Transform* manager = ManagerTransform()) EnableAllCollider(*manager, true);
    if (IsFirstExpansionLevel()) {
        SetHideMaterals(Ref<GameObject>(&p.obj->gameObject()), 1, true);
        if (!p.objParts.empty()) SetHideMaterals(p.objParts[0], 1, true);
    }
}

// Goes back without the sound and runs the given step 0.6 s later, then opens the buttons. The
// step may be empty, as for the plain return, and has to be tested because calling an empty
// std::function throws.
void ToolPageMediator::BackToCarving(std::function<void()> then) {
    OnBackClick(true);
    Util::DelayInvoke(engine::TweenOwner(*lifetime_), 0.6f, [this, then = std::move(then)] {
        if (then) then();
        SetAllButtonState(true);
    });
}

// Waits for the hint animation and then presses the finish button through SendButtonClick, so the
// same listener runs as for a finger on the button.
void ToolPageMediator::TipTheCombine() {
    RoutineMgr::StartRoutine(Util::YieldAniFinish(page_->makeAnimator, std::string(kCombineTipAnimation),
                                                  Callback<>(*lifetime_, [this] { SendButtonClick("btn_finish"); }), 0, 0.3f));
}

// The designer's panels are made non-interactable, while the tool and make groups only stop
// catching the pointer, so their buttons do not change their look.
void ToolPageMediator::SetAllButtonState(bool enable) {
    if (!page_) return;
    for (const auto& group : {page_->scrollCanvasGroup, page_->extendCanvasGroup})
        if (group) group->interactable = enable;
    for (const auto& group : {page_->toolCanvasGroup, page_->makeCanvasGroup})
        if (group) group->blocksRaycasts = enable;
}

void ToolPageMediator::DestroyToolMediator() {
    if (viewComponent) engine::DestroyImmediate(viewComponent);
}

// Imitates a press by handing the button's listener an event that names the button itself. The
// names are those used in notifications and need not match the members: "btn_help" presses
// btn_quest. An unknown name does nothing.
void ToolPageMediator::SendButtonClick(std::string_view buttonName) {
    if (!page_) return;
    const std::pair<std::string_view, Ref<engine::ui::Button>> names[] = {
        {"btn_line", page_->btn_line}, {"btn_map", page_->btn_map},   {"btn_finish", page_->btn_finish},
        {"btn_revoke", page_->btn_revoke}, {"btn_help", page_->btn_quest}, {"btn_rest", page_->btn_rest},
        {"btn_back", page_->btn_back},     {"btn_frame", page_->btn_frame}};
    for (const auto& [name, button] : names) {
        if (name != buttonName || !button) continue;
        engine::ui::PointerEventData press;
        press.pointerPress = Ref<GameObject>(&button->gameObject());
        if (auto listener = button->gameObject().GetComponent<PointerEventListener>()) listener->OnPointerClick(press);
        return;
    }
}

// Plays the sound and then books itself again after a random 10 to 20 seconds, so one call keeps
// it going for as long as the page lives. The weak pointer ends the chain once the mediator is
// gone.
void ToolPageMediator::RandomPlayVoice(std::string voice) {
    if (auto* audio = AudioMgr::Instance()) audio->PlaySound(voice);
    std::weak_ptr<ToolPageMediator> self =
        std::dynamic_pointer_cast<ToolPageMediator>(facade() ? facade()->RetrieveMediator(MediatorName()) : nullptr);
    const float seconds = static_cast<float>(engine::Random::Default().Range(10, 20));
    Util::DelayInvoke(
        engine::TweenOwner(*lifetime_), seconds,
        [self, voice] {
            if (auto page = self.lock()) page->RandomPlayVoice(voice);
        },
        std::string(kRandomPlayVoiceId));
}

// Leaves the line tool and is the counterpart of the last branch in EnableDrawLine: drawing goes
// off on every cell, the frame button is disabled, and the outline follows the frame switch again.
// It calls SetCutMode(false) first, so a caller who wants cut mode has to set it afterwards.
void ToolPageMediator::EnableBoxSelect(bool enableFX, bool back) {
    ToolProxy& p = *proxy_;
    SetCutMode(false);
    p.canRotateScreen = true;
    if (page_->btn_frame) MethodExtend::SetInteractable(*page_->btn_frame, false);
    if (auto holder = p.combineMesh())
        for (int i = 0; i < holder->transform().childCount(); ++i)
            if (auto draw = holder->transform().GetChild(i)->gameObject().GetComponent<DrawOnModel>()) draw->SetEnabled(false);
    p.boxMode = true;
    if (p.vectorLine) p.vectorLine->gameObject().SetActive(p.frameSwitch);
    EnableDrawLineFX(enableFX, back);
    p.enableButtons = true;
}

// Takes out edges that occur more than three times, the same limit as in LineInsideTrim. For each
// segment it gathers those whose first two points both lie in it, itself included: four copies of
// one edge all go, three copies all stay. Points must be exactly equal, and entries with fewer
// than two points never match.
std::vector<std::vector<Vector3>> ToolPageMediator::ClearEqualEdge(std::vector<std::vector<Vector3>> segments) {
    auto holds = [](const std::vector<Vector3>& in, const Vector3& point) {
        return std::find(in.begin(), in.end(), point) != in.end();
    };
    for (std::size_t i = 0; i < segments.size();) {
        std::vector<std::size_t> within;
        for (std::size_t j = 0; j < segments.size(); ++j)
            if (segments[j].size() >= 2 && holds(segments[i], segments[j][0]) && holds(segments[i], segments[j][1]))
                within.push_back(j);
        if (within.size() <= 3) {
            ++i;
            continue;
        }
        // Erased from the back, so the indices that are still to come stay valid.
        for (auto it = within.rbegin(); it != within.rend(); ++it)
            segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(*it));
        // The erasing has shifted the list, so the search starts over. It still ends, since each
        // restart has removed at least four segments.
        i = 0;
    }
    return segments;
}

// Cutting ------------------------------------------------------------------------------------------

namespace {

engine::Task HideCutLineTask() {
    // Waits one frame before the flag goes off, so the line gets one more update with the latest
    // state.
    co_await engine::NextFrame();
    if (auto* global = GlobalMgr::Instance()) global->isUpdateLine = false;
}

// Gives an empty reference when the button is missing or has no child at that path, so callers
// need a single test.
Ref<GameObject> ChildOf(const Ref<engine::ui::Button>& button, std::string_view path) {
    if (!button) return {};
    Transform* child = button->transform().Find(path);
    return child ? Ref<GameObject>(&child->gameObject()) : Ref<GameObject>();
}

}  // namespace

void ToolPageMediator::OnSplitCube(const Ref<GameObject>& object, std::vector<Ref<GameObject>> pieces) {
    ToolProxy& p = *proxy_;
    if (!object) return;
    // An object that is already in the list has been handled. Returning here keeps unSplitNum from
    // being counted down twice for one split.
    for (const auto& entry : p.spliteTempObj)
        if (entry.first == object) return;
    Vector3 grid(0, 0, 0);
    // Pieces take over the grid position of the cell they were cut from. An object without an
    // entry counts as being at 0, 0, 0.
    if (auto it = p.virtualVecList.find(object->name()); it != p.virtualVecList.end()) grid = it->second;
    std::vector<std::string> cuts;
    // Copied out of the map because the loop below adds the pieces to the same map.
    if (auto it = p.cutHistory.find(object->name()); it != p.cutHistory.end()) cuts = it->second;
    auto splitter = object->GetComponent<PlaneSplitter>();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Ref<GameObject>& piece = pieces[i];
        if (!piece) continue;
        MethodExtend::FixedLocalVector3(piece->transform());
        // try_emplace leaves an existing entry alone, so a name that already has a grid position
        // keeps it.
        p.virtualVecList.try_emplace(piece->name(), grid);
        // The pieces come in the splitter's order, which gives each its label's last digit.
        if (splitter) {
            std::vector<std::string> pieceCuts = cuts;
            // Each piece inherits the cuts of its parent and adds its own. If the parent has "A0"
            // and the splitter's label is "B", the first piece gets "A0", "B0" and the second
            // "A0", "B1". A null piece is skipped but still uses up its number.
            pieceCuts.push_back(splitter->cutLabel + std::to_string(i));
            p.cutHistory.insert_or_assign(piece->name(), std::move(pieceCuts));
        }
    }
    p.spliteTempObj.emplace_back(object, std::move(pieces));
    // While cuts are being rebuilt the pieces are recorded as usual, but the countdown and the
    // finishing steps are left out.
    if (rebuilding_) return;
    auto* global = GlobalMgr::Instance();
    // Counts the splits that are still expected. The last one to arrive triggers the rebuild, so
    // the mesh and the outline are made once per cut and not once per cell.
    --global->unSplitNum;
    if (global->unSplitNum == 0) OnSplitOver();
}

void ToolPageMediator::OnSplitOver() {
    ToolProxy& p = *proxy_;
    FastLineSetup(false);
    EnableBoxSelect(true, true);
    p.canRotateScreen = true;
    if (page_->btn_line) MethodExtend::SetInteractable(*page_->btn_line, true);
    if (engine::mvc::Facade* facade = this->facade()) facade->SendNotification(kLineUiGreyNotification, engine::Value(true));
    if (auto* audio = AudioMgr::Instance()) audio->PlaySound(kSplitOverSound);
    // Must come after EnableBoxSelect, which has just switched cut mode off. The page stays in cut
    // mode while the new cut is pending.
    SetCutMode(true);
}

void ToolPageMediator::CutCubeLine(const std::string& cellName, int i1, int i2) {
    auto holder = proxy_->combineMesh();
    // Looks only under the holder of the cuttable cells, so the name of a fixed cell is reported
    // as not found.
    Transform* cell = holder ? holder->transform().Find(cellName) : nullptr;
    auto draw = cell ? cell->gameObject().GetComponent<DrawOnModel>() : Ref<DrawOnModel>();
    if (!draw) {
        engine::LogWarning(fmt::format("[ToolPageMediator.CutCubeLine] no cell \"{}\" to cut", cellName));
        return;
    }
    DrawOnModel::Shared().linePoints2 = {draw->GetPointByIndex(i1), draw->GetPointByIndex(i2)};
    // Has to be set before the cut, because the split result is counted down from it: one cell is
    // cut, so its single report brings the count to 0 and ends the cut.
    GlobalMgr::Instance()->unSplitNum = 1;
    draw->CutByIndex(i1, i2);
}

// Closes a cut: the drawn points are forgotten, the grey state is lifted, and the side marks on
// the cells are cleared so the next cut starts without them.
void ToolPageMediator::CutLineFinish() {
    DrawOnModel::ClearLinePoint();
    if (engine::mvc::Facade* facade = this->facade()) facade->SendNotification(kLineUiGreyNotification, engine::Value(false));
    ClearAllPositive();
}

void ToolPageMediator::SetMakegroupState(bool flag) {
    if (page_ && page_->makeCanvasGroup) page_->makeCanvasGroup->blocksRaycasts = flag;
}

void ToolPageMediator::ClearAllPositive() {
    for (const auto& object : GlobalMgr::Instance()->gridList())
        if (object)
            if (auto draw = object->GetComponent<DrawOnModel>()) draw->isPositive = false;
    if (page_->btn_line) MethodExtend::SetInteractable(*page_->btn_line, true);
}

void ToolPageMediator::HideCutLine() { engine::StartTask(*lifetime_, HideCutLineTask()); }

void ToolPageMediator::ClearBeginDraw() {
    ToolProxy& p = *proxy_;
    const engine::Vector2 end = engine::Application::platform() == engine::RuntimePlatform::Android && engine::Input::touchCount() > 0
                                    ? engine::Input::GetTouch(0).position
                                    : engine::Vector2(engine::Input::mousePosition());
    if (glm::length(end - engine::Vector2(p.startFingerPos)) < 20.f && !p.canRaycast) {
        // The sound plays only if there was something to clear, so it has to be tested before the
        // list is emptied.
        if (!p.selectGrid.empty())
            if (auto* audio = AudioMgr::Instance()) audio->PlaySound(kClearSelectSound);
        p.selectGrid.clear();
        for (const auto& object : GlobalMgr::Instance()->gridList())
            if (object)
                if (auto draw = object->GetComponent<DrawOnModel>()) draw->selectMode = false;
    }
    FastLineChange();
}

void ToolPageMediator::EnableDrawLine() {
    ToolProxy& p = *proxy_;
    auto* global = GlobalMgr::Instance();
    // The line tool is not offered on the first two levels of content set 0, except to the
    // designer. The latch is reopened before leaving, or the page would take no more presses.
    if (global->dlcType == 0 && ToolProxy::LevelNumber() <= 2 && !p.isEditorMode) {
        p.enableButtons = true;
        return;
    }
    auto lineImage = page_->btn_line ? page_->btn_line->gameObject().GetComponent<engine::ui::Image>() : Ref<engine::ui::Image>();
    // Whether the tool is on is read from the button's picture: EnableDrawLineFX shows
    // disabledSprite while it is on. Changing those sprites therefore changes this test too.
    const bool toolOn = lineImage && page_->btn_line->disabledSprite && lineImage->sprite == page_->btn_line->disabledSprite;
    if (!p.recordList.empty() && p.recordList.back().mode == ToolProxy::CutLineMode::Cut) {
        // The line button on a pending cut takes it back, without counting an undo.
        OnRevokeClick(false);
    } else if (toolOn) {
        EnableBoxSelect(false, false);
    } else {
        p.canRotateScreen = false;
        if (auto* audio = AudioMgr::Instance()) audio->PlaySound(kLineToolSound);
        if (page_->makeAnimator) page_->makeAnimator->Play(std::string(kLineToolAnimation), 0, 0);
        EnableDrawLineFX(true, true);
        if (page_->btn_frame) MethodExtend::SetInteractable(*page_->btn_frame, true);
        if (auto holder = p.combineMesh())
            for (int i = 0; i < holder->transform().childCount(); ++i)
                if (auto draw = holder->transform().GetChild(i)->gameObject().GetComponent<DrawOnModel>()) {
                    draw->SetEnabled(true);
                    // Box selection and line drawing do not mix, so the marks on the cells and the
                    // list of selected cells are both cleared before drawing begins.
                    draw->selectMode = false;
                }
        SetCutMode(true);
        p.selectGrid.clear();
        FastLineChange();
        p.boxMode = false;
        if (p.vectorLine) p.vectorLine->gameObject().SetActive(true);
    }
    p.enableButtons = true;
}

void ToolPageMediator::EnableDrawLineFX(bool enable, bool back) {
    const auto& button = page_->btn_line;
    if (!button) return;
    if (auto image = button->gameObject().GetComponent<engine::ui::Image>())
        image->sprite = enable ? button->disabledSprite : button->pressedSprite;
    for (std::string_view path : {"vfx_click_line/outline", "vfx_click_line/Animation_Kuang"})
        if (auto child = ChildOf(button, path)) child->SetActive(enable);
    auto backObject = ChildOf(button, "Back");
    if (!backObject) return;
    backObject->SetActive(back);
    auto image = backObject->GetComponent<engine::ui::Image>();
    // The back arrow fades in only if it is fully transparent. Once it has been shown its alpha is
    // above 0, so later calls leave it as it is and do not restart a running fade.
    if (back && image && image->color.a == 0 && Tweens()) {
        image->color = engine::Color(1, 1, 1, 0);
        Tweens()
            ->To(engine::TweenOwner(*lifetime_), [image] { return image ? image->color.a : 0.f; },
                 [image](float a) {
                     if (image) image->color.a = a;
                 },
                 1.f, 1.f)
            .SetTarget(image);
    }
}

Ref<engine::ui::Image> ToolPageMediator::AvoidOf(const Ref<engine::ui::Button>& button) {
    auto child = ChildOf(button, "Avoid");
    return child ? child->GetComponent<engine::ui::Image>() : Ref<engine::ui::Image>();
}

// Fades from the current alpha to the target in 0.3 s. The id lets SetCutMode stop the fade
// halfway, and the next one then goes on from the alpha reached. The image is tested in both
// callbacks, as it may be destroyed meanwhile.
void ToolPageMediator::FadeAlpha(const Ref<engine::ui::Image>& image, float to, std::string_view id) {
    auto* tweens = Tweens();
    if (!image || !tweens) return;
    tweens->To(engine::TweenOwner(*lifetime_), [image] { return image ? image->color.a : 0.f; },
               [image](float a) {
                   if (image) image->color.a = a;
               },
               to, 0.3f)
        .SetId(std::string(id))
        .SetTarget(image);
}

void ToolPageMediator::FadeAlpha(const Ref<engine::ui::CanvasGroup>& group, float to, std::string_view id) {
    auto* tweens = Tweens();
    if (!group || !tweens) return;
    tweens->To(engine::TweenOwner(*lifetime_), [group] { return group ? group->alpha : 0.f; },
               [group](float a) {
                   if (group) group->alpha = a;
               },
               to, 0.3f)
        .SetId(std::string(id))
        .SetTarget(group);
}

// Switches the page between normal play and a pending cut: with true the other tools are disabled
// and covered or faded out, with false they come back.
void ToolPageMediator::SetCutMode(bool enable) {
    ToolProxy& p = *proxy_;
    auto* global = GlobalMgr::Instance();
    auto* tweens = Tweens();
    // Fades from an earlier switch are stopped first. Otherwise two of them could pull the same
    // alpha in opposite directions.
    if (tweens) tweens->Kill(kSetCutModeTween);
    if (page_->btn_rest) MethodExtend::SetInteractable(*page_->btn_rest, !enable && !p.recordList.empty());
    for (const auto& button : {page_->btn_back, page_->btn_quest, page_->btn_finish, page_->btn_map, page_->btn_revoke})
        if (button) MethodExtend::SetInteractable(*button, !enable);
    const int level = ToolProxy::LevelNumber();
    const bool firstLevel = global->dlcType == 0 && level == 1;
    // These two buttons vanish during a cut by fading their canvas group, while the ones in the
    // next loop stay visible under an "Avoid" cover that fades in.
    for (const auto& button : {page_->btn_rest, page_->btn_back})
        if (button)
            if (auto group = button->gameObject().GetComponent<engine::ui::CanvasGroup>())
                FadeAlpha(group, enable ? 0.f : 1.f, kSetCutModeTween);
    for (const auto& button : {page_->btn_finish, page_->btn_map, page_->btn_revoke, page_->btn_quest}) {
        // On level 1 the cover of the quest button is not faded, because the delayed step at the
        // end makes it fully visible in either mode.
        if (button == page_->btn_quest && firstLevel) continue;
        if (auto avoid = AvoidOf(button)) FadeAlpha(avoid, enable ? 1.f : 0.f, kSetCutModeTween);
    }
    if (page_->power_help) {
        if (Transform* power = page_->power_help->transform().Find("Power")) power->gameObject().SetActive(!enable);
        if (Transform* powerA = page_->power_help->transform().Find("PowerA")) powerA->gameObject().SetActive(enable);
    }
    // The rest concerns only levels 1 and 2 of content set 0, where some tools stay closed
    // whatever the mode.
    if (global->dlcType != 0 || (level != 1 && level != 2)) return;
    Ref<GameObject> power = page_->power_help;
    Ref<engine::ui::Image> questAvoid = firstLevel ? AvoidOf(page_->btn_quest) : Ref<engine::ui::Image>();
    Ref<engine::ui::Image> lineAvoid = AvoidOf(page_->btn_line);
    // Waits 0.4 s so that the 0.3 s fades are over, then sets the covers to opaque white. The line
    // button is covered on both levels, matching the refusal in EnableDrawLine, and the quest
    // button only on level 1, where the power display is hidden as well.
    Util::DelayInvoke(engine::TweenOwner(*lifetime_), 0.4f, [power, questAvoid, lineAvoid, firstLevel] {
        if (firstLevel && power) power->SetActive(false);
        for (const auto& avoid : {questAvoid, lineAvoid})
            if (avoid) avoid->color = engine::Color::White();
    });
}

}  // namespace game
