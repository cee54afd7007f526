#pragma once
// A stand-in for a 2D skeletal animation: named animations with durations, tracks that play one
// each, a tint colour, and a complete event. It animates no bones; screens only need to start
// animations, fade the colour and learn when an animation completes.
//
// Property "animations" is a JSON object of durations in seconds: {"animation": 1.2, "idle": 2}.
// "startingAnimation" (with "startingLoop") is set on track 0 when the component wakes.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/anim/IColorTarget.h"
#include "engine/core/Component.h"
#include "engine/core/OwnedEvent.h"
#include "engine/core/Properties.h"

namespace engine {

class SkeletonAnimation : public Component, public IColorTarget {
public:
    static constexpr std::string_view kTypeName = "SkeletonAnimation";

    float timeScale = 1;
    std::string startingAnimation;
    bool startingLoop = false;

    static void Describe(Properties<SkeletonAnimation>& p);

    // Starts an animation on a track from its start. An unknown name logs a warning and plays as
    // an animation of length 0, so it completes at the next update. Returns whether it was known.
    bool SetAnimation(int track, std::string_view name, bool loop);
    void ClearTrack(int track);

    // "" when the track plays nothing.
    std::string AnimationName(int track = 0) const;
    float TrackTime(int track = 0) const;
    // The animation has played its whole length at least once.
    bool IsComplete(int track = 0) const;

    Color GetColor() const override { return color_; }
    void SetColor(const Color& color) override { color_ = color; }

    // Called with the track and the animation's name each time an animation completes (each loop
    // of a looping one). Dropped, uncalled, once the owner is dead. Returns a handle for Remove.
    int AddCompleteListener(OwnerToken owner, std::function<void(int track, const std::string& animation)> onComplete);
    void RemoveCompleteListener(int handle);

protected:
    void Awake() override;
    void Update() override;

private:
    struct TrackEntry {
        std::string animation;
        float duration = 0;
        float time = 0;
        bool loop = false;
        int completions = 0;  // complete events already sent
    };
    void EnsureLoaded();
    const TrackEntry* Track(int track) const;
    void NotifyComplete(int track, const std::string& animation);

    Json animationsData_;
    bool loaded_ = false;
    Color color_ = Color::White();
    std::map<std::string, float, std::less<>> durations_;
    std::map<int, TrackEntry> tracks_;
    OwnedEvent<int, const std::string&> completeListeners_;
};

}  // namespace engine
