/*
 * Renders glyphs on first request, packs them into texture pages and remembers where each one
 * went. Get looks in the cache, renders through the font, asks Place for room on each page in
 * turn, and opens a new page when none has any. It then writes the pixels and flags the page, and
 * ApplyChanges later applies the flagged pages.
 */
#include "engine/font/GlyphAtlas.h"

#include <algorithm>
#include <functional>

#include <fmt/format.h>

#include "engine/log/Log.h"

namespace engine {

// Mixes the fields in one after another, with shifts of the running hash, so that the result
// depends on all three.
std::size_t GlyphAtlas::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<const void*>{}(k.font);
    h ^= (static_cast<std::size_t>(k.codePoint) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    h ^= (static_cast<std::size_t>(k.size) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    return h;
}

GlyphAtlas::GlyphAtlas(int pageSize) : pageSize_(std::clamp(pageSize, 16, Texture2D::kMaxSize)) {}

const GlyphEntry* GlyphAtlas::Find(const Font& font, char32_t c, int pixelSize) const {
    // Clamps the size exactly as Get does; otherwise a glyph stored for size 0 would not be found
    // again.
    auto it = glyphs_.find(Key{&font, c, std::max(pixelSize, 1)});
    return it == glyphs_.end() ? nullptr : &it->second;
}

const GlyphEntry& GlyphAtlas::Get(const Font& font, char32_t c, int pixelSize) {
    const Key key{&font, c, std::max(pixelSize, 1)};
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    // Stays without a page if rendering fails or the glyph does not fit, and is cached all the
    // same, so the attempt is not repeated.
    GlyphEntry entry;
    if (auto bitmap = font.RenderGlyph(c, key.size)) {
        entry.advance = static_cast<float>(bitmap->advance) / 64.f;
        entry.offset = {bitmap->left, bitmap->top};
        const int w = bitmap->width, h = bitmap->height;
        if (w > 0 && h > 0) {
            if (w + 2 * kPadding > pageSize_ || h + 2 * kPadding > pageSize_) {
                LogWarning(fmt::format("[GlyphAtlas.Get] U+{:04X} at {} px is {}x{}, larger than a {} px page; not drawn",
                                       static_cast<std::uint32_t>(c), key.size, w, h, pageSize_));
            } else {
                Vector2Int at{0, 0};
                std::size_t index = 0;
                while (index < pages_.size() && !Place(pages_[index], w, h, at)) ++index;
                if (index == pages_.size()) {
                    // The new page is appended, so index, equal to the old page count, now refers
                    // to it.
                    NewPage();
                    Place(pages_.back(), w, h, at);  // an empty page holds any glyph that passed the size check
                }
                Page& page = pages_[index];
                // Bitmap rows come top first; the texture keeps its bottom row first.
                for (int row = 0; row < h; ++row) {
                    const std::uint8_t* src = bitmap->pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(w);
                    // Flips the rows: in a bitmap 3 high, row 0 goes to at.y + 2 and row 2 to
                    // at.y.
                    for (int col = 0; col < w; ++col) page.texture->SetPixel32(at.x + col, at.y + (h - 1 - row), {255, 255, 255, src[col]});
                }
                page.dirty = true;
                const float s = static_cast<float>(pageSize_);
                // Each texture is held by pointer, so this address stays valid when pages_ grows
                // and moves its Page objects.
                entry.page = page.texture.get();
                entry.pageIndex = static_cast<int>(index);
                entry.uv = Rect(static_cast<float>(at.x) / s, static_cast<float>(at.y) / s, static_cast<float>(w) / s,
                                static_cast<float>(h) / s);
                entry.size = {w, h};
            }
        }
    }
    // References to unordered_map elements survive rehashing, so the returned entry stays valid as
    // more glyphs are added.
    return glyphs_.emplace(key, entry).first->second;
}

// Picks the lowest shelf with enough height and width left, or opens a new one. The caller must
// have checked that the glyph fits an empty page, as the width is not checked for a new shelf. A
// false result leaves the page unchanged.
bool GlyphAtlas::Place(Page& page, int w, int h, Vector2Int& at) {
    Shelf* best = nullptr;
    for (Shelf& s : page.shelves)
        if (s.height >= h && s.x + w + kPadding <= pageSize_ && (!best || s.height < best->height)) best = &s;
    const bool shelfFits = page.nextShelfY + h + kPadding <= pageSize_;
    // A shelf much taller than the glyph wastes the strip above it; while the page has height
    // left, a shelf of the glyph's own height is opened instead.
    if (best && (best->height <= h + h / 2 + 2 || !shelfFits)) {
        at = {best->x, best->y};
        best->x += w + kPadding;
        return true;
    }
    if (!shelfFits) return false;
    // The first glyph fixes the shelf's height; with width 12 the next glyph starts at x = 14, one
    // pixel clear of it.
    page.shelves.push_back({page.nextShelfY, h, kPadding + w + kPadding});
    at = {kPadding, page.nextShelfY};
    page.nextShelfY += h + kPadding;
    return true;
}

// The returned reference holds only until the next page is added, since pages_ may then move its
// elements.
GlyphAtlas::Page& GlyphAtlas::NewPage() {
    Page page;
    page.texture = std::make_unique<Texture2D>(pageSize_, pageSize_, TextureFormat::Alpha8);
    page.texture->filterMode = FilterMode::Bilinear;
    page.texture->wrapMode = TextureWrapMode::Clamp;
    pages_.push_back(std::move(page));
    return pages_.back();
}

bool GlyphAtlas::ApplyChanges() {
    bool any = false;
    for (Page& p : pages_) {
        if (!p.dirty) continue;
        p.texture->Apply();
        p.dirty = false;
        any = true;
    }
    return any;
}

}  // namespace engine
