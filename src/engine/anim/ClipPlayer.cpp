/*
 * Plays named animation clips on the component's object, keeping an Entry per clip with its
 * position, direction and playing flag. The public calls load the "clips" property on first use,
 * so they need not wait for Awake. Start clears the other playing flags and sets one, then Update
 * advances that entry and samples its pose until the clip ends or is stopped.
 */
#include "engine/anim/ClipPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/loop/Time.h"

namespace engine {

void ClipPlayer::Describe(Properties<ClipPlayer>& p) { p.Data("clips", &ClipPlayer::clipsData_); }

void ClipPlayer::Awake() { EnsureLoaded(); }

void ClipPlayer::EnsureLoaded() {
    if (loaded_) return;
    // Set before the clips are added, because AddClip calls back into this method and would
    // otherwise recurse without end.
    loaded_ = true;
    if (clipsData_.is_null()) return;
    if (!clipsData_.is_array()) {
        LogError(fmt::format("[ClipPlayer.Awake] \"{}\": \"clips\" is not a list", gameObject().name()));
        return;
    }
    for (const auto& j : clipsData_)
        if (auto clip = AnimationClip::FromJson(j)) AddClip(std::move(*clip));
}

void ClipPlayer::AddClip(AnimationClip clip) {
    // The listed clips go in first, so one added by code replaces a listed clip of the same name
    // and not the other way round.
    EnsureLoaded();
    for (auto& e : entries_) {
        if (e.clip.name() == clip.name()) {
            // A fresh Entry also resets time, speed and the playing flag, so replacing a clip that
            // is playing stops it. Its place in the order stays.
            e = Entry{std::move(clip)};
            return;
        }
    }
    entries_.push_back(Entry{std::move(clip)});
}

// A null method makes a miss silent, for callers that merely ask. The pointer leads into entries_,
// so an AddClip that grows the vector can invalidate it.
ClipPlayer::Entry* ClipPlayer::Find(std::string_view name, const char* method) {
    EnsureLoaded();
    for (auto& e : entries_)
        if (e.clip.name() == name) return &e;
    if (method) LogWarning(fmt::format("[ClipPlayer.{}] \"{}\" has no clip \"{}\"", method, gameObject().name(), name));
    return nullptr;
}

const AnimationClip* ClipPlayer::GetClip(std::string_view name) {
    Entry* e = Find(name, nullptr);
    return e ? &e->clip : nullptr;
}

std::vector<std::string> ClipPlayer::clipNames() {
    EnsureLoaded();
    std::vector<std::string> out;
    for (const auto& e : entries_) out.push_back(e.clip.name());
    return out;
}

bool ClipPlayer::Start(std::string_view name, bool backwards, const char* method) {
    Entry* entry = Find(name, method);
    // An unknown name returns before any flag is touched, so the current clip plays on.
    if (!entry) return false;
    for (auto& e : entries_) e.playing = false;
    entry->playing = true;
    entry->speed = backwards ? -1.f : 1.f;
    entry->time = backwards ? entry->clip.length() : 0.f;
    // Shows the first pose now instead of at the next Update; an inactive player just records its
    // state.
    if (isActiveAndEnabled()) entry->clip.Sample(gameObject(), entry->time);
    return true;
}

bool ClipPlayer::Play(std::string_view name) { return Start(name, false, "Play"); }
bool ClipPlayer::PlayBackwards(std::string_view name) { return Start(name, true, "PlayBackwards"); }

void ClipPlayer::Stop() {
    EnsureLoaded();
    for (auto& e : entries_) e.playing = false;
}

void ClipPlayer::Stop(std::string_view name) {
    if (Entry* e = Find(name, "Stop")) e->playing = false;
}

bool ClipPlayer::IsPlaying(std::string_view name) {
    Entry* e = Find(name, nullptr);
    return e && e->playing;
}

bool ClipPlayer::isPlaying() {
    EnsureLoaded();
    return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.playing; });
}

float ClipPlayer::GetTime(std::string_view name) {
    Entry* e = Find(name, "GetTime");
    return e ? e->time : 0.f;
}

void ClipPlayer::SetTime(std::string_view name, float seconds) {
    if (Entry* e = Find(name, "SetTime")) e->time = seconds;
}

void ClipPlayer::Sample(std::string_view name, float seconds) {
    if (Entry* e = Find(name, "Sample")) e->clip.Sample(gameObject(), seconds);
}

void ClipPlayer::Update() {
    float dt = Time::deltaTime();
    for (auto& e : entries_) {
        if (!e.playing) continue;
        float length = e.clip.length();
        e.time += dt * e.speed;
        float t = e.time;
        if (e.clip.loop() && length > 0) {
            // Wraps into the clip in both directions: with length 2, time 5 gives 1 and time -0.5
            // gives 1.5. The stored time stays unwrapped.
            t = e.time - std::floor(e.time / length) * length;
        } else if (e.speed > 0 ? e.time >= length : e.time <= 0) {
            // Clamps to the exact end, so a long frame still leaves the clip's last (or first)
            // pose. A looping clip of length 0 also ends here, which keeps the division above from
            // a zero length.
            e.time = t = e.speed > 0 ? length : 0.f;
            e.playing = false;
        }
        e.clip.Sample(gameObject(), t);
        return;  // only one clip plays at a time
    }
}

}  // namespace engine
