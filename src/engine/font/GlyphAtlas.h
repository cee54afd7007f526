#pragma once
// Rendered glyphs kept in square textures ("pages") so that text draws as one textured quad per
// glyph, every glyph of a page in the same batch.
//
// A page is Alpha8: it reads as white with the glyph's coverage in alpha, so a quad's colour
// times the texture gives coloured, anti-aliased text. Glyphs are packed on shelves (rows as
// tall as their tallest glyph) with a transparent pixel around each one, so bilinear sampling at
// a glyph's edge never reaches its neighbour. When no page has room a new one is opened; glyphs
// are never evicted, so an entry (and its uv rectangle) stays valid for the atlas's life.
//
// Get only writes pixels; ApplyChanges marks the pages written since the last call as changed,
// so a backend uploads each changed page once however many glyphs went into it. Draw code asks
// for all the glyphs it needs first, then applies, then takes the pages' texture handles.
//
// Glyphs are keyed by the Font object's address: fonts come from the FontLibrary, which keeps
// them for the life of the process.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/font/Font.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture2D.h"

namespace engine {

struct GlyphEntry {
    const Texture2D* page = nullptr;  // null for a glyph with no pixels (a space) or none to draw
    int pageIndex = -1;
    Rect uv;                  // where the bitmap lies in the page, in texture coordinates
    Vector2Int offset{0, 0};  // x: pen to the bitmap's left edge; y: baseline up to its top row
    Vector2Int size{0, 0};    // the bitmap in pixels
    float advance = 0;        // pixels
};

class GlyphAtlas {
public:
    static constexpr int kDefaultPageSize = 1024;
    static constexpr int kPadding = 1;

    // Pages are `pageSize` pixels on a side (at least 16).
    explicit GlyphAtlas(int pageSize = kDefaultPageSize);
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The cached glyph, or null when it was never asked for. Sizes below 1 pixel are 1.
    const GlyphEntry* Find(const Font& font, char32_t c, int pixelSize) const;
    // The cached glyph, rendered and packed first if needed. A glyph FreeType cannot render, or
    // one larger than a page (logged), is kept as an entry with no pixels.
    const GlyphEntry& Get(const Font& font, char32_t c, int pixelSize);

    // Applies every page written since the last call; false when none was.
    bool ApplyChanges();

    int pageSize() const { return pageSize_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    const Texture2D& page(int index) const { return *pages_[static_cast<std::size_t>(index)].texture; }
    std::size_t glyphCount() const { return glyphs_.size(); }

private:
    struct Key {
        const Font* font = nullptr;
        char32_t codePoint = 0;
        int size = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Shelf {
        int y = 0;
        int height = 0;
        int x = 0;  // where the next glyph goes
    };
    struct Page {
        std::unique_ptr<Texture2D> texture;
        std::vector<Shelf> shelves;
        int nextShelfY = kPadding;
        bool dirty = false;
    };
    // Finds room for a w × h bitmap; false when no page has it and a new page must be opened.
    bool Place(Page& page, int w, int h, Vector2Int& at);
    Page& NewPage();

    int pageSize_;
    std::vector<Page> pages_;
    std::unordered_map<Key, GlyphEntry, KeyHash> glyphs_;
};

}  // namespace engine
