#pragma once
// Measures text with FreeType directly, independently of engine::Font, so tests can compare the
// engine's layout with what the face itself says: unhinted advances and 'kern' pairs (unfitted),
// summed in 26.6.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/text/Utf8.h"

namespace font_test {

inline constexpr const char* kNotoRegular = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
inline constexpr const char* kNotoBold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
inline constexpr int kNotoScFace = 2;
// A Latin face whose 'kern' table FreeType reads, to see kerning actually applied.
inline constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Measure {
    std::int64_t sum26 = 0;  // advances plus kerning
    std::int64_t kerning26 = 0;
    int count = 0;           // characters
    bool fractional = false;  // some advance is not a whole pixel
    double Pixels(float letterSpacing) const {
        return static_cast<double>(sum26) / 64.0 + count * static_cast<double>(letterSpacing);
    }
};

class FreeTypeReference {
public:
    FreeTypeReference(const char* path, int faceIndex) {
        if (FT_Init_FreeType(&library_) != 0) return;
        if (FT_New_Face(library_, path, faceIndex, &face_) != 0) face_ = nullptr;
    }
    ~FreeTypeReference() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    FreeTypeReference(const FreeTypeReference&) = delete;
    FreeTypeReference& operator=(const FreeTypeReference&) = delete;

    bool ok() const { return face_ != nullptr; }
    FT_Face face() const { return face_; }

    Measure MeasureText(std::string_view utf8, int pixelSize) const {
        Measure m;
        FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelSize));
        FT_UInt prev = 0;
        for (char32_t c : engine::Utf8CodePoints(utf8)) {
            const FT_UInt glyph = FT_Get_Char_Index(face_, c);
            EXPECT_EQ(FT_Load_Glyph(face_, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
            m.sum26 += face_->glyph->advance.x;
            if (face_->glyph->advance.x % 64 != 0) m.fractional = true;
            if (m.count > 0 && FT_HAS_KERNING(face_)) {
                FT_Vector delta{};
                FT_Get_Kerning(face_, prev, glyph, FT_KERNING_UNFITTED, &delta);
                m.sum26 += delta.x;
                m.kerning26 += delta.x;
            }
            prev = glyph;
            ++m.count;
        }
        return m;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

}  // namespace font_test
