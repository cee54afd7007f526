// The finish of an official level: the pose, the assembly test of the chosen plan step by step,
// and the hand-over of the result.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "carving/CellComponents.h"
#include "carving/ColliderController.h"
#include "carving/FinishNames.h"
#include "carving/ToolPageMediator.h"
#include "framework/screens/ScreenNames.h"
#include "data/GameConfigs.h"
#include "data/UserData.h"
#include "engine/app/Provided.h"
#include "engine/assets/Bundle.h"
#include "engine/core/Transform.h"
#include "engine/loop/Time.h"
#include "engine/log/Log.h"
#include "engine/mvc/Facade.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/text/NumberText.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "framework/managers/ResMgr.h"
#include "framework/managers/RoutineMgr.h"
#include "framework/screens/AudioMgr.h"
#include "framework/screens/ChapterProgress.h"
#include "framework/screens/UtilPopup.h"
#include "framework/screens/VUIMgr.h"
#include "framework/util/Callback.h"
#include "framework/util/MethodExtendValue.h"
#include "framework/util/MethodExtendWidget.h"
#include "framework/util/UtilGeometry.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

// Can be null, so the callers here test the result before they use it.
engine::TweenManager* FinishTweens() { return engine::TweenManager::Current(); }

// The scale is set on the tween manager and not on one tween, so a slow-down also stretches other
// tweens until FixedUpdate or EndFinishTest puts the scale back to 1.
void SetTimeScale(float scale) {
    if (auto* tweens = FinishTweens()) tweens->SetTimeScale(scale);
}

// The rounding the game applies to positions, on one number.
float Round4(float value) { return MethodExtend::Round(value, 4); }

// The first entry for the step wins. The result points into the given list, so it is good only as
// long as that list lives and is unchanged. Null means the step has no entry, and
// MoveFinishShowObj then uses the part's current place and one second.
const ToolProxy::MotionSequence* StepMotion(const std::vector<ToolProxy::MotionSequence>& motions, int step) {
    for (const auto& motion : motions)
        if (motion.OrderIndex == step) return &motion;
    return nullptr;
}

// The live names: what the carved block keeps (its grid and its hidden cells).
std::set<std::string, std::less<>> LiveNames() {
    std::set<std::string, std::less<>> names;
    auto* global = GlobalMgr::Instance();
    for (const auto* list : {&global->GetMainGrid(), &global->gridHideList()})
        for (const auto& object : *list)
            if (object) names.insert(object->name());
    return names;
}

// A step that turns the assembly parent: "RX90" → axis 0, 90.
std::optional<std::pair<int, int>> TurnStep(std::string_view step) {
    // The axis name may stand anywhere in the step, and the letters are tried in the order X, Y,
    // Z. "RZ180" gives 'Z' - 'X' = 2 and 180. When no number follows the name the result is empty,
    // and ExecuteByOrder treats the step as an ordinary one.
    for (std::string_view axis : {"RX", "RY", "RZ"}) {
        const std::size_t at = step.find(axis);
        if (at == std::string_view::npos) continue;
        const auto degrees = engine::ParseInt(step.substr(at + 2));
        if (!degrees) return std::nullopt;
        return std::pair<int, int>{axis[1] - 'X', static_cast<int>(*degrees)};
    }
    return std::nullopt;
}

// The fixed places of the scripted "A" steps: first and third sub part, none where they stay.
struct ScriptedMove {
    std::optional<Vector3> first, third;
};
// Takes what follows the "A", compared as whole text: "A2" arrives here as "2". An unknown number
// gives two empty places, so no part moves.
ScriptedMove ScriptedMoveFor(std::string_view number) {
    if (number == "1") return {Vector3(0.0353f, 0.084f, 0.0308f), Vector3(0.0559f, 0.053f, 0.0262f)};
    if (number == "2") return {Vector3(-0.1274f, -0.0046f, -0.1697f), Vector3(-0.1f, -0.036f, -0.178f)};
    if (number == "3") return {std::nullopt, Vector3(0.0339f, -0.0233f, -0.0022f)};
    if (number == "4") return {Vector3(-0.1274f, -0.0046f, -0.1697f), std::nullopt};
    return {};
}

}  // namespace

// Callbacks that run later hold this weak pointer, so a waiting delay does not keep the page
// alive. It comes from the facade by name and is empty when there is no facade or the registered
// mediator is of another type; the callbacks then do nothing.
std::weak_ptr<ToolPageMediator> ToolPageMediator::Self() {
    return std::dynamic_pointer_cast<ToolPageMediator>(facade() ? facade()->RetrieveMediator(MediatorName()) : nullptr);
}

// Press ---------------------------------------------------------------------------------------------

void ToolPageMediator::OnFinishClick() {
    // finishRunning_ stays set from the press until EndFinishTest clears it, so a second press
    // during the test is ignored.
    if (!proxy_ || !built_ || finishRunning_) return;
    ToolProxy& p = *proxy_;
    auto* global = GlobalMgr::Instance();
    finishRunning_ = true;
    playedSteps_.clear();
    global->PauseEscapeKey();
    p.canClickDown = p.canRotateScreen = false;
    global->gridIndex = -1;
    if (auto* audio = AudioMgr::Instance()) audio->PlaySound(kFinishSound);
    if (page_->makeCanvasGroup) page_->makeCanvasGroup->blocksRaycasts = false;
    std::weak_ptr<ToolPageMediator> self = Self();
    Callback<> pose(*lifetime_, [self] {
        if (auto page = self.lock()) page->FinishPose();
    });
    // The pose must start on both paths. With the animation state present it waits for the
    // animation to end; without it the pose starts at once, or the finish would stop here with the
    // input already switched off.
    if (page_->makeAnimator && page_->makeAnimator->HasState(0, kFinishAnimation)) {
        page_->makeAnimator->Play(kFinishAnimation, 0, 0);
        RoutineMgr::StartRoutine(Util::YieldAniFinish(page_->makeAnimator, std::string(kFinishAnimation), std::move(pose), 0, 0.3f));
    } else {
        pose.Invoke();
    }
}

void ToolPageMediator::OnFinishPress() {
    if (Latch()) OnFinishClick();
}

// Fades the three groups to 1 or 0 over 0.3 seconds. The action hangs on the tips group's tween
// alone, so it runs once and not once per group. Without a tips group it runs right away, before
// the other two have faded.
void ToolPageMediator::FadeToFinish(bool enable, std::function<void()> action) {
    if (!page_) return;
    const float alpha = enable ? 1.f : 0.f;
    for (const auto& group : {page_->toolCanvasGroup, page_->makeCanvasGroup, page_->tipsCanvasGroup}) {
        if (!group) continue;
        // A copy for the two lambdas: the loop's reference is gone by the time the tween runs.
        // They test it again because the group may be destroyed during the fade.
        Ref<engine::ui::CanvasGroup> target = group;
        auto tween = engine::To(engine::TweenOwner(*lifetime_), [target] { return target ? target->alpha : 0.f; },
                                [target](float a) {
                                    if (target) target->alpha = a;
                                },
                                alpha, 0.3f);
        if (group == page_->tipsCanvasGroup && action) tween.OnComplete(action);
    }
    if (!page_->tipsCanvasGroup && action) action();
}

// Pose ----------------------------------------------------------------------------------------------

void ToolPageMediator::FinishPose() {
    if (!proxy_ || !built_) return;
    ToolProxy& p = *proxy_;
    const ToolProxy::ConfigJson& level = *p.configJson;
    const ToolProxy::ConfigSetting& config = level.Config;
    Ref<UIToolPage> page = page_;
    FadeToFinish(false, [page] {
        if (page && page->makeAnimator) page->makeAnimator->Play(kNullState, 0, 0);
    });
    // The list is tested for being empty first, since back() on an empty list is undefined. The
    // newest record is replayed only when it is a cut, and this comes before ProcessAnalysis picks
    // the plan.
    if (!p.recordList.empty() && p.recordList.back().mode == ToolProxy::CutLineMode::Cut) {
        MakeDataCube(p.recordList.back().objs, false);
        FastLineSetup(false);
    }
    SetAllVecLine(false);
    // Colliders stay off while the parts swing into the pose; FinishStart switches them on again.
    if (Transform* manager = ManagerTransform()) EnableAllColliderFlag(*manager, false);

    // In editor mode the analysis still runs, but the plan number it returns is replaced by
    // currentPlan.
    p.choosePlan = ProcessAnalysis(false);
    if (p.isEditorMode) p.choosePlan = p.currentPlan;

    if (p.obj2) p.SetCameraFollow(Ref<GameObject>(&p.obj2->gameObject()));
    p.distance = 0;
    SetAllButtonState(false);
    if (auto body = p.obj->gameObject().GetComponent<engine::Rigidbody>()) body->isKinematic = false;

    // Stays null when choosePlan is negative or past the last plan. Both extra turns are then zero
    // and the parts take the plain finish rotation.
    const ToolProxy::ConfigPlan* plan = nullptr;
    if (p.choosePlan >= 0 && static_cast<std::size_t>(p.choosePlan) < level.WinDetail.size())
        plan = &level.WinDetail[static_cast<std::size_t>(p.choosePlan)];
    const Vector3 a1 = plan ? MethodExtend::ToVector3(plan->Angle1) : Vector3(0, 0, 0);
    const Vector3 a2 = plan ? MethodExtend::ToVector3(plan->Angle2) : Vector3(0, 0, 0);
    // Moves and turns one part over 0.7 seconds. The block and obj2 get world values; the sub
    // parts get values relative to their parent, so they follow while the parent itself is still
    // moving.
    auto pose = [](Transform& t, const Vector3& rotate, const Vector3& turn, const Vector3& position, bool local) {
        // Turned about its own axes: the turn comes after the finish rotation.
        const Vector3 euler = engine::math::ToEuler(engine::math::Euler(rotate) * engine::math::Euler(turn));
        if (local) {
            engine::DOLocalRotate(t, euler, 0.7f, engine::RotateMode::Fast).SetEase(engine::Ease::OutSine);
            engine::DOLocalMove(t, position, 0.7f).SetEase(engine::Ease::OutSine);
        } else {
            engine::DORotate(t, euler, 0.7f, engine::RotateMode::Fast).SetEase(engine::Ease::OutSine);
            engine::DOMove(t, position, 0.7f).SetEase(engine::Ease::OutSine);
        }
    };
    pose(*p.obj, MethodExtend::ToVector3(config.MainParts.VecInfo.FinishRotate), a1,
         MethodExtend::ToVector3(config.MainParts.VecInfo.FinishPos), false);
    if (p.obj2)
        pose(*p.obj2, MethodExtend::ToVector3(config.VecInfo.FinishRotate), a2, MethodExtend::ToVector3(config.VecInfo.FinishPos),
             false);
    // The loop stops at the shorter of the two lists, so a part without a record, or a record
    // without a part, is left alone.
    for (std::size_t i = 0; i < p.objParts.size() && i < config.SubParts.size(); ++i)
        if (p.objParts[i])
            pose(p.objParts[i]->transform(), MethodExtend::ToVector3(config.SubParts[i].VecInfo.FinishRotate), Vector3(0, 0, 0),
                 MethodExtend::ToVector3(config.SubParts[i].VecInfo.FinishPos), true);

    std::weak_ptr<ToolPageMediator> self = Self();
    // The wait is longer than the 0.7 second pose tweens, so the parts have been at rest for about
    // half a second when the first step starts.
    Util::DelayInvoke(engine::TweenOwner(*lifetime_), 1.2f, [self] {
        if (auto page = self.lock()) page->FinishStart();
    });
}

// Start ---------------------------------------------------------------------------------------------

void ToolPageMediator::FinishStart() {
    // The watch lists are emptied because turn steps and "A" steps do not fill them. If the order
    // opens with one of these, FixedUpdate finds no part to wait for and ends the step by its
    // tweens alone.
    ToolProxy& p = *proxy_;
    p.orderIndex = 0;
    p.stopTime = 0;
    p.rbCanMove = true;
    p.velocityList.clear();
    p.vecLength.clear();
    p.oldRigPos.clear();
    if (Transform* manager = ManagerTransform()) EnableAllColliderFlag(*manager, true);
    for (const auto& controller : p.colliderCtr)
        if (controller) controller->restTag = true;
    // The block and the first sub part fade to an alpha of 0.3. The last argument is false, so no
    // switch back to the normal materials follows the fade.
    if (IsFirstExpansionLevel()) {
        SetHideMaterals(Ref<GameObject>(&p.obj->gameObject()), 0.3f, false);
        if (!p.objParts.empty()) SetHideMaterals(p.objParts[0], 0.3f, false);
    }
    ExecuteByOrder();
    p.enableButtons = true;
}

// Gives the steps to play. The level's own order holds unless it contains '|', the finish is a
// failure and the chosen plan exists; then the first matching move of that plan supplies the
// order. If no move matches, the level's order stays.
std::vector<std::string> ToolPageMediator::FinishOrderSteps() const {
    const ToolProxy& p = *proxy_;
    const ToolProxy::ConfigJson& level = *p.configJson;
    std::string order = level.Config.ExecuteOrder;
    if (order.find('|') != std::string::npos && !p.finishWin && p.choosePlan >= 0 &&
        static_cast<std::size_t>(p.choosePlan) < level.WinDetail.size()) {
        const auto live = LiveNames();
        for (const ToolProxy::CubeMovePlan& move : level.WinDetail[static_cast<std::size_t>(p.choosePlan)].MovePlan) {
            // A move matches when one of its ContainCube names is still live or one of its CutCube
            // names is gone. With ContainCube {a} and CutCube {b}, the move is passed over only if
            // a is gone and b is live. Empty lists match nothing.
            const bool contains = std::any_of(move.ContainCube.begin(), move.ContainCube.end(),
                                              [&live](const std::string& n) { return live.count(n) > 0; });
            const bool cutMissing = std::any_of(move.CutCube.begin(), move.CutCube.end(),
                                                [&live](const std::string& n) { return live.count(n) == 0; });
            if (contains || cutMissing) {
                order = move.ExecuteOrder;
                break;
            }
        }
    }
    return ToolProxyRecords::SplitOrder(order);
}

// Steps ---------------------------------------------------------------------------------------------

void ToolPageMediator::ExecuteByOrder() {
    if (!proxy_ || !built_) return;
    ToolProxy& p = *proxy_;
    // The order is worked out again for each step and orderCount is set with it, since FixedUpdate
    // compares orderIndex with orderCount to decide whether another step follows.
    const std::vector<std::string> steps = FinishOrderSteps();
    p.orderCount = static_cast<int>(steps.size());
    // A skipped step never runs past the last one: a record that ends in "J" (refused on load)
    // would otherwise read beyond the order.
    for (;;) {
        // The settling time belongs to one step; a rest carried over from the step before would
        // end this one too early.
        p.stopTime = 0;
        if (p.orderIndex < 0 || p.orderIndex >= p.orderCount) {
            ProcessToResult(true);
            return;
        }
        if (steps[static_cast<std::size_t>(p.orderIndex)].find('J') == std::string::npos) break;
        // A skipped "J" step still uses up its index. In the order "J", "M" the second step plays
        // with orderIndex 1, so its motion entry must have OrderIndex 1.
        playedSteps_.push_back(steps[static_cast<std::size_t>(p.orderIndex)]);
        ++p.orderIndex;
    }
    const std::string& step = steps[static_cast<std::size_t>(p.orderIndex)];
    playedSteps_.push_back(step);
    // Turns are looked for first, then "A" steps; whatever is left is read as a list of part keys.
    if (const auto turn = TurnStep(step)) {
        Vector3 angles(0, 0, 0);
        angles[turn->first] = static_cast<float>(turn->second);
        // The block must hang under obj2 before the turn starts, because the tween rotates obj2
        // and the block has to go with it.
        p.obj->SetParent(p.obj2.get(), true);
        AngleWithRotate(angles.x, angles.y, angles.z, 1.f);
    } else if (step.find('A') == std::string::npos) {
        MoveFinishShowObj(step);
    } else {
        // A step of nothing but "A" finds no further character. It then passes an empty number,
        // because substr with npos would throw.
        const std::size_t first = step.find_first_not_of('A');
        const ScriptedMove move = ScriptedMoveFor(first == std::string::npos ? std::string_view() : std::string_view(step).substr(first));
        Ref<Transform> block = p.obj;
        auto moveTo = [block](Transform& part, const Vector3& to) {
            engine::DOLocalMove(part, to, 1.f)
                .SetEase(engine::Ease::OutSine)
                .SetId(std::string(kMoveFinishShowObjTween))
                .OnComplete([block] {
                    if (block) MethodExtend::FixedLocalVector3(*block);
                });
        };
        // The record check guarantees three sub parts for these steps; the guard keeps a bad
        // record from indexing past them.
        if (move.first && p.objParts.size() > 0 && p.objParts[0]) moveTo(p.objParts[0]->transform(), *move.first);
        if (move.third && p.objParts.size() > 2 && p.objParts[2]) moveTo(p.objParts[2]->transform(), *move.third);
        // This sequence carries the same id as the moves, so FixedUpdate waits for it even when
        // the number names no place. The slow scale sets in after a third of the one second move.
        engine::CreateSequence(engine::TweenOwner(*lifetime_))
            .AppendInterval(1.f / 3.f)
            .AppendCallback([] { SetTimeScale(kFinishSlowScale); })
            .SetId(std::string(kMoveFinishShowObjTween));
    }
    // Moved on only after the step has been started, because MoveFinishShowObj looks up its motion
    // entries by the current orderIndex. From here on the index names the next step.
    ++p.orderIndex;
    p.rbCanMove = true;
}

// Turns obj2 about its own axes, on top of the rotation it has now. Without obj2 no tween is made,
// and the step ends as soon as FixedUpdate finds nothing else to wait for.
void ToolPageMediator::AngleWithRotate(float x, float y, float z, float duration) {
    ToolProxy& p = *proxy_;
    if (!p.obj2) return;
    const Vector3 euler = engine::math::ToEuler(p.obj2->localRotation() * engine::math::Euler({x, y, z}));
    engine::DOLocalRotate(*p.obj2, euler, duration, engine::RotateMode::Fast).SetId(std::string(kMoveFinishShowObjTween));
}

// Starts the motions of one step together; each character names a part. "M0" moves the block and
// the first sub part at the same time. A won finish goes to the recorded targets. A failed one
// goes along a direction, by tween up to the contact or by physics, or to a recorded failure
// position.
void ToolPageMediator::MoveFinishShowObj(const std::string& keys) {
    ToolProxy& p = *proxy_;
    const ToolProxy::ConfigJson& level = *p.configJson;
    const ToolProxy::ConfigSetting& config = level.Config;
    auto* global = GlobalMgr::Instance();
    Transform* manager = ManagerTransform();
    p.debugDrawPoint.clear();
    p.debugDrawEnd.clear();
    p.velocityList.clear();
    p.vecLength.clear();
    p.oldRigPos.clear();
    // Sizes go back to 1 first, since an earlier physics step may have left the colliders scaled
    // and the contact rays below would measure wrong distances.
    ScaleAllCollider(1);
    const bool tweenMode = !config.PhysicsMode;
    const bool mainSet = global->dlcType == 0;
    // On a failed finish the main set plans 0.12 beyond the target distance: a target 0.3 away
    // gives 0.42, which the contact test may then cut short.
    const float extra = mainSet ? 0.12f : 0.f;
    // Without obj2 distances count from the world origin. FixedUpdate uses the same fallback, so
    // the lengths stored here can be compared with the ones it measures.
    const Vector3 parentPos = p.obj2 ? p.obj2->position() : Vector3(0, 0, 0);

    // The shared id lets FixedUpdate see that the move is still running and lets EndFinishTest
    // kill it. The position is rounded at the end so that small tween errors do not build up over
    // the steps.
    auto moveLocal = [](Transform& t, const Vector3& to, float seconds) {
        Ref<Transform> target(t);
        engine::DOLocalMove(t, to, seconds)
            .SetEase(engine::Ease::OutSine)
            .SetId(std::string(kMoveFinishShowObjTween))
            .OnComplete([target] {
                if (target) MethodExtend::FixedLocalVector3(*target);
            });
    };
    // Slows the tweens after a third of the move: a 1.5 second move slows at 0.5 seconds. The
    // sequence has the moves' id, so killing them also drops a slow-down that has not fired yet.
    auto slowDown = [this](float seconds) {
        engine::CreateSequence(engine::TweenOwner(*lifetime_))
            .AppendInterval(seconds / 3.f)
            .AppendCallback([] { SetTimeScale(kFinishSlowScale); })
            .SetId(std::string(kMoveFinishShowObjTween));
    };
    // Gives the part a push and leaves the rest to physics. Only rotation is frozen; sideways
    // drift is removed in FixedVelocityDirection, which keeps the axis stored in constraintsIdx. A
    // part without a body is not moved.
    auto physicsMove = [&p](GameObject& part, const std::string& direction, float speed) {
        auto body = part.GetComponent<engine::Rigidbody>();
        if (!body) return;
        p.constraintsIdx = GetDirectionType(direction);
        body->isKinematic = false;
        body->constraints = engine::RigidbodyConstraints::FreezeRotation;
        body->interpolation = engine::RigidbodyInterpolation::None;
        body->collisionDetectionMode = engine::CollisionDetectionMode::Discrete;
        body->angularDrag = 1;
        // Along the part's own axes, as far as it goes in a second.
        const Vector3 ahead = part.transform().position() +
                              part.transform().TransformDirection(GetDirectionMotion(direction, true) * speed);
        body->SetVelocity(MethodExtend::FixedVector3(ahead - part.transform().position()));
    };
    // The planned travel cut short at the contact the rays find; the part's own colliders are off
    // so that its rays start clear of itself.
    auto contactTravel = [&](GameObject& part, const std::string& direction, const GlobalMgr::PieceList& live,
                             const GlobalMgr::PieceList& fixed, const Ref<GameObject>& holder, float planned) {
        EnableAllColliderFlag(part.transform(), false);
        GlobalMgr::PieceList cells = live;
        cells.insert(cells.end(), fixed.begin(), fixed.end());
        const float free = RayCastByVertex(FindOutOfPoints(direction, cells), GetDirectionMotion(direction, false), holder);
        // A free distance of 0 means that no ray met anything, and a contact beyond the plan does
        // not matter; in both cases the full planned travel is kept.
        if (free != 0 && free <= planned) planned = SnapTravel(planned, free, config.OtherShape);
        return planned;
    };

    for (char key : keys) {
        // The contact test of the key before may have left a part's colliders off. They come back
        // on here so that this key's rays can meet that part.
        if (manager) EnableAllColliderFlag(*manager, true);
        if (key == 'M' || key == 'm') {
            Transform& block = *p.obj;
            ChangeMeshRender(false);
            const ToolProxy::MotionSequence* motion = StepMotion(config.MainParts.WinDirection, p.orderIndex);
            // Without an entry the target is where the block already is. A won step then still
            // runs for a second without visible movement, so the watch and the slow-down work as
            // usual.
            const Vector3 target = motion ? MethodExtend::ToVector3(motion->MotionAction) : block.localPosition();
            const float seconds = motion ? static_cast<float>(motion->Time) : 1.f;
            if (p.finishWin) {
                moveLocal(block, target, seconds);
            } else {
                // A failed block goes along the chosen plan's direction, along the first plan's if
                // the choice is out of range, and along "X" if there are no plans.
                std::string direction = "X";
                if (!level.WinDetail.empty())
                    direction = level.WinDetail[p.choosePlan >= 0 && static_cast<std::size_t>(p.choosePlan) < level.WinDetail.size()
                                                    ? static_cast<std::size_t>(p.choosePlan)
                                                    : 0]
                                    .Direction;
                // The block is tweened on the main set even in physics mode. It is pushed as a
                // body only when PhysicsMode is on and dlcType is not 0.
                if (tweenMode || mainSet) {
                    const float planned = glm::length(target - block.localPosition()) + extra;
                    const float travel = contactTravel(block.gameObject(), direction, global->GetMainGrid(), global->noEditorList,
                                                       p.combineMesh(), planned);
                    moveLocal(block, block.localPosition() + block.TransformDirection(IteraDistance(direction, travel)), seconds);
                } else {
                    physicsMove(block.gameObject(), direction, 0.5f);
                }
            }
            slowDown(seconds);
            // The three lists share one index in FixedUpdate, so an entry must go into each of
            // them for a moved part. The length is the start distance from obj2, rounded because
            // the watch compares it with a rounded one.
            p.vecLength.push_back(Round4(glm::length(block.position() - parentPos)));
            p.oldRigPos.push_back(block.position());
            p.velocityList.push_back(Ref<GameObject>(&block.gameObject()));
            continue;
        }
        const std::size_t k = static_cast<std::size_t>(key - '0');
        // The key is checked as a digit before k is used, because a character below '0' wraps to a
        // huge index. A bad key is logged and skipped, and the other keys of the step still play.
        if (key < '0' || key > '9' || k >= p.objParts.size() || k >= config.SubParts.size() || !p.objParts[k]) {
            engine::LogWarning(fmt::format("[ToolPageMediator.MoveFinishShowObj] '{}' names no part", key));
            continue;
        }
        GameObject& part = *p.objParts[k];
        Transform& t = part.transform();
        const ToolProxy::PartsSetting& setting = config.SubParts[k];
        const ToolProxy::MotionSequence* win = StepMotion(setting.WinDirection, p.orderIndex);
        const Vector3 target = win ? MethodExtend::ToVector3(win->MotionAction) : t.localPosition();
        std::string action = win ? win->MotionAction : std::string();
        float seconds = win ? static_cast<float>(win->Time) : 1.f;
        // A failure entry replaces the action and the time but not the target. The planned
        // distance in tween mode therefore still comes from the winning entry, while the direction
        // comes from the failure entry.
        if (!p.finishWin)
            if (const ToolProxy::MotionSequence* fail = StepMotion(setting.FinishDirection, p.orderIndex)) {
                action = fail->MotionAction;
                seconds = static_cast<float>(fail->Time);
            }
        if (p.finishWin) {
            // A won part goes to its target. In a failure, an action with a comma is read as a
            // local position and used without a contact test; one without a comma is a direction
            // name such as "-X".
            moveLocal(t, target, seconds);
        } else if (action.find(',') != std::string::npos) {
            moveLocal(t, MethodExtend::ToVector3(action), seconds);
        } else if (tweenMode) {
            const float planned = glm::length(target - t.localPosition()) + extra;
            // The cell lists may be shorter than the part list. No cells means no rays, so the
            // planned travel stays uncut.
            const GlobalMgr::PieceList none;
            const float travel = contactTravel(part, action, k < global->subGridList.size() ? global->subGridList[k] : none,
                                               k < global->subNoEditorList.size() ? global->subNoEditorList[k] : none,
                                               k < p.subCombineMesh.size() ? p.subCombineMesh[k] : Ref<GameObject>(), planned);
            // The offset is in the part's own axes; its local position is in its parent's.
            moveLocal(t, t.localPosition() + engine::math::Rotate(t.localRotation(), IteraDistance(action, travel)), seconds);
        } else {
            physicsMove(part, action, 0.2f);
        }
        slowDown(seconds);
        p.vecLength.push_back(Round4(glm::length(t.position() - parentPos)));
        p.oldRigPos.push_back(t.position());
        p.velocityList.push_back(p.objParts[k]);
    }
    // The configured collider sizes are set after the loop, so the contact rays of a tweened block
    // have already been cast against full-size colliders.
    if (!tweenMode) {
        if (p.obj) ScaleTheCollider(*p.obj, static_cast<float>(config.MainParts.VecInfo.ColliderScale));
        for (std::size_t i = 0; i < p.objParts.size() && i < config.SubParts.size(); ++i)
            if (p.objParts[i]) ScaleTheCollider(p.objParts[i]->transform(), static_cast<float>(config.SubParts[i].VecInfo.ColliderScale));
    }
    // Tweened parts go to a computed place and need no collisions, so the colliders go off.
    // Physics parts need them on to be stopped by one another.
    if (manager) EnableAllColliderFlag(*manager, !tweenMode);
}

// Shortens the planned travel by whole steps of h, so the result lies within h/2 of the free
// distance. With h = 0.03, planned 0.12 and free 0.05 the gap is 0.07: two steps, remainder 0.01,
// result 0.06. With free 0.04 the gap is 0.08, the remainder 0.02 rounds up to three steps, and
// the result is 0.03.
float ToolPageMediator::SnapTravel(float planned, float freeTravel, int otherShape) {
    const double h = otherShape == 1 ? 0.0424 : otherShape == 2 ? 0.024 : 0.03;
    const double gap = static_cast<double>(planned) - static_cast<double>(freeTravel);
    if (std::abs(gap) < h / 2) return planned;
    double steps = std::floor(gap / h);
    if (std::fmod(gap, h) >= h / 2) steps += 1;
    return static_cast<float>(planned - h * steps);
}

// Contact test --------------------------------------------------------------------------------------

Vector3 ToolPageMediator::GetDirectionMotion(std::string_view direction, bool physicsMode) {
    // X and Y mean the same in both modes, but Z is mirrored: "Z" is +z for a physics push and -z
    // for tweens and their contact rays. An unknown name gives a zero vector.
    if (direction == "X") return {1, 0, 0};
    if (direction == "-X") return {-1, 0, 0};
    if (direction == "Y") return {0, 1, 0};
    if (direction == "-Y") return {0, -1, 0};
    if (direction == "Z") return {0, 0, physicsMode ? 1.f : -1.f};
    if (direction == "-Z") return {0, 0, physicsMode ? -1.f : 1.f};
    return {0, 0, 0};
}

// A name other than the X and Y ones counts as the third axis. The sign plays no part, since only
// the axis is kept.
int ToolPageMediator::GetDirectionType(std::string_view direction) {
    if (direction == "X" || direction == "-X") return 0;
    if (direction == "Y" || direction == "-Y") return 1;
    return 2;
}

// Uses the tween signs of GetDirectionMotion, so the travel goes the way the contact rays looked:
// "Z" with 0.1 gives (0, 0, -0.1). An unknown name gives no offset, and the part stays in place
// for the length of its tween.
Vector3 ToolPageMediator::IteraDistance(std::string_view direction, float distance) {
    if (direction == "X") return {distance, 0, 0};
    if (direction == "-X") return {-distance, 0, 0};
    if (direction == "Y") return {0, distance, 0};
    if (direction == "-Y") return {0, -distance, 0};
    if (direction == "Z") return {0, 0, -distance};
    if (direction == "-Z") return {0, 0, distance};
    return {0, 0, 0};
}

namespace {
int MotionAxis(std::string_view direction) {
    if (direction.find('X') != std::string_view::npos) return 0;
    if (direction.find('Y') != std::string_view::npos) return 1;
    return 2;
}
}  // namespace

// Points on one line along the motion get the same key: for "Y" both (1, 2, 3) and (1, 5, 3)
// become (1, 0, 3). GetOutMostValue returns the coordinate set to zero here, which tells such
// points apart.
Vector3 ToolPageMediator::GetOutMostKey(const Vector3& point, std::string_view direction) {
    Vector3 key = point;
    key[MotionAxis(direction)] = 0;
    return key;
}

float ToolPageMediator::GetOutMostValue(const Vector3& point, std::string_view direction) { return point[MotionAxis(direction)]; }

// Returns world-space ray origins, one for each line along the motion: the foremost vertex of the
// cells on that line. Vertices behind it are dropped, since their rays would have to cross the
// part itself.
std::vector<Vector3> ToolPageMediator::FindOutOfPoints(std::string_view direction, const GlobalMgr::PieceList& cells) {
    // "-X", "-Y" and "Z" run toward smaller coordinates (a tween's "Z" is -z).
    const bool smallest = direction == "-X" || direction == "-Y" || direction == "Z";
    struct Kept {
        Vector3 local;
        float value;
        Transform* part;
    };
    // The map sorts by key, so this list keeps the order in which the lines were first found.
    std::vector<std::array<long, 3>> order;
    std::map<std::array<long, 3>, Kept> kept;
    for (const Ref<GameObject>& cell : cells) {
        if (!cell) continue;
        auto draw = cell->GetComponent<DrawOnModel>();
        // The part is two levels above the cell. A cell without both parents, without a
        // DrawOnModel or without vertices adds no origins.
        Transform* holder = cell->transform().parent();
        Transform* part = holder ? holder->parent() : nullptr;
        if (!draw || draw->mergedVert.empty() || !part) continue;
        std::vector<Vector3> world;
        world.reserve(draw->mergedVert.size());
        for (const Vector3& v : draw->mergedVert) world.push_back(cell->transform().TransformPoint(v));
        const Vector3 centre = Util::GetCenterOfGravity(world);
        for (const Vector3& w : world) {
            // Each vertex is pulled a fifth of the way to the cell's centre, so a ray does not run
            // exactly along a cell face: a corner 0.015 from the centre ends up 0.012 from it. The
            // point is then taken in the part's own axes, where the motion is straight along one
            // of them.
            const Vector3 local = MethodExtend::FixedVector3(part->InverseTransformPoint(w + (centre - w) * 0.2f));
            const Vector3 k = GetOutMostKey(local, direction);
            // Whole numbers of 1/10000 serve as the key, so float noise does not split one line in
            // two: 0.0353 becomes 353.
            const std::array<long, 3> id{std::lround(k.x * 1e4), std::lround(k.y * 1e4), std::lround(k.z * 1e4)};
            const float value = GetOutMostValue(local, direction);
            auto it = kept.find(id);
            if (it == kept.end()) {
                order.push_back(id);
                kept.emplace(id, Kept{local, value, part});
            } else if (smallest ? value < it->second.value : value > it->second.value) {
                // The part is stored along with the point because the way back to world space must
                // use the same transform. On equal values the first point stays.
                it->second = Kept{local, value, part};
            }
        }
    }
    std::vector<Vector3> origins;
    origins.reserve(order.size());
    for (const auto& id : order) {
        const Kept& k = kept.at(id);
        origins.push_back(MethodExtend::FixedVector3(k.part->TransformPoint(k.local)));
    }
    return origins;
}

// Gives the distance to the nearest contact of the rays, or 0 when nothing was met; contactTravel
// relies on that 0.
float ToolPageMediator::RayCastByVertex(const std::vector<Vector3>& points, const Vector3& direction,
                                        const Ref<GameObject>& holder) {
    // The direction is given in the holder's axes and turned to world space here. Without a holder
    // it is taken as a world direction.
    const Vector3 along = holder ? engine::math::Rotate(holder->transform().rotation(), direction) : direction;
    const int mask = 1 << engine::LayerFromName(kWoodLayerName);
    float best = 0;
    bool found = false;
    for (const Vector3& origin : points) {
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast(origin, along, hit, 1000.f, mask)) continue;
        // Hits at 0.03 or closer are ignored, so a kept contact cannot be confused with the 0 for
        // none. The debug lists grow whenever a nearer hit turns up, so their last pair belongs to
        // the distance returned.
        if (hit.distance > 0.03f && (!found || hit.distance < best)) {
            best = hit.distance;
            found = true;
            proxy_->debugDrawPoint.push_back(origin);
            proxy_->debugDrawEnd.push_back(hit.point);
        }
    }
    return found ? Round4(best) : 0.f;
}

// Colliders and materials ---------------------------------------------------------------------------

void ToolPageMediator::ScaleTheCollider(Transform& part, float scale) {
    for (const auto& collider : part.gameObject().GetComponentsInChildren<engine::MeshCollider>(true))
        collider->transform().SetLocalScale({scale, scale, scale});
}

// Puts the see-through material on the part's meshes and fades its alpha over 0.3 seconds. The
// block has one material for its two combined meshes; a sub part uses the material at its own
// index on its centre child. A part that is neither, or that has no material, is left as it is.
void ToolPageMediator::SetHideMaterals(const Ref<GameObject>& part, float alpha, bool finishNormal) {
    ToolProxy& p = *proxy_;
    if (!part) return;
    std::shared_ptr<engine::Material> material;
    std::vector<Ref<GameObject>> targets;
    if (p.obj && part.get() == &p.obj->gameObject()) {
        material = p.hideMat;
        targets = {p.combineMesh(), p.combineMeshStatic()};
    } else {
        for (std::size_t i = 0; i < p.objParts.size(); ++i)
            if (p.objParts[i].get() == part.get() && i < p.hideSubMat.size()) {
                material = p.hideSubMat[i];
                if (Transform* centre = part->transform().Find(kCenterRootName)) targets = {Ref<GameObject>(&centre->gameObject())};
            }
    }
    if (!material) return;
    for (const auto& target : targets)
        if (target)
            if (auto renderer = target->GetComponent<engine::MeshRenderer>()) renderer->SetSharedMaterial(material);
    std::weak_ptr<ToolPageMediator> self = Self();
    // The meshes share the material, so one tween fades them together. The lambdas hold it by
    // shared pointer, which keeps it alive until the fade is over.
    auto tween = engine::To(engine::TweenOwner(*lifetime_), [material] { return material->GetColor("_Color").a; },
                            [material](float a) {
                                engine::Color c = material->GetColor("_Color");
                                c.a = a;
                                material->SetColor("_Color", c);
                            },
                            alpha, 0.3f);
    if (finishNormal)
        tween.OnComplete([self, part] {
            if (auto page = self.lock()) page->SetNormalMaterals(part);
        });
}

// Settling watch ------------------------------------------------------------------------------------

void ToolPageMediator::FixedVelocityDirection(engine::Rigidbody& body) const {
    const Transform& t = body.gameObject().transform();
    const Vector3 local = t.InverseTransformDirection(body.velocity());
    Vector3 kept(0, 0, 0);
    const int axis = std::clamp(proxy_->constraintsIdx, 0, 2);
    kept[axis] = local[axis];
    body.SetVelocity(t.TransformDirection(kept));
}

// Watches the running step on each physics tick. A step is over when its parts count as settled in
// the same pass and no tween with the shared id is left; after a short pause the next step or the
// result follows.
void ToolPageMediator::FixedUpdate() {
    if (!proxy_ || !built_ || !proxy_->rbCanMove) return;
    ToolProxy& p = *proxy_;
    const float dt = engine::Time::fixedDeltaTime();
    const Vector3 parentPos = p.obj2 ? p.obj2->position() : Vector3(0, 0, 0);
    std::size_t count = 0;
    for (std::size_t i = 0; i < p.velocityList.size(); ++i) {
        const Ref<GameObject>& part = p.velocityList[i];
        if (!part) {
            ++count;  // a part that went counts as settled: the step must still end
            continue;
        }
        auto body = part->GetComponent<engine::Rigidbody>();
        const Vector3 position = MethodExtend::FixedVector3(part->transform().position());
        bool settled = false;
        // A part settles in one of three ways: its body is nearly still, it has hardly moved since
        // the last tick, or it is now farther from obj2 than at the start of the step. A part
        // without a body is judged by the last two.
        if (body) {
            const Vector3 v = body->velocity();
            settled = std::abs(v.x) <= 0.01f && std::abs(v.y) <= 0.01f && std::abs(v.z) <= 0.01f;
        }
        if (!settled && i < p.oldRigPos.size()) {
            const Vector3 d = position - p.oldRigPos[i];
            // The squared length is compared, so 1e-10 stands for a move of 0.00001.
            settled = glm::dot(d, d) <= 1e-10f;
        }
        if (!settled && i < p.vecLength.size()) settled = Round4(glm::length(part->transform().position() - parentPos)) > p.vecLength[i];
        if (settled) {
            // stopTime is shared by the step's parts and grows with each settled one, so two
            // resting parts fill it twice as fast as one. It is not reset when a part moves again,
            // only when the next step starts.
            p.stopTime += dt;
            if (p.configJson->Config.StopTime <= p.stopTime) {
                ++count;
                // A part that has rested long enough is locked, so that one still moving cannot
                // push it away. physicsMove loosens the constraints when a later step moves it
                // again.
                if (body) {
                    body->SetVelocity({0, 0, 0});
                    body->constraints = engine::RigidbodyConstraints::FreezeAll;
                    body->interpolation = engine::RigidbodyInterpolation::None;
                    body->collisionDetectionMode = engine::CollisionDetectionMode::ContinuousDynamic;
                }
            }
        }
        if (i < p.oldRigPos.size()) p.oldRigPos[i] = position;
        if (body) FixedVelocityDirection(*body);
    }
    if (count < p.velocityList.size()) return;
    // Resting parts are not enough: a tween may still be running, and steps without watched parts
    // have nothing else to wait for.
    if (auto* tweens = FinishTweens(); tweens && tweens->IsTweening(kMoveFinishShowObjTween)) return;
    // Back to normal speed before the delay below is made, since that delay is itself a tween and
    // would be stretched by the slow scale.
    SetTimeScale(1);
    // Cleared before the pause, or the following ticks would each schedule another next step.
    // ExecuteByOrder sets it again.
    p.rbCanMove = false;
    std::weak_ptr<ToolPageMediator> self = Self();
    Util::DelayInvoke(engine::TweenOwner(*lifetime_), 0.5f, [self] {
        auto page = self.lock();
        if (!page || !page->proxy_) return;
        if (page->proxy_->orderIndex < page->proxy_->orderCount)
            page->ExecuteByOrder();
        else
            page->ProcessToResult(true);
    });
}

// End -----------------------------------------------------------------------------------------------

void ToolPageMediator::EndFinishTest() {
    // The tweens are killed before the scale is reset, so a slow-down still waiting among them
    // cannot slow the tweens again afterwards.
    if (auto* tweens = FinishTweens()) {
        tweens->Kill(kMoveFinishShowObjTween);
        tweens->SetTimeScale(1);
    }
    if (proxy_) proxy_->rbCanMove = false;
    finishRunning_ = false;
}

void ToolPageMediator::ProcessToResult(bool) {
    if (!proxy_ || !built_) return;
    ToolProxy& p = *proxy_;
    // Comes first, so that no step tween moves the parts while they are put in order below and the
    // watch does not start another step.
    EndFinishTest();
    p.canRaycast = p.canClickDown = p.moveMode = false;
    p.canRotateScreen = true;
    p.beginCube = {};
    if (auto body = p.obj->gameObject().GetComponent<engine::Rigidbody>()) body->SetVelocity({0, 0, 0});
    // An order without a turn step may not have put the block under obj2 yet. The scale is set
    // after the change of parent, which can alter the local scale.
    if (p.obj2) p.obj->SetParent(p.obj2.get(), true);
    p.obj->SetLocalScale({1, 1, 1});
    if (page_->btn_back) MethodExtend::SetInteractable(*page_->btn_back, true);
    if (Transform* manager = ManagerTransform()) EnableAllColliderFlag(*manager, false);

    std::weak_ptr<ToolPageMediator> self = Self();
    // In the next tween update, as the result page expects the page's last motion to be over.
    Util::DelayInvoke(engine::TweenOwner(*lifetime_), 0.f, [self] {
        auto page = self.lock();
        if (!page || !page->proxy_) return;
        ToolProxy& q = *page->proxy_;
        // In editor mode, or when no progress service is provided, nothing is rated or saved and
        // the result page opens directly.
        IChapterProgress* progress = q.isEditorMode ? nullptr : engine::Provided<IChapterProgress>();
        if (!progress) {
            page->OpenResultPage();
            return;
        }
        const auto& chapters = GameConfigs::Get().mainConfig;
        const UserData& user = UserData::Get();
        if (user.mapId >= 0 && static_cast<std::size_t>(user.mapId) < chapters.size())
            q.autoJumpMap = chapters[static_cast<std::size_t>(user.mapId)].configId.size() == static_cast<std::size_t>(user.subMapId) + 1;
        q.rateStar = q.finishWin ? page->GetFinishRate() : 0;
        // The rating is saved for nowLevel before NextTitleIdx moves on, and a failed finish is
        // saved as 0 stars.
        q.perfectRate = progress->SaveTitleRate(GlobalMgr::Instance()->nowLevel, q.rateStar);
        if (q.finishWin) {
            progress->NextTitleIdx();
            q.showTime = true;
        }
        // Asked after the rating and the index have been written, so that it covers both.
        if (progress->ProgressChanged()) {
            // The result page opens from the server's reply.
            progress->SaveAllData(true);
        } else {
            page->OpenResultPage();
            progress->SaveAllData(false);
        }
    });
}

void ToolPageMediator::OpenResultPage() {
    auto* ui = VUIMgr::Instance();
    auto* res = ResMgr::Instance();
    auto share = res ? res->ShareRuntime() : nullptr;
    // The page is shown only if the shared bundle is loaded and holds it as an asset. Otherwise a
    // warning is logged and the finish ends without a result page.
    if (!ui || !share || share->KindOf(kWinPanelName) != engine::Template::kAssetKind) {
        engine::LogWarning(fmt::format("[ToolPageMediator.ProcessToResult] the result page \"{}\" is not there", kWinPanelName));
        return;
    }
    ui->Show(kWinPanelName, UIType::PopUp);
}

}  // namespace game
