#pragma once
// The committed tables the protocol shares with the game, read from the source tree.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace protocol_test {

inline std::filesystem::path AssetsDir() {
    const char* env = std::getenv("JOINERY_SOURCE_DIR");
    return std::filesystem::path(env && *env ? env : JOINERY_TEST_SOURCE_DIR) / "assets";
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string TableText(const char* name) {
    return ReadText(AssetsDir() / "share/runtime/tables" / (std::string(name) + ".json"));
}

}  // namespace protocol_test
