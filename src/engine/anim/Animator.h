#pragma once
// A layered state-machine animator. Each layer of its controller plays one state at a time (or
// fades from one to the next); later layers override earlier ones by their weight.
//
// Time: states advance in Update by Time::deltaTime() × speed × the state's speed. A state's
// normalized time is its time over its clip's length: it keeps growing past 1 for a state that
// does not loop (1 = finished) and counts loops in its integer part for one that does. A state of
// length 0 (no clip) reads 1 at once. Play and CrossFade take effect at once: the state info
// answers the new state in the same frame, and an active animator poses its objects at once.
//
// A state the controller lacks (a content mistake) is not fatal: Play logs a warning and the layer
// reports that name, finished (normalized time 1), so a flow waiting for it goes on.
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Properties.h"

namespace engine {

struct AnimatorStateInfo {
    std::string name;      // "" when the layer plays nothing
    std::string fullPath;  // "Layer.State"
    float normalizedTime = 0;
    float length = 0;  // seconds
    float speed = 1;
    bool loop = false;
    bool IsName(std::string_view n) const { return !name.empty() && (n == name || n == fullPath); }
};

class Animator : public Component {
public:
    static constexpr std::string_view kTypeName = "Animator";
    // As a normalized time: keep the time of the state if it is already the current one (another
    // state starts at 0).
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    float speed = 1;

    static void Describe(Properties<Animator>& p);

    // Replaces the controller; every layer restarts in its default state and the parameters take
    // their defaults. The JSON form is also what clones of this object copy.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    void SetController(const Json& controllerJson);
    const AnimatorController* controller();
    int layerCount();

    // layer -1: the first layer that has the state. normalizedTime kKeepTime or NaN: see kKeepTime.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0);
    // Fades from the current state into another over a duration given as a fraction of the current
    // state's length; the destination starts at normalizedTimeOffset. An empty name changes nothing.
    void CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = -1, float normalizedTimeOffset = 0);
    // The same with the duration and the offset in seconds.
    void CrossFadeInFixedTime(std::string_view stateName, float transitionSeconds, int layer = -1, float timeOffsetSeconds = 0);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer);
    // The destination of the layer's fade; an empty info when it is not fading.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer);
    bool IsInTransition(int layer);
    bool HasState(int layer, std::string_view stateName);
    // Seconds; 0 with a warning when the controller has no such clip.
    float GetClipLength(std::string_view clipName);

    // Parameters of the controller; an unknown name or a wrong type logs a warning.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name);
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name);
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name);

    // Advances every layer by deltaTime × speed and poses the objects (what Update does each frame).
    void Evaluate(float deltaTime);

protected:
    void Awake() override;
    void Update() override;

private:
    struct LayerRun {
        int state = -1;
        std::string missing;  // the name a missing state was asked for, reported while state is -1
        float time = 0;       // seconds into the state
        int next = -1;        // destination of a fade
        float nextTime = 0;
        float fadeDuration = 0;
        float fadeElapsed = 0;
    };
    void EnsureInitialised();
    void ResetLayers();
    // Resolves a layer argument for `stateName` (-1: the first layer that has it, else 0).
    int LayerFor(std::string_view stateName, int layer);
    int StateIndex(int layer, std::string_view stateName) const;
    bool ValidLayer(int layer, const char* method);
    const AnimatorState* StateOf(int layer, int state) const;
    float LengthOf(int layer, int state) const;
    AnimatorStateInfo Info(int layer, int state, float time) const;
    void GoMissing(int layer, std::string_view stateName, const char* method);
    void StartFade(int layer, int target, float seconds, float targetTime);
    void Advance(int layer, float dt);
    bool ConditionsHold(const AnimatorTransition& t) const;
    void Fire(int layer, const AnimatorTransition& t);
    void ApplyLayers();
    int Parameter(std::string_view name, AnimatorParameterType type, const char* method);

    Json controllerData_;
    std::shared_ptr<const AnimatorController> controller_;
    bool initialised_ = false;
    bool warnedBadLayer_ = false;
    std::vector<LayerRun> layers_;
    std::vector<float> parameters_;
};

}  // namespace engine
