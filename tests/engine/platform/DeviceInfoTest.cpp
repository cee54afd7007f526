/*
 * Tests what the engine reports about the machine it runs on. The parsers get literal /proc text,
 * so each kernel's format can be tried on any host, while values of the real host are only checked
 * for plausible bounds. The device id tests point Paths at temporary folders and watch the
 * device_id file there; that override is shared state and is cleared after each test.
 */
#include "engine/platform/DeviceInfo.h"

#include <gtest/gtest.h>

#include <fstream>

#include "PlatformFixtures.h"
#include "engine/platform/Paths.h"
#include "support/LogCapture.h"

namespace {

using engine::DeviceInfo;
using engine::Paths;
using platform_test::TempDir;

TEST(DeviceInfoTest, ParsesCpuInfoOfEachKernelFlavour) {
    struct Case {
        const char* name;
        const char* text;
        const char* model;
        int mhz;
    };
    // The first "model name" wins, then the capitalised "Processor", then "Hardware"; the
    // lowercase "processor : 0" is only an index. MHz is rounded, so 2445.604 gives 2446, and text
    // that is not a number or a value too large for int gives 0.
    const Case cases[] = {
        {"x86", "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD EPYC 7B13\ncpu MHz\t\t: 2445.604\n"
                "processor\t: 1\nmodel name\t: other\n",
         "AMD EPYC 7B13", 2446},
        {"old arm", "Processor\t: ARMv7 Processor rev 10 (v7l)\nprocessor\t: 0\nHardware\t: BCM2709\n",
         "ARMv7 Processor rev 10 (v7l)", 0},
        {"arm board only", "processor\t: 0\nBogoMIPS\t: 108.00\nHardware\t: Rockchip RK3588\n", "Rockchip RK3588", 0},
        {"garbage mhz", "model name : X\ncpu MHz : fast\n", "X", 0},
        {"mhz no int holds", "model name : X\ncpu MHz : 1e300\n", "X", 0},
        {"mhz just past int", "model name : X\ncpu MHz : 2147483647.5\n", "X", 0},
        {"empty", "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto info = DeviceInfo::ParseCpuInfo(c.text);
        EXPECT_EQ(info.model, c.model);
        EXPECT_EQ(info.mhz, c.mhz);
    }
}

TEST(DeviceInfoTest, ParsesMemTotal) {
    // Kilobytes are divided by 1024 and the fraction dropped: 24678068 / 1024 is 24099.67, so
    // 24099.
    EXPECT_EQ(DeviceInfo::ParseMemTotalMb("MemTotal:       24678068 kB\nMemFree:  1 kB\n"), 24099);
    EXPECT_EQ(DeviceInfo::ParseMemTotalMb("MemFree:  1 kB\nMemTotal: 2048 kB\n"), 2);
    EXPECT_EQ(DeviceInfo::ParseMemTotalMb("MemFree:  1 kB\n"), 0);
    EXPECT_EQ(DeviceInfo::ParseMemTotalMb("MemTotal: lots\n"), 0);
    // Exactly INT_MAX megabytes, the largest total that is still reported.
    EXPECT_EQ(DeviceInfo::ParseMemTotalMb("MemTotal: 2199023254528 kB\n"), 2147483647);
    EXPECT_EQ(DeviceInfo::ParseMemTotalMb("MemTotal: 9223372036854775807 kB\n"), 0);  // no int holds it
}

TEST(DeviceInfoTest, ThisMachine) {
    EXPECT_FALSE(DeviceInfo::deviceModel().empty());
    EXPECT_TRUE(DeviceInfo::operatingSystem().starts_with("Linux ")) << DeviceInfo::operatingSystem();
    EXPECT_GE(DeviceInfo::processorCount(), 1);
    EXPECT_GT(DeviceInfo::systemMemorySize(), 0);
    // 0 is accepted, since some kernels list no MHz in cpuinfo.
    EXPECT_GE(DeviceInfo::processorFrequency(), 0);
}

TEST(DeviceInfoTest, GraphicsDeviceIsWhatTheRendererReported) {
    DeviceInfo::SetGraphicsDeviceName("llvmpipe");
    EXPECT_EQ(DeviceInfo::graphicsDeviceName(), "llvmpipe");
    DeviceInfo::SetGraphicsDeviceName("");
}

class DeviceIdTest : public ::testing::Test {
protected:
    void TearDown() override { Paths::ClearOverride(); }
    // Redirects the data folder and then asks for the id, so the answer belongs to that folder.
    // The override stays in force until the next call or TearDown.
    std::string IdIn(const TempDir& dir) {
        Paths::SetOverride(dir.path());
        return DeviceInfo::deviceUniqueIdentifier();
    }
    // Destroyed after TearDown, so the override is cleared before the folders it points to
    // disappear.
    TempDir first, second;
};

TEST_F(DeviceIdTest, MadeOnceAndKeptInTheDataFolder) {
    const std::string id = IdIn(first);
    EXPECT_TRUE(platform_test::MatchesMask(id, std::string(32, 'h'))) << id;
    EXPECT_EQ(IdIn(first), id);
    const std::string other = IdIn(second);
    // An id cached without regard to the folder would fail here.
    EXPECT_NE(other, id);
    // Back in the first folder the stored id is read again, not made anew.
    EXPECT_EQ(IdIn(first), id);
    // The file ends with a newline that the returned id does not contain.
    EXPECT_EQ(engine::ReadTextFile(first / "device_id"), id + "\n");
}

TEST_F(DeviceIdTest, DamagedFileIsReplaced) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // id is read.
    std::ofstream(first / "device_id") << "not-an-id";
    std::string id;
    {
        testing_support::ExpectLog guard(engine::LogLevel::Warning, "is damaged");
        id = IdIn(first);
    }
    EXPECT_TRUE(platform_test::MatchesMask(id, std::string(32, 'h'))) << id;
    // The replacement is also stored, so the next lookup finds a well-formed id and returns the
    // same one.
    EXPECT_EQ(engine::ReadTextFile(first / "device_id"), id + "\n");
}

}  // namespace
