// The settings in the preference store: defaults, what is stored on first read and what is not,
// the language and the flags derived from it.
#include <gtest/gtest.h>

#include <memory>

#include "data/GameSettingData.h"
#include "data/UserData.h"
#include "DataFixture.h"
#include "support/LogCapture.h"

namespace data_test {
namespace {

using engine::LogLevel;
using engine::SystemLanguage;
using game::GameSettingData;
using testing_support::ExpectLog;

// Checks GameSettingData, whose static getters and setters work on the context's preference store;
// the tests use prefs() to plant raw values or to see what was stored. MakeContext plays the part
// of a restart, and settings written before it must still be there. The getters differ in what
// they leave behind: flags, scene time and rotation give a default without storing it, while video
// quality and language store the value chosen at the first read. The language also decides
// UserData's longTextFlag, which the tests refresh with CheckLongText.
class SettingsTest : public DataFixture {
protected:
    // Goes through context at each call, so after MakeContext it gives the store of the new
    // context.
    engine::Preferences& prefs() { return context->prefs(); }
};

TEST_F(SettingsTest, DefaultsWithoutStoredKeys) {
    EXPECT_TRUE(GameSettingData::HighFrameFlag());
    EXPECT_TRUE(GameSettingData::MusicFlag());
    EXPECT_TRUE(GameSettingData::SoundFlag());
    EXPECT_TRUE(GameSettingData::LineFlag());
    EXPECT_EQ(GameSettingData::SceneTimeState(), 3);
    EXPECT_FLOAT_EQ(GameSettingData::Rotate(), 0.5f);
    // Reading a flag's default stores nothing.
    for (auto key : {GameSettingData::kHighFrameFlagKey, GameSettingData::kMusicFlagKey, GameSettingData::kSoundFlagKey,
                     GameSettingData::kLineFlagKey, GameSettingData::kSceneTimeStateKey, GameSettingData::kRotateKey})
        EXPECT_FALSE(prefs().HasKey(key)) << key;
}

TEST_F(SettingsTest, WrittenSettingsPersistAcrossRuns) {
    GameSettingData::SetMusicFlag(false);
    GameSettingData::SetLineFlag(false);
    GameSettingData::SetSceneTimeState(1);
    GameSettingData::SetRotate(1.25f);
    GameSettingData::SetLanguage("Japanese");
    // Flags are stored as integers. The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(prefs().GetInt("musicFlag", -1), 0);

    MakeContext();
    EXPECT_FALSE(GameSettingData::MusicFlag());
    EXPECT_FALSE(GameSettingData::LineFlag());
    EXPECT_TRUE(GameSettingData::SoundFlag());
    EXPECT_EQ(GameSettingData::SceneTimeState(), 1);
    // Adding 0.5 before the cast rounds to the nearest whole number: 1.25 gives 125.5, which is
    // cut to 125.
    EXPECT_EQ(static_cast<int>(GameSettingData::Rotate() * 100 + 0.5f), 125);  // shown as 125 %
    EXPECT_EQ(GameSettingData::Language(), "Japanese");
    EXPECT_EQ(GameSettingData::LanguageValue(), SystemLanguage::Japanese);
}

TEST_F(SettingsTest, GetBoolReadsAnyNonZeroIntegerAsOn) {
    EXPECT_FALSE(GameSettingData::GetBool("someFlag", false));
    prefs().SetInt("someFlag", 7);
    EXPECT_TRUE(GameSettingData::GetBool("someFlag", false));
    GameSettingData::SetBool("someFlag", false);
    EXPECT_EQ(prefs().GetInt("someFlag", -1), 0);
    // The fallback is now true, so only the stored 0 can give false.
    EXPECT_FALSE(GameSettingData::GetBool("someFlag", true));
}

TEST_F(SettingsTest, VideoQualityIsStoredAtTheFirstReadOnly) {
    EXPECT_FALSE(prefs().HasKey("videoQuality"));
    int first = GameSettingData::VideoQuality();
    // Only the range is checked, as the test does not fix which quality is picked.
    EXPECT_GE(first, 0);
    EXPECT_LE(first, 2);
    ASSERT_TRUE(prefs().HasKey("videoQuality"));
    // The planted value always differs from the first one, so computing the quality again would be
    // noticed.
    prefs().SetInt("videoQuality", first == 0 ? 2 : 0);
    EXPECT_EQ(GameSettingData::VideoQuality(), first == 0 ? 2 : 0);  // never recomputed
}

TEST_F(SettingsTest, DefaultLanguageIsTheDevicesWhenOffered) {
    struct Case {
        SystemLanguage device;
        const char* stored;
        bool warned;
    };
    const Case cases[] = {
        {SystemLanguage::English, "English", false},
        {SystemLanguage::Korean, "Korean", false},
        {SystemLanguage::ChineseTraditional, "ChineseTraditional", false},
        {SystemLanguage::French, "Chinese", true},
        {SystemLanguage::Unknown, "Chinese", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The language stored by the case before has to go, or it would be returned and no default
        // would be chosen.
        prefs().DeleteAll();
        engine::Application::SetSystemLanguageOverride(c.device);
        MakeContext();
        {
            // For an offered language the expected count is 0, so a needless warning fails the
            // case as well.
            ExpectLog warning(LogLevel::Warning, "didn't support your system language", c.warned ? 1 : 0);
            EXPECT_EQ(GameSettingData::Language(), c.stored);
            EXPECT_EQ(GameSettingData::Language(), c.stored);
            EXPECT_EQ(warning.count(), c.warned ? 1 : 0);  // logged once: the default is stored
        }
        EXPECT_EQ(context->prefs().GetString("language"), c.stored);
        EXPECT_EQ(GameSettingData::GetDefaultLanguage(), c.stored);
    }
}

TEST_F(SettingsTest, LanguageDrivesTheChineseAndLongTextFlags) {
    struct Case {
        const char* language;
        bool chinese;
        bool longText;
        SystemLanguage value;
        int number;
    };
    // Japanese has both flags off, so the long text flag is not simply the opposite of the Chinese
    // one.
    const Case cases[] = {
        {"Chinese", true, false, SystemLanguage::Chinese, 6},
        {"ChineseSimplified", true, false, SystemLanguage::ChineseSimplified, 40},
        {"ChineseTraditional", true, false, SystemLanguage::ChineseTraditional, 41},
        {"Japanese", false, false, SystemLanguage::Japanese, 22},
        {"English", false, true, SystemLanguage::English, 10},
        {"Korean", false, true, SystemLanguage::Korean, 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        GameSettingData::SetLanguage(c.language);
        // longTextFlag is a plain field on UserData, so it is worked out again for the new
        // language before it is checked.
        game::UserData::CheckLongText();
        EXPECT_EQ(GameSettingData::IsChineseLanguage(), c.chinese);
        EXPECT_EQ(game::UserData::Get().longTextFlag, c.longText);
        EXPECT_EQ(GameSettingData::LanguageValue(), c.value);
        EXPECT_EQ(static_cast<int>(GameSettingData::LanguageValue()), c.number) << "the stored number";
    }
}

TEST_F(SettingsTest, UnknownLanguageNameIsRefused) {
    // A known language is set first, so the checks can show that the refused name left it in
    // place.
    GameSettingData::SetLanguage("English");
    ExpectLog refused(LogLevel::Error, "is no language name");
    GameSettingData::SetLanguage("Klingon");
    EXPECT_EQ(GameSettingData::Language(), "English");
    EXPECT_EQ(GameSettingData::LanguageValue(), SystemLanguage::English);
}

TEST(SceneTimeTest, FollowingTheClockPicksByLocalHour) {
    // The index is the hour: 7 to 17 give 0, 18 and 19 give 1, and 20 to 6, across midnight, give
    // 2.
    const int expected[24] = {2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 2, 2};
    for (int hour = 0; hour < 24; ++hour) EXPECT_EQ(GameSettingData::SceneTimeForHour(3, hour), expected[hour]) << hour;
    // States 0 to 2 are fixed choices and come back unchanged. At hour 12 the clock would give 0,
    // so states 1 and 2 show that the hour is ignored.
    for (int state = 0; state < 3; ++state) EXPECT_EQ(GameSettingData::SceneTimeForHour(state, 12), state);
}

TEST_F(SettingsTest, AnUnknownStoredLanguageFallsBackToTheDefault) {
    // The name is put straight into the store, because SetLanguage would refuse it.
    prefs().SetString(GameSettingData::kLanguageKey, "Klingon");
    {
        ExpectLog warning(LogLevel::Warning, "stored language \"Klingon\"");
        EXPECT_EQ(GameSettingData::Language(), GameSettingData::GetDefaultLanguage());
    }
    // The default replaces the bad name in the store, so later reads find a known language.
    EXPECT_EQ(prefs().GetString(GameSettingData::kLanguageKey), GameSettingData::GetDefaultLanguage());
}

TEST_F(SettingsTest, RotateIsKeptWithinItsRange) {
    struct Case {
        float stored;
        float read;
        bool warns;
    };
    // The range is 0 to 2 with both ends included: 2 passes without a warning, -1 is raised to 0
    // and 9 is lowered to 2.
    for (const Case& c : {Case{0.75f, 0.75f, false}, Case{2.f, 2.f, false}, Case{-1.f, 0.f, true},
                          Case{9.f, 2.f, true}}) {
        SCOPED_TRACE(c.stored);
        prefs().SetFloat(GameSettingData::kRotateKey, c.stored);
        // Held by pointer so that the expectation exists only in cases that warn, yet lasts past
        // the if until the read below is done.
        std::unique_ptr<ExpectLog> warning;
        if (c.warns) warning = std::make_unique<ExpectLog>(LogLevel::Warning, "\"rotate\"");
        EXPECT_FLOAT_EQ(GameSettingData::Rotate(), c.read);
    }
}

}  // namespace
}  // namespace data_test
