// Music and sounds by id on a stepped clock, against the null audio backend (which keeps the
// voices' clock as a device would): the pool of idle sound sources, the settings' switches,
// stopping by id, and the music's cross-fade.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/GameStartFixture.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/loop/PlayerLoop.h"
#include "engine/loop/Time.h"
#include "engine/mvc/Proxy.h"
#include "framework/screens/AudioMgr.h"
#include "support/LogCapture.h"

namespace startup_flow {
namespace {

using game::AudioMgr;
using Event = engine::NullAudioBackend::Event;

class AudioMgrTest : public GameStartFixture {
protected:
    // The backend is made current before the manager is created, so that its sources play into it.
    // The closing Step lets the manager start before a test uses it.
    AudioMgrTest() {
        engine::AudioBackend::SetCurrent(&backend);
        context->world().SetActiveScene(context->world().CreateScene("Scenes/MenuScene"));
        // The voices' clock runs on unscaled frame time, as the app's audio system runs it.
        clock = engine::GameObject::Create("AudioClock");
        // Moves the voices on by the frame's time; without it no sound would ever reach its end.
        context->loop().AddSystem(engine::LoopPhase::Update, clock,
                                  [this] { backend.Update(engine::Time::unscaledDeltaTime()); });
        audio = AudioMgr::Instance();
        Step();
    }
    // The context belongs to the base class and would outlive the backend, which is a member here.
    // It is therefore reset by hand first, and the global pointer is cleared before the backend is
    // gone.
    ~AudioMgrTest() override {
        context.reset();
        engine::AudioBackend::SetCurrent(nullptr);
    }

    int Plays(std::string_view clip) const {
        int n = 0;
        // Adds 1 for each Play record of the clip. The records build up over the test, so the
        // result is a total and not what is playing now.
        for (const auto& r : backend.records()) n += r.event == Event::Play && r.clip == clip;
        return n;
    }
    // Includes the music's source, so with no sounds the count is 1.
    std::size_t SourceCount() const { return audio->gameObject().GetComponents<engine::AudioSource>().size(); }
    bool AllSoundsDone() const { return audio->usedSoundAudioSourceList.empty(); }

    engine::NullAudioBackend backend;
    engine::Ref<engine::GameObject> clock;
    AudioMgr* audio = nullptr;
};

TEST_F(AudioMgrTest, FourSoundsAtOnceUseFourSourcesAndLeaveThreeIdle) {
    ASSERT_TRUE(audio->musicAudioSource);
    EXPECT_TRUE(audio->gameObject().GetComponent<engine::AudioListener>());
    EXPECT_EQ(SourceCount(), 1u) << "the music's source only";
    // All four start in one frame, so none can reuse another's source: 1 for the music + 4 = 5.
    for (int i = 0; i < 4; ++i) audio->PlaySound("a01");
    EXPECT_EQ(Plays("a01"), 4);
    EXPECT_EQ(audio->usedSoundAudioSourceList.size(), 4u);
    EXPECT_EQ(SourceCount(), 5u);
    EXPECT_TRUE(audio->IsSoundPlay("a01"));

    ASSERT_TRUE(RunUntil([this] { return AllSoundsDone(); }, 2.0));
    // At most three idle sources are kept, so one of the four is surplus.
    EXPECT_EQ(audio->unusedSoundAudioSourceList.size(), 3u);
    Step();  // the fourth is freed at the end of the frame
    EXPECT_EQ(SourceCount(), 4u) << "the music's, and three idle";

    const auto idle = audio->unusedSoundAudioSourceList.front();
    audio->PlaySound("a02");
    EXPECT_EQ(audio->usedSoundAudioSourceList.front(), idle) << "an idle source is taken first";
    EXPECT_EQ(SourceCount(), 4u);
}

TEST_F(AudioMgrTest, SoundsSwitchedOffPlayNothingNotEvenLooping) {
    // The switch takes effect on a manager that is already running.
    game::GameSettingData::SetSoundFlag(false);
    audio->PlaySound("a01");
    audio->PlaySound("a01", true);
    audio->PlaySound("");
    EXPECT_TRUE(backend.records().empty());
    EXPECT_TRUE(audio->usedSoundAudioSourceList.empty());
    EXPECT_EQ(SourceCount(), 1u);
}

TEST_F(AudioMgrTest, StopSoundStopsEverySourceWhoseClipNameOccursInTheId) {
    struct Case {
        const char* id;
        bool stops;
    };
    // The clip name has to occur in the id, not the reverse: "a01_long" contains "a01" and stops
    // it, while "a0" is only a part of "a01" and does not.
    for (const Case& c : {Case{"a01", true}, Case{"a01_long", true}, Case{"xa01x", true}, Case{"a0", false}, Case{"a02", false}}) {
        SCOPED_TRACE(c.id);
        audio->PlaySound("a01", true);
        Step();
        audio->StopSound(c.id);
        EXPECT_EQ(audio->IsSoundPlay("a01"), !c.stops);
        // Ends the loop in the rows whose id did not match, so the next row starts with nothing
        // playing.
        audio->StopSound("a01");
        Step();
    }
    EXPECT_FALSE(audio->IsSoundPlay(""));
    EXPECT_FALSE(audio->IsSoundPlay("a05")) << "no source has played it";
}

TEST_F(AudioMgrTest, ALoopingSoundHoldsItsSourceUntilStopped) {
    audio->PlaySound("a03", true);
    // Longer than the 2.0 within which the plain sounds of the other tests finish, so only looping
    // can keep this one going.
    RunFor(3.0);
    EXPECT_EQ(audio->usedSoundAudioSourceList.size(), 1u);
    EXPECT_TRUE(audio->IsSoundPlay("a03"));
    audio->StopSound("a03");
    Step(2);
    EXPECT_TRUE(audio->usedSoundAudioSourceList.empty());
    EXPECT_EQ(audio->unusedSoundAudioSourceList.size(), 1u);
}

TEST_F(AudioMgrTest, AnIdWithoutAClipPlaysNothingAndItsSourceReturns) {
    testing_support::ExpectLog warning(engine::LogLevel::Warning, "[AudioMgr.PlaySound] no clip \"zz9\"");
    // A source is taken before the clip is found missing; it shows up in the idle list a frame
    // later.
    audio->PlaySound("zz9");
    Step();
    EXPECT_TRUE(audio->usedSoundAudioSourceList.empty());
    EXPECT_EQ(audio->unusedSoundAudioSourceList.size(), 1u);
    EXPECT_EQ(Plays("zz9"), 0);
}

TEST_F(AudioMgrTest, VolumesApplyToEverySoundSourceAtOnceAndToTheMusicOverHalfASecond) {
    audio->PlaySound("a01");
    audio->PlaySound("a02", false, 0.25f);
    ASSERT_EQ(audio->usedSoundAudioSourceList.size(), 2u);
    EXPECT_FLOAT_EQ(audio->usedSoundAudioSourceList[0]->volume(), 1.f);
    EXPECT_FLOAT_EQ(audio->usedSoundAudioSourceList[1]->volume(), 0.25f) << "an explicit volume wins";
    // Leaves two idle sources. The looping sound below takes one of them, so each of the two lists
    // has a source when the volume changes.
    ASSERT_TRUE(RunUntil([this] { return AllSoundsDone(); }, 2.0));
    audio->PlaySound("a03", true);
    audio->ChangeSoundVolume(0.f);
    for (const auto& source : audio->unusedSoundAudioSourceList) EXPECT_FLOAT_EQ(source->volume(), 0.f);
    for (const auto& source : audio->usedSoundAudioSourceList) EXPECT_FLOAT_EQ(source->volume(), 0.f);
    audio->PlaySound("a01");
    ASSERT_FALSE(audio->usedSoundAudioSourceList.empty());
    EXPECT_FLOAT_EQ(audio->usedSoundAudioSourceList.back()->volume(), 0.f) << "new sounds take soundVolume";

    // Starts from full volume, so the fade has a way to go.
    audio->musicAudioSource->SetVolume(1.f);
    audio->ChangeMusicVolume(0.f);
    // The field changes at once; only the source's own volume follows gradually. At 0.25 it is on
    // its way, and at 0.25 + 0.3 = 0.55 the half second is over.
    EXPECT_FLOAT_EQ(audio->musicVolume, 0.f);
    RunFor(0.25);
    EXPECT_GT(audio->musicAudioSource->volume(), 0.f) << "on its way down";
    EXPECT_LT(audio->musicAudioSource->volume(), 1.f);
    RunFor(0.3);
    EXPECT_FLOAT_EQ(audio->musicAudioSource->volume(), 0.f);
}

TEST_F(AudioMgrTest, NewMusicStartsAfterTheOldTrackFadedOutOverASecond) {
    audio->PlayMusic("a04");
    // Just over the one-second fade, which is waited out even though no track was playing before.
    RunFor(1.05);
    ASSERT_TRUE(audio->musicAudioSource->clip());
    EXPECT_EQ(audio->musicAudioSource->clip()->name(), "a04");
    EXPECT_TRUE(audio->musicAudioSource->isPlaying());
    EXPECT_TRUE(audio->musicAudioSource->loop());
    EXPECT_FLOAT_EQ(audio->musicAudioSource->volume(), 1.f);

    // Set directly and not through ChangeMusicVolume, so no separate volume fade starts and only
    // the change of track moves the source's volume.
    audio->musicVolume = 0.f;  // music switched off: the next track plays silently
    audio->PlayMusic("a05", false);
    RunFor(0.5);
    ASSERT_TRUE(audio->musicAudioSource->clip());
    EXPECT_EQ(audio->musicAudioSource->clip()->name(), "a04") << "still fading out";
    EXPECT_GT(audio->musicAudioSource->volume(), 0.f);
    EXPECT_LT(audio->musicAudioSource->volume(), 1.f);
    // 0.5 + 0.55 = 1.05, just past the end of the fade, so the clip has changed.
    RunFor(0.55);
    ASSERT_TRUE(audio->musicAudioSource->clip());
    EXPECT_EQ(audio->musicAudioSource->clip()->name(), "a05");
    EXPECT_FALSE(audio->musicAudioSource->loop());
    EXPECT_FLOAT_EQ(audio->musicAudioSource->volume(), 0.f);
    EXPECT_EQ(Plays("a05"), 1);

    audio->PlayMusic("");
    // Long enough for a whole change of track, had the empty id started one.
    RunFor(1.1);
    ASSERT_TRUE(audio->musicAudioSource->clip());
    EXPECT_EQ(audio->musicAudioSource->clip()->name(), "a05") << "an empty id does nothing";
    audio->StopMusic();
    EXPECT_FALSE(audio->musicAudioSource->isPlaying());
}

TEST_F(AudioMgrTest, ClearSoundSourceDestroysTheMatchingSourcesAtOnce) {
    audio->PlaySound("a01", true);
    audio->PlaySound("a02", true);
    audio->ClearSoundSource("a01");
    // Checked before any frame has run: the source leaves the list within the call.
    ASSERT_EQ(audio->usedSoundAudioSourceList.size(), 1u);
    EXPECT_EQ(audio->usedSoundAudioSourceList[0]->clip()->name(), "a02");
    // Gives the manager frames in which it would move finished sources to the idle list.
    Step(2);
    EXPECT_EQ(audio->usedSoundAudioSourceList.size(), 1u) << "the destroyed source is not handed back";
    EXPECT_TRUE(audio->unusedSoundAudioSourceList.empty());
}

// The menu's proxy, whose presence tells the manager that the settings are read.
class SettingsProxy : public engine::mvc::Proxy {
public:
    // Only the name matters here: it registers as "MenuProxy" without being the game's MenuProxy
    // class.
    SettingsProxy() : Proxy("MenuProxy") {}
};

// Uses the base fixture, because AudioMgrTest starts the manager in its constructor, before the
// flags and the proxy could be set.
TEST_F(GameStartFixture, AudioSettingsAreTakenWhenTheManagerStartsWithTheMenuProxyRegistered) {
    engine::NullAudioBackend backend;
    engine::AudioBackend::SetCurrent(&backend);
    context->world().SetActiveScene(context->world().CreateScene("Scenes/MenuScene"));
    game::GameSettingData::SetMusicFlag(false);
    game::GameSettingData::SetSoundFlag(true);
    // Has to come before the Step that starts the manager, since that is when the settings are
    // taken.
    context->facade().RegisterProxy(std::make_shared<SettingsProxy>());
    auto* audio = AudioMgr::Instance();
    Step();
    // A flag that is off gives volume 0, and one that is on gives 1.
    EXPECT_FLOAT_EQ(audio->musicVolume, 0.f);
    EXPECT_FLOAT_EQ(audio->soundVolume, 1.f);
    // The backend is local to the test and the context is the fixture's, so the context has to go
    // first.
    context.reset();
    engine::AudioBackend::SetCurrent(nullptr);
}

TEST_F(GameStartFixture, AudioSettingsAreLeftAloneWithoutTheMenuProxy) {
    engine::NullAudioBackend backend;
    engine::AudioBackend::SetCurrent(&backend);
    context->world().SetActiveScene(context->world().CreateScene("Level"));
    game::GameSettingData::SetMusicFlag(false);
    auto* audio = AudioMgr::Instance();
    Step();
    // Still at 1 although the flag is off: without the proxy the manager does not take the
    // setting.
    EXPECT_FLOAT_EQ(audio->musicVolume, 1.f);
    context.reset();
    engine::AudioBackend::SetCurrent(nullptr);
}

}  // namespace
}  // namespace startup_flow
