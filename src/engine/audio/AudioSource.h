#pragma once
// Plays a clip through the current audio backend. Volume and mute apply at once to what is
// playing. With playOnAwake the clip starts whenever the source becomes enabled and active;
// disabling or destroying the source stops it.
#include <memory>
#include <string_view>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Properties.h"

namespace engine {

class AudioSource : public Component {
public:
    static constexpr std::string_view kTypeName = "AudioSource";

    bool playOnAwake = true;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // Another clip stops what is playing.
    void SetClip(std::shared_ptr<AudioClip> clip);
    bool loop() const { return params_.loop; }
    void SetLoop(bool loop);
    float volume() const { return params_.volume; }
    void SetVolume(float volume);  // clamped to 0..1
    bool mute() const { return params_.mute; }
    void SetMute(bool mute);

    // From the start, also when already playing or paused. Nothing plays without a clip.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const;
    // Seconds into the clip while playing or paused, else 0.
    float time() const;

    static void Describe(Properties<AudioSource>& p);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // The voice, when it belongs to the backend installed now.
    VoiceId LiveVoice() const;
    void PushParams();

    std::shared_ptr<AudioClip> clip_;
    VoiceParams params_;
    VoiceId voice_ = 0;
    std::uint64_t backendSerial_ = 0;
};

// Marks the object that hears; the desktop mixes every source to one output, so it holds no
// state of its own.
class AudioListener : public Component {
public:
    static constexpr std::string_view kTypeName = "AudioListener";
};

}  // namespace engine
