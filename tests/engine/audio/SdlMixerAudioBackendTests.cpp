/*
 * Drives the SDL_mixer backend in two settings, SDL's dummy driver and a driver name that cannot
 * open, and expects the same voice timing from both. Each test sets SDL_AUDIODRIVER before it
 * constructs the backend; as locals die in reverse order, the backend is gone before the variable
 * is restored. Playback time moves only by the seconds passed to Update, so a five second clip
 * ends without any waiting.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SdlMixerAudioBackend.h"
#include "support/LogCapture.h"

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // Keeps the name pointer itself, so pass a literal or something that outlives the scope. The
    // old value is copied because setenv may invalidate what getenv returned.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, hadOld_ = true;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (hadOld_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    // Tells a variable that was set but empty from one that was unset, which must be removed
    // again.
    bool hadOld_ = false;
};

// A mono sawtooth: i % 50 climbs from 0 to 49, giving samples from -10000 to 9600, and 22050 / 50
// repeats it 441 times a second.
std::shared_ptr<engine::AudioClip> Tone(float seconds) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * 22050));
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i % 50) * 400 - 10000);
    return engine::AudioClip::Create("tone", 22050, 1, std::move(samples));
}

TEST(SdlMixerAudioBackendTest, PlaysIntoTheDummyDevice) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    engine::SdlMixerAudioBackend backend;
    if (!backend.deviceOpen()) GTEST_SKIP() << "SDL's dummy audio driver did not open";
    EXPECT_EQ(backend.name(), "sdl_mixer");
    auto clip = Tone(5);
    const engine::VoiceId voice = backend.Play(clip, {0.5f, false, false});
    ASSERT_NE(voice, 0u);
    EXPECT_TRUE(backend.IsPlaying(voice));
    EXPECT_EQ(backend.deviceVoices(), 1);
    backend.SetParams(voice, {1.f, true, false});
    backend.Pause(voice);
    backend.Resume(voice);
    // The game's clock, not the device's, ends it.
    backend.Update(5.1f);
    EXPECT_FALSE(backend.IsPlaying(voice));
    EXPECT_EQ(backend.deviceVoices(), 0);
    // A clip that goes away takes its converted copy with it; a new one plays.
    clip.reset();
    const engine::VoiceId again = backend.Play(Tone(1), {});
    EXPECT_EQ(backend.deviceVoices(), 1);
    backend.Stop(again);
    EXPECT_EQ(backend.deviceVoices(), 0);
}

TEST(SdlMixerAudioBackendTest, WithoutADeviceItKeepsTimeSilently) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    testing_support::ExpectLog warning(engine::LogLevel::Warning, "[SdlMixerAudioBackend]");
    engine::SdlMixerAudioBackend backend;
    EXPECT_FALSE(backend.deviceOpen());
    EXPECT_EQ(backend.name(), "sdl_mixer (no device)");
    const engine::VoiceId voice = backend.Play(Tone(0.5f), {});
    EXPECT_TRUE(backend.IsPlaying(voice));
    backend.Update(0.4f);
    EXPECT_TRUE(backend.IsPlaying(voice));
    // 0.4 + 0.2 passes the clip's 0.5 seconds, so the voice ends here though no device ever played
    // it.
    backend.Update(0.2f);
    EXPECT_FALSE(backend.IsPlaying(voice));
}

}  // namespace
