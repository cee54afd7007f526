#pragma once
// Seedable pseudo-random numbers for game logic: the same seed gives the same sequence on every
// machine (mt19937 and our own range mapping, not the standard distributions, whose output is
// left to each library). GUIDs come from a separate, OS-seeded source so that seeding the game's
// generator never repeats an id.
#include <cstdint>
#include <random>
#include <string>

#include "engine/core/Math.h"

namespace engine {

class Random {
public:
    // An instance seeded from the OS; call InitState for a repeatable sequence.
    Random();
    explicit Random(int seed) { InitState(seed); }

    // The process-wide generator game code shares.
    static Random& Default();

    void InitState(int seed);
    // Uniform in [0, 1], both ends included.
    float value();
    // Uniform in [min, maxExclusive); min itself when the range is empty.
    int Range(int min, int maxExclusive);
    // Uniform between the two, both included (either order).
    float Range(float min, float maxInclusive);
    // Uniform over the disc of radius 1.
    Vector2 insideUnitCircle();

    // "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx", lowercase hex, y one of 8 9 a b.
    static std::string NewGuid();
    // `count` random bytes as lowercase hex, from the same source as NewGuid.
    static std::string RandomHex(int count);

private:
    std::mt19937 engine_;
};

}  // namespace engine
