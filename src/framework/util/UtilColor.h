#pragma once
// Colour conversions of `Util` (the outline colours of the wood and frame styles are stored as
// hexadecimal text) and the light description text.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace game::Util {

// "RRGGBB" or, with alpha read, "RRGGBBAA": hexadecimal bytes in either letter case, no "#",
// each over 255 (alpha 1 when ignored); characters past those are not read. A shorter text or
// a character that is not a hex digit logs an error and gives nullopt.
std::optional<engine::Color> HexToColor(std::string_view text, bool ignoreAlpha = true);
// Upper-case "RRGGBB" / "RRGGBBAA"; each channel is clamped to 0..1 and x 255 rounded half to
// even (0.5 gives 80).
std::string ColorToHex(const engine::Color& colour, bool ignoreAlpha = true);
// In a linear colour space the red, green and blue channels go from gamma (sRGB) to linear,
// alpha kept; in gamma space the colour is returned as it is.
engine::Color FixUiColor(const engine::Color& colour, bool linearColorSpace);

// A light as its description text sets it: "position|euler angles|intensity|r,g,b,a|range"
// then, optionally, "|spot angle", "|shadow kind", "|light kind".
struct LightData {
    engine::Vector3 position{0, 0, 0};
    engine::Vector3 eulerAngles{0, 0, 0};
    float intensity = 1.f;
    engine::Color color = engine::Color::White();
    float range = 10.f;
    std::optional<float> spotAngle;
    std::optional<int> shadows;
    std::optional<int> type;
};

// nullopt (an error logged) when one of the first five fields is missing or a field is not the
// numbers it should hold.
std::optional<LightData> ParseLightData(std::string_view text);

}  // namespace game::Util
