// The carving page's per-frame input step: press, selection drag and release, orbit, the
// two-level zoom by pinch or wheel, the easing of the field of view, the follow switch between
// the block and its sub parts, the slow spin after a win, and the keyboard turns.
#include <algorithm>
#include <cmath>

#include "carving/CellComponents.h"
#include "carving/ToolPageMediator.h"
#include "data/GameSettingData.h"
#include "framework/config/BundleVersion.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/loop/Time.h"
#include "engine/mvc/Facade.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugGui.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "framework/util/MethodExtendWidget.h"

namespace game {

using engine::GameObject;
using engine::Input;
using engine::Ref;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

namespace {

// Scales the pointer axis into a turn step. With an axis value of 1.5, a speed of 100 and a rotate
// setting of 1, the step is 1.5 * 100 * 0.02 = 3.
constexpr float kOrbitFactor = 0.02f;
// A frame's orbit step at or beyond this, either way, is a glitch of the pointer, not a turn.
constexpr float kOrbitLimit = 500.f;
// Measured between two consecutive frames, because Update stores the finger positions again each
// frame. Fingers 300 apart and then 360 apart differ by 60 and count as a pinch; 300 and then 340
// do not.
constexpr float kPinchThreshold = 50.f;
// The resting view is this value minus the proxy's distance, so a larger distance means a narrower
// view and a closer look: distance 10 aims at 22.
constexpr float kFieldOfViewBase = 32.f;
constexpr float kEaseRate = 10.f;
constexpr float kRayLength = 1000.f;

bool Mobile() {
    const auto platform = engine::Application::platform();
    return platform == engine::RuntimePlatform::Android || platform == engine::RuntimePlatform::IPhonePlayer;
}

// The wheel and the keys are those of the machine the build really runs on: the desktop build
// reports a phone to game logic, but its mouse has a wheel.
bool Desktop() {
    const auto platform = engine::Application::actualPlatform();
    return platform != engine::RuntimePlatform::Android && platform != engine::RuntimePlatform::IPhonePlayer;
}

// The manager may be absent, so callers test the pointer. Tweening then answers false, which lets
// input through as if nothing were moving.
engine::TweenManager* Tweens() { return engine::TweenManager::Current(); }
bool Tweening(std::string_view id) { return Tweens() && Tweens()->IsTweening(id); }

// Compares identity, not names. An empty reference on either side gives false, so a missing block
// is never taken for the main one.
bool IsMain(const ToolProxy& p, const Ref<GameObject>& object) { return object && p.obj && object.get() == &p.obj->gameObject(); }

}  // namespace

// On a phone the first finger wins over the emulated mouse. With no finger down, or on the
// desktop, the mouse position is used.
Vector3 ToolPageMediator::GetTouchPosition() const {
    if (Mobile() && Input::touchCount() > 0) return Vector3(Input::GetTouch(0).position, 0);
    return Input::mousePosition();
}

// All conditions must hold: a pointer is in use, it is over an object of the event system, and
// some object is selected. Without an event system the answer is false, and the scene takes the
// input.
bool ToolPageMediator::OnUIPoint() const {
    const bool pointer = Input::GetMouseButton(0) || Input::GetMouseButtonDown(0) || Input::GetMouseButtonUp(0) || Input::touchCount() > 0;
    auto* events = engine::ui::EventSystem::current();
    return pointer && events && events->IsPointerOverGameObject() && events->currentSelectedGameObject();
}

// Looks at each finger, not just the first, so a second finger landing during a drag also counts
// as a press in Update.
bool ToolPageMediator::IsTouchFingerBegin() {
    for (int i = 0; i < Input::touchCount(); ++i)
        if (Input::GetTouch(i).phase == TouchPhase::Began) return true;
    return false;
}

// Only the wood layer can be hit, and only within kRayLength. False means either no hit or no main
// camera, and the callers treat both alike.
bool ToolPageMediator::PointerHit(engine::RaycastHit& hit) const {
    auto camera = engine::Camera::main();
    if (!camera) return false;
    const engine::Ray ray = camera->ScreenPointToRay(GetTouchPosition());
    return engine::Physics::Raycast(ray, hit, kRayLength, engine::LayerMask(engine::LayerFromName(kWoodLayerName)));
}

// One frame runs in a fixed order: press, selection or release, then orbit and zoom, then the
// easing of the view. RayCastHit must come before the orbit, since the canRaycast and beginCube it
// leaves behind decide whether the same drag may turn the part.
void ToolPageMediator::Update() {
    if (!proxy_ || !page_) return;
    ToolProxy& p = *proxy_;
    auto camera = engine::Camera::main();
    if (!camera || p.onMenuPage) return;
    const int touches = Input::touchCount();
    // Stands outside the OnUIPoint test below, so a press is recorded even when it lands on the
    // help overlay. It applies only at full alpha, not during a fade.
    if (page_->helpCanvasGroup && page_->helpCanvasGroup->alpha == 1.f &&
        (Input::GetMouseButtonDown(0) || (touches > 0 && Input::GetTouch(0).phase == TouchPhase::Began)))
        p.startFingerPos = GetTouchPosition();
    // Set again only when every finger is up. After a pinch, lifting one finger therefore does not
    // turn the remaining one into an orbit drag.
    if (touches == 0) p.isSingleFinger = true;
    auto* global = GlobalMgr::Instance();
    auto* manager = p.managerObj ? &p.managerObj->transform() : nullptr;
    if (!OnUIPoint() && p.mainTemplate && !p.results.empty()) {
        // The press frame only records the start and resets the flags; picking begins with a later
        // frame's hold or move. The return also skips the easing, cut line and keyboard steps for
        // this frame.
        if (Input::GetMouseButtonDown(0) || IsTouchFingerBegin()) {
            p.startFingerPos = GetTouchPosition();
            p.enableCollider = true;
            global->isUpdateLine = true;
            return;
        }
        const bool oneMoving = touches == 1 && Input::GetTouch(0).phase == TouchPhase::Moved;
        const bool oneEnding =
            touches == 1 && (Input::GetTouch(0).phase == TouchPhase::Ended || Input::GetTouch(0).phase == TouchPhase::Canceled);
        // Once an orbit has set moveMode, the drag cannot become a selection. The release branch
        // does not test moveMode, because RayCastUp is what clears it.
        if ((Input::GetMouseButton(0) || oneMoving) && p.canClickDown && !p.moveMode)
            RayCastHit();
        else if ((Input::GetMouseButtonUp(0) || oneEnding) && p.canClickDown)
            RayCastUp();

        // A drag that began on a cell keeps beginCube even after the pointer slides off the block,
        // so it stays a selection and never starts to orbit halfway.
        if (!p.canRaycast && !p.beginCube && p.canRotateScreen) {
            if (touches >= 2) {
                const engine::Touch t0 = Input::GetTouch(0), t1 = Input::GetTouch(1);
                // The first frame with two fingers still has isSingleFinger set and only stores
                // the positions below. Without that, the spread would be compared with positions
                // left from an earlier pinch.
                if (!p.isSingleFinger && (t0.phase == TouchPhase::Moved || t1.phase == TouchPhase::Moved)) {
                    const float now = glm::length(t0.position - t1.position);
                    const float before = glm::length(p.oldPosition1 - p.oldPosition2);
                    // A running view tween would hold back the easing at the end of Update, so it
                    // is ended before the zoom level changes.
                    if (Tweens()) Tweens()->Kill(kFieldOfViewTween);
                    if (std::abs(now - before) > kPinchThreshold) p.SetMaxMinDistance(now > before, camera->fieldOfView);
                    if (manager) EnableAllCollider(*manager, false);
                    if (touches >= 3 && BundleVersion::Instance().isDebug) ClickFirstPlan();
                }
                p.oldPosition1 = t0.position;
                p.oldPosition2 = t1.position;
                p.isSingleFinger = false;
            } else if ((Input::GetMouseButton(0) || oneMoving) && p.isSingleFinger) {
                // The player's rotate setting is read only when the menu is registered; otherwise
                // the factor is a neutral 1.
                const float r = menuRegistered_ ? GameSettingData::Rotate() : 1.f;
                const float dx = Input::GetAxis("Mouse X") * p.xSpeed * kOrbitFactor * r;
                const float dy = Input::GetAxis("Mouse Y") * p.ySpeed * kOrbitFactor * r;
                p.moveMode = true;
                // The flag works as a latch: the colliders are switched off once per drag and not
                // again each frame. A press or RayCastUp sets it again.
                if (p.enableCollider) {
                    if (manager) EnableAllCollider(*manager, false);
                    p.enableCollider = false;
                }
                // If either axis reaches the limit, the whole step is dropped, not clamped. World
                // axes keep the drag directions the same however far the part has already been
                // turned.
                if (std::abs(dx) < kOrbitLimit && std::abs(dy) < kOrbitLimit && p.cameraFollow())
                    p.cameraFollow()->transform().Rotate({dy, -dx, 0}, engine::Space::World);
            } else if (p.showTime && p.cameraFollow()) {
                // A fixed step per frame, which makes 15 a second at 60 frames a second. An orbit
                // drag takes the branch above, so the spin waits while the player turns the part.
                p.cameraFollow()->transform().Rotate({0, -0.25f, 0}, engine::Space::World);
            }
            if (Desktop()) {
                const float wheel = Input::GetAxis("Mouse ScrollWheel");
                if (wheel != 0) {
                    // Same path as the pinch: end the tween, then pass true for a forward wheel
                    // just as for spreading fingers.
                    if (Tweens()) Tweens()->Kill(kFieldOfViewTween);
                    p.SetMaxMinDistance(wheel > 0, camera->fieldOfView);
                    if (manager) EnableAllCollider(*manager, false);
                    if (BundleVersion::Instance().isDebug) ClickFirstPlan();
                }
            }
        }
        // A running view tween owns the camera, so the easing stands aside until it ends.
        if (!Tweening(kFieldOfViewTween)) {
            // Moves by a share of the remaining gap. With distance 10, a view of 32 and a frame of
            // 0.02 s, the share is 0.2 and the view goes from 32 to 30. The clamp makes a frame of
            // 0.1 s or longer land on the target instead of overshooting.
            const float c = std::clamp(engine::Time::deltaTime() * kEaseRate, 0.f, 1.f);
            const float f = camera->fieldOfView;
            camera->fieldOfView = f + (kFieldOfViewBase - static_cast<float>(p.distance) - f) * c;
        }
    }
    // These steps also run while the pointer is on the interface or no results are loaded, so they
    // must check their own needs.
    CutLineUpdate();
    KeyBoardPlan();
    KeyBoardUpdate();
    DebugDrawLine();
}

// Invokes the click handlers of the first entry in the scroll list directly, without a pointer
// event. An empty list, or a first child without a button, does nothing.
void ToolPageMediator::ClickFirstPlan() {
    if (!page_->scrollGroup || !page_->scrollGroup->content) return;
    engine::Transform& content = page_->scrollGroup->content->transform();
    if (content.childCount() == 0) return;
    if (auto button = content.GetChild(0)->gameObject().GetComponent<engine::ui::Button>()) button->onClick.Invoke();
}

void ToolPageMediator::KeyBoardPlan() {
    if (BundleVersion::Instance().isDebug && Desktop() && Input::GetKeyDown(engine::KeyCode::F1)) ClickFirstPlan();
}

void ToolPageMediator::DebugDrawLine() {
    // The contact lines of the assembly test are for a developer's eyes only: a debug build draws
    // them in red over the scene.
    if (!BundleVersion::Instance().isDebug) return;
    ToolProxy& p = *proxy_;
    // Starts and ends are paired by index, and the shorter list sets the count.
    const std::size_t n = std::min(p.debugDrawPoint.size(), p.debugDrawEnd.size());
    for (std::size_t i = 0; i < n; ++i) engine::DebugGui::Line(p.debugDrawPoint[i], p.debugDrawEnd[i], engine::Color(1, 0, 0, 1));
}

// Handles one held frame of a selection drag. canRaycast goes false first and turns true only at
// the end, so each early return tells Update that no new cell was picked.
void ToolPageMediator::RayCastHit() {
    ToolProxy& p = *proxy_;
    p.canRaycast = false;
    // A second finger gives up the drag's start cell, which opens Update's gate for the pinch.
    if (Mobile() && Input::touchCount() >= 2) {
        p.beginCube = {};
        return;
    }
    engine::RaycastHit hit;
    if (!PointerHit(hit) || !hit.collider) return;
    // While blocks are trading places or the help sequence plays, the thing under the pointer is
    // moving, so nothing is picked.
    if (Tweening(kExchangePositionTween) || Tweening(kHelpSequenceTween)) return;
    Ref<GameObject> cell(&hit.collider->gameObject());
    // Cells can be picked only while the camera follows the main block. With a sub part in front,
    // the same drag falls through to the orbit.
    if (!cell->GetComponent<DrawOnModel>() || !IsMain(p, p.cameraFollow())) return;
    if (auto* parent = cell->transform().parent(); parent && parent->gameObject().name() == kCombineMeshStaticName) return;
    // The first cell hit stays the fixed end of the selection until release; later hits move only
    // the other end.
    if (!p.beginCube) p.beginCube = cell;
    // A drag that starts inside an armed selection leaves it as it is, so that RayCastUp can cut
    // it. One that starts outside disarms it and selects anew.
    if (p.removing && std::find(p.selectGrid.begin(), p.selectGrid.end(), p.beginCube) != p.selectGrid.end()) return;
    p.removing = false;
    CalcSelectCube(p.beginCube, cell);
    p.canRaycast = true;
}

// Cutting takes two releases. The first one after a selection arms it through removing; the next
// one on a selected cell cuts it if canRemove allows. With nothing selected, a release on a part
// switches the follow target instead.
void ToolPageMediator::RayCastUp() {
    ToolProxy& p = *proxy_;
    auto* global = GlobalMgr::Instance();
    if (p.boxMode) global->isUpdateLine = false;
    p.moveMode = false;
    p.enableCollider = true;
    // The orbit and zoom switch colliders off, so they must come back before the ray below is
    // cast.
    if (p.canClickDown && !Tweening(kExchangePositionTween) && p.managerObj) EnableAllCollider(p.managerObj->transform(), true);
    engine::RaycastHit hit;
    if (PointerHit(hit) && hit.collider && !Tweening(kExchangePositionTween)) {
        Ref<GameObject> object(&hit.collider->gameObject());
        if (!p.selectGrid.empty()) {
            if (p.removing) {
                if (std::find(p.selectGrid.begin(), p.selectGrid.end(), object) != p.selectGrid.end() && p.canRemove) {
                    SelectCubeRemove(true);
                    ClearBeginDraw();
                    EnableDrawLineFX(false, false);
                }
                // A release on an unselected cell only disarms. The selection stays, and the next
                // release arms it again.
                p.removing = false;
            } else {
                p.removing = true;
            }
        } else {
            // While the line button's "Back" child is showing, a tap does not switch parts. If the
            // button or the child is missing, switching is allowed.
            engine::Transform* back = page_->btn_line ? page_->btn_line->transform().Find("Back") : nullptr;
            if (!back || !back->gameObject().activeSelf()) {
                // The name tells the two kinds of hit apart: a "UCX" object stands for its parent,
                // a sub part, and anything else stands for the main block.
                const bool collider = object->name().find("UCX") != std::string::npos;
                Ref<GameObject> mainBlock = p.obj ? Ref<GameObject>(&p.obj->gameObject()) : Ref<GameObject>();
                if (!collider && !IsMain(p, p.cameraFollow()) && mainBlock) {
                    // The swap has to come first because it needs the old follow target;
                    // UpdateCurGrid comes last because it reads the new one.
                    ExchangePosition(p.cameraFollow(), mainBlock);
                    p.SetCameraFollow(mainBlock);
                    UpdateCurGrid();
                } else if (collider && object->transform().parent()) {
                    Ref<GameObject> part(&object->transform().parent()->gameObject());
                    if (p.cameraFollow() != part) {
                        ExchangePosition(p.cameraFollow(), part);
                        p.SetCameraFollow(part);
                        UpdateCurGrid();
                    }
                }
            }
        }
        p.beginCube = {};
        return;
    }
    // The release met nothing. A selection made by this drag is armed as usual; a tap beside the
    // block clears the drawing.
    if (!Tweening(kHelpSequenceTween)) {
        if (!p.selectGrid.empty() && p.beginCube)
            p.removing = true;
        else
            ClearBeginDraw();
    }
    p.beginCube = {};
}

// Swaps two objects in two half-second legs: first across at its own depth, then along z. From
// (0,0,0) to (5,2,8), obj passes (5,2,0) while exobj passes (0,0,8), so they cross at different
// depths.
void ToolPageMediator::ExchangePosition(const Ref<GameObject>& obj, const Ref<GameObject>& exobj) {
    ToolProxy& p = *proxy_;
    if (!obj || !exobj) return;
    if (p.managerObj) EnableAllCollider(p.managerObj->transform(), false);
    const Vector3 from = obj->transform().position(), to = exobj->transform().position();
    auto moves = [this](GameObject& mover, const Vector3& start, const Vector3& target) {
        auto sequence = engine::CreateSequence(engine::TweenOwner(*lifetime_));
        sequence.Append(engine::DOMove(mover.transform(), Vector3(target.x, target.y, start.z), 0.5f));
        sequence.Append(engine::DOMove(mover.transform(), target, 0.5f));
        return sequence;
    };
    moves(*exobj, to, from);
    // The callback holds the proxy weakly, so a pending tween neither keeps it alive nor touches
    // it after it is gone.
    std::weak_ptr<ToolProxy> weak = proxy_;
    Ref<GameObject> a = obj, b = exobj;
    // Only this sequence carries the id. Both last one second, so testing the id covers the whole
    // swap.
    moves(*obj, from, to).SetId(std::string(kExchangePositionTween)).AppendCallback([this, weak, a, b] {
        auto proxy = weak.lock();
        if (!proxy) return;
        // The colliders switched off above return only if no line update is in progress.
        if (!GlobalMgr::Instance()->isUpdateLine && proxy->managerObj) EnableAllCollider(proxy->managerObj->transform(), true);
        // Speed left in a body would carry it away from the place it has just reached.
        for (const auto& object : {a, b})
            if (object)
                if (auto body = object->GetComponent<engine::Rigidbody>()) body->SetVelocity({0, 0, 0});
    });
    if (IsMain(p, exobj)) SetEditMode(true);
}

// Writes the followed part's index in objParts to gridIndex: the third part gives 2. The main
// block gives -1, and so does an object not in the list; -1 also turns edit mode on.
void ToolPageMediator::UpdateCurGrid() {
    ToolProxy& p = *proxy_;
    auto* global = GlobalMgr::Instance();
    if (IsMain(p, p.cameraFollow())) {
        global->gridIndex = -1;
    } else {
        const auto it = std::find(p.objParts.begin(), p.objParts.end(), p.cameraFollow());
        global->gridIndex = it == p.objParts.end() ? -1 : static_cast<int>(it - p.objParts.begin());
    }
    SetEditMode(global->gridIndex == -1);
}

// Switches by name. An unknown name changes nothing, and if several parts share a name the last
// one wins.
void ToolPageMediator::ChangeCameraFollow(const std::string& partName) {
    ToolProxy& p = *proxy_;
    Ref<GameObject> target;
    if (partName == kMainObjName) {
        if (p.obj) target = Ref<GameObject>(&p.obj->gameObject());
    } else {
        for (const auto& part : p.objParts)
            if (part && part->name() == partName) target = part;
    }
    if (!target) return;
    ExchangePosition(p.cameraFollow(), target);
    p.SetCameraFollow(target);
    if (!p.configJson) return;
    const auto& subs = p.configJson->Config.SubParts;
    // Parts and config entries match by index. Each part turns back to its configured rotation,
    // not just the target; an entry without exactly three numbers is passed over.
    for (std::size_t i = 0; i < p.objParts.size() && i < subs.size(); ++i) {
        const auto& r = subs[i].VecInfo.OriginRotate;
        if (p.objParts[i] && r.size() == 3)
            engine::DOLocalRotate(p.objParts[i]->transform(), Vector3(r[0], r[1], r[2]), 0.3f).SetEase(engine::Ease::OutSine);
    }
}

void ToolPageMediator::SetCubeRotate(const Vector3& euler) {
    if (proxy_->obj) engine::DORotate(*proxy_->obj, euler, 0.5f);
}

void ToolPageMediator::KeyBoardUpdate() {
    ToolProxy& p = *proxy_;
    // One turn at a time: the turn is added to the current pose, so a second key during the 0.3 s
    // would start from a half-finished angle.
    if (Tweening(kSelfRotateTween) || !p.cameraFollow()) return;
    const std::pair<engine::KeyCode, Vector3> keys[] = {
        {engine::KeyCode::Alpha1, {45, 0, 0}}, {engine::KeyCode::Alpha2, {0, 45, 0}}, {engine::KeyCode::Alpha3, {0, 0, 45}}};
    for (const auto& [key, turn] : keys)
        if (Input::GetKeyDown(key)) {
            engine::DOLocalRotate(p.cameraFollow()->transform(), turn, 0.3f, engine::RotateMode::LocalAxisAdd)
                .SetId(std::string(kSelfRotateTween));
            return;
        }
}

}  // namespace game
