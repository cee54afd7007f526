/*
 * Converts colours between hex text, float channels and linear space, and parses light
 * descriptions from delimited text. Both parsers are all or nothing: the first bad piece clears a
 * flag, later steps are skipped, and the call logs the input and returns nullopt instead of a
 * half-filled value. The file-local helpers do the digit, rounding and number-list work and log
 * nothing themselves.
 */
#include "framework/util/UtilColor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "engine/log/Log.h"
#include "engine/text/NumberText.h"
#include "engine/text/Split.h"

namespace game::Util {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

float GammaToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Clamping first keeps the result within 0 to 255, so ColorToHex gets exactly two digits per
// channel: 1.5 gives 255, or FF.
int ToByte(float channel) { return static_cast<int>(std::nearbyint(std::clamp(channel, 0.f, 1.f) * 255.f)); }

// The first `count` comma-separated numbers of a field.
bool ReadFloats(std::string_view field, float* out, std::size_t count) {
    const auto pieces = engine::SplitText(field, ',');
    // Surplus numbers are ignored. On failure out may already be partly overwritten, so callers
    // must discard it.
    if (pieces.size() < count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        auto number = engine::ParseFloat(pieces[i]);
        if (!number) return false;
        out[i] = *number;
    }
    return true;
}

}  // namespace

std::optional<engine::Color> HexToColor(std::string_view text, bool ignoreAlpha) {
    const std::size_t needed = ignoreAlpha ? 6 : 8;
    float channels[4] = {0, 0, 0, 1};
    bool ok = text.size() >= needed;
    // Each pair of digits fills one channel: "FF8000" with ignoreAlpha gives 1, 128/255 and 0, and
    // alpha keeps its initial 1. Characters past the needed count are not looked at, but a leading
    // '#' fails as a non-digit.
    for (std::size_t i = 0; ok && i < needed; i += 2) {
        const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        ok = high >= 0 && low >= 0;
        channels[i / 2] = static_cast<float>(high * 16 + low) / 255.f;
    }
    if (!ok) {
        engine::LogError(fmt::format("[Util.HexToColor] \"{}\" is not {} hexadecimal digits", text, needed));
        return std::nullopt;
    }
    return engine::Color(channels[0], channels[1], channels[2], channels[3]);
}

std::string ColorToHex(const engine::Color& colour, bool ignoreAlpha) {
    if (ignoreAlpha) return fmt::format("{:02X}{:02X}{:02X}", ToByte(colour.r), ToByte(colour.g), ToByte(colour.b));
    return fmt::format("{:02X}{:02X}{:02X}{:02X}", ToByte(colour.r), ToByte(colour.g), ToByte(colour.b),
                       ToByte(colour.a));
}

engine::Color FixUiColor(const engine::Color& colour, bool linearColorSpace) {
    if (!linearColorSpace) return colour;
    // Alpha is coverage, not a gamma-encoded intensity, so it passes through unchanged.
    return {GammaToLinear(colour.r), GammaToLinear(colour.g), GammaToLinear(colour.b), colour.a};
}

std::optional<LightData> ParseLightData(std::string_view text) {
    const auto fields = engine::SplitText(text, '|');
    LightData light;
    float v[4];
    // The first five fields are required. Each later step tests ok before it reads, which also
    // keeps the field indexes in range, and v is reused as scratch space.
    bool ok = fields.size() >= 5;
    if (ok && (ok = ReadFloats(fields[0], v, 3))) light.position = {v[0], v[1], v[2]};
    if (ok && (ok = ReadFloats(fields[1], v, 3))) light.eulerAngles = {v[0], v[1], v[2]};
    if (ok && (ok = ReadFloats(fields[2], v, 1))) light.intensity = v[0];
    if (ok && (ok = ReadFloats(fields[3], v, 4))) light.color = {v[0], v[1], v[2], v[3]};
    if (ok && (ok = ReadFloats(fields[4], v, 1))) light.range = v[0];
    // Fields six to eight are optional and leave LightData's initial value when absent, but one
    // that is present and malformed rejects the whole text.
    if (ok && fields.size() >= 6 && (ok = ReadFloats(fields[5], v, 1))) light.spotAngle = v[0];
    if (ok && fields.size() >= 7) {
        auto kind = engine::ParseInt(fields[6]);
        if ((ok = kind.has_value())) light.shadows = *kind;
    }
    if (ok && fields.size() >= 8) {
        auto kind = engine::ParseInt(fields[7]);
        if ((ok = kind.has_value())) light.type = *kind;
    }
    if (!ok) {
        engine::LogError(fmt::format("[Util.ParseLightData] \"{}\" is not a light description", text));
        return std::nullopt;
    }
    return light;
}

}  // namespace game::Util
