#pragma once
// The device and platform functions of `Util`: the device description sent to the server, the
// store page, the render resolution of a quality level and a few path helpers.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/json/Json.h"

namespace game::Util {

// The device description as a JSON object with exactly the members "osVer", "terminInfo",
// "media", "ip", "imei", "mac" and "oaid" (all texts), to be mapped onto the device record by
// member name. "imei" is the platform's per-install identifier; this platform reports no
// network addresses, so "ip" and "mac" are empty. Logged once with the identifiers masked.
engine::Json GetDeviceInfo();
// The hardware address of the device's network interface: empty where the platform reports
// none (every desktop build).
std::string GetMacAddress();

// Opens the app's page in the given store app; false when that cannot be done (no Android
// activity here, so always false on desktop).
bool PullAndroidMarket(std::string_view storePackage);

// The render resolution of a quality level: level 0 is the native size over 1.5 (truncated),
// every other level the native size.
engine::Vector2Int QualityResolution(int qualityLevel, const engine::Vector2Int& nativeResolution);

// The packaged data folder with any trailing run of the letters A, s, e and t removed (which
// strips a final "Assets"), followed by the relative path.
std::string GetRelativePath(std::string_view relativePath);
// "images/{0}/{1}/{2}/{3}/{4}/": the last ten decimal digits of the number's magnitude, zero
// padded, in five two-digit folders, most significant first.
std::string GenResPath(std::int64_t number);
// Logs "x : y : z".
void DebugVert(const engine::Vector3& v);

}  // namespace game::Util
