#pragma once
// The pieces the sound generators share: a fixed-seed noise source, a simple envelope and the
// WAV writer (16-bit PCM mono).
#include <cstdint>
#include <filesystem>
#include <vector>

namespace assetgen {

// A fixed-seed noise source, so every build writes the same bytes.
struct Noise {
    std::uint32_t state;
    explicit Noise(std::uint32_t seed) : state(seed) {}
    double Next() {  // -1..1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 2147483647.5 - 1.0;
    }
};

inline constexpr int kEffectRate = 44100;
// The long clips (music, ambience) hold nothing above a few kilohertz: half the rate halves
// their files, and the mixer converts on load.
inline constexpr int kLongClipRate = 22050;

// A linear attack, then an exponential decay.
double Envelope(double t, double attack, double decay);

// Normalised to a common peak. A one-shot sound gets 1 ms fades so it neither starts nor stops
// with a click; a loop (`loop`) is written as one period, turned to begin where it crosses zero,
// so its end runs on into its start.
bool WriteWav(const std::filesystem::path& file, std::vector<double> samples, int rate = kEffectRate,
              bool loop = false);

}  // namespace assetgen
