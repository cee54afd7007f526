/*
 * Fills the device record, picks a render size per quality level and builds folder paths. The
 * functions keep no state between calls: they work from their arguments and from what the engine's
 * platform classes report. GetDeviceInfo takes its "mac" member from GetMacAddress.
 */
#include "framework/util/UtilDevice.h"

#include <fmt/format.h>

#include "engine/json/JsonText.h"
#include "engine/json/Redactor.h"
#include "engine/log/Log.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Paths.h"
#include "engine/text/NumberText.h"

namespace game::Util {

engine::Json GetDeviceInfo() {
    engine::Json info = engine::Json::object();
    info["osVer"] = engine::DeviceInfo::operatingSystem();
    info["terminInfo"] = engine::DeviceInfo::deviceModel();
    info["media"] = "";
    info["ip"] = "";  // the desktop build reports no network address
    info["imei"] = engine::DeviceInfo::deviceUniqueIdentifier();
    info["mac"] = GetMacAddress();
    info["oaid"] = "";
    // The redactor's result goes to the log, while the caller gets info itself.
    engine::Log("[Util.GetDeviceInfo] " + engine::WriteJson(engine::Redactor().Redact(info)));
    return info;
}

std::string GetMacAddress() { return {}; }

bool PullAndroidMarket(std::string_view storePackage) {
    engine::Log(fmt::format("[Util.PullAndroidMarket] no Android activity to open store \"{}\"", storePackage));
    return false;
}

engine::Vector2Int QualityResolution(int qualityLevel, const engine::Vector2Int& nativeResolution) {
    if (qualityLevel != 0) return nativeResolution;
    // The casts cut toward zero: 1366 x 768 gives 910 x 512.
    return {static_cast<int>(static_cast<float>(nativeResolution.x) / 1.5f),
            static_cast<int>(static_cast<float>(nativeResolution.y) / 1.5f)};
}

std::string GetRelativePath(std::string_view relativePath) {
    // A base ending in "/Assets" keeps its "/", because the first character outside the set stops
    // the loop.
    std::string base = engine::Paths::AssetsDir();
    while (!base.empty() && std::string_view("Aset").find(base.back()) != std::string_view::npos) base.pop_back();
    return base + std::string(relativePath);
}

std::string GenResPath(std::int64_t number) {
    // Negating after the cast to unsigned keeps the smallest int64 value defined, where negating
    // the signed number would overflow.
    std::uint64_t magnitude = number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
    // 1234567 becomes "0001234567" and so images/00/01/23/45/67/.
    const std::string digits = fmt::format("{:010}", magnitude % 10'000'000'000ULL);
    return fmt::format("images/{}/{}/{}/{}/{}/", digits.substr(0, 2), digits.substr(2, 2), digits.substr(4, 2),
                       digits.substr(6, 2), digits.substr(8, 2));
}

void DebugVert(const engine::Vector3& v) {
    engine::Log(engine::FormatFloat(v.x) + " : " + engine::FormatFloat(v.y) + " : " + engine::FormatFloat(v.z));
}

}  // namespace game::Util
