/*
 * Times named animations on numbered tracks and reports when they complete, without posing
 * anything. Durations come from the "animations" property, loaded on first need, and SetAnimation
 * copies one into a track's entry. Update advances the tracks and works out which completions are
 * due, then notifies the listeners in a second pass. Track times are never wrapped, so they count
 * from the start of the animation across all its loops.
 */
#include "engine/anim/SkeletonAnimation.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/json/JsonNumber.h"
#include "engine/log/Log.h"
#include "engine/loop/Time.h"

namespace engine {

void SkeletonAnimation::Describe(Properties<SkeletonAnimation>& p) {
    p.Data("animations", &SkeletonAnimation::animationsData_)
        .String("startingAnimation", &SkeletonAnimation::startingAnimation)
        .Bool("startingLoop", &SkeletonAnimation::startingLoop)
        .Float("timeScale", &SkeletonAnimation::timeScale)
        .Colour("color", &SkeletonAnimation::color_);
}

void SkeletonAnimation::EnsureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    if (animationsData_.is_null()) return;
    if (!animationsData_.is_object()) {
        LogError(fmt::format("[SkeletonAnimation.Awake] \"{}\": \"animations\" is not an object of durations", gameObject().name()));
        return;
    }
    for (const auto& [name, seconds] : animationsData_.items()) {
        float duration = 0;
        // Zero is accepted as a duration; a negative one or a value that does not fit a float
        // skips this animation and keeps the rest.
        if (!JsonNumberFits(seconds, duration) || duration < 0) {
            LogWarning(fmt::format("[SkeletonAnimation.Awake] \"{}\": animation \"{}\" has no duration in seconds", gameObject().name(), name));
            continue;
        }
        durations_.emplace(name, duration);
    }
}

void SkeletonAnimation::Awake() {
    EnsureLoaded();
    if (!startingAnimation.empty()) SetAnimation(0, startingAnimation, startingLoop);
}

bool SkeletonAnimation::SetAnimation(int track, std::string_view name, bool loop) {
    EnsureLoaded();
    auto it = durations_.find(name);
    if (it == durations_.end())
        LogWarning(fmt::format("[SkeletonAnimation.SetAnimation] \"{}\" has no animation \"{}\"", gameObject().name(), name));
    // A new entry starts with zero time and completions, so setting the same name again restarts
    // it. The entry it replaces sends no complete event.
    TrackEntry e;
    e.animation = std::string(name);
    e.duration = it == durations_.end() ? 0.f : it->second;
    e.loop = loop;
    tracks_[track] = e;
    return it != durations_.end();
}

void SkeletonAnimation::ClearTrack(int track) { tracks_.erase(track); }

const SkeletonAnimation::TrackEntry* SkeletonAnimation::Track(int track) const {
    auto it = tracks_.find(track);
    return it == tracks_.end() ? nullptr : &it->second;
}

std::string SkeletonAnimation::AnimationName(int track) const {
    const TrackEntry* e = Track(track);
    return e ? e->animation : std::string();
}

float SkeletonAnimation::TrackTime(int track) const {
    const TrackEntry* e = Track(track);
    return e ? e->time : 0.f;
}

bool SkeletonAnimation::IsComplete(int track) const {
    const TrackEntry* e = Track(track);
    // Stays true for a looping animation after its first loop. With a duration of 0 it is true as
    // soon as the animation is set, before the complete event goes out.
    return e && e->time >= e->duration;
}

int SkeletonAnimation::AddCompleteListener(OwnerToken owner, std::function<void(int, const std::string&)> onComplete) {
    return static_cast<int>(completeListeners_.Add(std::move(owner), std::move(onComplete)));
}

void SkeletonAnimation::RemoveCompleteListener(int handle) {
    // Zero and negative handles are ignored; cast to unsigned, a negative one would become a huge
    // id.
    if (handle > 0) completeListeners_.Remove(static_cast<std::uint64_t>(handle));
}

void SkeletonAnimation::NotifyComplete(int track, const std::string& animation) {
    // A listener may destroy this object; the ones after it then hear nothing from it.
    completeListeners_.InvokeWhile([this] { return IsAlive(); }, track, animation);
}

void SkeletonAnimation::Update() {
    float dt = Time::deltaTime() * timeScale;
    // Completions are gathered first and sent after the loop, because a listener may call
    // SetAnimation or ClearTrack and change tracks_ while it is being walked.
    std::vector<std::pair<int, std::string>> completed;
    for (auto& [track, e] : tracks_) {
        e.time += dt;
        // A length-0 animation completes once; a looping one completes at the end of every loop.
        int due = e.duration <= 0 ? 1 : static_cast<int>(std::floor(e.time / e.duration));
        // A looping animation may owe several events after a long frame: with duration 0.5 and
        // time 1.3, due is 2, so both are sent if none were before. Others are capped at one,
        // however far their time runs on.
        if (!e.loop || e.duration <= 0) due = std::min(due, 1);
        for (; e.completions < due; ++e.completions) completed.emplace_back(track, e.animation);
    }
    for (const auto& [track, animation] : completed) {
        // A listener of an earlier completion may have destroyed this component, so the rest are
        // dropped.
        if (!IsAlive()) return;
        NotifyComplete(track, animation);
    }
}

}  // namespace engine
