/*
 * Builds the store's addresses and converts level files to and from their stored bytes.
 * StorageBaseUrl picks the scheme through IsLoopbackStore, and its result is the base that
 * LevelFileUrl and LevelPictureUrl extend. The two cipher functions undo each other only under the
 * same key, which both check first.
 */
#include "protocol/ObjectStore.h"

#include "engine/crypto/Aes.h"
#include "protocol/Endpoints.h"
#include "protocol/Wire.h"

namespace protocol {

bool IsLoopbackStore(std::string_view oss) {
    std::string_view host = oss.substr(0, oss.find('/'));
    // The host ends at the port's ":" (after the "]" of an IPv6 address).
    const auto close = host.starts_with("[") ? host.find(']') : std::string_view::npos;
    // Searching from the "]" skips the colons inside the brackets: in "[::1]:8080" close is 4 and
    // colon is 5.
    const auto colon = host.find(':', close == std::string_view::npos ? 0 : close);
    // Only a port or the end may follow the "]", so "[::1]x:80" is not loopback.
    if (close != std::string_view::npos && colon != close + 1 && close + 1 != host.size()) return false;
    host = host.substr(0, colon);
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

std::string StorageBaseUrl(std::string_view oss) {
    while (!oss.empty() && oss.back() == '/') oss.remove_suffix(1);
    return (IsLoopbackStore(oss) ? "http://" : "https://") + std::string(oss);
}

std::string LevelFileUrl(std::string_view base, std::string_view path) {
    return std::string(base) + std::string(paths::kStoreLevels) + std::string(path) + ".txt";
}

std::string LevelPictureUrl(std::string_view base, std::string_view path) {
    return std::string(base) + std::string(paths::kStoreLevels) + std::string(path) + ".png";
}

std::optional<std::string> EncipherLevelFile(std::string_view text, std::string_view fixedKey) {
    if (!IsUsableKey(fixedKey)) return std::nullopt;
    auto key = engine::AsBytes(fixedKey);
    auto cipher = engine::AesCbcEncrypt(engine::AsBytes(text), key, key);
    if (!cipher) return std::nullopt;
    return engine::ToText(*cipher);
}

std::optional<std::string> DecipherLevelFile(std::string_view bytes, std::string_view fixedKey) {
    // Padding adds 1 to 16 bytes, so even an empty text is stored as 16 bytes and no valid file is
    // empty.
    if (!IsUsableKey(fixedKey) || bytes.empty() || bytes.size() % engine::kAesBlockSize != 0) return std::nullopt;
    auto key = engine::AsBytes(fixedKey);
    auto plain = engine::AesCbcDecrypt(engine::AsBytes(bytes), key, key);
    if (!plain) return std::nullopt;
    return engine::ToText(*plain);
}

}  // namespace protocol
