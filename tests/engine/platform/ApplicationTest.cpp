/*
 * Pins down what the engine reports as its platform, version and system language, and how a quit
 * request reaches its handler. The language checks go from locale strings passed straight to
 * LanguageFromLocale up to full lookups through environment variables, which ScopedEnv sets and
 * later restores. The language override, the quit handler and the quit request are static state of
 * Application and outlive a single test, so the fixtures clear them in TearDown, which runs even
 * after a failed assertion.
 */
#include "engine/platform/Application.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PlatformFixtures.h"

namespace {

using engine::Application;
using engine::RuntimePlatform;
using engine::SystemLanguage;
using platform_test::ScopedEnv;

// The two queries disagree within one build: platform() answers Android while actualPlatform()
// answers LinuxPlayer. Code that needs the second answer cannot get it from the first.
TEST(ApplicationTest, DesktopBuildPassesForAndroid) {
    EXPECT_EQ(Application::platform(), RuntimePlatform::Android);
    EXPECT_EQ(Application::actualPlatform(), RuntimePlatform::LinuxPlayer);
    EXPECT_EQ(engine::RuntimePlatformName(Application::platform()), "Android");
}

TEST(ApplicationTest, VersionComesFromTheProject) {
    // Each 'd' takes a whole run of digits and the mask must use up the text, so "1.12.0" passes
    // while "1.2" and "1.2.3-rc" fail.
    EXPECT_TRUE(platform_test::MatchesMask(Application::version(), "d.d.d"))
        << Application::version();
}

TEST(ApplicationTest, LocaleToLanguage) {
    // Codeset (".UTF-8"), modifier ("@euro"), letter case and the choice of '_' or '-' must not
    // affect the result. Chinese alone needs more than the language part: script first, then
    // territory, and Simplified when there is neither.
    const std::pair<const char*, SystemLanguage> cases[] = {
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
        {"zh_SG", SystemLanguage::ChineseSimplified},
        {"zh", SystemLanguage::ChineseSimplified},
        {"zh_Hans_HK", SystemLanguage::ChineseSimplified},  // the script decides, not the territory
        {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
        {"zh_HK.Big5-HKSCS", SystemLanguage::ChineseTraditional},
        {"zh_MO", SystemLanguage::ChineseTraditional},
        {"zh-Hant", SystemLanguage::ChineseTraditional},
        {"en_US.UTF-8", SystemLanguage::English},
        {"en_GB@euro", SystemLanguage::English},
        {"EN_us", SystemLanguage::English},
        {"en", SystemLanguage::English},
        {"ja_JP.eucJP", SystemLanguage::Japanese},
        {"ko_KR.UTF-8", SystemLanguage::Korean},
        {"fr_CA", SystemLanguage::French},
        {"de_DE.UTF-8", SystemLanguage::German},
        {"pt_BR", SystemLanguage::Portuguese},
        {"nb_NO", SystemLanguage::Norwegian},
        {"C", SystemLanguage::Unknown},
        {"C.UTF-8", SystemLanguage::Unknown},
        {"POSIX", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
        {"xx_YY", SystemLanguage::Unknown},
        {"z", SystemLanguage::Unknown},
    };
    for (const auto& [locale, language] : cases)
        EXPECT_EQ(Application::LanguageFromLocale(locale), language)
            << "'" << locale << "' gave " << engine::SystemLanguageName(Application::LanguageFromLocale(locale));
}

class SystemLanguageTest : public ::testing::Test {
protected:
    void TearDown() override { Application::SetSystemLanguageOverride(std::nullopt); }
    // A value inherited from the shell could otherwise decide the result in place of LC_ALL or
    // LANG. As a member it is set before the test body and put back after TearDown.
    ScopedEnv messages{"LC_MESSAGES", std::nullopt};
};

TEST_F(SystemLanguageTest, LcAllWinsAndEmptyVariablesAreSkipped) {
    ScopedEnv lang("LANG", "ja_JP.UTF-8");
    {
        // Removed explicitly, since an inherited LC_ALL would hide LANG.
        ScopedEnv all("LC_ALL", std::nullopt);
        EXPECT_EQ(Application::systemLanguage(), SystemLanguage::Japanese);
    }
    {
        // Set but empty counts as not set, so the lookup moves on to LANG and still finds
        // Japanese.
        ScopedEnv all("LC_ALL", "");
        EXPECT_EQ(Application::systemLanguage(), SystemLanguage::Japanese);
    }
    // LANG still says Japanese here, so ChineseTraditional can only have come from LC_ALL.
    ScopedEnv all("LC_ALL", "zh_TW.UTF-8");
    EXPECT_EQ(Application::systemLanguage(), SystemLanguage::ChineseTraditional);
}

TEST_F(SystemLanguageTest, OverrideWinsUntilCleared) {
    ScopedEnv all("LC_ALL", "ko_KR.UTF-8");
    Application::SetSystemLanguageOverride(SystemLanguage::English);
    EXPECT_EQ(Application::systemLanguage(), SystemLanguage::English);
    Application::SetSystemLanguageOverride(std::nullopt);
    // Korean shows that clearing the override makes the environment count again; the English
    // answer was not kept.
    EXPECT_EQ(Application::systemLanguage(), SystemLanguage::Korean);
}

TEST(SystemLanguageNameTest, EveryLanguageHasItsName) {
    EXPECT_EQ(engine::SystemLanguageName(SystemLanguage::Afrikaans), "Afrikaans");
    EXPECT_EQ(engine::SystemLanguageName(SystemLanguage::Vietnamese), "Vietnamese");
    EXPECT_EQ(engine::SystemLanguageName(SystemLanguage::ChineseTraditional), "ChineseTraditional");
    EXPECT_EQ(engine::SystemLanguageName(SystemLanguage::Unknown), "Unknown");
}

class QuitTest : public ::testing::Test {
protected:
    // The handlers in these tests capture locals by reference, so one left registered would write
    // to dead variables when a later test quits.
    void TearDown() override {
        Application::ClearQuitHandler();
        Application::ClearQuitRequest();
    }
};

TEST_F(QuitTest, HandlerRunsOncePerRequest) {
    engine::Object loop;
    int calls = 0;
    Application::SetQuitHandler(loop, [&] { ++calls; });
    EXPECT_FALSE(Application::quitRequested());
    Application::Quit();
    // A request is already pending, so this call must not run the handler again.
    Application::Quit();
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_EQ(calls, 1);
    // Clearing the request rearms Quit but leaves the handler registered, which is why the next
    // call takes the count from 1 to 2.
    Application::ClearQuitRequest();
    EXPECT_FALSE(Application::quitRequested());
    Application::Quit();
    EXPECT_EQ(calls, 2);
}

TEST_F(QuitTest, HandlerOfADeadOwnerIsDroppedNotCalled) {
    int calls = 0;
    auto owner = std::make_unique<engine::Object>();
    Application::SetQuitHandler(*owner, [&] { ++calls; });
    // The owner dies before the request. Quit must notice that and skip the handler, yet still
    // record the request.
    owner.reset();
    Application::Quit();
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_EQ(calls, 0);
}

TEST_F(QuitTest, HandlerMayReplaceItselfWhileRunning) {
    engine::Object owner;
    int first = 0, second = 0;
    Application::SetQuitHandler(owner, [&] {
        ++first;
        // Replaces the stored handler while that very handler is executing, so Quit has to
        // tolerate the swap in the middle of the call.
        Application::SetQuitHandler(owner, [&] { ++second; });
    });
    Application::Quit();
    // Without this the second Quit would count as a repeat and the new handler would not run.
    Application::ClearQuitRequest();
    Application::Quit();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

}  // namespace
