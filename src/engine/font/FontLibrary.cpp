/*
 * Maps names to a regular font file and an optional bold one, and opens each file the first time a
 * request needs it. The constructor registers the default name, and entries are never removed, so
 * Get can fall back to it for an unknown name. Opened fonts stay in their entry, and later calls
 * return the same objects.
 */
#include "engine/font/FontLibrary.h"

#include "engine/log/Log.h"

namespace engine {

const FontFile& FontLibrary::DefaultRegular() {
    // Face 2 of the collection is the SC (Simplified Chinese) design: JP, KR, SC, TC, HK, then
    // the Mono faces in the same order.
    static const FontFile file{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2};
    return file;
}

const FontFile& FontLibrary::DefaultBold() {
    static const FontFile file{"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 2};
    return file;
}

FontLibrary& FontLibrary::Shared() {
    static FontLibrary library;
    return library;
}

FontLibrary::FontLibrary() { Register(std::string(kDefaultName), DefaultRegular(), DefaultBold()); }

bool FontLibrary::Register(std::string name, FontFile regular, std::optional<FontFile> bold) {
    // Checked before anything is moved, so a refused registration leaves the existing entry as it
    // was.
    if (entries_.count(name) != 0) {
        LogError(fmt::format("[FontLibrary.Register] a font named \"{}\" is already registered", name));
        return false;
    }
    Entry entry;
    entry.regular = std::move(regular);
    entry.bold = std::move(bold);
    entries_.emplace(std::move(name), std::move(entry));
    return true;
}

bool FontLibrary::Has(std::string_view name) const { return entries_.find(name) != entries_.end(); }

std::shared_ptr<Font> FontLibrary::Get(std::string_view name, FontStyle style) {
    auto it = entries_.find(name);
    if (it == entries_.end()) {
        LogWarning(fmt::format("[FontLibrary.Get] no font named \"{}\"; using \"{}\"", name, kDefaultName));
        it = entries_.find(kDefaultName);
    }
    Entry& e = it->second;
    if (!e.regularTried) {
        // Set before loading, so a file that fails to open is tried and logged once rather than on
        // every request.
        e.regularTried = true;
        e.regularFont = Font::Load(e.regular.path, e.regular.faceIndex);
    }
    if (!IsBold(style) || !e.bold) return e.regularFont;
    if (!e.boldTried) {
        e.boldTried = true;
        e.boldFont = Font::Load(e.bold->path, e.bold->faceIndex);
    }
    // The regular face was tried above even for bold requests, so it can stand in when the bold
    // file does not open.
    return e.boldFont ? e.boldFont : e.regularFont;
}

}  // namespace engine
