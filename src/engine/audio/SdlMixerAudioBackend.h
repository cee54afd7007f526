#pragma once
// Sound through SDL_mixer. Opening the device may fail (no sound card, as on a build machine):
// the backend then says so once and runs without a device, keeping the same clock as
// NullAudioBackend, so the game behaves the same. SDL_AUDIODRIVER=dummy gives a device that
// plays into nothing.
#include <memory>
#include <string_view>

#include "engine/audio/AudioBackend.h"

namespace engine {

class SdlMixerAudioBackend final : public AudioBackend {
public:
    SdlMixerAudioBackend();
    ~SdlMixerAudioBackend() override;

    std::string_view name() const override { return deviceOpen() ? "sdl_mixer" : "sdl_mixer (no device)"; }
    bool deviceOpen() const;
    // Voices the device is playing right now (it may lag the clock by a buffer); for tests.
    int deviceVoices() const;

protected:
    void DeviceStart(VoiceId voice, const AudioClip& clip, const VoiceParams& params) override;
    void DeviceStop(VoiceId voice) override;
    void DevicePause(VoiceId voice) override;
    void DeviceResume(VoiceId voice) override;
    void DeviceParams(VoiceId voice, const VoiceParams& params) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
