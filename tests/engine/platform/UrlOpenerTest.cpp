/*
 * Checks which addresses may be opened, what is logged when one is refused or fails, and how
 * xdg-open is started. The first four tests put a RecordingUrlLauncher on the stack, which takes
 * over as launcher for its scope and notes each address instead of opening it, so it has to exist
 * before OpenURL is called. The last two call XdgOpenLauncher directly, with PATH pointed at a
 * temporary directory that holds a fake xdg-open or none.
 */
#include "engine/platform/UrlOpener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PlatformFixtures.h"
#include "support/LogCapture.h"
#include "support/RecordingUrlLauncher.h"

namespace {

using engine::UrlOpener;
using platform_test::ScopedEnv;
using platform_test::TempDir;
using testing_support::ExpectLog;
using testing_support::RecordingUrlLauncher;

// Only a web address with a host, in printable ASCII, reaches the launcher; everything else is
// refused with a log line and never launched.
TEST(UrlOpenerTest, OnlyHttpAndHttpsAddressesReachTheLauncher) {
    struct Case {
        std::string address;
        bool opened;
    };
    // The explicit length of 30 keeps the embedded NUL: 28 characters of address, then the NUL and
    // the x. Without it the string would end at the NUL and be an acceptable address.
    const Case cases[] = {
        {"https://joinery.example.com/", true},
        {"http://joinery.example.com", true},
        {"HTTPS://Joinery.Example.com/a?b=c&d=%20e#f", true},
        {"https://127.0.0.1:8080/x", true},
        {"", false},
        {"joinery.example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://joinery.example.com", false},
        {"https:/joinery.example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://?q", false},
        {" https://joinery.example.com", false},
        {"https://joinery.example.com/a b", false},
        {"https://joinery.example.com/\tx", false},
        {"https://joinery.example.com/\nhttps://evil.example.com", false},
        {std::string("https://joinery.example.com/\0x", 30), false},
        {"https://joinery.example.com/\x7f", false},
        {"https://joinery.example.com/\xe2\x80\xa8", false},  // U+2028, a line separator
        {"https://例え.jp/", false},                          // must come percent-encoded
        {"--help", false},
        {"-https://joinery.example.com", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        RecordingUrlLauncher launcher;
        EXPECT_EQ(UrlOpener::IsWebAddress(c.address), c.opened);
        if (c.opened) {
            EXPECT_TRUE(UrlOpener::OpenURL(c.address));
            // Exact equality also shows that the address is handed on unchanged, capitals
            // included.
            EXPECT_EQ(launcher.addresses, std::vector<std::string>{c.address});
        } else {
            ExpectLog refused(engine::LogLevel::Error, "[UrlOpener.OpenURL] refused");
            EXPECT_FALSE(UrlOpener::OpenURL(c.address));
            EXPECT_TRUE(launcher.addresses.empty());
        }
    }
}

TEST(UrlOpenerTest, TheLogLineShowsUnprintableBytesEscaped) {
    RecordingUrlLauncher launcher;
    // Lines captured earlier are taken out first, so the count of one below covers this refusal
    // alone.
    testing_support::TakeLines();
    {
        ExpectLog refused(engine::LogLevel::Error, "refused");
        EXPECT_FALSE(UrlOpener::OpenURL("https://a.example/\n[Forged] line\x1b[2J"));
    }
    const auto lines = testing_support::TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find('\n'), std::string::npos);
    EXPECT_EQ(lines[0].find('\x1b'), std::string::npos);
    // In the raw string \x0A and \x1B are four plain characters each: the escaped form of the line
    // break and the escape byte sent above.
    EXPECT_NE(lines[0].find(R"(https://a.example/\x0A[Forged] line\x1B[2J)"), std::string::npos) << lines[0];
}

TEST(UrlOpenerTest, ALauncherThatFailsMakesOpenFalseWithALogLine) {
    RecordingUrlLauncher launcher;
    launcher.result = false;
    ExpectLog failed(engine::LogLevel::Error, "could not be opened");
    EXPECT_FALSE(UrlOpener::OpenURL("https://joinery.example.com/"));
    // The launcher was asked once, and its failure led to no second try.
    EXPECT_EQ(launcher.addresses.size(), 1u);
}

TEST(UrlOpenerTest, AStandInIsInstalledForItsScopeAndNestedOnesStack) {
    engine::UrlLauncher* before = &UrlOpener::Launcher();
    {
        RecordingUrlLauncher outer;
        {
            RecordingUrlLauncher inner;
            EXPECT_EQ(&UrlOpener::Launcher(), &inner);
            EXPECT_TRUE(UrlOpener::OpenURL("https://a.example/"));
            EXPECT_EQ(inner.addresses.size(), 1u);
        }
        EXPECT_EQ(&UrlOpener::Launcher(), &outer);
        EXPECT_TRUE(outer.addresses.empty());
    }
    EXPECT_EQ(&UrlOpener::Launcher(), before);
    EXPECT_EQ(UrlOpener::Installed(), nullptr);
}

// The real launcher runs the xdg-open found on PATH with the address as its one argument: no
// shell reads it, so quotes, semicolons and substitutions arrive as they were written.
TEST(UrlOpenerTest, XdgOpenGetsTheAddressAsOneArgumentWithNoShell) {
    TempDir dir;
    const std::string out = dir / "args.txt";
    const std::string marker = dir / "ran";
    {
        // The inner scope closes the script before it is run; Linux refuses to execute a file that
        // is still open for writing.
        std::ofstream script(dir / "xdg-open");
        // Each argument is printed in brackets on its own line. The text goes to a .tmp file that
        // is then renamed, so the polling loop below cannot read half of it.
        script << "#!/bin/sh\n"
                  "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" << out << ".tmp'\n"
                  "mv '" << out << ".tmp' '" << out << "'\n";
    }
    ASSERT_EQ(::chmod((dir / "xdg-open").c_str(), 0755), 0);
    // The fake comes first on PATH; the system directories stay because the script needs mv.
    ScopedEnv path("PATH", dir.str() + ":/usr/bin:/bin");
    // ${IFS} would become a blank in a shell without putting a real one in the address, which
    // IsWebAddress would refuse. Several of these pieces would create the marker file if a shell
    // read them.
    const std::string plain = "https://a.example/x?q=';touch${IFS}" + marker + ";'&r=$(id)`id`|cat>" + marker;
    ASSERT_TRUE(UrlOpener::IsWebAddress(plain));

    engine::XdgOpenLauncher launcher;
    ASSERT_TRUE(launcher.Launch(plain));
    std::string got;
    // The script runs in its own process, so its output is polled for up to 500 x 10 ms, about 5
    // seconds. On a timeout got stays empty and the comparison fails.
    for (int i = 0; i < 500 && got.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        got = text.str();
    }
    EXPECT_EQ(got, "[" + plain + "]\n");
    EXPECT_FALSE(std::filesystem::exists(marker)) << "a shell ran the address";
}

TEST(UrlOpenerTest, WithoutXdgOpenTheLaunchFailsWithALogLine) {
    TempDir dir;
    ScopedEnv path("PATH", dir.str());
    engine::XdgOpenLauncher launcher;
    ExpectLog missing(engine::LogLevel::Error, "cannot start xdg-open");
    EXPECT_FALSE(launcher.Launch("https://a.example/"));
}

}  // namespace
