/*
 * Turns bytes into a random header followed by equally many scrambled bytes, and back. Both
 * directions walk the data from front to back with the same mask and the same running chain byte,
 * so a change to one needs the mirrored change in the other.
 */
#include "data/ByteScrambler.h"

#include <array>
#include <cstdint>
#include <random>

namespace game::ByteScrambler {
namespace {

// Fixed for all builds: every file written by an earlier build must stay readable.
constexpr std::array<std::uint8_t, 16> kMask = {0x5A, 0xC3, 0x17, 0x8E, 0x29, 0xF4, 0x6B, 0xD0,
                                                0x3C, 0x91, 0xE7, 0x42, 0xB8, 0x0D, 0x76, 0xAF};

// The position term wraps at 256: i = 2 gives 309, kept as 53. As the mask is applied by XOR, the
// same value also removes it.
std::uint8_t MaskAt(std::size_t i, const std::uint8_t* header) {
    return static_cast<std::uint8_t>(kMask[i % kMask.size()] ^ header[i % kHeaderSize] ^
                                     static_cast<std::uint8_t>(i * 151u + 7u));
}

std::uint8_t RotateLeft(std::uint8_t v, int n) { return static_cast<std::uint8_t>((v << n) | (v >> (8 - n))); }
std::uint8_t RotateRight(std::uint8_t v, int n) { return static_cast<std::uint8_t>((v >> n) | (v << (8 - n))); }

}  // namespace

engine::Bytes Scramble(engine::ByteView data) {
    engine::Bytes out(kHeaderSize + data.size());
    std::random_device device;
    for (std::size_t i = 0; i < kHeaderSize; ++i) out[i] = static_cast<std::uint8_t>(device());
    const std::uint8_t* header = out.data();
    // The first data byte has no predecessor, so the last header byte starts the chain; Unscramble
    // must start from the same one.
    std::uint8_t chain = header[kHeaderSize - 1];
    for (std::size_t i = 0; i < data.size(); ++i) {
        auto masked = static_cast<std::uint8_t>(data[i] ^ MaskAt(i, header));
        auto chained = RotateLeft(static_cast<std::uint8_t>(masked + chain), 3);
        out[kHeaderSize + i] = chained;
        chain = chained;
    }
    return out;
}

std::optional<engine::Bytes> Unscramble(engine::ByteView scrambled) {
    if (scrambled.size() < kHeaderSize) return std::nullopt;
    const std::uint8_t* header = scrambled.data();
    // An input of exactly ten bytes gives an empty result, not nullopt.
    engine::Bytes out(scrambled.size() - kHeaderSize);
    std::uint8_t chain = header[kHeaderSize - 1];
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::uint8_t chained = scrambled[kHeaderSize + i];
        // Undoes the steps in reverse, modulo 256. With masked 100 and chain 200, Scramble sums to
        // 44 and rotates to 97; here 97 rotates back to 44, and 44 - 200 wraps to 100.
        auto masked = static_cast<std::uint8_t>(RotateRight(chained, 3) - chain);
        out[i] = static_cast<std::uint8_t>(masked ^ MaskAt(i, header));
        chain = chained;
    }
    return out;
}

}  // namespace game::ByteScrambler
