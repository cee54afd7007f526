#pragma once
// The game's sources read as text, for the tests that check what the code names: every ordinary
// and raw string literal with the code just before it (comments and other literals left out),
// the file it is in and its line. The engine's sources are not read: the engine names no content.
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Paths.h"

namespace testing_support {

struct SourceLiteral {
    std::string text;
    // Up to 200 characters of code before the literal; earlier literals read as "".
    std::string before;
    std::string file;
    int line = 0;
};

inline void ReadLiterals(const std::string& code, const std::string& file, std::vector<SourceLiteral>& out) {
    std::string plain;  // the code so far without comments and literals
    std::size_t i = 0;
    int line = 1;
    std::size_t counted = 0;  // code[0, counted) has been counted into `line`
    auto lineAt = [&](std::size_t at) {
        for (; counted < at && counted < code.size(); ++counted)
            if (code[counted] == '\n') ++line;
        return line;
    };
    while (i < code.size()) {
        if (code.compare(i, 2, "//") == 0) {
            i = code.find('\n', i);
            if (i == std::string::npos) break;
            continue;
        }
        if (code.compare(i, 2, "/*") == 0) {
            i = code.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
            continue;
        }
        if (code[i] == '\'') {  // a character literal
            for (++i; i < code.size() && code[i] != '\''; ++i)
                if (code[i] == '\\') ++i;
            ++i;
            plain += "' '";
            continue;
        }
        if (code[i] == '"') {
            const int at = lineAt(i);
            std::string text;
            const bool raw = i > 0 && code[i - 1] == 'R';
            if (raw) {
                const std::size_t open = code.find('(', i);
                const std::string close = ")" + code.substr(i + 1, open - i - 1) + "\"";
                const std::size_t end = code.find(close, open);
                text = code.substr(open + 1, end - open - 1);
                i = end + close.size();
            } else {
                for (++i; i < code.size() && code[i] != '"'; ++i) {
                    if (code[i] == '\\') text += code[i++];
                    text += code[i];
                }
                ++i;
            }
            const std::size_t keep = plain.size() > 200 ? plain.size() - 200 : 0;
            out.push_back({text, plain.substr(keep), file, at});
            plain += "\"\"";
            continue;
        }
        plain += code[i++];
    }
}

// The folder of the sources: JOINERY_SOURCE_DIR (CTest sets it for every test), else the one
// beside the packaged assets.
inline std::filesystem::path SourceDir() {
    const char* env = std::getenv("JOINERY_SOURCE_DIR");
    const std::filesystem::path root =
        env && *env ? std::filesystem::path(env) : std::filesystem::path(engine::Paths::AssetsDir()).parent_path();
    return root / "src";
}

// Every literal of the game's headers and sources under src/, files named relative to it.
inline std::vector<SourceLiteral> GameSourceLiterals() {
    namespace fs = std::filesystem;
    const fs::path src = SourceDir();
    std::vector<SourceLiteral> out;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const auto& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp")) continue;
        const fs::path relative = path.lexically_relative(src);
        if (relative.begin()->string() == "engine") continue;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        ReadLiterals(text.str(), relative.string(), out);
    }
    return out;
}

// The code before the literal with trailing blanks removed.
inline std::string_view TrimmedBefore(const SourceLiteral& l) {
    std::string_view before = l.before;
    while (!before.empty() && std::isspace(static_cast<unsigned char>(before.back()))) before.remove_suffix(1);
    return before;
}

}  // namespace testing_support
