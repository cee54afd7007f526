/*
 * Turns clip JSON into keyframe tracks and poses objects from them. Parsing checks and sorts the
 * keys, so that evaluation can search them by time. Evaluating a clip resolves each track's path
 * below a root and collects the values into a pose; poses may then be blended, and ApplyPose
 * finally writes them to transforms, colours and active flags. Values of every property travel as
 * a Vector4, whose meaning depends on the track's property. A pose holds plain pointers to objects
 * and tracks, so the clip has to outlive it.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/IColorTarget.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/json/JsonNumber.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// The match is exact and case-sensitive; "Position" counts as unknown, and ParseTrack then drops
// the track.
std::optional<ClipProperty> PropertyFromName(std::string_view name) {
    if (name == "position") return ClipProperty::Position;
    if (name == "rotation") return ClipProperty::Rotation;
    if (name == "scale") return ClipProperty::Scale;
    if (name == "localEulerAngles") return ClipProperty::LocalEulerAngles;
    if (name == "color") return ClipProperty::Color;
    if (name == "alpha") return ClipProperty::Alpha;
    if (name == "active") return ClipProperty::Active;
    return std::nullopt;
}

// The Quaternion constructor takes w first while the Vector4 form keeps it last, so conversions
// should go through this pair.
Quaternion ToQuat(const Vector4& v) { return Quaternion(v.w, v.x, v.y, v.z); }
Vector4 FromQuat(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
Vector4 FromColor(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// Numbers of a key's value: a number, a bool, or a list of numbers.
std::optional<std::vector<float>> Numbers(Json v) {
    std::vector<float> out;
    if (v.is_boolean()) return std::vector<float>{v.get<bool>() ? 1.f : 0.f};
    // A lone number is wrapped into a list of one, so 0.5 and [0.5] read alike; this is why `v` is
    // taken by value.
    if (v.is_number()) v = Json::array({v});
    if (!v.is_array()) return std::nullopt;
    for (const auto& n : v) {
        float f = 0;
        // One entry that is no number, or does not fit a float, refuses the whole value.
        if (!JsonNumberFits(n, f)) return std::nullopt;
        out.push_back(f);
    }
    return out;
}

// Checks that the count of numbers suits the property and fills unused components with 0. An empty
// list fits no property.
std::optional<Vector4> KeyValue(ClipProperty property, const std::vector<float>& n) {
    switch (property) {
        case ClipProperty::Position:
        case ClipProperty::Scale:
        case ClipProperty::LocalEulerAngles:
            if (n.size() != 3) return std::nullopt;
            return Vector4(n[0], n[1], n[2], 0);
        case ClipProperty::Rotation:
            if (n.size() == 3) return FromQuat(math::Euler({n[0], n[1], n[2]}));
            if (n.size() != 4) return std::nullopt;
            // The JSON order is x, y, z, w. Normalizing means a key need not have unit length: [0,
            // 0, 0, 2] becomes [0, 0, 0, 1].
            return FromQuat(glm::normalize(Quaternion(n[3], n[0], n[1], n[2])));
        case ClipProperty::Color:
            if (n.size() != 3 && n.size() != 4) return std::nullopt;
            // A colour of three numbers is opaque.
            return Vector4(n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.f);
        case ClipProperty::Alpha:
        case ClipProperty::Active:
            if (n.size() != 1) return std::nullopt;
            return Vector4(n[0], 0, 0, 0);
    }
    return std::nullopt;
}

// One bad key drops the whole track, not just that key. A track that is returned has at least one
// key, which FromJson relies on when it reads the last time.
std::optional<ClipTrack> ParseTrack(const Json& j, std::string_view clipName, std::size_t index) {
    auto fail = [&](std::string_view why) {
        LogWarning(fmt::format("[AnimationClip.FromJson] clip \"{}\": track {} dropped: {}", clipName, index, why));
        return std::nullopt;
    };
    if (!j.is_object()) return fail("not an object");
    ClipTrack track;
    if (j.contains("path")) {
        if (!j["path"].is_string()) return fail("\"path\" is not text");
        track.path = j["path"].get<std::string>();
    }
    if (j.contains("component")) {
        if (!j["component"].is_string()) return fail("\"component\" is not text");
        track.component = j["component"].get<std::string>();
    }
    if (!j.contains("property") || !j["property"].is_string()) return fail("no \"property\"");
    auto property = PropertyFromName(j["property"].get<std::string>());
    if (!property) return fail(fmt::format("unknown property \"{}\"", j["property"].get<std::string>()));
    track.property = *property;
    if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) return fail("no \"keys\"");

    std::vector<std::pair<float, Vector4>> keys;
    for (const auto& k : j["keys"]) {
        float t = 0;
        if (!k.is_object() || !k.contains("t") || !JsonNumberFits(k["t"], t) || !k.contains("v"))
            return fail("a key lacks \"t\" or \"v\"");
        auto numbers = Numbers(k["v"]);
        auto value = numbers ? KeyValue(track.property, *numbers) : std::nullopt;
        if (!value) return fail(fmt::format("a value does not fit \"{}\"", j["property"].get<std::string>()));
        keys.emplace_back(t, *value);
    }
    // Keys may come in any order in the JSON, but Evaluate needs ascending times. The stable sort
    // leaves keys of equal time in their written order, so two keys at one time make a jump from
    // the first to the second.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The two lists run in parallel: times[i] belongs to values[i].
    for (auto& [t, v] : keys) {
        track.times.push_back(t);
        track.values.push_back(v);
    }
    return track;
}

Transform* Resolve(GameObject& root, const std::string& path) {
    if (path.empty() || path == ".") return &root.transform();
    return root.transform().Find(path);
}

// Dead components are passed over. With a name given, only components of that type are considered,
// and one that is no colour target is skipped as well.
IColorTarget* FindColorTarget(GameObject& go, std::string_view component) {
    for (const auto& c : go.components()) {
        if (!c->IsAlive()) continue;
        if (!component.empty() && c->TypeName() != component) continue;
        if (auto* target = dynamic_cast<IColorTarget*>(c.get())) return target;
    }
    return nullptr;
}

// Rotations turn along the sphere, and an active flag cannot be half on, so it switches from a to
// b at t = 0.5. The rest is linear: from 2 to 6 at t = 0.25 gives 3.
Vector4 Blend(ClipProperty property, const Vector4& a, const Vector4& b, float t) {
    switch (property) {
        case ClipProperty::Rotation:
            return FromQuat(math::Slerp(ToQuat(a), ToQuat(b), t));
        case ClipProperty::Active:
            return t < 0.5f ? a : b;
        default:
            return a + (b - a) * t;
    }
}

// The object's value now, for blending a value only one side of a fade animates.
Vector4 Current(const PoseValue& p) {
    Transform& tr = p.target->transform();
    switch (p.track->property) {
        case ClipProperty::Position:
            return Vector4(tr.localPosition(), 0);
        case ClipProperty::Scale:
            return Vector4(tr.localScale(), 0);
        case ClipProperty::LocalEulerAngles:
            return Vector4(tr.localEulerAngles(), 0);
        case ClipProperty::Rotation:
            return FromQuat(tr.localRotation());
        case ClipProperty::Color:
        case ClipProperty::Alpha: {
            IColorTarget* target = FindColorTarget(*p.target, p.track->component);
            // Without a colour target the object counts as white, which also makes its alpha 1.
            Color c = target ? target->GetColor() : Color::White();
            return p.track->property == ClipProperty::Color ? FromColor(c) : Vector4(c.a, 0, 0, 0);
        }
        case ClipProperty::Active:
            return Vector4(p.target->activeSelf() ? 1.f : 0.f, 0, 0, 0);
    }
    return {};
}

void Write(const PoseValue& p, const Vector4& v) {
    Transform& tr = p.target->transform();
    switch (p.track->property) {
        case ClipProperty::Position:
            tr.SetLocalPosition(Vector3(v));
            break;
        case ClipProperty::Scale:
            tr.SetLocalScale(Vector3(v));
            break;
        case ClipProperty::LocalEulerAngles:
            tr.SetLocalEulerAngles(Vector3(v));
            break;
        case ClipProperty::Rotation:
            tr.SetLocalRotation(glm::normalize(ToQuat(v)));
            break;
        case ClipProperty::Color:
        case ClipProperty::Alpha:
            if (IColorTarget* target = FindColorTarget(*p.target, p.track->component)) {
                // The present colour is read first so that an alpha track changes only the alpha
                // and leaves red, green and blue alone.
                Color c = target->GetColor();
                if (p.track->property == ClipProperty::Color)
                    c = Color(v.x, v.y, v.z, v.w);
                else
                    c.a = v.x;
                target->SetColor(c);
            }
            break;
        case ClipProperty::Active: {
            bool on = v.x > 0.5f;
            // SetActive is called only on a real change, not again for each frame in which the
            // flag stays the same.
            if (p.target->activeSelf() != on) p.target->SetActive(on);
            break;
        }
    }
}

// Component names are compared as text, so a track with no component and one naming the first
// target explicitly count as different bindings. So do a colour and an alpha track on the same
// object.
bool SameBinding(const PoseValue& a, const PoseValue& b) {
    return a.target == b.target && a.track->property == b.track->property && a.track->component == b.track->component;
}

}  // namespace

Vector4 ClipTrack::Evaluate(float time) const {
    if (times.empty()) return {};
    if (time <= times.front()) return values.front();
    if (time >= times.back()) return values.back();
    // The two returns above leave only times strictly between the first and last key, so both
    // neighbours exist. upper_bound finds the first key later than `time`: with keys at 0, 1 and
    // 3, time 2 gives b = 2, a = 1 and f = 0.5. A time exactly on a key takes that key as a, with
    // f = 0.
    auto it = std::upper_bound(times.begin(), times.end(), time);
    auto b = static_cast<std::size_t>(it - times.begin());
    std::size_t a = b - 1;
    // Stepped: the earlier key holds until the next one is reached. Blend would already switch
    // halfway between them.
    if (property == ClipProperty::Active) return values[a];
    float span = times[b] - times[a];
    float f = span > 0 ? (time - times[a]) / span : 1.f;
    return Blend(property, values[a], values[b], f);
}

// Every member is optional, so an empty object is a valid clip with no tracks and length 0. A
// top-level member of the wrong type refuses the whole clip, while a bad track costs only itself.
std::optional<AnimationClip> AnimationClip::FromJson(const Json& json) {
    if (!json.is_object()) {
        LogError("[AnimationClip.FromJson] a clip must be a JSON object");
        return std::nullopt;
    }
    AnimationClip clip;
    if (json.contains("name")) {
        if (!json["name"].is_string()) {
            LogError("[AnimationClip.FromJson] \"name\" is not text");
            return std::nullopt;
        }
        clip.name_ = json["name"].get<std::string>();
    }
    if (json.contains("loop")) {
        if (!json["loop"].is_boolean()) {
            LogError(fmt::format("[AnimationClip.FromJson] clip \"{}\": \"loop\" is not a bool", clip.name_));
            return std::nullopt;
        }
        clip.loop_ = json["loop"].get<bool>();
    }
    if (json.contains("tracks")) {
        if (!json["tracks"].is_array()) {
            LogError(fmt::format("[AnimationClip.FromJson] clip \"{}\": \"tracks\" is not a list", clip.name_));
            return std::nullopt;
        }
        // Counts dropped tracks too, so the number in a warning is the track's position in the
        // JSON list.
        std::size_t index = 0;
        for (const auto& t : json["tracks"])
            if (auto track = ParseTrack(t, clip.name_, index++)) clip.tracks_.push_back(std::move(*track));
    }
    // Starting at 0 keeps the length from going negative when all keys lie before time 0.
    float lastKey = 0;
    for (const auto& t : clip.tracks_) lastKey = std::max(lastKey, t.times.back());
    clip.length_ = lastKey;
    if (json.contains("length")) {
        float length = 0;
        // An explicit length replaces the last key's time, whether longer or shorter. Keys up to
        // 0.8 with length 1 hold the end pose for the last 0.2 seconds. Writing the test as
        // !(length >= 0) also turns away NaN.
        if (!JsonNumberFits(json["length"], length) || !(length >= 0)) {
            LogError(fmt::format("[AnimationClip.FromJson] clip \"{}\": \"length\" must be a number of seconds >= 0", clip.name_));
            return std::nullopt;
        }
        clip.length_ = length;
    }
    return clip;
}

// The appended values point at this clip's own tracks, so the clip must not be moved or destroyed
// while `out` is in use. A track whose object or colour target is not there adds nothing.
void AnimationClip::Evaluate(GameObject& root, float time, Pose& out) const {
    for (const auto& track : tracks_) {
        Transform* t = Resolve(root, track.path);
        if (!t || !t->IsAlive()) continue;
        GameObject& go = t->gameObject();
        if ((track.property == ClipProperty::Color || track.property == ClipProperty::Alpha) && !FindColorTarget(go, track.component))
            continue;
        out.push_back({&go, &track, track.Evaluate(time)});
    }
}

void AnimationClip::Sample(GameObject& root, float time) const {
    Pose pose;
    Evaluate(root, time, pose);
    ApplyPose(pose);
}

// Values are written in order, so a later one for the same property wins or blends on top. At
// weight 0.25 a current 2 and a posed 6 give 3; from weight 1 on, the current value is not read.
void ApplyPose(const Pose& pose, float weight) {
    for (const auto& p : pose) {
        if (!p.target->IsAlive()) continue;  // an earlier value's callbacks may have destroyed it
        Write(p, weight >= 1.f ? p.value : Blend(p.track->property, Current(p), p.value, weight));
    }
}

// Values that only one side animates are blended against the live object, so the result depends on
// what has been written to the objects by the time of the call.
Pose BlendPoses(const Pose& from, const Pose& to, float t) {
    Pose out;
    out.reserve(from.size() + to.size());
    std::vector<bool> matched(from.size(), false);
    for (const auto& b : to) {
        PoseValue v = b;
        auto it = std::find_if(from.begin(), from.end(), [&](const PoseValue& a) { return SameBinding(a, b); });
        if (it != from.end()) {
            // Marks the value as dealt with, so the second loop handles only what `from` alone
            // animates.
            matched[static_cast<std::size_t>(it - from.begin())] = true;
            v.value = Blend(b.track->property, it->value, b.value, t);
        } else {
            v.value = Blend(b.track->property, Current(b), b.value, t);
        }
        out.push_back(v);
    }
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (matched[i]) continue;
        PoseValue v = from[i];
        // The outgoing side's weight is 1 - t: at t = 0.25 the value still counts 0.75 against the
        // object's current one, and at t = 1 it has no effect.
        v.value = Blend(v.track->property, Current(v), v.value, 1.f - t);
        out.push_back(v);
    }
    return out;
}

}  // namespace engine
