/*
 * Turns the JSON description of a state machine into a controller in which names have become
 * indices. FromJson reads clips, then parameters, then layers, because states look up clips and
 * transitions look up parameters. Within a layer the states come first and the transitions second.
 * Each lookup returns the first match or a "none" result, which the parser uses to drop a bad
 * reference or to spot a duplicate. Only a root or top-level list of the wrong kind rejects the
 * whole controller; smaller faults cost a part or one setting.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/json/JsonNumber.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

constexpr std::string_view kWhere = "[AnimatorController.FromJson]";

// Reads an optional key. A missing key counts as success and leaves `out` alone, so callers preset
// the default and must test for emptiness themselves when the key is required. False means the key
// is there with an unusable value; an explicit null for text or a bool is such a value.
template <class T>
bool Read(const Json& obj, const char* key, T& out) {
    if (!obj.contains(key)) return true;
    const Json& v = obj[key];
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string>) {
        if (std::is_same_v<T, bool> ? !v.is_boolean() : !v.is_string()) return false;
        out = v.get<T>();
        return true;
    } else {
        return JsonNumberFits(v, out);
    }
}

// Matches exactly, case included. The empty text left by a missing "type" gives nullopt too, so
// that parameter is dropped.
std::optional<AnimatorParameterType> ParameterType(std::string_view name) {
    if (name == "trigger") return AnimatorParameterType::Trigger;
    if (name == "bool") return AnimatorParameterType::Bool;
    if (name == "int") return AnimatorParameterType::Int;
    if (name == "float") return AnimatorParameterType::Float;
    return std::nullopt;
}

std::optional<ConditionMode> Mode(std::string_view name) {
    if (name == "if") return ConditionMode::If;
    if (name == "ifNot") return ConditionMode::IfNot;
    if (name == "greater") return ConditionMode::Greater;
    if (name == "less") return ConditionMode::Less;
    if (name == "equals") return ConditionMode::Equals;
    if (name == "notEqual") return ConditionMode::NotEqual;
    return std::nullopt;
}

// Gives a complete transition or nothing. The layer's states and the controller's parameters must
// already be in their final order, since the result stores their indices.
std::optional<AnimatorTransition> ParseTransition(const Json& j, const AnimatorController& c, const AnimatorLayer& layer,
                                                  std::string_view from) {
    // Returns nullopt so that each check below can log its reason and leave in one statement.
    auto fail = [&](std::string_view why) {
        LogWarning(fmt::format("{} layer \"{}\": a transition from \"{}\" dropped: {}", kWhere, layer.name, from, why));
        return std::nullopt;
    };
    if (!j.is_object()) return fail("not an object");
    AnimatorTransition t;
    std::string to;
    // A missing "to" passes Read with the text still empty, hence the second test.
    if (!Read(j, "to", to) || to.empty()) return fail("no \"to\"");
    t.to = layer.FindState(to);
    if (t.to < 0) return fail(fmt::format("no state \"{}\"", to));
    float exitTime = 0;
    if (!Read(j, "duration", t.duration) || t.duration < 0) return fail("bad \"duration\"");
    if (!Read(j, "offset", t.offset)) return fail("bad \"offset\"");
    // A null "exitTime" means the same as none: the optional stays empty and only the conditions
    // decide.
    if (j.contains("exitTime") && !j["exitTime"].is_null()) {
        if (!Read(j, "exitTime", exitTime)) return fail("bad \"exitTime\"");
        t.exitTime = exitTime;
    }
    if (j.contains("conditions")) {
        if (!j["conditions"].is_array()) return fail("\"conditions\" is not a list");
        // One bad condition drops the whole transition. Leaving out just that condition would let
        // the transition fire in cases its data meant to exclude.
        for (const auto& cj : j["conditions"]) {
            if (!cj.is_object()) return fail("a condition is not an object");
            std::string param, mode = "if";
            AnimatorCondition cond;
            // A missing "param" stays empty and finds nothing, as nameless parameters are never
            // stored. The -1 is caught here, before it could serve as an index below.
            if (!Read(cj, "param", param) || (cond.parameter = c.FindParameter(param)) < 0)
                return fail(fmt::format("no parameter \"{}\"", param));
            if (!Read(cj, "mode", mode) || !Mode(mode)) return fail(fmt::format("unknown mode \"{}\"", mode));
            cond.mode = *Mode(mode);
            if (!Read(cj, "value", cond.threshold)) return fail("bad \"value\"");
            auto type = c.parameters[static_cast<std::size_t>(cond.parameter)].type;
            // Triggers and bools take only "if" and "ifNot", numbers only the comparisons, and
            // floats no equality tests. An int condition that omits "mode" keeps the preset "if",
            // so flag is false, flagMode is true and the transition is dropped.
            bool flag = type == AnimatorParameterType::Trigger || type == AnimatorParameterType::Bool;
            bool flagMode = cond.mode == ConditionMode::If || cond.mode == ConditionMode::IfNot;
            if (flag != flagMode || (type == AnimatorParameterType::Float && (cond.mode == ConditionMode::Equals || cond.mode == ConditionMode::NotEqual)))
                return fail(fmt::format("mode \"{}\" does not apply to parameter \"{}\"", mode, param));
            t.conditions.push_back(cond);
        }
    }
    // With neither, it would fire every frame.
    if (t.conditions.empty() && !t.exitTime) return fail("it has neither conditions nor an exit time");
    return t;
}

}  // namespace

int AnimatorLayer::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// The pointer refers into `clips` and holds only while that vector does not grow. When two clips
// share a name the first is found.
const AnimationClip* AnimatorController::FindClip(std::string_view name) const {
    for (const auto& c : clips)
        if (c.name() == name) return &c;
    return nullptr;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// Length of the clip itself; the state's speed is not applied. The state must belong to this
// controller, as its clip index is used unchecked.
float AnimatorController::StateLength(const AnimatorState& state) const {
    return state.clip >= 0 ? clips[static_cast<std::size_t>(state.clip)].length() : 0.f;
}

std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const Json& json) {
    if (!json.is_object()) {
        LogError(fmt::format("{} a controller must be a JSON object", kWhere));
        return nullptr;
    }
    // A list may be absent, so an empty object yields a controller without layers.
    for (const char* key : {"clips", "parameters", "layers"}) {
        if (json.contains(key) && !json[key].is_array()) {
            LogError(fmt::format("{} \"{}\" is not a list", kWhere, key));
            return nullptr;
        }
    }
    auto c = std::make_shared<AnimatorController>();
    if (json.contains("clips"))
        for (const auto& cj : json["clips"])
            if (auto clip = AnimationClip::FromJson(cj)) c->clips.push_back(std::move(*clip));

    if (json.contains("parameters")) {
        for (const auto& pj : json["parameters"]) {
            AnimatorParameter p;
            std::string type;
            if (!pj.is_object() || !Read(pj, "name", p.name) || p.name.empty() || !Read(pj, "type", type) || !ParameterType(type)) {
                LogWarning(fmt::format("{} a parameter without a name or a known type dropped", kWhere));
                continue;
            }
            p.type = *ParameterType(type);
            if (pj.contains("default")) {
                const Json& d = pj["default"];
                if (d.is_boolean())
                    p.defaultValue = d.get<bool>() ? 1.f : 0.f;
                else if (!JsonNumberFits(d, p.defaultValue))
                    LogWarning(fmt::format("{} parameter \"{}\": bad \"default\"", kWhere, p.name));
            }
            // Lookups stop at the first match, so a second parameter of this name could never be
            // reached.
            if (c->FindParameter(p.name) >= 0) {
                LogWarning(fmt::format("{} parameter \"{}\" declared twice; the first kept", kWhere, p.name));
                continue;
            }
            c->parameters.push_back(std::move(p));
        }
    }

    if (json.contains("layers")) {
        for (const auto& lj : json["layers"]) {
            if (!lj.is_object()) {
                LogWarning(fmt::format("{} a layer that is not an object dropped", kWhere));
                continue;
            }
            AnimatorLayer layer;
            if (!Read(lj, "name", layer.name)) LogWarning(fmt::format("{} a layer's \"name\" is not text", kWhere));
            if (!Read(lj, "weight", layer.weight)) LogWarning(fmt::format("{} layer \"{}\": bad \"weight\"", kWhere, layer.name));
            const Json* states = lj.contains("states") && lj["states"].is_array() ? &lj["states"] : nullptr;
            // States first, so transitions may name any of them.
            std::vector<const Json*> kept;  // the JSON of each kept state, by state index
            if (states) {
                for (const auto& sj : *states) {
                    AnimatorState s;
                    std::string clip;
                    if (!sj.is_object() || !Read(sj, "name", s.name) || s.name.empty() || layer.FindState(s.name) >= 0) {
                        LogWarning(fmt::format("{} layer \"{}\": a state without a name, or named twice, dropped", kWhere, layer.name));
                        continue;
                    }
                    if (!Read(sj, "speed", s.speed)) LogWarning(fmt::format("{} state \"{}\": bad \"speed\"", kWhere, s.name));
                    if (!Read(sj, "clip", clip)) LogWarning(fmt::format("{} state \"{}\": \"clip\" is not text", kWhere, s.name));
                    if (!clip.empty()) {
                        const AnimationClip* found = c->FindClip(clip);
                        if (!found) {
                            LogWarning(fmt::format("{} state \"{}\": no clip \"{}\"", kWhere, s.name, clip));
                        } else {
                            // The distance from the start of the vector is the index: the second
                            // clip gives 1. It stays right because `clips` is complete by now.
                            s.clip = static_cast<int>(found - c->clips.data());
                            s.loop = found->loop();
                        }
                    }
                    // Must follow the clip lookup: the clip's loop setting is the default and
                    // "loop" overrides it. A looping clip with "loop": false ends up not looping.
                    if (!Read(sj, "loop", s.loop)) LogWarning(fmt::format("{} state \"{}\": \"loop\" is not a bool", kWhere, s.name));
                    // Both vectors grow together, so a dropped state shifts neither against the
                    // other.
                    layer.states.push_back(std::move(s));
                    kept.push_back(&sj);
                }
            }
            // `states` no longer grows here, so the reference to a state stays valid while its
            // transitions are added.
            for (std::size_t i = 0; i < kept.size(); ++i) {
                const Json& sj = *kept[i];
                auto& state = layer.states[i];
                if (!sj.contains("transitions")) continue;
                if (!sj["transitions"].is_array()) {
                    LogWarning(fmt::format("{} state \"{}\": \"transitions\" is not a list", kWhere, state.name));
                    continue;
                }
                for (const auto& tj : sj["transitions"])
                    if (auto t = ParseTransition(tj, *c, layer, state.name)) state.transitions.push_back(*t);
            }
            if (lj.contains("anyState") && lj["anyState"].is_array())
                for (const auto& tj : lj["anyState"])
                    if (auto t = ParseTransition(tj, *c, layer, "any state")) layer.anyState.push_back(*t);
            std::string defaultState;
            Read(lj, "defaultState", defaultState);
            // Falls back to the first state. With states Idle and Open, "Open" gives 1, while an
            // unknown name warns and leaves 0.
            layer.defaultState = layer.states.empty() ? -1 : 0;
            if (!defaultState.empty()) {
                int index = layer.FindState(defaultState);
                if (index < 0)
                    LogWarning(fmt::format("{} layer \"{}\": no default state \"{}\"", kWhere, layer.name, defaultState));
                else
                    layer.defaultState = index;
            }
            c->layers.push_back(std::move(layer));
        }
    }
    return c;
}

}  // namespace engine
