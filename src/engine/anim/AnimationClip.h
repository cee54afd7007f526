#pragma once
// Keyframed tracks on the objects below a root, read from JSON:
//
//   {"name": "open", "length": 1.0, "loop": false,
//    "tracks": [{"path": "Child/Sub", "property": "position", "keys": [{"t": 0, "v": [0, 0, 0]}, ...]}]}
//
// Properties: position, scale, localEulerAngles (3 numbers, local space), rotation (a quaternion
// [x, y, z, w] or Euler degrees [x, y, z], interpolated spherically), color ([r, g, b(, a)]),
// alpha (one number), active (a number or bool, stepped: the last key at or before the time
// holds). Values between keys are interpolated linearly; before the first and after the last key
// the end key holds. "path" "" is the root itself. Colour tracks act on the first IColorTarget
// component of the object, or on the one whose type name a track's optional "component" gives;
// paths and components that do not exist are skipped silently.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/json/Json.h"

namespace engine {

class GameObject;

enum class ClipProperty { Position, Rotation, Scale, LocalEulerAngles, Color, Alpha, Active };

struct ClipTrack {
    std::string path;
    ClipProperty property = ClipProperty::Position;
    std::string component;     // colour tracks: the IColorTarget's type name, "" for the first one
    std::vector<float> times;  // ascending
    std::vector<Vector4> values;  // rotations as (x, y, z, w)
    Vector4 Evaluate(float time) const;
};

// One animated value resolved to its object; valid only during the call that produced it.
struct PoseValue {
    GameObject* target = nullptr;
    const ClipTrack* track = nullptr;
    Vector4 value{0, 0, 0, 0};
};
using Pose = std::vector<PoseValue>;

class AnimationClip {
public:
    // Parses a clip; logs and returns nothing when the JSON is not a clip. Bad tracks are
    // dropped with a warning and the rest kept.
    static std::optional<AnimationClip> FromJson(const Json& json);

    const std::string& name() const { return name_; }
    float length() const { return length_; }
    bool loop() const { return loop_; }
    const std::vector<ClipTrack>& tracks() const { return tracks_; }

    // Poses the objects below `root` at `time` seconds (clamped to the keys; looping is the
    // player's business).
    void Sample(GameObject& root, float time) const;
    // The same values without applying them, appended to `out`.
    void Evaluate(GameObject& root, float time, Pose& out) const;

private:
    std::string name_;
    float length_ = 0;
    bool loop_ = false;
    std::vector<ClipTrack> tracks_;
};

// Applies a pose; with weight below 1 each value is blended from the object's current value.
void ApplyPose(const Pose& pose, float weight = 1.f);
// A pose between two: values both animate are blended by `t` (0 = from, 1 = to); a value only one
// side animates is blended from the object's current value by that side's weight.
Pose BlendPoses(const Pose& from, const Pose& to, float t);

}  // namespace engine
