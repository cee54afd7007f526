/*
 * Opens a font face through FreeType and answers questions about its metrics, advances, kerning
 * and glyph bitmaps. The queries share one FreeType face, whose current pixel size and glyph slot
 * change as they run, so the size is set before each glyph load or kerning lookup. Characters are
 * first turned into glyph indices; advances and kernings are then cached by size and glyph, while
 * bitmaps are rendered again on each call. Even the const methods therefore modify state held
 * behind impl_.
 */
#include "engine/font/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <unordered_map>

#include "engine/log/Log.h"

namespace engine {
namespace {

// Unhinted outlines: advances keep their 1/64 fractions and bitmaps are not snapped apart from
// the positions the layout computed.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

// One FreeType library for every face that is open; freed with the last of them.
struct FreeTypeLibrary {
    FT_Library handle = nullptr;
    ~FreeTypeLibrary() {
        if (handle) FT_Done_FreeType(handle);
    }
    // The static holds only a weak pointer, so it does not keep the library alive: once the last
    // face lets go, the next call initialises a fresh one.
    static std::shared_ptr<FreeTypeLibrary> Acquire() {
        static std::weak_ptr<FreeTypeLibrary> shared;
        if (auto lib = shared.lock()) return lib;
        auto lib = std::make_shared<FreeTypeLibrary>();
        if (FT_Init_FreeType(&lib->handle) != 0) {
            // A null handle keeps the destructor from shutting down a library that never started.
            lib->handle = nullptr;
            return nullptr;
        }
        shared = lib;
        return lib;
    }
};

int ClampSize(int pixelSize) { return pixelSize < 1 ? 1 : pixelSize; }

// Size in the upper 32 bits, glyph in the lower: size 2 with glyph 5 gives 0x0000000200000005, so
// equal glyphs at different sizes never share a key.
std::uint64_t SizeKey(int size, std::uint32_t glyph) {
    return (static_cast<std::uint64_t>(size) << 32) | glyph;
}

}  // namespace

struct Font::Impl {
    std::shared_ptr<FreeTypeLibrary> library;
    FT_Face face = nullptr;
    std::string path;
    int faceIndex = 0;
    // The size last set on the face. 0 means none yet; callers clamp to at least 1, so the first
    // SetSize always reaches FreeType.
    int currentSize = 0;
    mutable std::unordered_map<char32_t, FT_UInt> glyphIndex;
    mutable std::unordered_map<std::uint64_t, std::int32_t> advances;   // (size, glyph)
    mutable std::unordered_map<std::uint64_t, std::int32_t> kernings;  // (size, left << 16 | right)

    ~Impl() {
        // This body runs before the members are destroyed, so the face is closed while the library
        // it belongs to is still held.
        if (face) FT_Done_Face(face);
    }

    FT_UInt Glyph(char32_t c) {
        auto it = glyphIndex.find(c);
        if (it != glyphIndex.end()) return it->second;
        // 0 is .notdef, which is exactly what a missing character is drawn and measured as.
        FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
        glyphIndex.emplace(c, index);
        return index;
    }

    // Skips FreeType when the face already has this size. The new size is recorded only after
    // success, so a failed change is not later taken for the current size.
    bool SetSize(int size) {
        if (size == currentSize) return true;
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) return false;
        currentSize = size;
        return true;
    }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path, int faceIndex) {
    auto library = FreeTypeLibrary::Acquire();
    if (!library) {
        LogError("[Font.Load] FreeType could not be initialised");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->library = std::move(library);
    impl->path = path;
    impl->faceIndex = faceIndex;
    FT_Error error = FT_New_Face(impl->library->handle, path.c_str(), faceIndex, &impl->face);
    if (error != 0) {
        impl->face = nullptr;
        LogError(fmt::format("[Font.Load] cannot open face {} of \"{}\" (FreeType error {})", faceIndex, path, error));
        return nullptr;
    }
    // Glyph() looks characters up by Unicode code point, which needs this map selected. On
    // failure, impl's destructor closes the face that was just opened.
    if (FT_Select_Charmap(impl->face, FT_ENCODING_UNICODE) != 0) {
        LogError(fmt::format("[Font.Load] \"{}\" face {} has no Unicode character map", path, faceIndex));
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<Font>(new Font(std::move(impl)));
}

const std::string& Font::path() const { return impl_->path; }
int Font::faceIndex() const { return impl_->faceIndex; }
std::string Font::familyName() const { return impl_->face->family_name ? impl_->face->family_name : ""; }
std::string Font::styleName() const { return impl_->face->style_name ? impl_->face->style_name : ""; }
bool Font::hasKerning() const { return FT_HAS_KERNING(impl_->face); }

bool Font::HasGlyph(char32_t c) const { return impl_->Glyph(c) != 0; }

// Scalable faces need no size change: with 1000 units per em, an ascender of 880 at size 20 gives
// 880 * 0.02 = 17.6 pixels. Other faces use FreeType's metrics for the selected size, divided by
// 64 to get pixels. If that size cannot be set, the metrics stay zero.
FontMetrics Font::Metrics(int pixelSize) const {
    const int size = ClampSize(pixelSize);
    FT_Face face = impl_->face;
    FontMetrics m;
    if (FT_IS_SCALABLE(face) && face->units_per_EM > 0) {
        // From the design units rather than FreeType's size metrics, which are rounded to whole
        // pixels and would make a line's height drift from size × the face's proportions.
        const float scale = static_cast<float>(size) / static_cast<float>(face->units_per_EM);
        m.ascender = static_cast<float>(face->ascender) * scale;
        m.descender = static_cast<float>(face->descender) * scale;
        m.lineHeight = static_cast<float>(face->height) * scale;
    } else if (impl_->SetSize(size)) {
        m.ascender = static_cast<float>(face->size->metrics.ascender) / 64.f;
        m.descender = static_cast<float>(face->size->metrics.descender) / 64.f;
        m.lineHeight = static_cast<float>(face->size->metrics.height) / 64.f;
    }
    return m;
}

std::int32_t Font::Advance(char32_t c, int pixelSize) const {
    const int size = ClampSize(pixelSize);
    const FT_UInt glyph = impl_->Glyph(c);
    // Keyed by glyph rather than character, so all characters the face lacks share the .notdef
    // entry.
    const std::uint64_t key = SizeKey(size, glyph);
    auto it = impl_->advances.find(key);
    if (it != impl_->advances.end()) return it->second;
    std::int32_t advance = 0;
    if (impl_->SetSize(size) && FT_Load_Glyph(impl_->face, glyph, kLoadFlags) == 0)
        advance = static_cast<std::int32_t>(impl_->face->glyph->advance.x);
    // A failed load is cached as 0 too, so it is not tried again for this size and glyph.
    impl_->advances.emplace(key, advance);
    return advance;
}

std::int32_t Font::Kerning(char32_t left, char32_t right, int pixelSize) const {
    if (!hasKerning()) return 0;
    const int size = ClampSize(pixelSize);
    const FT_UInt l = impl_->Glyph(left);
    const FT_UInt r = impl_->Glyph(right);
    // The pair is ordered: left 3 and right 7 pack to 0x00030007, while the reverse gives
    // 0x00070003.
    const std::uint64_t key = SizeKey(size, (l << 16) | (r & 0xFFFF));
    auto it = impl_->kernings.find(key);
    if (it != impl_->kernings.end()) return it->second;
    std::int32_t kerning = 0;
    FT_Vector delta{};
    // Unfitted: the scaled value with its fraction, like the unhinted advances it is added to.
    if (impl_->SetSize(size) && FT_Get_Kerning(impl_->face, l, r, FT_KERNING_UNFITTED, &delta) == 0)
        kerning = static_cast<std::int32_t>(delta.x);
    impl_->kernings.emplace(key, kerning);
    return kerning;
}

std::optional<GlyphBitmap> Font::RenderGlyph(char32_t c, int pixelSize) const {
    const int size = ClampSize(pixelSize);
    FT_Face face = impl_->face;
    // The order matters: loading scales the outline to the size set just before, and rendering
    // turns the loaded slot into a bitmap. The || stops at the first step that fails.
    if (!impl_->SetSize(size) || FT_Load_Glyph(face, impl_->Glyph(c), kLoadFlags) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        LogError(fmt::format("[Font.RenderGlyph] FreeType could not render U+{:04X} at {} px", static_cast<std::uint32_t>(c), size));
        return std::nullopt;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    GlyphBitmap out;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.advance = static_cast<std::int32_t>(face->glyph->advance.x);
    // The pixels are copied out because the face's glyph slot is overwritten by the next load.
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    // A negative pitch stores the rows bottom first; the copy turns them top first either way.
    const int pitch = bitmap.pitch;
    for (int y = 0; y < out.height; ++y) {
        // The pitch is the distance between rows and may exceed the width, so rows are copied one
        // by one without their padding. With a negative pitch and 3 rows, output row 0 is read
        // from stored row 2.
        const unsigned char* row = pitch >= 0 ? bitmap.buffer + static_cast<std::ptrdiff_t>(y) * pitch
                                              : bitmap.buffer + static_cast<std::ptrdiff_t>(out.height - 1 - y) * (-pitch);
        for (int x = 0; x < out.width; ++x) out.pixels[static_cast<std::size_t>(y * out.width + x)] = row[x];
    }
    return out;
}

}  // namespace engine
