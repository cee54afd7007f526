#pragma once
// Fonts by name. "Default" is the Simplified Chinese face of Noto Sans CJK (which also covers
// Latin, kana and hangul), with the bold weight beside it; more fonts can be registered under
// their own names. Faces are opened on first use and kept for the life of the process: they are
// read-only system files, shared by every app context.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/font/Font.h"

namespace engine {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

inline bool IsBold(FontStyle s) { return s == FontStyle::Bold || s == FontStyle::BoldAndItalic; }
inline bool IsItalic(FontStyle s) { return s == FontStyle::Italic || s == FontStyle::BoldAndItalic; }

struct FontFile {
    std::string path;
    int faceIndex = 0;
};

class FontLibrary {
public:
    static constexpr std::string_view kDefaultName = "Default";
    static constexpr std::string_view kDefaultFamily = "Noto Sans CJK SC";
    static const FontFile& DefaultRegular();
    static const FontFile& DefaultBold();

    static FontLibrary& Shared();

    FontLibrary();  // with "Default" registered

    // A name already taken is refused with a log line. Without a bold file the regular face
    // serves bold text too.
    bool Register(std::string name, FontFile regular, std::optional<FontFile> bold = std::nullopt);
    bool Has(std::string_view name) const;

    // Italic has no face of its own (it is slanted when drawn), so Italic answers the regular face
    // and BoldAndItalic the bold one. An unknown name logs a warning and answers "Default"; null
    // only when the font file cannot be opened.
    std::shared_ptr<Font> Get(std::string_view name, FontStyle style = FontStyle::Normal);
    std::shared_ptr<Font> Default(FontStyle style = FontStyle::Normal) { return Get(kDefaultName, style); }

private:
    struct Entry {
        FontFile regular;
        std::optional<FontFile> bold;
        std::shared_ptr<Font> regularFont;
        std::shared_ptr<Font> boldFont;
        bool regularTried = false;
        bool boldTried = false;
    };
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace engine
