// The designer's plan editor: in the designer scene of a developer build the page edits the
// solution plans of an official level and writes the level record back to its file.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "carving/CarvingNames.h"
#include "carving/ToolPageMediator.h"
#include "carving/UISelectScenePanel.h"
#include "engine/app/AppContext.h"
#include "engine/core/Transform.h"
#include "engine/json/Json.h"
#include "engine/log/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneManager.h"
#include "engine/text/NumberText.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "framework/config/BundleVersion.h"
#include "framework/managers/ResMgr.h"
#include "framework/screens/UtilPopup.h"
#include "framework/util/MethodExtendWidget.h"

namespace game {

using engine::GameObject;
using engine::Ref;
using engine::Transform;

namespace {

constexpr std::string_view kPlanTitlePrefix = "方案";
constexpr std::string_view kNoPlanTitle = "无";
// Paths below a plan's row; wiring, reading and posing all find the fields by them.
constexpr std::string_view kAngle1Field = "Text_rotate/InputField1";
constexpr std::string_view kAngle2Field = "Text_rotate2/InputField2";
constexpr std::string_view kDirectionField = "Text_direction/InputField3";
constexpr float kPoseSeconds = 0.3f;
// Longer than the 0.3 seconds of the movement, so colliders and buttons come back after the pose
// is reached.
constexpr float kPoseSettleSeconds = 0.8f;

// Writes the form ParseAngles reads back, for example "1.5,90.5,-2.25". An empty triple gives an
// empty text.
std::string Joined(const ToolProxyRecords::Triple& v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + fmt::format("{}", v[i]);
    return out;
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char can hold.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// An exact comparison: "x" fails where "X" passes, so typed text goes through Upper first.
bool IsDirection(std::string_view name) {
    const auto& names = ToolProxyRecords::kDirectionNames;
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Anything but three numbers counts as zero, so an incomplete triple means no turn and no offset.
engine::Vector3 ToVector(const ToolProxyRecords::Triple& v) {
    return v.size() == 3 ? engine::Vector3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]))
                         : engine::Vector3(0, 0, 0);
}

// Empty if either the path or the component is missing; callers test the result and skip the
// field.
Ref<engine::ui::InputField> FieldOf(Transform& item, std::string_view path) {
    Transform* at = item.Find(path);
    return at ? at->gameObject().GetComponent<engine::ui::InputField>() : Ref<engine::ui::InputField>();
}

}  // namespace

// Both conditions must hold: one of the two scenes is active and the build is a debug one.
bool ToolPageMediator::DesignerAllowed(std::string_view activeScene) {
    return (activeScene == kDesignerSceneShortName || activeScene == kLevelSceneName) && BundleVersion::Instance().isDebug;
}

// Splits at commas and accepts exactly three numbers. "0,90,0" is read from positions 0, 2 and 5;
// "1,2" parses but has two values and is refused. One bad number refuses the whole text, so
// callers never get a partial triple.
std::optional<ToolProxyRecords::Triple> ToolPageMediator::ParseAngles(std::string_view text) {
    ToolProxyRecords::Triple out;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // Without a further comma, npos is passed as the length and takes the rest of the text.
        const auto value = engine::ParseDouble(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (!value) return std::nullopt;
        out.push_back(*value);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (out.size() != 3) return std::nullopt;
    return out;
}

// Reports a refused edit both in the log and on screen; undoing or keeping the data is up to the
// caller.
void ToolPageMediator::RefuseEdit(const std::string& why) {
    engine::LogWarning("[ToolPageMediator.Designer] " + why);
    Util::ShowTipsPanel(why);
}

// The list ------------------------------------------------------------------------------------------

void ToolPageMediator::WirePlanItem(GameObject& item) {
    // The listeners hold the mediator weakly, so a row does not keep it alive. If it cannot be
    // found, the pointer is empty and they do nothing.
    std::weak_ptr<ToolPageMediator> self =
        std::dynamic_pointer_cast<ToolPageMediator>(facade() ? facade()->RetrieveMediator(MediatorName()) : nullptr);
    Ref<GameObject> row(&item);
    // The item is a button of its own, so that a click anywhere on it selects its plan.
    auto button = item.GetComponent<engine::ui::Button>();
    // Reuses a button the template may already have.
    if (!button) button = item.AddComponent<engine::ui::Button>();
    button->onClick.AddListener(*lifetime_, [self, row] {
        if (auto page = self.lock(); page && row) page->OnPointClick(*row);
    });
    // Drags that start on a row are passed on to the list's scroll group, so the list can still be
    // scrolled there.
    PointerDragListener& drag = PointerDragListener::Get(item);
    drag.SetOnBeginDrag(*lifetime_, [self](engine::ui::PointerEventData& e) {
        if (auto page = self.lock()) page->OnBeginDrag(e);
    });
    drag.SetOnDrag(*lifetime_, [self](engine::ui::PointerEventData& e) {
        if (auto page = self.lock()) page->OnDrag(e);
    });
    drag.SetOnEndDrag(*lifetime_, [self](engine::ui::PointerEventData& e) {
        if (auto page = self.lock()) page->OnEndDrag(e);
    });
    // The three fields share one handler, which reads all rows again, so it need not know which
    // field was edited.
    for (std::string_view path : {kAngle1Field, kAngle2Field, kDirectionField})
        if (auto field = FieldOf(item.transform(), path))
            field->onEndEdit.AddListener(*lifetime_, [self](std::string text) {
                if (auto page = self.lock()) page->OnEndEdit(text);
            });
}

void ToolPageMediator::OnBeginDrag(engine::ui::PointerEventData& event) {
    if (page_ && page_->scrollGroup) page_->scrollGroup->OnBeginDrag(event);
}

void ToolPageMediator::OnDrag(engine::ui::PointerEventData& event) {
    if (page_ && page_->scrollGroup) page_->scrollGroup->OnDrag(event);
}

void ToolPageMediator::OnEndDrag(engine::ui::PointerEventData& event) {
    if (page_ && page_->scrollGroup) page_->scrollGroup->OnEndDrag(event);
}

// The plans -----------------------------------------------------------------------------------------

void ToolPageMediator::OnPointClick(const GameObject& item) {
    ToolProxy& p = *proxy_;
    if (!p.configJson) return;
    const auto index = engine::ParseInt(item.name());
    if (!index || *index < 0 || *index >= static_cast<int>(p.configJson->WinDetail.size())) return;
    // Clicking the selected plan again does not rebuild, so carving not yet saved is kept.
    if (*index == p.currentPlan) return;
    if (page_->planTitle) page_->planTitle->text = fmt::format("{}{}", kPlanTitlePrefix, *index + 1);
    p.currentPlan = *index;
    p.spliteTempObj.clear();
    // A copy: the rebuild must not read the record while something changes it.
    const std::vector<std::string> names = p.configJson->WinDetail[*index].ObjIndex;
    MakeDataCube(names, false);
    // The operation records belong to the previous block and would not fit the rebuilt one.
    p.recordList.clear();
    FastLineSetup(false);
}

// Appends the block as it now stands as a new plan with neutral angles, adds its row and writes
// the file. The new plan is not selected: currentPlan stays as it was.
void ToolPageMediator::OnAddPlanClick() {
    ToolProxy& p = *proxy_;
    if (!p.configJson) return;
    ToolProxy::ConfigPlan plan;
    plan.ObjIndex = GetRecordScene();
    plan.Angle1 = {0, 0, 0};
    plan.Angle2 = {0, 0, 0};
    plan.Direction = "X";
    auto& plans = p.configJson->WinDetail;
    plans.push_back(std::move(plan));
    const int index = static_cast<int>(plans.size()) - 1;
    auto* res = ResMgr::Instance();
    auto share = res ? res->ShareRuntime() : nullptr;
    const auto& scroll = page_->scrollGroup;
    // The row is optional: without the template or the list, the plan is still in the record and
    // gets written.
    if (share && share->Contains(kPlanItemTemplate) && scroll && scroll->content) {
        if (auto row = share->LoadAsset<engine::Template>(kPlanItemTemplate)->Instantiate(scroll->content.get())) {
            // The name must equal the plan's index, because OnPointClick and OnEndEdit match rows
            // to plans by it.
            row->SetName(std::to_string(index));
            row->transform().SetLocalScale({1, 1, 1});
            row->transform().SetLocalPosition({0, 0, 0});
            if (Transform* title = row->transform().Find("Text"))
                if (auto text = title->gameObject().GetComponent<engine::ui::Text>())
                    text->text = fmt::format("{}{}", kPlanTitlePrefix, plans.size());
            // Filled before the row is wired, and without notification, so that setting the
            // defaults does not count as an edit.
            const auto& added = plans.back();
            if (auto field = FieldOf(row->transform(), kAngle1Field)) field->SetTextWithoutNotify(Joined(added.Angle1));
            if (auto field = FieldOf(row->transform(), kAngle2Field)) field->SetTextWithoutNotify(Joined(added.Angle2));
            if (auto field = FieldOf(row->transform(), kDirectionField)) field->SetTextWithoutNotify(added.Direction);
            WirePlanItem(*row);
        }
    }
    WriteJsonFile();
}

// Erasing a plan shifts the later ones down: with plans 0, 1 and 2, removing 1 turns 2 into 1. The
// row names would then be out of step, so all rows are destroyed and the list is built again.
void ToolPageMediator::OnRemovePlanClick() {
    ToolProxy& p = *proxy_;
    if (!p.configJson || p.currentPlan < 0) return;
    auto& plans = p.configJson->WinDetail;
    if (p.currentPlan >= static_cast<int>(plans.size())) return;
    plans.erase(plans.begin() + p.currentPlan);
    if (page_->scrollGroup && page_->scrollGroup->content) {
        // At once: the rebuilt list reuses the names, and a lookup by name must find the new items.
        Transform& content = page_->scrollGroup->content->transform();
        while (content.childCount() > 0) engine::DestroyImmediate(&content.GetChild(content.childCount() - 1)->gameObject());
    }
    WriteJsonFile();
    // Must follow the erase, so that the new rows are numbered from the shortened list.
    InitWinPlan();
    if (page_->planTitle) page_->planTitle->text = std::string(kNoPlanTitle);
    // No plan is selected any more. Without this the old index would point at the next plan, or
    // past the end, and a save would overwrite the wrong one.
    p.currentPlan = -1;
}

// Replaces the selected plan's cells with those now on screen. Angles and direction are left
// alone, as OnEndEdit stores them when they are typed.
void ToolPageMediator::OnSavePlanClick() {
    ToolProxy& p = *proxy_;
    if (!p.configJson || p.currentPlan < 0 || p.currentPlan >= static_cast<int>(p.configJson->WinDetail.size())) return;
    p.configJson->WinDetail[p.currentPlan].ObjIndex = GetRecordScene();
    WriteJsonFile();
}

// Checks every row and not just the edited one, hence the unused text. A row is taken over whole
// or not at all, and one bad row does not hold up the others.
void ToolPageMediator::OnEndEdit(const std::string&) {
    ToolProxy& p = *proxy_;
    if (!p.configJson || !page_->scrollGroup || !page_->scrollGroup->content) return;
    auto& plans = p.configJson->WinDetail;
    Transform& content = page_->scrollGroup->content->transform();
    bool changed = false;
    for (int i = 0; i < static_cast<int>(plans.size()); ++i) {
        Transform* item = content.Find(std::to_string(i));
        if (!item) continue;
        auto angle1 = FieldOf(*item, kAngle1Field);
        auto angle2 = FieldOf(*item, kAngle2Field);
        auto direction = FieldOf(*item, kDirectionField);
        // A row without all three fields cannot be judged, so its plan stays as it is.
        if (!angle1 || !angle2 || !direction) continue;
        // The fields are read as they stand, also with no plan selected: reading the defaults of
        // an unselected list instead would overwrite every plan.
        const std::string text1 = Upper(angle1->text()), text2 = Upper(angle2->text()), dir = Upper(direction->text());
        const auto a1 = ParseAngles(text1), a2 = ParseAngles(text2);
        ToolProxy::ConfigPlan& plan = plans[i];
        // Holds the first problem found, in the order first rotation, second rotation, direction;
        // empty means the row is valid.
        std::string why;
        if (!a1) why = fmt::format("plan {}: the first rotation \"{}\" is not three numbers joined by \",\"", i + 1, text1);
        else if (!a2) why = fmt::format("plan {}: the second rotation \"{}\" is not three numbers joined by \",\"", i + 1, text2);
        else if (!IsDirection(dir)) why = fmt::format("plan {}: \"{}\" is no direction (X, -X, Y, -Y, Z, -Z)", i + 1, dir);
        if (!why.empty()) {
            RefuseEdit(why);
            // The fields show the plan as it is kept.
            angle1->SetTextWithoutNotify(Joined(plan.Angle1));
            angle2->SetTextWithoutNotify(Joined(plan.Angle2));
            direction->SetTextWithoutNotify(plan.Direction);
            continue;
        }
        // Shows the upper-case form that was checked, so a typed "-x" becomes "-X" in the field as
        // well.
        angle1->SetTextWithoutNotify(text1);
        angle2->SetTextWithoutNotify(text2);
        direction->SetTextWithoutNotify(dir);
        // Leaving a field unchanged also ends an edit; this comparison spares the file a needless
        // write.
        if (plan.Angle1 == *a1 && plan.Angle2 == *a2 && plan.Direction == dir) continue;
        plan.Angle1 = *a1;
        plan.Angle2 = *a2;
        plan.Direction = dir;
        changed = true;
    }
    // One write covers all changed rows.
    if (changed) WriteJsonFile();
}

// Makes the selected cells the level's fixed cells. The new list replaces the old one, so an empty
// selection clears it.
void ToolPageMediator::SetNoEditorCube() {
    ToolProxy& p = *proxy_;
    if (!p.configJson) return;
    std::vector<std::string> names;
    for (const auto& cell : p.selectGrid) {
        if (!cell) continue;
        // The fixed cells are made whole from the block's template: a piece cannot be one.
        if (!ToolProxyRecords::IsWholeCellName(cell->name())) {
            RefuseEdit(fmt::format("\"{}\" is a piece: only whole cells can be made fixed", cell->name()));
            // Returns before the record is touched, so a selection with one piece in it changes
            // nothing at all.
            return;
        }
        names.push_back(cell->name());
    }
    // A fixed cell is not part of the carving the check compares, so no plan may keep it: the
    // plans that did let it go, and say so.
    for (std::size_t i = 0; i < p.configJson->WinDetail.size(); ++i) {
        auto& kept = p.configJson->WinDetail[i].ObjIndex;
        // Kept to tell how many names went: a plan of 12 that loses 2 ends with 10 and logs 12 -
        // 10 = 2. Plans that lose nothing are not mentioned.
        const std::size_t before = kept.size();
        std::erase_if(kept, [&names](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); });
        if (kept.size() != before)
            engine::Log(fmt::format("[ToolPageMediator.SetNoEditorCube] plan {} no longer keeps the {} cell(s) made fixed", i + 1,
                                    before - kept.size()));
    }
    // Moved last, because the loop above still searches names.
    p.configJson->Config.NoEditorCube = std::move(names);
    WriteJsonFile();
}

// The file --------------------------------------------------------------------------------------------

void ToolPageMediator::ReadDesignerFile() {
    auto* context = engine::AppContext::Current();
    auto* global = GlobalMgr::Instance();
    if (!context || !global || !DesignerAllowed(context->scenes().GetActiveScene().name)) return;
    if (global->dlcType < 0 || global->nowLevel < 1) return;
    const std::string file = UISelectScenePanel::LevelFilePath(global->dlcType, global->nowLevel);
    auto text = engine::ReadTextFile(file);
    if (!text) return;
    // The odd brackets in the label are deliberate only as text: it closes one bracket and opens
    // another around the file name.
    if (auto level = ToolProxyRecords::ParseLevel(*text, fmt::format("ToolPageMediator.ReadDesignerFile] [{}", file)))
        proxy_->configJson = std::move(level);
    else
        engine::LogWarning(fmt::format("[ToolPageMediator.ReadDesignerFile] \"{}\" is not a valid level: the packaged "
                                       "record is edited, and the next change replaces the file",
                                       file));
}

// Writes the whole record, not just the changed plan. False means nothing was stored and the
// designer was told, except when there is no record or manager, which returns quietly. The change
// stays in memory either way.
bool ToolPageMediator::WriteJsonFile() {
    ToolProxy& p = *proxy_;
    auto* global = GlobalMgr::Instance();
    if (!p.configJson || !global) return false;
    // The path is made of numbers only; a content set or level outside the game's is not written.
    if (global->dlcType < 0 || global->nowLevel < 1) {
        RefuseEdit(fmt::format("no level file for content set {} level {}", global->dlcType, global->nowLevel));
        return false;
    }
    const std::filesystem::path file = UISelectScenePanel::LevelFilePath(global->dlcType, global->nowLevel);
    std::error_code ec;
    // create_directories also returns false when the folder already exists, so the error code is
    // tested instead. If it is set, the write is not attempted.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec || !engine::AtomicWriteFile(file.string(), engine::ToJsonText(*p.configJson))) {
        RefuseEdit(fmt::format("the level file \"{}\" could not be written", file.string()));
        return false;
    }
    // The designer may be half way (a plan still empty, the last plan removed): the file is kept,
    // and what the level's check will refuse is said now.
    if (auto bad = ToolProxyRecords::CheckLevel(*p.configJson); !bad.empty())
        engine::LogWarning(fmt::format("[ToolPageMediator.WriteJsonFile] \"{}\" does not pass the level checks yet: {}",
                                       file.string(), bad));
    // True even if the level checks complained: it reports that the file was written, not that the
    // level is complete.
    return true;
}

// The pose and the scenes -------------------------------------------------------------------------------

void ToolPageMediator::OnStateClick() {
    ToolProxy& p = *proxy_;
    if (!p.configJson || !p.obj || !p.obj2) {
        // The press has latched the buttons and no delayed call will follow on this path, so they
        // are released here.
        p.enableButtons = true;
        return;
    }
    const ToolProxy::ConfigSetting& config = p.configJson->Config;
    // The check proposes the closest plan; in editor mode a selected plan overrides it, so the
    // designer sees the pose being edited.
    p.choosePlan = ProcessAnalysis(false);
    if (p.isEditorMode && p.currentPlan >= 0) p.choosePlan = p.currentPlan;
    if (Transform* manager = ManagerTransform()) EnableAllCollider(*manager, false);
    SetAllVecLine(false);
    p.SetCameraFollow(Ref<GameObject>(&p.obj2->gameObject()));
    p.canClickDown = p.canRotateScreen = false;
    p.distance = config.FinishDistance;
    auto body = p.obj->gameObject().GetComponent<engine::Rigidbody>();
    if (body) body->isKinematic = false;

    // The angles as the fields show them; a field that does not parse poses with the kept value.
    ToolProxyRecords::Triple a1{0, 0, 0}, a2{0, 0, 0};
    const auto& plans = p.configJson->WinDetail;
    if (p.choosePlan >= 0 && p.choosePlan < static_cast<int>(plans.size())) {
        a1 = ParseAngles(GetAngleByIndex(p.choosePlan, kAngle1Field)).value_or(plans[p.choosePlan].Angle1);
        a2 = ParseAngles(GetAngleByIndex(p.choosePlan, kAngle2Field)).value_or(plans[p.choosePlan].Angle2);
    }
    // Quaternion products do not commute: with the plan's turn on the right, it acts about the
    // object's own axes within the finish rotation. A plan angle of 0,0,0 leaves that rotation
    // unchanged.
    const auto turn = [](const ToolProxyRecords::Triple& finish, const ToolProxyRecords::Triple& extra) {
        return engine::math::Euler(ToVector(finish)) * engine::math::Euler(ToVector(extra));
    };
    engine::DORotateQuaternion(*p.obj, turn(config.MainParts.VecInfo.FinishRotate, a1), kPoseSeconds)
        .SetEase(engine::Ease::OutSine);
    engine::DOMove(*p.obj, ToVector(config.MainParts.VecInfo.FinishPos), kPoseSeconds).SetEase(engine::Ease::OutSine);
    engine::DORotateQuaternion(*p.obj2, turn(config.VecInfo.FinishRotate, a2), kPoseSeconds).SetEase(engine::Ease::OutSine);
    engine::DOMove(*p.obj2, ToVector(config.VecInfo.FinishPos), kPoseSeconds).SetEase(engine::Ease::OutSine);
    // Stops at the shorter of the two lists, as objects and configured parts may differ in number.
    // Parts move in local space, so they follow their parent while it turns.
    for (std::size_t i = 0; i < p.objParts.size() && i < config.SubParts.size(); ++i) {
        if (!p.objParts[i]) continue;
        Transform& part = p.objParts[i]->transform();
        const ToolProxy::VectorInfo& info = config.SubParts[i].VecInfo;
        engine::DOLocalRotateQuaternion(part, engine::math::Euler(ToVector(info.FinishRotate)), kPoseSeconds)
            .SetEase(engine::Ease::OutSine);
        engine::DOLocalMove(part, ToVector(info.FinishPos), kPoseSeconds).SetEase(engine::Ease::OutSine);
    }
    // Frozen on all axes, so that physics does not push the body away from the pose; the tweens do
    // the moving.
    if (body) body->constraints = engine::RigidbodyConstraints::FreezeAll;

    // Weak, because the page may be gone before the delay is over; the call then does nothing.
    std::weak_ptr<ToolPageMediator> self =
        std::dynamic_pointer_cast<ToolPageMediator>(facade() ? facade()->RetrieveMediator(MediatorName()) : nullptr);
    Util::DelayInvoke(engine::TweenOwner(*lifetime_), kPoseSettleSeconds, [self] {
        auto page = self.lock();
        if (!page) return;
        if (Transform* manager = page->ManagerTransform()) page->EnableAllCollider(*manager, true);
        page->proxy_->enableButtons = true;
    });
}

// Clears the shared level data before loading the active scene again, so the fresh page does not
// start from old values.
void ToolPageMediator::OnReStartClick() {
    if (auto* global = GlobalMgr::Instance()) global->ZeroData();
    auto* context = engine::AppContext::Current();
    if (!context) return;
    // A copy of the name, since loading in single mode replaces the scene it comes from.
    const std::string active = context->scenes().GetActiveScene().name;
    context->scenes().LoadScene(active, engine::LoadSceneMode::Single);
}

void ToolPageMediator::OnReLevelClick() {
    if (auto* context = engine::AppContext::Current()) context->scenes().LoadScene(kLevelSelectSceneName, engine::LoadSceneMode::Single);
}

// The designer's buttons ----------------------------------------------------------------------------------

void ToolPageMediator::OnStatePress(engine::ui::Button& pressed) {
    // The latch stays until the pose has settled.
    if (Latch(pressed)) OnStateClick();
}

// The short actions share one pattern: a press that Latch refuses is dropped, otherwise the action
// runs and the buttons are released when it returns. That holds for a refused edit too, so the
// buttons do not stay blocked.
void ToolPageMediator::OnNoEditorPress(engine::ui::Button& pressed) {
    if (!Latch(pressed)) return;
    SetNoEditorCube();
    proxy_->enableButtons = true;
}

void ToolPageMediator::OnReLevelPress(engine::ui::Button& pressed) {
    if (!Latch(pressed)) return;
    // Released before the scene is loaded, so the flag does not depend on what the page can still
    // do afterwards.
    proxy_->enableButtons = true;
    OnReLevelClick();
}

void ToolPageMediator::OnReStartPress(engine::ui::Button& pressed) {
    if (!Latch(pressed)) return;
    // As with the level list, the release comes before the reload.
    proxy_->enableButtons = true;
    OnReStartClick();
}

void ToolPageMediator::OnAddPlanPress(engine::ui::Button& pressed) {
    if (!Latch(pressed)) return;
    OnAddPlanClick();
    // Adding finishes within the call, file included, so there is no delay to wait for.
    proxy_->enableButtons = true;
}

void ToolPageMediator::OnRemovePlanPress(engine::ui::Button& pressed) {
    if (!Latch(pressed)) return;
    OnRemovePlanClick();
    // Released even when no plan was selected and nothing was removed.
    proxy_->enableButtons = true;
}

void ToolPageMediator::OnSavePlanPress(engine::ui::Button& pressed) {
    if (!Latch(pressed)) return;
    OnSavePlanClick();
    // Released whether or not the file could be written.
    proxy_->enableButtons = true;
}

}  // namespace game
