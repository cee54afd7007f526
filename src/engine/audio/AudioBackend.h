#pragma once
// What plays sounds. Every backend keeps the same clock of its voices: a voice plays for its
// clip's length of the time handed to Update (the loop's per-frame system passes the unscaled
// frame time, as sound does not slow down with the game's time scale), then ends unless it
// loops. So whether a sound is still playing reads the same with a device and without one;
// a device backend only mirrors the voices onto the speakers.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/ScopedCurrent.h"

namespace engine {

using VoiceId = std::uint64_t;  // 0 is never a voice

struct VoiceParams {
    float volume = 1.f;  // 0..1
    bool mute = false;
    bool loop = false;
    bool operator==(const VoiceParams&) const = default;
};

class AudioBackend {
public:
    AudioBackend();
    virtual ~AudioBackend();
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;

    virtual std::string_view name() const = 0;

    // 0 (nothing plays) without a clip or for an empty one.
    VoiceId Play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& params);
    void Stop(VoiceId voice);
    void Pause(VoiceId voice);
    void Resume(VoiceId voice);
    void SetParams(VoiceId voice, const VoiceParams& params);

    // False once stopped or ended, and while paused.
    bool IsPlaying(VoiceId voice) const;
    // Seconds into the clip (0 for a voice that is gone).
    float Time(VoiceId voice) const;
    int voiceCount() const { return static_cast<int>(voices_.size()); }

    // Advances every voice that is not paused by dt seconds; voices that reach their clip's end
    // without looping end.
    void Update(float dt);

    // Tells this backend from any other, also from one made later at the same address.
    std::uint64_t serial() const { return serial_; }

    // The installed backend, or a shared null backend while none is (the app context installs
    // its own; a backend destroyed while installed uninstalls itself).
    static AudioBackend& Current();
    static void SetCurrent(AudioBackend* backend);

protected:
    // The device side of each change, after the clock's own bookkeeping.
    virtual void DeviceStart(VoiceId, const AudioClip&, const VoiceParams&) {}
    virtual void DeviceStop(VoiceId) {}
    virtual void DevicePause(VoiceId) {}
    virtual void DeviceResume(VoiceId) {}
    virtual void DeviceParams(VoiceId, const VoiceParams&) {}

private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        VoiceParams params;
        double time = 0;
        bool paused = false;
    };
    std::map<VoiceId, Voice> voices_;
    VoiceId nextVoice_ = 1;
    std::uint64_t serial_;
};

// Guards read the installed backend itself, not the shared null one that stands in for none.
template <>
struct CurrentSlot<AudioBackend> {
    static AudioBackend* Get();
    static void Set(AudioBackend* backend);
};

// No device: the clock alone, and a record of what was asked, for tests.
class NullAudioBackend final : public AudioBackend {
public:
    // Stop also stands for a voice that reached its end.
    enum class Event { Play, Stop, Pause, Resume, Params };
    struct Record {
        Event event;
        VoiceId voice;
        std::string clip;    // the clip's name (Play only)
        VoiceParams params;  // Play and Params
    };

    std::string_view name() const override { return "null"; }
    const std::vector<Record>& records() const { return records_; }
    void ClearRecords() { records_.clear(); }

protected:
    void DeviceStart(VoiceId v, const AudioClip& clip, const VoiceParams& p) override {
        records_.push_back({Event::Play, v, clip.name(), p});
    }
    void DeviceStop(VoiceId v) override { records_.push_back({Event::Stop, v, {}, {}}); }
    void DevicePause(VoiceId v) override { records_.push_back({Event::Pause, v, {}, {}}); }
    void DeviceResume(VoiceId v) override { records_.push_back({Event::Resume, v, {}, {}}); }
    void DeviceParams(VoiceId v, const VoiceParams& p) override { records_.push_back({Event::Params, v, {}, p}); }

private:
    std::vector<Record> records_;
};

}  // namespace engine
