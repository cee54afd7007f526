/*
 * Plays the states of a controller, layer by layer, and poses the objects below its own. Each
 * update first moves every layer's time forward, ending fades and firing transitions, and then
 * samples the clips and writes the poses. A layer's run holds the current state and, during a
 * fade, the next one, with both times in seconds. Play and the cross-fades change that run
 * directly and pose at once if the component is active. The controller is set up on first use, so
 * calls may come before Awake.
 */
#include "engine/anim/Animator.h"

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/loop/Time.h"

namespace engine {
namespace {

float Wrap(float t, float length) { return t - std::floor(t / length) * length; }

// Has the normalized time reached the exit time between two evaluations? A looping state passes
// an exit time below 1 once per loop.
bool ExitReached(float exitTime, float before, float after, bool loop) {
    // Without looping, or from an exit time of 1 on, the test stays true once passed, so a
    // transition can still fire later when its conditions come to hold.
    if (!loop || exitTime >= 1.f) return after >= exitTime;
    // True only in the step that crosses the exit time. For 0.75, going from 0.7 to 0.8 compares
    // floor(0.05) = 0 with floor(-0.05) = -1 and passes; going on to 0.9 compares 0 with 0 and
    // does not.
    return std::floor(after - exitTime) > std::floor(before - exitTime);
}

bool KeepsTime(float normalizedTime) { return std::isnan(normalizedTime) || normalizedTime == Animator::kKeepTime; }

// Int parameters and thresholds are kept as floats, and a controller file may set them to 1e30 or
// 2.5: the integer they stand for is truncated and held to int's range, never cast unchecked.
int AsInteger(float v) {
    constexpr float kLimit = 2147483648.f;  // 2^31, exact in float
    if (std::isnan(v)) return 0;
    if (v >= kLimit) return std::numeric_limits<int>::max();
    // -2^31 itself fits an int, hence the strict comparison here against the >= above.
    if (v < -kLimit) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace

void Animator::Describe(Properties<Animator>& p) {
    p.Float("speed", &Animator::speed).Data("controller", &Animator::controllerData_);
}

void Animator::Awake() { EnsureInitialised(); }

void Animator::Update() { Evaluate(Time::deltaTime()); }

// Runs once. A controller already set takes precedence over the JSON data, and data that yields no
// controller is not tried again.
void Animator::EnsureInitialised() {
    if (initialised_) return;
    initialised_ = true;
    if (!controller_ && !controllerData_.is_null()) controller_ = AnimatorController::FromJson(controllerData_);
    ResetLayers();
}

// Starts every layer over in its default state and puts all parameters back to their defaults,
// forgetting running fades and set triggers. Both lists follow the controller's order, so its
// layer and parameter indexes are valid in them.
void Animator::ResetLayers() {
    layers_.clear();
    parameters_.clear();
    if (!controller_) return;
    for (const auto& layer : controller_->layers) {
        LayerRun run;
        run.state = layer.defaultState;
        layers_.push_back(run);
    }
    for (const auto& p : controller_->parameters) parameters_.push_back(p.defaultValue);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    // Marked as initialised so that a later first use does not parse the stored JSON or reset the
    // layers again.
    initialised_ = true;
    ResetLayers();
}

void Animator::SetController(const Json& controllerJson) {
    controllerData_ = controllerJson;
    SetController(AnimatorController::FromJson(controllerJson));
}

const AnimatorController* Animator::controller() {
    EnsureInitialised();
    return controller_.get();
}

int Animator::layerCount() {
    EnsureInitialised();
    return static_cast<int>(layers_.size());
}

// A negative state, meaning none, or a layer outside the controller gives null. The upper end of
// `state` is not checked, so callers must pass an index that comes from the same controller.
const AnimatorState* Animator::StateOf(int layer, int state) const {
    if (!controller_ || state < 0 || layer < 0 || layer >= static_cast<int>(controller_->layers.size())) return nullptr;
    return &controller_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
}

float Animator::LengthOf(int layer, int state) const {
    const AnimatorState* s = StateOf(layer, state);
    return s ? controller_->StateLength(*s) : 0.f;
}

AnimatorStateInfo Animator::Info(int layer, int state, float time) const {
    AnimatorStateInfo info;
    const AnimatorState* s = StateOf(layer, state);
    if (!s) return info;
    info.name = s->name;
    info.fullPath = controller_->layers[static_cast<std::size_t>(layer)].name + "." + s->name;
    info.length = controller_->StateLength(*s);
    // Not wrapped, so it counts loops: 2.5 seconds of a 1 second state gives 2.5. A state without
    // length reports 1, which reads as finished.
    info.normalizedTime = info.length > 0 ? time / info.length : 1.f;
    info.speed = s->speed;
    info.loop = s->loop;
    return info;
}

bool Animator::ValidLayer(int layer, const char* method) {
    EnsureInitialised();
    if (layer >= 0 && layer < static_cast<int>(layers_.size())) return true;
    if (!warnedBadLayer_) {  // waits poll every frame; one line is enough
        // One flag serves the whole animator: after the first warning, other bad layers and
        // methods stay quiet too.
        warnedBadLayer_ = true;
        LogWarning(fmt::format("[Animator.{}] \"{}\" has no layer {}", method, gameObject().name(), layer));
    }
    return false;
}

// A negative layer means the first layer that has the state, or layer 0 if none does. The result
// is a valid index into layers_, which is grown if necessary and may then be longer than the
// controller's own list.
int Animator::LayerFor(std::string_view stateName, int layer) {
    EnsureInitialised();
    if (layer < 0) {
        if (controller_)
            for (std::size_t i = 0; i < controller_->layers.size(); ++i)
                if (controller_->layers[i].FindState(stateName) >= 0) return static_cast<int>(i);
        layer = 0;
    }
    // A layer the controller lacks only reports the missing state asked of it.
    if (layer >= static_cast<int>(layers_.size())) layers_.resize(static_cast<std::size_t>(layer) + 1);
    return layer;
}

int Animator::StateIndex(int layer, std::string_view stateName) const {
    if (!controller_ || layer < 0 || layer >= static_cast<int>(controller_->layers.size())) return -1;
    return controller_->layers[static_cast<std::size_t>(layer)].FindState(stateName);
}

void Animator::GoMissing(int layer, std::string_view stateName, const char* method) {
    LogWarning(fmt::format("[Animator.{}] \"{}\" has no state \"{}\" on layer {}; reported as finished", method,
                           gameObject().name(), stateName, layer));
    LayerRun& run = layers_[static_cast<std::size_t>(layer)];
    run = LayerRun{};
    // GetCurrentAnimatorStateInfo reports this name with normalized time 1, so code waiting for
    // the state to end does not wait forever.
    run.missing = std::string(stateName);
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    layer = LayerFor(stateName, layer);
    int state = StateIndex(layer, stateName);
    if (state < 0) {
        GoMissing(layer, stateName, "Play");
        return;
    }
    LayerRun& run = layers_[static_cast<std::size_t>(layer)];
    bool same = run.state == state && run.missing.empty();
    // The time is worked out before the run is reset, because keeping the time needs the old one.
    // It is kept only if the layer is already in this state; another state starts at 0. Otherwise
    // 0.5 of a 2 second state means 1 second.
    float time = KeepsTime(normalizedTime) ? (same ? run.time : 0.f) : normalizedTime * LengthOf(layer, state);
    // A fresh run also drops a fade in progress and any missing state reported before.
    run = LayerRun{};
    run.state = state;
    run.time = time;
    // Poses right away, so the new state shows without waiting for the next update.
    if (isActiveAndEnabled()) ApplyLayers();
}

void Animator::CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer, float normalizedTimeOffset) {
    if (stateName.empty()) {
        LogWarning(fmt::format("[Animator.CrossFade] \"{}\": no state named; nothing changes", gameObject().name()));
        return;
    }
    layer = LayerFor(stateName, layer);
    int state = StateIndex(layer, stateName);
    if (state < 0) {
        GoMissing(layer, stateName, "CrossFade");
        return;
    }
    const LayerRun& run = layers_[static_cast<std::size_t>(layer)];
    // A fade already running counts as arrived: the new one starts from its destination.
    int from = run.next >= 0 ? run.next : run.state;
    float fromTime = run.next >= 0 ? run.nextTime : run.time;
    // The duration is a fraction of the state being left, while the offset is a fraction of the
    // one being entered. Leaving a 2 second state with 0.25 fades for 0.5 seconds.
    float seconds = normalizedTransitionDuration * LengthOf(layer, from);
    float offset = KeepsTime(normalizedTimeOffset) ? (from == state ? fromTime : 0.f) : normalizedTimeOffset * LengthOf(layer, state);
    StartFade(layer, state, seconds, offset);
}

void Animator::CrossFadeInFixedTime(std::string_view stateName, float transitionSeconds, int layer, float timeOffsetSeconds) {
    if (stateName.empty()) {
        LogWarning(fmt::format("[Animator.CrossFadeInFixedTime] \"{}\": no state named; nothing changes", gameObject().name()));
        return;
    }
    layer = LayerFor(stateName, layer);
    int state = StateIndex(layer, stateName);
    if (state < 0) {
        GoMissing(layer, stateName, "CrossFadeInFixedTime");
        return;
    }
    // Duration and offset are already in seconds and are not scaled by any state's length. A NaN
    // offset starts the target at 0, even when it is the state already playing.
    StartFade(layer, state, transitionSeconds, std::isnan(timeOffsetSeconds) ? 0.f : timeOffsetSeconds);
}

void Animator::StartFade(int layer, int target, float seconds, float targetTime) {
    LayerRun& run = layers_[static_cast<std::size_t>(layer)];
    // A running fade is completed at once: its destination becomes the state the new fade starts
    // from.
    if (run.next >= 0) {
        run.state = run.next;
        run.time = run.nextTime;
    }
    run.next = -1;
    run.fadeElapsed = run.fadeDuration = 0;
    // Nothing to fade from (a missing state, or no state yet), or no time to fade in: switch now.
    if (run.state < 0 || !(seconds > 0)) {
        // A duration of NaN also ends up here. The fresh run clears the name of a missing state as
        // well.
        run = LayerRun{};
        run.state = target;
        run.time = targetTime;
    } else {
        // The old state stays current and keeps playing until Advance finds the fade complete.
        run.next = target;
        run.nextTime = targetTime;
        run.fadeDuration = seconds;
    }
    if (isActiveAndEnabled()) ApplyLayers();
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) {
    if (!ValidLayer(layer, "GetCurrentAnimatorStateInfo")) return {};
    const LayerRun& run = layers_[static_cast<std::size_t>(layer)];
    // Either the state asked for was missing, and its name is reported as finished, or the layer
    // never had a state and the info stays empty. During a fade the state being left is the one
    // reported, further below.
    if (run.state < 0) {
        AnimatorStateInfo info;
        if (run.missing.empty()) return info;
        info.name = run.missing;
        info.fullPath = info.name;
        info.normalizedTime = 1;
        return info;
    }
    return Info(layer, run.state, run.time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) {
    if (!ValidLayer(layer, "GetNextAnimatorStateInfo")) return {};
    const LayerRun& run = layers_[static_cast<std::size_t>(layer)];
    return run.next >= 0 ? Info(layer, run.next, run.nextTime) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) {
    if (!ValidLayer(layer, "IsInTransition")) return false;
    return layers_[static_cast<std::size_t>(layer)].next >= 0;
}

// A quiet query: unlike Play, it neither warns nor adds layers.
bool Animator::HasState(int layer, std::string_view stateName) {
    EnsureInitialised();
    if (!controller_ || layer < 0 || layer >= static_cast<int>(controller_->layers.size())) return false;
    return controller_->layers[static_cast<std::size_t>(layer)].FindState(stateName) >= 0;
}

float Animator::GetClipLength(std::string_view clipName) {
    EnsureInitialised();
    if (const AnimationClip* clip = controller_ ? controller_->FindClip(clipName) : nullptr) return clip->length();
    LogWarning(fmt::format("[Animator.GetClipLength] \"{}\" has no clip \"{}\"", gameObject().name(), clipName));
    return 0;
}

// Gives the index only if both name and type match, otherwise -1 after a warning. The setters then
// change nothing, and the getters return false or 0.
int Animator::Parameter(std::string_view name, AnimatorParameterType type, const char* method) {
    EnsureInitialised();
    int index = controller_ ? controller_->FindParameter(name) : -1;
    if (index < 0) {
        LogWarning(fmt::format("[Animator.{}] \"{}\" has no parameter \"{}\"", method, gameObject().name(), name));
        return -1;
    }
    if (controller_->parameters[static_cast<std::size_t>(index)].type != type) {
        LogWarning(fmt::format("[Animator.{}] parameter \"{}\" of \"{}\" is of another type", method, name, gameObject().name()));
        return -1;
    }
    return index;
}

// The trigger stays set until a transition that tests it fires or ResetTrigger clears it.
void Animator::SetTrigger(std::string_view name) {
    if (int i = Parameter(name, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0) parameters_[static_cast<std::size_t>(i)] = 1;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = Parameter(name, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0) parameters_[static_cast<std::size_t>(i)] = 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Parameter(name, AnimatorParameterType::Bool, "SetBool"); i >= 0) parameters_[static_cast<std::size_t>(i)] = value ? 1.f : 0.f;
}
bool Animator::GetBool(std::string_view name) {
    int i = Parameter(name, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && parameters_[static_cast<std::size_t>(i)] != 0;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (int i = Parameter(name, AnimatorParameterType::Int, "SetInteger"); i >= 0) parameters_[static_cast<std::size_t>(i)] = static_cast<float>(value);
}
int Animator::GetInteger(std::string_view name) {
    int i = Parameter(name, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 ? AsInteger(parameters_[static_cast<std::size_t>(i)]) : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (int i = Parameter(name, AnimatorParameterType::Float, "SetFloat"); i >= 0) parameters_[static_cast<std::size_t>(i)] = value;
}
float Animator::GetFloat(std::string_view name) {
    int i = Parameter(name, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? parameters_[static_cast<std::size_t>(i)] : 0.f;
}

// All conditions have to hold, so a transition without any passes and depends on its exit time
// alone.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const auto& c : t.conditions) {
        float v = parameters_[static_cast<std::size_t>(c.parameter)];
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If: ok = v != 0; break;
            case ConditionMode::IfNot: ok = v == 0; break;
            case ConditionMode::Greater: ok = v > c.threshold; break;
            case ConditionMode::Less: ok = v < c.threshold; break;
            // Equality compares truncated integers, so a threshold of 2.5 equals a value of 2.
            // Greater and Less above compare the floats as they are.
            case ConditionMode::Equals: ok = AsInteger(v) == AsInteger(c.threshold); break;
            case ConditionMode::NotEqual: ok = AsInteger(v) != AsInteger(c.threshold); break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::Fire(int layer, const AnimatorTransition& t) {
    for (const auto& c : t.conditions)
        if (controller_->parameters[static_cast<std::size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
            parameters_[static_cast<std::size_t>(c.parameter)] = 0;  // a trigger is used up by the transition it fires
    LayerRun& run = layers_[static_cast<std::size_t>(layer)];
    // The offset is a fraction of the target's length, but the duration below is used as seconds,
    // since Advance adds up elapsed time against it.
    float targetTime = t.offset * LengthOf(layer, t.to);
    if (t.duration > 0) {
        run.next = t.to;
        run.nextTime = targetTime;
        run.fadeDuration = t.duration;
        run.fadeElapsed = 0;
    } else {
        run = LayerRun{};
        run.state = t.to;
        run.time = targetTime;
    }
}

void Animator::Advance(int layer, float dt) {
    LayerRun& run = layers_[static_cast<std::size_t>(layer)];
    const AnimatorState* state = StateOf(layer, run.state);
    if (!state) return;
    float length = LengthOf(layer, run.state);
    // Taken before the time moves, so that `before` and `after` enclose exactly this step for
    // ExitReached. A state without length counts as being at its end.
    float before = length > 0 ? run.time / length : 1.f;
    run.time += dt * state->speed;
    // No transition is looked at while a fade runs, so a layer never fades to more than one
    // target. Both states keep moving, each at its own speed.
    if (run.next >= 0) {
        run.nextTime += dt * StateOf(layer, run.next)->speed;
        // The absolute value lets a fade finish even when a negative speed plays the states
        // backwards.
        run.fadeElapsed += std::fabs(dt);
        if (run.fadeElapsed >= run.fadeDuration) {
            int next = run.next;
            float nextTime = run.nextTime;
            run = LayerRun{};
            run.state = next;
            run.time = nextTime;
        }
        return;
    }
    float after = length > 0 ? run.time / length : 1.f;
    const AnimatorLayer& def = controller_->layers[static_cast<std::size_t>(layer)];
    // Transitions from any state come before the state's own, and the first that passes ends the
    // step, so at most one fires per layer and update.
    for (const auto& t : def.anyState) {
        // Skipping the current state as a target keeps a condition that stays true from restarting
        // the state on every update.
        if (t.to == run.state || !ConditionsHold(t)) continue;
        if (t.exitTime && !ExitReached(*t.exitTime, before, after, state->loop)) continue;
        Fire(layer, t);
        return;
    }
    for (const auto& t : state->transitions) {
        if (t.exitTime && !ExitReached(*t.exitTime, before, after, state->loop)) continue;
        if (!ConditionsHold(t)) continue;
        Fire(layer, t);
        return;
    }
}

void Animator::ApplyLayers() {
    if (!controller_) return;
    GameObject& root = gameObject();
    auto sample = [&](int layer, int stateIndex, float time, engine::Pose& out) {
        const AnimatorState* s = StateOf(layer, stateIndex);
        // A state without a clip adds no values, so it leaves the objects as they are.
        if (!s || s->clip < 0) return;
        const AnimationClip& clip = controller_->clips[static_cast<std::size_t>(s->clip)];
        float length = clip.length();
        // At 2.5 seconds a 1 second clip is sampled at 0.5 if the state loops and at its end, 1,
        // if not. The length check keeps Wrap from dividing by 0.
        float t = length <= 0 ? 0.f : s->loop ? Wrap(time, length) : std::clamp(time, 0.f, length);
        clip.Evaluate(root, t, out);
    };
    // Both bounds are needed because LayerFor may have grown layers_ past the controller's layers.
    // Layers are applied in order, so a later one lies on top of the earlier ones by its weight.
    for (std::size_t i = 0; i < controller_->layers.size() && i < layers_.size(); ++i) {
        float weight = controller_->layers[i].weight;
        const LayerRun& run = layers_[i];
        if (weight <= 0 || run.state < 0) continue;
        int layer = static_cast<int>(i);
        engine::Pose pose;
        sample(layer, run.state, run.time, pose);
        if (run.next >= 0) {
            engine::Pose to;
            sample(layer, run.next, run.nextTime, to);
            // fadeDuration is above 0 here, since StartFade and Fire set a next state only
            // together with a positive duration.
            pose = BlendPoses(pose, to, std::clamp(run.fadeElapsed / run.fadeDuration, 0.f, 1.f));
        }
        ApplyPose(pose, weight);
        if (!IsAlive()) return;  // a posed object's callbacks destroyed us
    }
}

void Animator::Evaluate(float deltaTime) {
    EnsureInitialised();
    if (!controller_) return;
    float dt = deltaTime * speed;
    // All layers move before any is posed, so callbacks run by posing find every layer at the new
    // time. With speed 0 the times stand still, but the pose is still written each update.
    for (std::size_t i = 0; i < layers_.size(); ++i) Advance(static_cast<int>(i), dt);
    ApplyLayers();
}

}  // namespace engine
