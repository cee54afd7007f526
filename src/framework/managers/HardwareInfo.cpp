/*
 * Turns a device's figures into a quality level and describes the device as one line of text. The
 * overload without parameters reads the figures from the engine, hands them to the overload that
 * holds the thresholds, then logs the result. On iPhone and iPad the thresholds apply to a number
 * parsed from the model name. The level and the log text are computed separately, and no state is
 * kept between calls.
 */
#include "framework/managers/HardwareInfo.h"

#include <charconv>

#include "engine/json/Redactor.h"
#include "engine/log/Log.h"
#include "engine/platform/DeviceInfo.h"

namespace game {
namespace {

std::string_view DeviceTypeName(engine::RuntimePlatform platform) {
    using engine::RuntimePlatform;
    return platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhonePlayer ? "Handheld" : "Desktop";
}

}  // namespace

// Digits must be all that is left once the type word is gone: "iPad7,3" with "iPhone" leaves
// "iPad7" and gives 0.
int HardwareInfo::GetiOSModelGeneration(std::string_view iOSModel, std::string_view iOSType) {
    std::string head(iOSModel.substr(0, iOSModel.find(',')));
    // An empty type word must skip the loop: find would match it at the same position forever
    // while erase removed nothing.
    if (!iOSType.empty())
        for (std::size_t at = head.find(iOSType); at != std::string::npos; at = head.find(iOSType, at))
            head.erase(at, iOSType.size());
    int generation = 0;
    auto [end, ec] = std::from_chars(head.data(), head.data() + head.size(), generation);
    // from_chars stops at the first character that is not a digit and still reports success, so
    // the end check is what refuses "12x".
    if (ec != std::errc() || end != head.data() + head.size()) {
        const char* why =
            ec == std::errc::result_out_of_range ? "the number is out of range" : "the input is not a whole number";
        engine::LogError(fmt::format("[GetiOSModelGeneration] Error occurred, params:(iOSModel={}, iOSType={}) exp:{}",
                                     iOSModel, iOSType, why));
        return 0;
    }
    return generation;
}

int HardwareInfo::RecommondQualityLevel(engine::RuntimePlatform platform, std::string_view deviceModel,
                                        int systemMemoryMb, int processorMhz, int processorCount) {
    // The levels do not rise with strength: the strongest devices get 1, the middle ones 2, the
    // weakest 0. "iPhone9,1" gives 9 and so 2. A model that fails to parse counts as generation 0
    // and lands on level 0.
    if (platform == engine::RuntimePlatform::IPhonePlayer) {
        if (deviceModel.starts_with("iPhone")) {
            int g = GetiOSModelGeneration(deviceModel, "iPhone");
            return g >= 10 ? 1 : g >= 7 ? 2 : 0;
        }
        if (deviceModel.starts_with("iPad")) {
            int g = GetiOSModelGeneration(deviceModel, "iPad");
            return g >= 5 ? 1 : g >= 3 ? 2 : 0;
        }
        return 2;
    }
    // One low figure is enough to pull the level down. With 3000 MB, 2000 MHz and 4 processors the
    // result is 1; with 2399 MB it is 2, and with 1024 MB it is 0.
    if (systemMemoryMb <= 1024 || processorMhz <= 1200) return 0;
    if (systemMemoryMb < 2400 || processorMhz < 1800) return 2;
    return processorCount < 4 ? 2 : 1;
}

int HardwareInfo::RecommondQualityLevel() {
    using engine::DeviceInfo;
    int level = RecommondQualityLevel(engine::Application::platform(), DeviceInfo::deviceModel(),
                                      DeviceInfo::systemMemorySize(), DeviceInfo::processorFrequency(),
                                      DeviceInfo::processorCount());
    engine::Log(
        fmt::format("[HardwareInfo] Recommond quality level {}, {}", level, SystemInfo(engine::Redactor::kMask)));
    return level;
}

std::string HardwareInfo::MySystemInfo() { return SystemInfo(engine::DeviceInfo::deviceUniqueIdentifier()); }

// The caller supplies the identifier, so the log can show a mask where MySystemInfo shows the real
// one. Arguments fill the placeholders by position and must keep the order of the labels.
std::string HardwareInfo::SystemInfo(std::string_view deviceId) {
    using engine::DeviceInfo;
    // The graphics device's type and vendor are not reported by this engine: they stay empty.
    return fmt::format(
        "DeviceModel: {} DeviceName: {} DeviceType: {} DeviceUID: {} processorType: {} processorFrequency: {} "
        "processorCount: {} MemorySize: {} GraphicsDeviceName: {} GraphicsDeviceType: {} GraphicsDeviceVendor: {} ",
        DeviceInfo::deviceModel(), DeviceInfo::deviceName(), DeviceTypeName(engine::Application::platform()), deviceId,
        DeviceInfo::processorType(), DeviceInfo::processorFrequency(), DeviceInfo::processorCount(),
        DeviceInfo::systemMemorySize(), DeviceInfo::graphicsDeviceName(), "", "");
}

}  // namespace game
