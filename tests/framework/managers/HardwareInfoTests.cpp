/*
 * Checks how a device is graded into quality level 0, 1 or 2. On Android the level comes from
 * memory, frequency and cores. On iOS it comes from the generation number parsed out of the model
 * string, so the parser's failures are tested along with the grading. The last test calls the
 * version without arguments, which reads the running device through DeviceInfo, and checks what it
 * writes to the log.
 */
#include <gtest/gtest.h>

#include <string>

#include "InfoLines.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Paths.h"
#include "framework/managers/HardwareInfo.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace manager_test {
namespace {

using engine::RuntimePlatform;
using game::HardwareInfo;

TEST(HardwareInfoTest, AndroidGoesByMemoryFrequencyAndCores) {
    struct Case {
        int memory, mhz, cores, level;
    };
    // The levels are not in rising order: 1 goes to the strongest rows, 0 to the weakest and 2 to
    // those between. The rows sit on the edges: 2400 MB, 1800 MHz and 4 cores give 1, while 2399
    // MB or 1799 MHz drops to 2. At 1024 MB or 1200 MHz the level is 0 whatever the other figures,
    // yet 1025 MB with 1201 MHz reaches 2.
    const Case cases[] = {
        {3000, 2000, 8, 1}, {3000, 2000, 2, 2}, {1024, 2000, 8, 0}, {2000, 2000, 8, 2},
        {3000, 1200, 8, 0}, {3000, 1201, 8, 2}, {3000, 1799, 8, 2}, {2400, 1800, 4, 1},
        {2399, 1800, 4, 2}, {1025, 1201, 3, 2}, {3000, 0, 8, 0},  // an unknown frequency reads as 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.memory) + " MB, " + std::to_string(c.mhz) + " MHz, " + std::to_string(c.cores));
        EXPECT_EQ(HardwareInfo::RecommondQualityLevel(RuntimePlatform::Android, "Pixel", c.memory, c.mhz, c.cores),
                  c.level);
    }
}

TEST(HardwareInfoTest, AppleGoesByTheModelsGeneration) {
    // The same number grades differently per family: generation 5 gives an iPad level 1, while an
    // iPhone needs 10 for that and gets 0 at 6. The iPod row gets 2.
    const std::pair<const char*, int> cases[] = {
        {"iPhone12,1", 1}, {"iPhone10,3", 1}, {"iPhone9,3", 2}, {"iPhone7,1", 2}, {"iPhone6,2", 0},
        {"iPad5,1", 1},    {"iPad4,1", 2},    {"iPad3,4", 2},   {"iPad2,1", 0},   {"iPod9,1", 2},
    };
    for (const auto& [model, level] : cases) {
        SCOPED_TRACE(model);
        // The zero figures show that hardware numbers play no part here; on Android 0 MHz alone
        // would force level 0.
        EXPECT_EQ(HardwareInfo::RecommondQualityLevel(RuntimePlatform::IPhonePlayer, model, 0, 0, 0), level);
    }
}

TEST(HardwareInfoTest, AModelWithoutANumberLogsAndCountsAsGenerationZero) {
    EXPECT_EQ(HardwareInfo::GetiOSModelGeneration("iPhone12,1", "iPhone"), 12);
    EXPECT_EQ(HardwareInfo::GetiOSModelGeneration("iPad4,1", "iPad"), 4);
    // The generation is the number between the type and the comma. These have nothing after the
    // type, a letter there, no digits before the comma, and a number too large for an int.
    const char* broken[] = {"iPhone", "iPhoneX,1", "iPhone,3", "iPhone99999999999,1"};
    for (const char* model : broken) {
        SCOPED_TRACE(model);
        testing_support::ExpectLog error(
            engine::LogLevel::Error, std::string("[GetiOSModelGeneration] Error occurred, params:(iOSModel=") + model +
                                         ", iOSType=iPhone) exp:");
        EXPECT_EQ(HardwareInfo::GetiOSModelGeneration(model, "iPhone"), 0);
    }
    testing_support::ExpectLog error(engine::LogLevel::Error, "[GetiOSModelGeneration]");
    EXPECT_EQ(HardwareInfo::RecommondQualityLevel(RuntimePlatform::IPhonePlayer, "iPhone", 0, 0, 0), 0);
}

TEST(HardwareInfoTest, TheLoggedDescriptionMasksTheDeviceIdentifier) {
    testing_support::TempDir dataDir("joinery-hw");
    engine::Paths::SetOverride(dataDir.str());
    std::string id = engine::DeviceInfo::deviceUniqueIdentifier();
    std::string info = HardwareInfo::MySystemInfo();
    // A result of 0 from rfind with start position 0 means that the text begins with the prefix.
    EXPECT_EQ(info.rfind("DeviceModel: " + engine::DeviceInfo::deviceModel() + " DeviceName: ", 0), 0u);
    EXPECT_NE(info.find(" DeviceUID: " + id + " processorType: "), std::string::npos);
    EXPECT_NE(info.find("MemorySize: " + std::to_string(engine::DeviceInfo::systemMemorySize()) + " "),
              std::string::npos);
    // Created after MySystemInfo has run, so the single line counted below belongs to
    // RecommondQualityLevel.
    InfoLines lines;
    int level = HardwareInfo::RecommondQualityLevel();
    EXPECT_GE(level, 0);
    EXPECT_LE(level, 2);
    ASSERT_EQ(lines.lines().size(), 1u);
    const std::string& line = lines.lines()[0];
    EXPECT_EQ(line.rfind("[HardwareInfo] Recommond quality level " + std::to_string(level) + ", DeviceModel: ", 0), 0u);
    // The description returned to a caller carries the identifier, but the logged copy must show
    // asterisks in its place.
    EXPECT_EQ(line.find(id), std::string::npos);
    EXPECT_NE(line.find("DeviceUID: *** "), std::string::npos);
    EXPECT_EQ(HardwareInfo::RecommondApplicationFrameFate(), 30);
    engine::Paths::ClearOverride();
}

}  // namespace
}  // namespace manager_test
