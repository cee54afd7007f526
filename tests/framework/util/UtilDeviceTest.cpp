/*
 * Exercises the device helpers of game::Util through their return values and the lines they log.
 * Where a test reads the log, it registers a LogLines sink before calling the helper and searches
 * the collected text afterwards. Tests that build the device description run on a fixture that
 * points engine::Paths at a temporary folder. The remaining tests use fixed inputs, except one
 * that changes an environment variable of the process and has to put it back.
 */
#include "framework/util/UtilDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Paths.h"
#include "support/TempDir.h"

namespace {

namespace Util = game::Util;

// Collects the informational lines too, which the test main's sink ignores.
class LogLines {
public:
    // The sink has to exist before it is handed to AddSink, and members are built in declaration
    // order, so sink_ must stay declared above handle_.
    LogLines() : sink_(std::make_shared<engine::RingSink>()), handle_(engine::Logger::Instance().AddSink(sink_)) {}
    // The logger is a process-wide singleton that outlives this object, so the sink is taken out
    // here and lines from later tests do not land in it.
    ~LogLines() { engine::Logger::Instance().RemoveSink(handle_); }
    std::vector<std::string> Containing(std::string_view fragment) const {
        std::vector<std::string> found;
        for (const auto& e : sink_->Entries())
            if (e.text.find(fragment) != std::string::npos) found.push_back(e.text);
        return found;
    }

private:
    std::shared_ptr<engine::RingSink> sink_;
    int handle_;
};

// A data folder of its own, so the per-install id is made there and not in the user's.
class UtilDeviceInfoTest : public testing::Test {
protected:
    // dir_ is a member, so the folder exists before this runs, and it is destroyed only after
    // TearDown has cleared the override.
    void SetUp() override { engine::Paths::SetOverride(dir_.str()); }
    void TearDown() override { engine::Paths::ClearOverride(); }
    testing_support::TempDir dir_{"joinery-device"};
};

TEST_F(UtilDeviceInfoTest, DeviceInfoHasExactlyItsMembers) {
    const engine::Json info = Util::GetDeviceInfo();
    std::vector<std::string> keys;
    for (auto it = info.begin(); it != info.end(); ++it) {
        keys.push_back(it.key());
        EXPECT_TRUE(it.value().is_string()) << it.key();
    }
    // The comparison is order-sensitive and the expected order is not alphabetical, so the JSON
    // type must keep insertion order.
    EXPECT_EQ(keys, (std::vector<std::string>{"osVer", "terminInfo", "media", "ip", "imei", "mac", "oaid"}));
    EXPECT_EQ(info["osVer"], engine::DeviceInfo::operatingSystem());
    EXPECT_EQ(info["terminInfo"], engine::DeviceInfo::deviceModel());
    EXPECT_EQ(info["imei"], engine::DeviceInfo::deviceUniqueIdentifier());
    // The equality above would also hold for two empty strings; the length rules that out.
    EXPECT_EQ(info["imei"].get<std::string>().size(), 32u);
    for (const char* empty : {"media", "ip", "mac", "oaid"}) EXPECT_EQ(info[empty], "") << empty;
    EXPECT_EQ(info["mac"], Util::GetMacAddress()) << "the description carries the address the platform reports";
}

TEST_F(UtilDeviceInfoTest, LoggedDescriptionMasksTheIdentifiers) {
    // Must be constructed before GetDeviceInfo, or the line it logs is missed.
    LogLines lines;
    const engine::Json info = Util::GetDeviceInfo();
    const std::string id = info["imei"];
    const auto logged = lines.Containing("[Util.GetDeviceInfo]");
    ASSERT_EQ(logged.size(), 1u);
    // The id comes from the returned JSON, which stays unmasked; the masking applies to the log
    // text alone.
    EXPECT_EQ(logged[0].find(id), std::string::npos);
    EXPECT_NE(logged[0].find(R"("imei":"***")"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find(R"("mac":"***")"), std::string::npos) << "an address, once reported, stays out of the log";
    EXPECT_NE(logged[0].find(engine::DeviceInfo::deviceModel()), std::string::npos) << "the rest stays readable";
}

TEST(UtilDevice, QualityResolutionOfEachLevel) {
    const engine::Vector2Int native(1080, 2340);
    // Level 0 takes two thirds of each side: 1080 * 2 / 3 = 720 and 2340 * 2 / 3 = 1560. For 1081
    // the result 720.67 drops to 720.
    EXPECT_EQ(Util::QualityResolution(0, native), engine::Vector2Int(720, 1560));
    EXPECT_EQ(Util::QualityResolution(1, native), native);
    EXPECT_EQ(Util::QualityResolution(2, native), native);
    EXPECT_EQ(Util::QualityResolution(0, {1081, 2341}), engine::Vector2Int(720, 1560));  // truncated
}

// No store app can be opened here: the caller hears false, and the log says which store page
// the player asked for.
TEST(UtilDevice, AStorePageThatCannotOpenIsRefusedAndNamed) {
    for (const char* store : {"com.android.vending", "com.example.market"}) {
        SCOPED_TRACE(store);
        // A new sink for each store keeps the count at one line per call.
        LogLines lines;
        EXPECT_FALSE(Util::PullAndroidMarket(store));
        const auto logged = lines.Containing("[Util.PullAndroidMarket]");
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(store), std::string::npos) << logged[0];
    }
}

TEST(UtilDevice, RelativePathStripsATrailingAssetsFolder) {
    const char* old = std::getenv("JOINERY_ASSETS_DIR");
    // The text is copied because setenv may invalidate the pointer from getenv. An empty optional
    // records that the variable was unset, which differs from being set to "".
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    struct Case {
        const char* base;
        const char* expected;
    };
    // Trailing characters are dropped while they belong to the set, and the path is then appended
    // with no separator. "/game/Assets" shrinks to "/game/", where the slash stops it;
    // "/game/data" ends in a lower-case a, which is not in the set.
    const Case cases[] = {
        {"/game/Assets", "/game/Config/a.json"},
        {"/game/Test", "/game/TConfig/a.json"},     // a run of A, s, e and t, not the word
        {"/game/data", "/game/dataConfig/a.json"},  // nothing to strip
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        ::setenv("JOINERY_ASSETS_DIR", c.base, 1);
        EXPECT_EQ(Util::GetRelativePath("Config/a.json"), c.expected);
    }
    // The loop uses EXPECT rather than ASSERT, so a failing case still reaches this restore.
    if (saved)
        ::setenv("JOINERY_ASSETS_DIR", saved->c_str(), 1);
    else
        ::unsetenv("JOINERY_ASSETS_DIR");
}

TEST(UtilDevice, ResourcePathsInFiveFolders) {
    // The number is padded to ten digits and split into pairs. A sign is dropped, and of a longer
    // number the last ten digits count: 912345678901 becomes 2345678901.
    EXPECT_EQ(Util::GenResPath(1234567890), "images/12/34/56/78/90/");
    EXPECT_EQ(Util::GenResPath(7), "images/00/00/00/00/07/");
    EXPECT_EQ(Util::GenResPath(-7), "images/00/00/00/00/07/");
    EXPECT_EQ(Util::GenResPath(912345678901), "images/23/45/67/89/01/");
}

TEST(UtilDevice, DebugVertLogsTheComponents) {
    LogLines lines;
    // Whole floats print without decimals, so 1.f reads "1" and not "1.000000".
    Util::DebugVert({1.f, -2.5f, 0.f});
    EXPECT_EQ(lines.Containing("1 : -2.5 : 0").size(), 1u);
}

}  // namespace
