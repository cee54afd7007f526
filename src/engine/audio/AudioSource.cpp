/*
 * Plays one clip through the current audio backend, holding at most one voice at a time. Settings
 * live in params_, which Play hands to the new voice and the setters push to a running one. Calls
 * on the voice go through LiveVoice first, so they do nothing once the backend has been replaced.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

namespace engine {

// Voice ids start at 1 in every backend, so voice 3 of an old backend could be another source's
// voice 3 in the new one. Comparing serials rules that out.
VoiceId AudioSource::LiveVoice() const {
    return voice_ && backendSerial_ == AudioBackend::Current().serial() ? voice_ : 0;
}

void AudioSource::PushParams() {
    if (VoiceId v = LiveVoice()) AudioBackend::Current().SetParams(v, params_);
}

// Setting the same clip again leaves it playing; a different one stops the voice and waits for
// Play.
void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::SetLoop(bool loop) {
    params_.loop = loop;
    PushParams();
}

void AudioSource::SetVolume(float volume) {
    params_.volume = std::clamp(volume, 0.f, 1.f);
    PushParams();
}

void AudioSource::SetMute(bool mute) {
    params_.mute = mute;
    PushParams();
}

// Starts from the beginning, even when paused. Without a clip voice_ becomes 0.
void AudioSource::Play() {
    Stop();
    AudioBackend& backend = AudioBackend::Current();
    voice_ = backend.Play(clip_, params_);
    backendSerial_ = backend.serial();
}

void AudioSource::Stop() {
    if (VoiceId v = LiveVoice()) AudioBackend::Current().Stop(v);
    voice_ = 0;
}

void AudioSource::Pause() {
    if (VoiceId v = LiveVoice()) AudioBackend::Current().Pause(v);
}

void AudioSource::UnPause() {
    if (VoiceId v = LiveVoice()) AudioBackend::Current().Resume(v);
}

bool AudioSource::isPlaying() const {
    VoiceId v = LiveVoice();
    return v && AudioBackend::Current().IsPlaying(v);
}

float AudioSource::time() const {
    VoiceId v = LiveVoice();
    return v ? AudioBackend::Current().Time(v) : 0.f;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

// Loop, volume and mute go through their setters, so a volume of 1.5 is stored as 1.
void AudioSource::Describe(Properties<AudioSource>& p) {
    p.Asset("clip", &AudioSource::clip_)
        .Bool("playOnAwake", &AudioSource::playOnAwake)
        .Accessor<bool>(
            "loop", PropKind::Bool, [](const AudioSource& s) { return s.loop(); },
            [](AudioSource& s, const bool& v) { s.SetLoop(v); })
        .Accessor<float>(
            "volume", PropKind::Float, [](const AudioSource& s) { return s.volume(); },
            [](AudioSource& s, const float& v) { s.SetVolume(v); })
        .Accessor<bool>(
            "mute", PropKind::Bool, [](const AudioSource& s) { return s.mute(); },
            [](AudioSource& s, const bool& v) { s.SetMute(v); });
}

}  // namespace engine
