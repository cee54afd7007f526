/*
 * Moves, turns, animates and hides the parts of a piece and of its tenons on request. Awake
 * records the starting position and clears the extra effect's tint alpha, keeping the old value
 * for ShowExtraEffect to fade back to; ResetPos later returns to the recorded height. In a piece
 * the motion is split over two nested transforms: position tweens act on moveTran and rotations on
 * its child "model". Where an optional part is absent the step is skipped, or an empty tween is
 * returned.
 */
#include "menu/Collect.h"

#include <string>

#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenShortcuts.h"
#include "framework/managers/GlobalMgr.h"

namespace game {

namespace {

// Finds the first clip of that name, and gives 0 without an animator, a controller or a match. The
// length takes no account of playback speed: a 4-second clip played at speed 2 still gives 4.
float ClipLength(engine::Animator* animator, std::string_view clip) {
    const engine::AnimatorController* controller = animator ? animator->controller() : nullptr;
    if (!controller) return 0;
    for (const auto& c : controller->clips)
        if (c.name() == clip) return c.length();
    return 0;
}

void PlayState(engine::Animator& animator, std::string_view state, float speed, float normalizedTime) {
    animator.Play(state, 0, normalizedTime);
    // The speed belongs to the animator, not to the state, so it stays in force until something
    // sets it again.
    animator.speed = speed;
}

engine::Tween Eased(engine::Tween tween, engine::Ease ease) {
    tween.SetEase(ease);
    return tween;
}

// Takes the vector by value, so the caller's stays unchanged: axis 1 with the value 5 turns (1, 2,
// 3) into (1, 5, 3).
engine::Vector3 With(engine::Vector3 v, int axis, float value) {
    v[axis] = value;
    return v;
}

// A move along one world axis leaves the others to whatever else moves the object meanwhile.
engine::Tween MoveAxis(engine::Transform& t, int axis, float to, float seconds, engine::Ease ease) {
    // The lambdas hold a bare pointer, so the tween must not outlive the transform, which is named
    // as its owner.
    engine::Transform* target = &t;
    return Eased(engine::To(
                     engine::TweenOwner(t), [target, axis] { return target->position()[axis]; },
                     [target, axis](float v) { target->SetPosition(With(target->position(), axis, v)); }, to, seconds),
                 ease);
}

}  // namespace

void Collect::Describe(engine::Properties<Collect>& p) {
    p.Int("id", &Collect::id)
        .Bool("initRot", &Collect::initRot)
        .String("loopsound", &Collect::loopsound)
        .Float("mcPosY", &Collect::mcPosY)
        .Ref("moveTran", &Collect::moveTran)
        .Ref("objCamera", &Collect::objCamera)
        .Ref("mainAnim", &Collect::mainAnim)
        .Ref("extraAnim", &Collect::extraAnim)
        .Vec3("initialPos", &Collect::initialPos)
        .Vec3("initialAngle", &Collect::initialAngle)
        .Ref("extraEffect", &Collect::extraEffect)
        .RefList("tenonEffects", &Collect::tenonEffects)
        .RefList("needHideObjs", &Collect::needHideObjs)
        .Float("alpha", &Collect::alpha);
}

bool Collect::IsLoosePiece() const {
    const GlobalMgr* global = GlobalMgr::Instance();
    // Without a GlobalMgr the main set is assumed, so the id alone decides.
    return id == 3 && (!global || global->dlcType == 0);
}

void Collect::Awake() {
    engine::Transform& self = transform();
    // Taken in world space, to match the world-space tween in ResetPos.
    initialPos = self.position();
    if (IsLoosePiece())
        for (int i = 0; i < self.childCount(); ++i) {
            engine::Transform* child = self.GetChild(i);
            if (!child || !child->gameObject().GetComponent<engine::Rigidbody>()) continue;
            // Poses are keyed by object name, so of two children with the same name the later
            // one's pose is kept.
            posList[child->gameObject().name()] = child->localPosition();
            rotList[child->gameObject().name()] = child->localRotation();
        }
    if (!extraEffect) return;
    // The effect starts invisible; the alpha it shows at is the one the template gave it.
    if (engine::MeshRenderer* first = EffectRenderer(0))
        if (auto material = first->material()) alpha = material->GetColor(kTintColor).a;
    // This has to follow the reading of alpha above: the other way round 0 would be recorded, and
    // ShowExtraEffect would fade to nothing.
    for (int i = 0; i < extraEffect->childCount(); ++i)
        if (engine::MeshRenderer* r = EffectRenderer(i))
            if (auto material = r->material()) {
                engine::Color c = material->GetColor(kTintColor);
                c.a = 0;
                material->SetColor(kTintColor, c);
            }
}

engine::Transform* Collect::Model() const { return moveTran ? moveTran->Find("model") : nullptr; }

// Parts are found by name, effect_0, effect_1 and so on, while the loops that call this run up to
// childCount. A gap in the numbering gives null, which they skip.
engine::MeshRenderer* Collect::EffectRenderer(int i) const {
    engine::Transform* effect = extraEffect ? extraEffect->Find("effect_" + std::to_string(i)) : nullptr;
    return effect ? effect->gameObject().GetComponent<engine::MeshRenderer>().get() : nullptr;
}

void Collect::PlayAnimator(std::string_view state, float speed, float normalizedTime) {
    if (!mainAnim) return;
    // An animator that was switched off would not play the state.
    mainAnim->SetEnabled(true);
    PlayState(*mainAnim, state, speed, normalizedTime);
}

float Collect::GetAnimatorSec(std::string_view clip) { return ClipLength(mainAnim.get(), clip); }

void Collect::PlayAnimation(std::string_view clip, bool forward, float normalizedTime) {
    if (!extraAnim) return;
    const engine::AnimationClip* c = extraAnim->GetClip(clip);
    if (!c) return;
    // normalizedTime counts only forwards: 0.25 of an 8-second clip starts it at 2 seconds.
    // Backwards it is not used, and the extra effect is faded out as well.
    if (forward) {
        extraAnim->Play(clip);
        extraAnim->SetTime(clip, c->length() * normalizedTime);
        return;
    }
    extraAnim->PlayBackwards(clip);
    ShowExtraEffect(false);
}

void Collect::DoSomeHide(bool hide) {
    const bool loose = IsLoosePiece();
    for (auto& obj : needHideObjs) {
        if (!obj) continue;
        // Other pieces switch the whole object off; the loose piece only stops drawing, so the
        // rest of the object stays active.
        if (!loose) {
            obj->SetActive(!hide);
        } else if (auto renderer = obj->GetComponent<engine::MeshRenderer>()) {
            renderer->SetEnabled(!hide);
        }
    }
}

void Collect::ShowTenonEffect(bool show) {
    for (auto& obj : tenonEffects)
        if (obj) obj->SetActive(show);
}

// Starts a one-second fade for each effect part instead of switching at once, from whatever alpha
// the part has now. A part without a renderer or material is skipped.
void Collect::ShowExtraEffect(bool show) {
    if (!extraEffect) return;
    const float to = show ? alpha : 0.f;
    for (int i = 0; i < extraEffect->childCount(); ++i) {
        engine::MeshRenderer* r = EffectRenderer(i);
        auto material = r ? r->material() : nullptr;
        if (!material) continue;
        engine::Material* m = material.get();
        engine::To(
            engine::TweenOwner(*r), [m] { return m->GetColor(kTintColor).a; },
            [m](float a) {
                engine::Color c = m->GetColor(kTintColor);
                c.a = a;
                m->SetColor(kTintColor, c);
                // The engine's unlit shader tints by the main colour: it follows the fade.
                engine::Color main = m->GetColor(engine::ShaderProperty::kColor);
                main.a = a;
                m->SetColor(engine::ShaderProperty::kColor, main);
            },
            to, 1.f);
    }
}

engine::Tween Collect::DoMove(const engine::Vector3& target, float seconds, engine::Ease ease) {
    if (!moveTran) return {};
    return Eased(engine::DOMove(*moveTran, target, seconds), ease);
}

engine::Tween Collect::DOMoveX(float x, float seconds, engine::Ease ease) {
    return moveTran ? MoveAxis(*moveTran, 0, x, seconds, ease) : engine::Tween();
}

engine::Tween Collect::DOMoveY(float y, float seconds, engine::Ease ease) {
    return moveTran ? MoveAxis(*moveTran, 1, y, seconds, ease) : engine::Tween();
}

engine::Tween Collect::DOMoveZ(float z, float seconds, engine::Ease ease) {
    return moveTran ? MoveAxis(*moveTran, 2, z, seconds, ease) : engine::Tween();
}

void Collect::RotateMT(const engine::Vector3& euler, engine::Space space) {
    if (engine::Transform* model = Model()) model->Rotate(euler, space);
}

engine::Tween Collect::DORotateMT(const engine::Vector3& euler, float seconds, engine::Ease ease) {
    engine::Transform* model = Model();
    if (!model) return {};
    return Eased(engine::DORotate(*model, euler, seconds), ease);
}

// Starts both tweens together: the model turns to initialAngle while moveTran returns only in
// height, its x and z staying as they are. The height is the one Awake read from the piece's own
// transform.
void Collect::ResetPos(float seconds) {
    if (engine::Transform* model = Model()) Eased(engine::DORotate(*model, initialAngle, seconds), engine::Ease::Linear);
    if (moveTran) MoveAxis(*moveTran, 1, initialPos.y, seconds, engine::Ease::OutSine);
}

void Tenon::Describe(engine::Properties<Tenon>& p) {
    p.Int("id", &Tenon::id).Ref("mainAnim", &Tenon::mainAnim).Vec3("initialPos", &Tenon::initialPos);
}

void Tenon::Awake() { initialPos = transform().position(); }

void Tenon::PlayAnimator(std::string_view state, float speed, float normalizedTime) {
    // Unlike the version in Collect, this does not enable the animator, so a disabled one stays
    // disabled.
    if (mainAnim) PlayState(*mainAnim, state, speed, normalizedTime);
}

// Reads the controller's first clip, whichever state is playing; 0 without an animator, a
// controller or clips.
float Tenon::GetCurAnimatorSec() {
    const engine::AnimatorController* controller = mainAnim ? mainAnim->controller() : nullptr;
    return controller && !controller->clips.empty() ? controller->clips.front().length() : 0.f;
}

// A tenon has no inner transforms: its moves and turns act on its own transform, so no null check
// is needed.
engine::Tween Tenon::DoMove(const engine::Vector3& target, float seconds, engine::Ease ease) {
    return Eased(engine::DOMove(transform(), target, seconds), ease);
}

engine::Tween Tenon::DOMoveX(float x, float seconds, engine::Ease ease) { return MoveAxis(transform(), 0, x, seconds, ease); }

engine::Tween Tenon::DOMoveY(float y, float seconds, engine::Ease ease) { return MoveAxis(transform(), 1, y, seconds, ease); }

engine::Tween Tenon::DOMoveZ(float z, float seconds, engine::Ease ease) { return MoveAxis(transform(), 2, z, seconds, ease); }

void Tenon::Rotate(const engine::Vector3& euler, engine::Space space) { transform().Rotate(euler, space); }

engine::Tween Tenon::DORotate(const engine::Vector3& euler, float seconds, engine::Ease ease) {
    return Eased(engine::DORotate(transform(), euler, seconds), ease);
}

}  // namespace game
