/*
 * Runs the file helpers and the folder lookup against real temporary folders. A write goes to a
 * hidden temporary that is renamed over the target, so the AtomicWriteFile tests check the
 * folder's listing as well as the content, after success and after failure. The lookup tests walk
 * down the order of override, environment variable, XDG folder and home. Overrides, variables, the
 * file size limit and the signal handler belong to the whole process, so each is put back.
 */
#include "engine/platform/Paths.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "PlatformFixtures.h"
#include "support/LogCapture.h"

namespace {

using engine::AtomicWriteFile;
using engine::LogLevel;
using engine::Paths;
using engine::ReadTextFile;
using platform_test::ScopedEnv;
using platform_test::TempDir;
using testing_support::ExpectLog;

// Prepares files without the code under test. The stream is closed when the function returns, so
// the text can be read at once, but errors are ignored: a path that cannot be opened yields no
// file.
void WritePlain(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(AtomicWriteFileTest, ReplacesTheFileAndLeavesNoTemporary) {
    TempDir dir;
    const std::string path = dir / "save.json";
    // The old text is longer so that overwriting in place would show: without truncation the file
    // would read "new and longer than the new text".
    WritePlain(path, "old and longer than the new text");
    ASSERT_TRUE(AtomicWriteFile(path, std::string_view("new")));
    EXPECT_EQ(ReadTextFile(path), "new");
    EXPECT_EQ(dir.List(), std::vector<std::string>{"save.json"});

    // Binary bytes, including NUL, arrive unchanged.
    const std::vector<std::uint8_t> bytes{0, 1, 0xff, 0, 0x80};
    ASSERT_TRUE(AtomicWriteFile(path, bytes));
    EXPECT_EQ(engine::ReadFile(path), bytes);
}

TEST(AtomicWriteFileTest, TemporariesThatKilledWritesLeftAreRemovedByTheNextWrite) {
    TempDir dir;
    namespace fs = std::filesystem;
    // last_write_time takes time points of the filesystem's own clock, so the hour is counted back
    // from that clock.
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // What a write killed before its rename leaves, an hour old and just now; and files that
    // only look alike.
    for (const char* name : {".save.dat.tmp-a1B2c3", ".levels.json.tmp-ZZ9x0q", ".save.dat.tmp-fresh1", ".hidden",
                             "save.dat.tmp-a1B2c3", ".save.dat.tmp-toolong7"})
        WritePlain(dir / name, "x");
    // .save.dat.tmp-fresh1 is left out and keeps its current time. Its name fits the pattern, so
    // age alone protects it.
    for (const char* name : {".save.dat.tmp-a1B2c3", ".levels.json.tmp-ZZ9x0q", ".hidden", "save.dat.tmp-a1B2c3",
                             ".save.dat.tmp-toolong7"})
        fs::last_write_time(dir / name, hourAgo);
    {
        // Two files qualify, with a leading dot, ".tmp-", a six-character suffix and enough age.
        // One belongs to levels.json, so the sweep covers the whole folder and not just leftovers
        // of the file being written.
        ExpectLog removed(LogLevel::Warning, "removed the stale temporary", 2);
        ASSERT_TRUE(AtomicWriteFile(dir / "save.dat", std::string_view("new")));
    }
    // The order of a folder listing is not defined, so it is sorted before the comparison.
    auto left = dir.List();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".hidden", ".save.dat.tmp-fresh1", ".save.dat.tmp-toolong7",
                                                    "save.dat", "save.dat.tmp-a1B2c3"}))
        << "a temporary a write may still own, and other files, stay";

    // The folder is swept once a run: later writes do not list it again.
    WritePlain(dir / ".save.dat.tmp-later1", "x");
    // Aged like the files removed above, so it can only survive because no second sweep takes
    // place.
    fs::last_write_time(dir / ".save.dat.tmp-later1", hourAgo);
    ASSERT_TRUE(AtomicWriteFile(dir / "save.dat", std::string_view("newer")));
    EXPECT_TRUE(fs::exists(dir / ".save.dat.tmp-later1"));
}

TEST(AtomicWriteFileTest, FolderThatCannotHoldTheFileFails) {
    TempDir dir;
    WritePlain(dir / "plain-file", "x");
    struct Case {
        const char* name;
        std::string path;
    };
    // Running as root defeats permission bits, so the folders here are unusable by their nature.
    const Case cases[] = {
        {"missing folder", dir / "no/such/folder/file.json"},
        {"folder is a regular file", dir / "plain-file/file.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new guard for each path, so both failures have to log an error of their own.
        ExpectLog guard(LogLevel::Error, "[AtomicWriteFile]");
        EXPECT_FALSE(AtomicWriteFile(c.path, std::string_view("data")));
    }
    EXPECT_EQ(ReadTextFile(dir / "plain-file"), "x");
}

TEST(AtomicWriteFileTest, TargetThatIsAFolderIsNotReplaced) {
    TempDir dir;
    // Linux refuses to rename a regular file over a folder. The listing at the end shows that the
    // failed write leaves no temporary beside the target.
    std::filesystem::create_directory(dir / "target");
    WritePlain(dir / "target/inside", "kept");
    {
        ExpectLog guard(LogLevel::Error, "cannot replace");
        EXPECT_FALSE(AtomicWriteFile(dir / "target", std::string_view("data")));
    }
    EXPECT_EQ(ReadTextFile(dir / "target/inside"), "kept");
    EXPECT_EQ(dir.List(), std::vector<std::string>{"target"});
}

// A write that fails half-way (a full disk, a quota) must leave the old file whole. The file size
// limit makes the temporary's write fail after its first bytes, even for root.
TEST(AtomicWriteFileTest, FailedWriteKeepsTheOldFileWhole) {
    TempDir dir;
    const std::string path = dir / "prefs.json";
    WritePlain(path, "{\"old\":1}");

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Once it is ignored,
    // the write returns an error instead, so this has to come before the limit is lowered.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit changes; an unprivileged process could not raise a lowered hard limit
    // again.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool written;
    {
        ExpectLog guard(LogLevel::Error, "cannot write");
        // 1,048,576 bytes against a limit of 65,536, so the write cannot complete.
        written = AtomicWriteFile(path, std::string(1 << 20, 'x'));
    }
    // Restored before the checks, so that test output sent to a file is not cut off. The limit
    // goes first because the signal must stay ignored while the limit is low.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadTextFile(path), "{\"old\":1}");
    EXPECT_EQ(dir.List(), std::vector<std::string>{"prefs.json"});
}

TEST(ReadFileTest, MissingIsSilentOtherFailuresAreLogged) {
    TempDir dir;
    EXPECT_EQ(engine::ReadFile(dir / "absent"), std::nullopt);
    // Created after the read of the absent file, so it covers only the folder. Both reads return
    // nullopt, and the warning is what tells a failure from a missing file.
    ExpectLog guard(LogLevel::Warning, "[ReadFile]");
    EXPECT_EQ(engine::ReadFile(dir.path()), std::nullopt);  // a folder
}

TEST(ReadFileTest, ReadsFilesThatReportNoSize) {
    // /proc files claim size 0; the reader must not trust that.
    auto text = ReadTextFile("/proc/self/status");
    // ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("Name:"), std::string::npos);
}

class DataDirTest : public ::testing::Test {
protected:
    void TearDown() override { Paths::ClearOverride(); }
    TempDir dir;
};

TEST_F(DataDirTest, PrecedenceOfOverrideEnvironmentXdgAndHome) {
    // DataDir creates the folder it returns, so HOME must point into the temporary folder to keep
    // the real home untouched.
    ScopedEnv home("HOME", dir / "home");
    {
        ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
        // Must be unset in these blocks, since it outranks both XDG_DATA_HOME and HOME.
        ScopedEnv env("JOINERY_DATA_DIR", std::nullopt);
        EXPECT_EQ(Paths::DataDir(), dir / "home/.local/share/joinery");
    }
    {
        // A relative XDG value is ignored, as the XDG rules say.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/data");
        ScopedEnv env("JOINERY_DATA_DIR", std::nullopt);
        EXPECT_EQ(Paths::DataDir(), dir / "home/.local/share/joinery");
    }
    ScopedEnv xdg("XDG_DATA_HOME", dir / "xdg");
    {
        ScopedEnv env("JOINERY_DATA_DIR", std::nullopt);
        EXPECT_EQ(Paths::DataDir(), dir / "xdg/joinery");
    }
    // This value is used as it stands, whereas the XDG and home folders get "joinery" appended.
    ScopedEnv env("JOINERY_DATA_DIR", dir / "env-data");
    EXPECT_EQ(Paths::DataDir(), dir / "env-data");
    Paths::SetOverride(dir / "override");
    EXPECT_EQ(Paths::DataDir(), dir / "override");
    Paths::ClearOverride();
    // Clearing the override brings back the next source in order, the environment variable that is
    // still set.
    EXPECT_EQ(Paths::DataDir(), dir / "env-data");
}

TEST_F(DataDirTest, IsCreatedOnDemand) {
    Paths::SetOverride(dir / "a/b/c");
    // Setting the override creates nothing; the DataDir call below makes all three levels.
    EXPECT_FALSE(std::filesystem::exists(dir / "a"));
    std::string data = Paths::DataDir();
    EXPECT_TRUE(std::filesystem::is_directory(data));
    EXPECT_TRUE(AtomicWriteFile(data + "/file", std::string_view("x")));
}

TEST_F(DataDirTest, ConfigFolderFollowsXdgConfigHome) {
    ScopedEnv home("HOME", dir / "home");
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(Paths::ConfigDir(), dir / "home/.config/joinery");
    }
    ScopedEnv xdg("XDG_CONFIG_HOME", dir / "cfg");
    EXPECT_EQ(Paths::ConfigDir(), dir / "cfg/joinery");
}

TEST(AssetsDirTest, EnvironmentWinsOverTheBuiltInFolder) {
    {
        ScopedEnv env("JOINERY_ASSETS_DIR", std::nullopt);
        const std::string builtIn = Paths::AssetsDir();
        EXPECT_TRUE(builtIn.ends_with("/assets")) << builtIn;
        // An absolute path keeps the assets reachable whatever the working directory is.
        EXPECT_TRUE(std::filesystem::path(builtIn).is_absolute()) << builtIn;
    }
    ScopedEnv env("JOINERY_ASSETS_DIR", "/opt/joinery/assets");
    EXPECT_EQ(Paths::AssetsDir(), "/opt/joinery/assets");
}

}  // namespace
