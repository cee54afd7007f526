// The carving page's undo history, undo, reset, the rebuild of the block from names, the input
// switches and the stars.
#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "carving/CellComponents.h"
#include "carving/ToolPageMediator.h"
#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/mvc/Facade.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "framework/screens/AudioMgr.h"
#include "framework/util/MethodExtendWidget.h"

namespace game {

using engine::GameObject;
using engine::Ref;
using engine::Transform;

namespace {

// An underscore marks a piece made by cutting, because ReplayCuts joins the cell name and each cut
// label with one. "7" is a whole cell, "7_02" a piece.
bool IsPiece(std::string_view name) { return name.find('_') != std::string_view::npos; }

// "7_02_13" gives "7", "02" and "13". There is at least one part even for an empty name, so
// ReplayCuts can read the front.
std::vector<std::string> SplitName(std::string_view name) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t bar = name.find('_', start);
        parts.emplace_back(name.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return parts;
}

// Looks at direct children only and returns the first match, or null.
Transform* ChildNamed(Transform& holder, std::string_view name) {
    for (int i = 0; i < holder.childCount(); ++i)
        if (holder.GetChild(i)->gameObject().name() == name) return holder.GetChild(i);
    return nullptr;
}

}  // namespace

// Drops the oldest records, and with them any Remove records left at the front, which would have
// lost the cut they belong to. With one record too many in Cut, Remove, Normal and so on, both Cut
// and Remove go, so the list can end up shorter than MAX_RECORD.
void ToolProxy::TrimRecords() {
    while (static_cast<int>(recordList.size()) > MAX_RECORD) {
        recordList.erase(recordList.begin());
        while (!recordList.empty() && recordList.front().mode == CutLineMode::Remove) recordList.erase(recordList.begin());
    }
}

// Recording ----------------------------------------------------------------------------------------

std::vector<std::string> ToolPageMediator::GetRecordScene() const {
    // These are the names of the cells still in play; removed cells have left the grid and so are
    // missing.
    std::vector<std::string> names;
    for (const auto& object : GlobalMgr::Instance()->gridList())
        if (object) names.push_back(object->name());
    return names;
}

// The bool is not read and only picks this overload, which lists every child of the holder,
// whether or not it is in the grid.
std::vector<std::string> ToolPageMediator::GetRecordScene(bool) const {
    std::vector<std::string> names;
    if (auto holder = proxy_->combineMesh())
        for (int i = 0; i < holder->transform().childCount(); ++i) names.push_back(holder->transform().GetChild(i)->gameObject().name());
    return names;
}

// Stores the scene as it is now, so callers must call it before they change the grid. The record
// keeps handleCount from before the increment: at 4 it stores 4 and the count becomes 5, and undo
// puts 4 back.
void ToolPageMediator::RecordSceneCube(ToolProxy::CutLineMode mode) {
    ToolProxy& p = *proxy_;
    // A reset is recorded only if there is history before it, and never twice in a row.
    if (mode == ToolProxy::CutLineMode::Rest && (p.recordList.empty() || p.recordList.back().mode == mode)) return;
    p.recordList.push_back({GetRecordScene(), mode, p.handleCount});
    ++p.handleCount;
    p.TrimRecords();
    UpdateTipsText(false);
}

// Records a cut without raising handleCount, because the removal that follows raises it; cut and
// removal together cost one step.
void ToolPageMediator::RecordSceneCube(std::vector<std::string> data) {
    ToolProxy& p = *proxy_;
    p.recordList.push_back({std::move(data), ToolProxy::CutLineMode::Cut, p.handleCount});
    p.TrimRecords();
}

// Saves the scene as it stands before a cut. Pairs from an earlier cut are forgotten first, so
// they cannot be taken for halves of the new one.
void ToolPageMediator::ReadyRecordScene() {
    ToolProxy& p = *proxy_;
    p.spliteTempObj.clear();
    p.tempSceneRecord = GetRecordScene();
    HideCutLine();
    RecordSceneCube(p.tempSceneRecord);
    UpdateTipsText(false);
}

// Undo and reset -----------------------------------------------------------------------------------

void ToolPageMediator::OnRevokeClick(bool playAnim) {
    // Restores the newest record through MakeDataCube and then drops it. With an empty history, or
    // when the line tool is on over a Normal record, the click changes only the tool state.
    ToolProxy& p = *proxy_;
    using Mode = ToolProxy::CutLineMode;
    const auto& line = page_->btn_line;
    if (p.recordList.empty()) {
        if (line && line->interactable) {
            if (!p.boxMode) {
                EnableBoxSelect(false, false);
                SetCutMode(false);
            }
        } else {
            EnableBoxSelect(false, false);
            SetCutMode(true);
        }
        return;
    }
    if (playAnim) {
        if (auto* audio = AudioMgr::Instance()) audio->PlaySound(kRevokeSound);
        if (page_->makeAnimator) page_->makeAnimator->Play(std::string(kRevokeAnimation), 0, 0);
        if (const auto& revoke = page_->btn_revoke)
            for (std::string_view path : {"vfx_click_revoke/outline", "vfx_click_revoke/Animation_Kuang"})
                if (Transform* fx = revoke->transform().Find(path)) {
                    fx->gameObject().SetActive(false);
                    fx->gameObject().SetActive(true);
                }
    }
    auto lineImage = line ? line->gameObject().GetComponent<engine::ui::Image>() : Ref<engine::ui::Image>();
    // The line button's picture tells the tool is on; a page without that picture still has
    // box selection off while it is.
    const bool toolOn = (lineImage && line->disabledSprite && lineImage->sprite == line->disabledSprite) || !p.boxMode;
    // Leaves the tool and returns before the history is touched, so the record is still there for
    // a later click.
    if (toolOn && p.recordList.back().mode == Mode::Normal) {
        EnableBoxSelect(false, false);
        SetCutMode(false);
        return;
    }
    // A cut and the removal after it are one step; so are several removals of one pending cut.
    if (p.recordList.back().mode == Mode::Remove && p.recordList.size() > 1) p.recordList.pop_back();
    // After a cut and one removal, both stored with handle 2, the count stands at 3. The Remove
    // record is gone by now, so this is the Cut record: the scene before the cut comes back and
    // the count returns to 2.
    const ToolProxy::CubeAction r = p.recordList.back();
    // Only animated undos count against the stars; a quiet call leaves revokeCount alone.
    if (playAnim) ++p.revokeCount;
    p.handleCount = r.handle;
    // Emptied before the rebuild, which destroys the pieces that these pairs refer to.
    p.spliteTempObj.clear();
    if (r.mode == Mode::Cut) {
        EnableBoxSelect(false, false);
        SetCutMode(false);
        DrawOnModel::ClearLinePoint();
        if (engine::mvc::Facade* facade = this->facade()) facade->SendNotification(kLineUiGreyNotification, engine::Value(false));
    }
    MakeDataCube(r.objs, false);
    FastLineSetup(false);
    // The record is still a Remove when another one lay beneath the one just dropped, or when it
    // was the only record. The cut is then pending again, so cut mode returns and the sides are
    // worked out anew.
    if (r.mode == Mode::Remove) {
        SetCutMode(true);
        DrawOnModel::CalcAllPositive();
        if (engine::mvc::Facade* facade = this->facade()) facade->SendNotification(kLineUiGreyNotification, engine::Value(true));
    } else {
        ClearAllPositive();
        p.spliteTempObj.clear();
    }
    // Has to come before SetEditMode, which enables the reset button only while records remain.
    p.recordList.pop_back();
    p.selectGrid.clear();
    UpdateTipsText(false);
    SetEditMode(true);
}

// Resets only while the line button is interactable and the camera follows the block itself; in
// any other state it just enables the buttons again.
void ToolPageMediator::RestAllWood() {
    ToolProxy& p = *proxy_;
    if (page_->btn_line && page_->btn_line->interactable && p.cameraFollow() && p.obj &&
        p.cameraFollow().get() == &p.obj->gameObject()) {
        if (auto* audio = AudioMgr::Instance()) audio->PlaySound(kResetSound);
        if (page_->makeAnimator) page_->makeAnimator->Play(std::string(kResetAnimation), 0, 0);
        p.questUsage = 0;
        RefreshPowerBar();
        RestAllWood(true);
        EnableBoxSelect(false, false);
    }
    p.enableButtons = true;
}

void ToolPageMediator::RestAllWood(bool needRecord) {
    ToolProxy& p = *proxy_;
    // Comes before the counters and the grid are cleared, so the record holds the old names and
    // handleCount and the reset can be undone. revokeCount is not part of a record and stays at
    // zero.
    if (needRecord) RecordSceneCube(ToolProxy::CutLineMode::Rest);
    p.handleCount = p.revokeCount = 0;
    UpdateTipsText(true);
    DrawOnModel::ClearLinePoint();
    if (engine::mvc::Facade* facade = this->facade()) facade->SendNotification(kLineUiGreyNotification, engine::Value(false));
    auto* global = GlobalMgr::Instance();
    auto& grid = global->gridList();
    grid.clear();
    std::vector<std::string> fixed;
    if (p.configJson) fixed = p.configJson->Config.NoEditorCube;
    if (auto holder = p.combineMesh()) {
        // Gathered first and destroyed after the loop, because destroying a child while walking
        // the indices would shift the ones behind it.
        std::vector<GameObject*> pieces;
        for (int i = 0; i < holder->transform().childCount(); ++i) {
            GameObject& child = holder->transform().GetChild(i)->gameObject();
            if (IsPiece(child.name())) {
                pieces.push_back(&child);
                continue;
            }
            child.SetActive(true);
            // Cubes listed in NoEditorCube are shown but kept out of the grid, so box selection
            // and removal by box do not reach them.
            if (std::find(fixed.begin(), fixed.end(), child.name()) == fixed.end()) grid.emplace_back(&child);
        }
        for (GameObject* piece : pieces) engine::DestroyImmediate(piece);
    }
    SetEditMode(true);
    p.selectGrid.clear();
    ClearAllPositive();
    FastLineSetup(false);
}

// The rebuild --------------------------------------------------------------------------------------

void ToolPageMediator::ReplayCuts(const std::string& name, const std::vector<std::string>& cuts) {
    // Makes one piece again by cutting its way down from the whole cell. For "7_02_13" with the
    // cuts "02" and "13" it cuts "7" at 0 and 2, then the resulting piece at 1 and 3. The holder
    // is used unchecked, so the caller must have made sure of it, as MakeDataCube does.
    auto holder = proxy_->combineMesh();
    const std::vector<std::string> parts = SplitName(name);
    std::string current = parts.front();
    // The replay's own cuts must not disturb the pending cut's plane and labels.
    const CutStroke saved = DrawOnModel::Shared();
    for (const std::string& label : cuts) {
        Transform* cell = ChildNamed(holder->transform(), current);
        auto draw = cell ? cell->gameObject().GetComponent<DrawOnModel>() : Ref<DrawOnModel>();
        // A label needs two digits, one for each index. On failure the loop breaks instead of
        // returning, so the saved stroke is still put back.
        if (!draw || label.size() < 2) {
            engine::LogWarning(fmt::format("[ToolPageMediator.MakeDataCube] \"{}\" cannot be cut again: no \"{}\"", name, current));
            break;
        }
        DrawOnModel::Shared().lineName.clear();
        draw->CutByIndex(label[0] - '0', label[1] - '0');
        // The next cut must look for the piece under the name it was really given, hence the same
        // AdjustName step.
        current = PlaneSplitter::AdjustName(current + "_" + label);
    }
    DrawOnModel::Shared() = saved;
    if (Transform* piece = ChildNamed(holder->transform(), name)) piece->gameObject().SetActive(true);
    else engine::LogWarning(fmt::format("[ToolPageMediator.MakeDataCube] cutting again did not make \"{}\"", name));
}

// Works in two passes: first it makes sure that each piece named in indices exists, then it shows
// exactly the named children and refills the grid with them. With ignoreCut the present pieces are
// kept, and only missing ones are cut again.
void ToolPageMediator::MakeDataCube(const std::vector<std::string>& indices, bool ignoreCut) {
    ToolProxy& p = *proxy_;
    auto holder = p.combineMesh();
    if (!holder) return;
    Transform& t = holder->transform();
    if (!ignoreCut) {
        std::vector<GameObject*> pieces;
        for (int i = 0; i < t.childCount(); ++i)
            if (IsPiece(t.GetChild(i)->gameObject().name())) pieces.push_back(&t.GetChild(i)->gameObject());
        for (GameObject* piece : pieces) engine::DestroyImmediate(piece);
    }
    // Stays set through all the replays and is cleared after the loop, so a return added inside
    // the loop would leave it on.
    rebuilding_ = true;
    for (const std::string& name : indices) {
        if (!IsPiece(name)) continue;
        // An earlier replay may already have made this piece, for instance as the other half of
        // the same cut.
        if (Transform* piece = ChildNamed(t, name)) {
            piece->gameObject().SetActive(true);
            continue;
        }
        // The recorded cuts take precedence over the labels in the name.
        if (auto it = p.cutHistory.find(name); it != p.cutHistory.end()) {
            // A copy: the replay's splits write the history again.
            const std::vector<std::string> cuts = it->second;
            ReplayCuts(name, cuts);
        } else {
            // Without a history the name itself gives the cuts: "7_02_13" loses its cell part and
            // leaves "02" and "13".
            std::vector<std::string> parts = SplitName(name);
            parts.erase(parts.begin());
            ReplayCuts(name, parts);
        }
    }
    rebuilding_ = false;
    auto& grid = GlobalMgr::Instance()->gridList();
    grid.clear();
    // The grid follows the order of the children, not that of indices. Pieces made only on the way
    // to a smaller one are not named, so they are hidden here, as are the whole cells they came
    // from.
    for (int i = 0; i < t.childCount(); ++i) {
        GameObject& child = t.GetChild(i)->gameObject();
        const bool shown = std::find(indices.begin(), indices.end(), child.name()) != indices.end();
        child.SetActive(shown);
        if (shown) grid.emplace_back(&child);
    }
}

// Switches and stars -------------------------------------------------------------------------------

void ToolPageMediator::SetCubeHandle(bool clickDown, bool rotate, bool raycast, bool remove) {
    // Besides the four switches, this resets beginCube and moveMode and turns the colliders back
    // on, whatever values are passed.
    ToolProxy& p = *proxy_;
    p.canClickDown = clickDown;
    p.canRotateScreen = rotate;
    p.canRaycast = raycast;
    p.canRemove = remove;
    p.beginCube = {};
    p.moveMode = false;
    if (p.managerObj) EnableAllCollider(p.managerObj->transform(), true);
}

void ToolPageMediator::SetEditMode(bool enable) {
    ToolProxy& p = *proxy_;
    // Fades still running from the last switch would otherwise compete with the new ones for the
    // same alpha.
    if (auto* tweens = engine::TweenManager::Current()) tweens->Kill(kSetExchangeModeTween);
    // Reset also needs something in the history, so callers change recordList before they call
    // this.
    if (page_->btn_rest) MethodExtend::SetInteractable(*page_->btn_rest, enable && !p.recordList.empty());
    for (const auto& button : {page_->btn_quest, page_->btn_line, page_->btn_revoke})
        if (button) MethodExtend::SetInteractable(*button, enable);
    // The covers work the other way round from enable: 0 when the buttons may be used, 1 when they
    // may not.
    const float avoid = enable ? 0.f : 1.f;
    FadeAlpha(AvoidOf(page_->btn_revoke), avoid, kSetExchangeModeTween);
    // The first two levels of the main set keep the hint and line tools greyed out as their
    // lessons set them.
    if (GlobalMgr::Instance()->dlcType != 0 || ToolProxy::LevelNumber() <= 2) return;
    // Reached only with dlcType 0 and from level 3 on; the revoke cover above is faded in every
    // case.
    FadeAlpha(AvoidOf(page_->btn_quest), avoid, kSetExchangeModeTween);
    FadeAlpha(AvoidOf(page_->btn_line), avoid, kSetExchangeModeTween);
    if (page_->power_help)
        if (Transform* powerA = page_->power_help->transform().Find("PowerA")) powerA->gameObject().SetActive(!enable);
}

// Both limits are inclusive. With limits of 5 steps and 2 undos, 5 and 2 give three stars, 5 and 3
// give two, and 6 and 0 give one: too many steps weigh more than too many undos.
int ToolPageMediator::StarsFor(int handleCount, int revokeCount, int handleLimit, int revokeLimit) {
    if (revokeCount <= revokeLimit && handleCount <= handleLimit) return 3;
    if (handleCount > handleLimit) return 1;
    return 2;
}

// Returns 0 when the stage cannot be rated, which stays distinct from the 1 to 3 of a real rating.
int ToolPageMediator::GetFinishRate() const {
    if (!ToolProxy::StageRow()) return 0;
    const auto handle = ToolProxy::StageValue("handle"), revoke = ToolProxy::StageValue("revoke");
    if (!handle || !revoke) {
        engine::LogWarning(fmt::format("[ToolPageMediator.GetFinishRate] stage {} has no whole handle and revoke limits", ToolProxy::Stage()));
        return 0;
    }
    // An undo lowers handleCount to the recorded value but, when animated, raises revokeCount, so
    // going back saves steps at the price of undos.
    return StarsFor(proxy_->handleCount, proxy_->revokeCount, *handle, *revoke);
}

}  // namespace game
