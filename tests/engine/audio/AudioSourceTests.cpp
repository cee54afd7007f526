/*
 * Drives audio sources against a backend that makes no sound but keeps a clock and a record of
 * what it was told. A test creates a source, calls it as game code would, moves time on with Run,
 * then compares the state of the source with the recorded events. The fixture makes its world and
 * its backend current, and the sources reach both that way. Time passes only inside Run, so the
 * results do not depend on the speed of the machine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/core/World.h"

namespace {

using engine::AudioBackend;
using engine::AudioClip;
using engine::AudioSource;
using engine::NullAudioBackend;
using engine::Ref;
using Event = engine::NullAudioBackend::Event;

// A world made current and a null backend installed; `Run` hands time to the backend as the
// loop's per-frame system does.
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<engine::World>();
        worldCurrent_.emplace(world.get());
        world->CreateScene("Audio");
        backendCurrent_.emplace(&backend);
    }
    // The world is torn down while it and the backend are still current, so whatever runs as its
    // objects go away still finds both. The scopes are closed last.
    void TearDown() override {
        world->EndOfFrame();
        world.reset();
        worldCurrent_.reset();
        backendCurrent_.reset();
    }

    // A silent clip of `seconds` at 1000 Hz.
    static std::shared_ptr<AudioClip> Clip(const char* name, float seconds) {
        // The samples are value-initialised to zero, hence the silence. One sample per millisecond
        // makes 0.5 seconds 500 samples, and 0 seconds an empty clip.
        return AudioClip::Create(name, 1000, 1, std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 1000)));
    }
    Ref<AudioSource> Source(std::shared_ptr<AudioClip> clip) {
        auto source = engine::GameObject::Create("source")->AddComponent<AudioSource>();
        // The clip arrives after the component has been added to an active object, so
        // play-on-awake finds nothing to start and the tests call Play themselves.
        source->SetClip(std::move(clip));
        return source;
    }
    void Run(double seconds, float dt = 1.f / 60.f) {
        // The last step is cut to what is left: 0.02 seconds is one step of 1/60 and one of about
        // 0.0033. The 1e-9 keeps rounding from adding a further, tiny step.
        for (double t = 0; t + 1e-9 < seconds; t += dt) backend.Update(static_cast<float>(std::min<double>(dt, seconds - t)));
    }
    std::vector<Event> Events() const {
        std::vector<Event> out;
        for (auto& r : backend.records()) out.push_back(r.event);
        return out;
    }

    NullAudioBackend backend;
    std::unique_ptr<engine::World> world;

private:
    std::optional<engine::ScopedCurrent<engine::World>> worldCurrent_;
    std::optional<engine::ScopedCurrent<AudioBackend>> backendCurrent_;
};

TEST_F(AudioSourceTest, PlaysForTheClipsLengthThenStops) {
    auto source = Source(Clip("a01", 0.5f));
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    Run(0.3);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.3f, 1e-4f);
    // 0.3 + 0.19 is 0.49, just short of the clip's 0.5 seconds; the next 0.02 takes it past the
    // end.
    Run(0.19);
    EXPECT_TRUE(source->isPlaying());
    Run(0.02);
    EXPECT_FALSE(source->isPlaying());
    // A voice that has run out leaves the time at zero, not at the length of the clip.
    EXPECT_EQ(source->time(), 0.f);
    EXPECT_EQ(Events(), (std::vector<Event>{Event::Play, Event::Stop}));
    ASSERT_FALSE(backend.records().empty());
    EXPECT_EQ(backend.records()[0].clip, "a01");
    // Played again, it starts over.
    source->Play();
    Run(0.49);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, LoopKeepsPlayingUntilTheLoopIsTurnedOff) {
    auto source = Source(Clip("BGM02", 0.5f));
    source->SetLoop(true);
    source->Play();
    Run(2.3);
    EXPECT_TRUE(source->isPlaying());
    // 2.3 seconds are four full rounds of 0.5 with 0.3 left over. The tolerance is wider than
    // elsewhere because rounding adds up over some 138 steps.
    EXPECT_NEAR(source->time(), 0.3f, 1e-3f);
    source->SetLoop(false);
    // From 0.3 this reaches 0.45, still inside the round; the 0.1 after it crosses 0.5 and, with
    // the loop off, ends the voice.
    Run(0.15);
    EXPECT_TRUE(source->isPlaying());  // this round plays out
    Run(0.1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, VolumeAndMuteReachThePlayingVoice) {
    auto source = Source(Clip("a01", 1));
    // Set before Play, the volume sends no event of its own; it travels with the Play record.
    source->SetVolume(0.25f);
    source->Play();
    source->SetVolume(0.5f);
    source->SetMute(true);
    source->SetMute(true);  // no change, nothing sent
    source->SetVolume(3.f);
    ASSERT_EQ(Events(), (std::vector<Event>{Event::Play, Event::Params, Event::Params, Event::Params}));
    const auto& r = backend.records();
    EXPECT_EQ(r[0].params.volume, 0.25f);
    EXPECT_FALSE(r[0].params.mute);
    EXPECT_EQ(r[1].params.volume, 0.5f);
    EXPECT_TRUE(r[2].params.mute);
    EXPECT_EQ(r[3].params.volume, 1.f);  // clamped
    EXPECT_EQ(source->volume(), 1.f);
    EXPECT_TRUE(source->isPlaying());  // muted still plays, and keeps time
}

TEST_F(AudioSourceTest, PauseHoldsTheClock) {
    auto source = Source(Clip("a01", 0.5f));
    source->Play();
    Run(0.2);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    // Five seconds is ten times the clip, so a clock that kept running would have ended the voice.
    Run(5);
    EXPECT_NEAR(source->time(), 0.2f, 1e-4f);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    // Counting goes on from 0.2 and reaches 0.49, so resuming does not start the clip over.
    Run(0.29);
    EXPECT_TRUE(source->isPlaying());
    Run(0.02);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(Events(), (std::vector<Event>{Event::Play, Event::Pause, Event::Resume, Event::Stop}));
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenEnabledAndDisablingStops) {
    auto holder = engine::GameObject::Create("holder");
    // The holder is inactive first so that the clip can be set before the component wakes;
    // activating it then starts the sound without a call to Play.
    holder->SetActive(false);
    auto source = holder->AddComponent<AudioSource>();
    source->SetClip(Clip("e01", 1));
    EXPECT_FALSE(source->isPlaying());
    holder->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    source->playOnAwake = false;
    source->SetEnabled(true);
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    engine::Destroy(holder);
    // Destroying the holder silences the voice at once, without waiting for the end of the frame.
    EXPECT_EQ(backend.voiceCount(), 0);
    EXPECT_EQ(Events(), (std::vector<Event>{Event::Play, Event::Stop, Event::Play, Event::Stop}));
}

TEST_F(AudioSourceTest, NothingPlaysWithoutAClip) {
    auto source = Source(nullptr);
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    // A clip with no samples is treated like no clip: Play is not even passed on to the backend.
    auto empty = Source(Clip("empty", 0));
    empty->Play();
    EXPECT_FALSE(empty->isPlaying());
    EXPECT_TRUE(backend.records().empty());
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheOldOne) {
    auto source = Source(Clip("a01", 1));
    source->Play();
    // The new clip does not take over the running voice; it needs a Play of its own.
    source->SetClip(Clip("a02", 1));
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(backend.voiceCount(), 0);
}

TEST_F(AudioSourceTest, AVoiceOfAnotherBackendIsNotPlaying) {
    auto source = Source(Clip("a01", 1));
    source->Play();
    {
        NullAudioBackend other;
        // While the other backend is current the source has no voice there, although its own voice
        // goes on in the first one.
        engine::ScopedCurrent<AudioBackend> otherCurrent(&other);
        EXPECT_FALSE(source->isPlaying());
        source->Stop();  // reaches neither backend's voices
        EXPECT_TRUE(other.records().empty());
    }
    // The serial tells which backend is current again. Its voice is still counted, so the Stop
    // above did not reach it.
    EXPECT_EQ(AudioBackend::Current().serial(), backend.serial());
    EXPECT_EQ(backend.voiceCount(), 1);
}

}  // namespace
