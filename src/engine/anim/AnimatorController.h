#pragma once
// The data of a layered state machine, read from JSON and shared by the animators that use it:
//
//   {"clips": [<clip>, ...],
//    "parameters": [{"name": "open", "type": "trigger|bool|int|float", "default": ...}, ...],
//    "layers": [{"name": "Base", "weight": 1, "defaultState": "Idle",
//                "states": [{"name": "Idle", "clip": "idle", "speed": 1, "loop": true,
//                            "transitions": [<transition>, ...]}, ...],
//                "anyState": [<transition>, ...]}]}
//
//   <transition> = {"to": "Open", "duration": 0.25, "exitTime": 0.9, "offset": 0,
//                   "conditions": [{"param": "open", "mode": "if"}, ...]}
//
// "duration" is in seconds; "exitTime" (optional) is the source state's normalized time the
// transition waits for; "offset" the normalized time the destination starts at. Condition modes:
// "if" (a trigger is set or a bool true; the default), "ifNot", "greater", "less", "equals",
// "notEqual" (with "value"). A state's "loop" defaults to its clip's; a state without a clip has
// length 0. Without "defaultState" a layer starts in its first state.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/json/Json.h"

namespace engine {

enum class AnimatorParameterType { Trigger, Bool, Int, Float };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    float defaultValue = 0;  // bools and ints too
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1;  // index into AnimatorController::parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int to = -1;  // state index in the same layer
    float duration = 0;
    std::optional<float> exitTime;
    float offset = 0;
    std::vector<AnimatorCondition> conditions;
};

struct AnimatorState {
    std::string name;
    int clip = -1;  // index into AnimatorController::clips, -1 for none
    float speed = 1;
    bool loop = false;
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorLayer {
    std::string name;
    float weight = 1;
    int defaultState = -1;  // -1 only when the layer has no states
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyState;
    int FindState(std::string_view name) const;
};

class AnimatorController {
public:
    // Logs and returns nullptr when the JSON is not a controller. Bad parts (an unknown clip, a
    // transition to no state) are dropped with a warning.
    static std::shared_ptr<const AnimatorController> FromJson(const Json& json);

    std::vector<AnimationClip> clips;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    const AnimationClip* FindClip(std::string_view name) const;
    int FindParameter(std::string_view name) const;
    // The length in seconds of a layer's state: its clip's (0 without one).
    float StateLength(const AnimatorState& state) const;
};

}  // namespace engine
