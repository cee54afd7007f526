/*
 * Holds two kinds of generator that share no state: a 32-bit engine in each Random for game
 * values, and one 64-bit engine behind RandomHex and NewGuid. value() and the integer Range draw
 * from engine_ directly, and the other game methods build on value(). Every draw advances the
 * sequence, so after seeding, the order and number of calls decide each result.
 */
#include "engine/platform/Random.h"

#include <cmath>

namespace engine {
namespace {

std::mt19937_64& IdSource() {
    static std::mt19937_64 source = [] {
        std::random_device device;
        std::seed_seq seq{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seq);
    }();
    return source;
}

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

Random::Random() {
    std::random_device device;
    engine_.seed(device());
}

Random& Random::Default() {
    static Random instance;
    return instance;
}

void Random::InitState(int seed) { engine_.seed(static_cast<std::uint32_t>(seed)); }

float Random::value() {
    // Through double: a float cannot hold 2^32 - 1 steps, and rounding must not leave [0, 1].
    return static_cast<float>(static_cast<double>(engine_()) / 4294967295.0);
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Subtracted in 64 bits, because the distance from the lowest to the highest int overflows an
    // int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Rejection keeps every value equally likely when the span does not divide 2^32.
    const std::uint64_t limit = (std::uint64_t{1} << 32) / span * span;
    std::uint64_t draw;
    // With a span of 3, limit is 4294967295, so just the topmost draw is thrown away and each
    // remainder has 1431655765 draws.
    do {
        draw = engine_();
    } while (draw >= limit);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(draw % span));
}

float Random::Range(float min, float maxInclusive) { return min + (maxInclusive - min) * value(); }

Vector2 Random::insideUnitCircle() {
    // The square root of the radius keeps the density even over the area, not along the radius.
    float angle = value() * 6.2831853071795864f;
    // The second draw, after the angle; swapping the two would change what a given seed produces.
    float radius = std::sqrt(value());
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

std::string Random::RandomHex(int count) {
    std::string out;
    out.reserve(static_cast<std::size_t>(count > 0 ? count : 0) * 2);
    std::uint64_t bits = 0;
    for (int i = 0; i < count; ++i) {
        // One 64-bit draw serves eight bytes, lowest byte first.
        if (i % 8 == 0) bits = IdSource()();
        auto byte = static_cast<unsigned>(bits & 0xff);
        bits >>= 8;
        out += kHex[byte >> 4];
        out += kHex[byte & 0xf];
    }
    return out;
}

std::string Random::NewGuid() {
    std::string hex = RandomHex(16);
    hex[12] = '4';
    // Maps any digit to 8, 9, a or b by its value modulo 4: 'd' is 13, leaves 1 and becomes '9'.
    hex[16] = kHex[8 + (hex[16] >= 'a' ? hex[16] - 'a' + 10 : hex[16] - '0') % 4];
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20, 12);
}

}  // namespace engine

