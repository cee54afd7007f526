/*
 * Keeps the table of voices behind every audio backend. Play adds an entry, Update moves its time
 * on, and Stop, called directly or by Update at a clip's end, removes it. Changes reach the table
 * before the matching Device hook runs, and calls that change nothing skip the hook.
 */
#include "engine/audio/AudioBackend.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
AudioBackend* gInstalled = nullptr;
std::uint64_t gNextSerial = 1;
}  // namespace

AudioBackend::AudioBackend() : serial_(gNextSerial++) {}

AudioBackend::~AudioBackend() {
    if (gInstalled == this) gInstalled = nullptr;
}

AudioBackend& AudioBackend::Current() {
    if (gInstalled) return *gInstalled;
    static NullAudioBackend fallback;
    return fallback;
}

void AudioBackend::SetCurrent(AudioBackend* backend) { gInstalled = backend; }
AudioBackend* CurrentSlot<AudioBackend>::Get() { return gInstalled; }
void CurrentSlot<AudioBackend>::Set(AudioBackend* backend) { gInstalled = backend; }

VoiceId AudioBackend::Play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& params) {
    if (!clip || clip->samples() == 0) return 0;
    // Ids count up and are not reused within a backend, so a stale id finds no entry and later
    // calls on it do nothing.
    const VoiceId id = nextVoice_++;
    voices_[id] = Voice{clip, params, 0, false};
    DeviceStart(id, *clip, params);
    return id;
}

void AudioBackend::Stop(VoiceId voice) {
    if (voices_.erase(voice)) DeviceStop(voice);
}

void AudioBackend::Pause(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end() || it->second.paused) return;
    it->second.paused = true;
    DevicePause(voice);
}

void AudioBackend::Resume(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end() || !it->second.paused) return;
    it->second.paused = false;
    DeviceResume(voice);
}

void AudioBackend::SetParams(VoiceId voice, const VoiceParams& params) {
    auto it = voices_.find(voice);
    if (it == voices_.end() || it->second.params == params) return;
    it->second.params = params;
    DeviceParams(voice, params);
}

bool AudioBackend::IsPlaying(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && !it->second.paused;
}

float AudioBackend::Time(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0.f : static_cast<float>(it->second.time);
}

void AudioBackend::Update(float dt) {
    // The negated test refuses NaN along with zero and negative steps.
    if (!(dt > 0)) return;
    std::vector<VoiceId> ended;
    for (auto& [id, v] : voices_) {
        if (v.paused) continue;
        const double length = v.clip->length();
        v.time += dt;
        if (v.time < length) continue;
        // The overshoot carries into the next round: a 2 s clip at 1.9 s stepped by 0.3 continues
        // at 0.2 s.
        if (v.params.loop)
            v.time = std::fmod(v.time, length);
        else
            ended.push_back(id);
    }
    // Stop erases from voices_, which would invalidate the iterator if called inside the loop
    // above.
    for (VoiceId id : ended) Stop(id);
}

}  // namespace engine
