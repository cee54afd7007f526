/*
 * Tests the preference store through its file, prefs.json. Most tests set values in one instance
 * and read them through a second one opened over the same folder, so they see what was stored and
 * not what the first instance holds in memory. Changes must reach the file without a call to Save.
 * The later tests start from damaged files or unusable folders, where the store has to keep
 * working and log what went wrong.
 */
#include "engine/platform/Preferences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "PlatformFixtures.h"
#include "engine/platform/Paths.h"
#include "support/LogCapture.h"

namespace {

using engine::LogLevel;
using engine::Preferences;
using platform_test::ScopedEnv;
using platform_test::TempDir;
using testing_support::ExpectLog;

class PreferencesTest : public ::testing::Test {
protected:
    // A second store over the same folder sees only what reached the file.
    Preferences Reopen() const { return Preferences(dir.path()); }
    // Bypasses the store and replaces the whole file, which lets a test plant content that the
    // store would not write itself.
    void WriteFile(const std::string& text) const { std::ofstream(dir / "prefs.json", std::ios::binary) << text; }

    TempDir dir;
};

TEST_F(PreferencesTest, EveryKindSurvivesAReopenWithoutSave) {
    {
        Preferences prefs(dir.path());
        prefs.SetInt("level", 42);
        prefs.SetInt("min", std::numeric_limits<int>::min());
        prefs.SetFloat("volume", 0.1f);
        prefs.SetFloat("whole", 3.0f);
        // 1.5e-38 lies just above the smallest normal float, about 1.18e-38, and the next value is
        // the largest finite one, so both ends of the range must survive the trip through text.
        prefs.SetFloat("tiny", -1.5e-38f);
        prefs.SetFloat("huge", std::numeric_limits<float>::max());
        prefs.SetString("name", "木工 joinery \"quoted\"\n");
        prefs.SetString("empty", "");
    }
    Preferences prefs = Reopen();
    EXPECT_EQ(prefs.GetInt("level"), 42);
    EXPECT_EQ(prefs.GetInt("min"), std::numeric_limits<int>::min());
    // Bit-exact floats: 0.1f must not come back as the double 0.1 narrowed differently.
    EXPECT_EQ(prefs.GetFloat("volume"), 0.1f);
    EXPECT_EQ(prefs.GetFloat("whole"), 3.0f);
    EXPECT_EQ(prefs.GetFloat("tiny"), -1.5e-38f);
    EXPECT_EQ(prefs.GetFloat("huge"), std::numeric_limits<float>::max());
    EXPECT_EQ(prefs.GetString("name"), "木工 joinery \"quoted\"\n");
    EXPECT_TRUE(prefs.HasKey("empty"));
    // A stored empty string is a value like others, so it wins over the default.
    EXPECT_EQ(prefs.GetString("empty", "default"), "");
}

TEST_F(PreferencesTest, AWholeFloatStaysAFloat) {
    // Written as plain 3, the value would come back as an int, so the file has to preserve the
    // kind as well as the number. The unnamed store is gone by the end of the statement.
    Preferences(dir.path()).SetFloat("whole", 3.0f);
    Preferences prefs = Reopen();
    ExpectLog guard(LogLevel::Warning, "'whole' holds a float");
    EXPECT_EQ(prefs.GetInt("whole", -7), -7);
    EXPECT_EQ(prefs.GetFloat("whole", -7.f), 3.0f);
}

TEST_F(PreferencesTest, WrongKindOrMissingKeyGivesTheDefault) {
    Preferences prefs(dir.path());
    prefs.SetInt("i", 1);
    prefs.SetString("s", "x");
    EXPECT_EQ(prefs.GetInt("absent", 5), 5);
    EXPECT_EQ(prefs.GetFloat("absent", 2.5f), 2.5f);
    EXPECT_EQ(prefs.GetString("absent", "d"), "d");
    // Created after the reads of absent keys, so the three warnings belong to the three reads of a
    // wrong kind. Nothing is converted: int 1 read as a float gives the default 2.5, not 1.0.
    ExpectLog guard(LogLevel::Warning, "[Preferences.Get", 3);
    EXPECT_EQ(prefs.GetFloat("i", 2.5f), 2.5f);
    EXPECT_EQ(prefs.GetInt("s", 5), 5);
    EXPECT_EQ(prefs.GetString("i", "d"), "d");
}

TEST_F(PreferencesTest, SettingAnotherKindReplacesTheValue) {
    Preferences prefs(dir.path());
    prefs.SetInt("k", 1);
    prefs.SetString("k", "now a string");
    // prefs is still alive, so the setter itself must have written the file; the destructor has
    // not run yet.
    EXPECT_EQ(Reopen().GetString("k"), "now a string");
}

TEST_F(PreferencesTest, DeletionsReachTheFile) {
    Preferences prefs(dir.path());
    prefs.SetInt("a", 1);
    prefs.SetInt("b", 2);
    prefs.DeleteKey("a");
    // Deleting an unknown key must leave the other entries alone, as the check for "b" confirms.
    prefs.DeleteKey("never-set");
    EXPECT_FALSE(Reopen().HasKey("a"));
    EXPECT_TRUE(Reopen().HasKey("b"));
    prefs.DeleteAll();
    EXPECT_FALSE(prefs.HasKey("b"));
    EXPECT_FALSE(Reopen().HasKey("b"));
}

TEST_F(PreferencesTest, NonFiniteFloatIsRefused) {
    Preferences prefs(dir.path());
    prefs.SetFloat("f", 1.f);
    // JSON has no number for NaN or infinity. Both calls are refused before they change anything,
    // so the earlier 1.0 stays in memory and in the file.
    ExpectLog guard(LogLevel::Warning, "non-finite", 2);
    prefs.SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    prefs.SetFloat("f", -std::numeric_limits<float>::infinity());
    EXPECT_EQ(prefs.GetFloat("f"), 1.f);
    EXPECT_EQ(Reopen().GetFloat("f"), 1.f);
}

TEST_F(PreferencesTest, CorruptFileStartsEmptyAndIsReplacedOnTheNextChange) {
    // The list and the bare number are valid JSON, but only an object is accepted. The binary case
    // passes its length of 6, because the NUL inside would otherwise end the string early.
    const std::pair<const char*, std::string> cases[] = {
        {"truncated", "{\"a\": 1, \"b\""},
        {"not an object", "[1, 2, 3]"},
        {"empty file", ""},
        {"binary", std::string("\x89PNG\0\xff", 6)},
        {"bare number", "12"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        WriteFile(text);
        {
            ExpectLog guard(LogLevel::Warning, "is not a preference file");
            Preferences prefs = Reopen();
            EXPECT_FALSE(prefs.HasKey("a"));
            // The first change overwrites the damaged file, so the reopen below finds a good one
            // holding 9.
            prefs.SetInt("a", 9);
        }
        EXPECT_EQ(Reopen().GetInt("a"), 9);
    }
}

TEST_F(PreferencesTest, UnreadableEntriesAreDroppedTheRestKept) {
    // Three entries fit a kind and five do not: bool, null, list, 99999999999, which is beyond
    // int, and 1e40, which is beyond the largest float of about 3.4e38. One warning reports them
    // together.
    WriteFile(R"({"int":1,"bool":true,"null":null,"list":[1],"big":99999999999,"overflow":1e40,"s":"x","f":0.5})");
    ExpectLog guard(LogLevel::Warning, "dropped 5 unreadable entries");
    Preferences prefs = Reopen();
    EXPECT_EQ(prefs.GetInt("int"), 1);
    EXPECT_EQ(prefs.GetString("s"), "x");
    EXPECT_EQ(prefs.GetFloat("f"), 0.5f);
    for (const char* key : {"bool", "null", "list", "big", "overflow"}) EXPECT_FALSE(prefs.HasKey(key)) << key;
}

TEST_F(PreferencesTest, FolderIsCreatedOnFirstWrite) {
    Preferences prefs(dir / "nested/config");
    // Constructing a store touches nothing on disk; the folders appear with the first value set.
    EXPECT_FALSE(std::filesystem::exists(dir / "nested"));
    prefs.SetInt("a", 1);
    EXPECT_EQ(Preferences(dir / "nested/config").GetInt("a"), 1);
}

TEST_F(PreferencesTest, UnwritableFolderIsReportedAndTheValueStaysInMemory) {
    // A regular file stands where the parent folder should be, so creating "sub" fails even for
    // root.
    std::ofstream(dir / "blocker") << "a file where the folder should be";
    Preferences prefs(dir / "blocker/sub");
    {
        ExpectLog guard(LogLevel::Error, "cannot create");
        prefs.SetInt("a", 1);
        EXPECT_FALSE(prefs.Save());
    }
    // The failed write does not undo the change, so the running program keeps its value.
    EXPECT_EQ(prefs.GetInt("a"), 1);
}

TEST_F(PreferencesTest, DefaultFolderIsTheConfigFolder) {
    // Redirects the default folder, so the test does not write to the user's own preferences.
    ScopedEnv xdg("XDG_CONFIG_HOME", dir / "cfg");
    Preferences prefs;
    EXPECT_EQ(prefs.filePath(), dir / "cfg/joinery/prefs.json");
    prefs.SetInt("a", 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "cfg/joinery/prefs.json"));
}

}  // namespace
