#pragma once
// Comparison of a rendered picture with a committed PNG under tests/render/golden/.
//
// A picture matches when at least `fraction` of its pixels differ from the golden one by at
// most `tolerance` in every channel (software rasterisers of other versions round a little
// differently at edges). Baselines are written only when JOINERY_UPDATE_GOLDEN=1; a mismatch
// writes the picture it got beside the test's temporary folder and names it in the failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/Texture2D.h"

namespace render_test {

inline std::filesystem::path GoldenDir() {
    if (const char* src = std::getenv("JOINERY_SOURCE_DIR"); src && *src) return std::filesystem::path(src) / "tests/render/golden";
    return std::filesystem::path(__FILE__).parent_path() / "golden";
}

inline bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline ::testing::AssertionResult MatchesGolden(const engine::Texture2D& actual, const std::string& name, int tolerance = 8,
                                                double fraction = 0.995) {
    const auto path = GoldenDir() / (name + ".png");
    if (const char* update = std::getenv("JOINERY_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        if (!WriteFile(path, actual.EncodeToPNG())) return ::testing::AssertionFailure() << "could not write " << path;
        return ::testing::AssertionSuccess() << "wrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return ::testing::AssertionFailure() << "no golden picture " << path << " (make it with JOINERY_UPDATE_GOLDEN=1)";
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::Texture2D golden;
    if (!golden.LoadImage(bytes)) return ::testing::AssertionFailure() << path << " does not decode";
    const auto keep = std::filesystem::temp_directory_path() / "joinery-golden" / (name + ".actual.png");
    if (golden.width() != actual.width() || golden.height() != actual.height()) {
        WriteFile(keep, actual.EncodeToPNG());
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << ", golden "
                                             << golden.width() << "x" << golden.height() << "; got " << keep;
    }
    auto a = actual.GetPixels32(), g = golden.GetPixels32();
    std::size_t off = 0;
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int d = std::max({std::abs(a[i].r - g[i].r), std::abs(a[i].g - g[i].g), std::abs(a[i].b - g[i].b), std::abs(a[i].a - g[i].a)});
        worst = std::max(worst, d);
        if (d > tolerance) ++off;
    }
    const double matched = 1.0 - static_cast<double>(off) / static_cast<double>(a.size());
    if (matched < fraction) {
        WriteFile(keep, actual.EncodeToPNG());
        return ::testing::AssertionFailure() << off << " of " << a.size() << " pixels differ by more than " << tolerance
                                             << " (worst " << worst << "); got " << keep;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace render_test
