// Short sound effects, synthesised: 16-bit PCM mono WAV at 44.1 kHz, named by sound id.
//
//   a01  click          a 30 ms tick: a 2.4 kHz blip over a burst of noise
//   a02  soft pop       a 90 ms sine falling from 620 to 180 Hz
//   a03  success chime  C5 E5 G5 C6 struck one after another, bell-like, 0.9 s
//   a04  failure thud   a low 95 → 45 Hz knock with a muffled noise body, 0.35 s
//   a05  whoosh         noise swept through a rising then falling low-pass, 0.45 s
//   a06  coin           two bright square-ish notes, B5 then E6, 0.4 s
//   e01  back           a short hollow wooden knock, 0.2 s
//   e91  night          crickets: three bursts of a 4.2 kHz chirp, 1.5 s
//   BGM03 carving music a slow plucked pentatonic phrase on A, 8 s, made to loop
//
// The menu's and the result page's sounds and music are made in MenuSounds.cpp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Generators.h"
#include "Synth.h"

namespace assetgen {

namespace {

constexpr int kRate = kEffectRate;
constexpr double kTau = 6.283185307179586;

std::vector<double> Click() {
    std::vector<double> s(static_cast<std::size_t>(0.03 * kRate));
    Noise noise(1);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        s[i] = (0.6 * std::sin(kTau * 2400 * t) + 0.4 * noise.Next()) * Envelope(t, 0.0008, 0.006);
    }
    return s;
}

std::vector<double> Pop() {
    std::vector<double> s(static_cast<std::size_t>(0.09 * kRate));
    double phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        phase += kTau * (180 + 440 * std::exp(-t / 0.02)) / kRate;
        s[i] = std::sin(phase) * Envelope(t, 0.003, 0.025);
    }
    return s;
}

std::vector<double> Chime() {
    std::vector<double> s(static_cast<std::size_t>(0.9 * kRate));
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    for (int n = 0; n < 4; ++n) {
        const double start = n * 0.08;
        for (std::size_t i = static_cast<std::size_t>(start * kRate); i < s.size(); ++i) {
            const double t = static_cast<double>(i) / kRate - start;
            const double f = notes[n];
            // A bell: the fundamental with a faint, quicker-dying partial above it.
            s[i] += 0.25 * (std::sin(kTau * f * t) + 0.3 * std::sin(kTau * 2.76 * f * t) * std::exp(-t / 0.08)) *
                    Envelope(t, 0.004, 0.25);
        }
    }
    return s;
}

std::vector<double> Thud() {
    std::vector<double> s(static_cast<std::size_t>(0.35 * kRate));
    Noise noise(4);
    double phase = 0, low = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        phase += kTau * (45 + 50 * std::exp(-t / 0.05)) / kRate;
        low += (noise.Next() - low) * 0.05;  // a one-pole low-pass muffles the noise
        s[i] = (0.8 * std::sin(phase) + 1.5 * low) * Envelope(t, 0.002, 0.07);
    }
    return s;
}

std::vector<double> Whoosh() {
    const double length = 0.45;
    std::vector<double> s(static_cast<std::size_t>(length * kRate));
    Noise noise(5);
    double low = 0, low2 = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double swell = std::sin(kTau * 0.5 * t / length);  // 0 → 1 → 0 over the sound
        const double cutoff = 0.01 + 0.12 * swell;
        low += (noise.Next() - low) * cutoff;
        low2 += (low - low2) * cutoff;
        s[i] = 2.5 * low2 * swell * swell;
    }
    return s;
}

std::vector<double> Coin() {
    std::vector<double> s(static_cast<std::size_t>(0.4 * kRate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = t < 0.07 ? 987.77 : 1318.51;
        const double local = t < 0.07 ? t : t - 0.07;
        // Odd harmonics only: a softened square wave.
        const double wave = std::sin(kTau * f * t) + std::sin(3 * kTau * f * t) / 3 + std::sin(5 * kTau * f * t) / 5;
        s[i] = 0.35 * wave * (t < 0.07 ? 1.0 : Envelope(local, 0.002, 0.1));
    }
    return s;
}

std::vector<double> Knock() {
    std::vector<double> s(static_cast<std::size_t>(0.2 * kRate));
    Noise noise(6);
    double low = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        low += (noise.Next() - low) * 0.2;
        s[i] = (0.7 * std::sin(kTau * 320 * t) + 0.4 * std::sin(kTau * 740 * t) + 0.8 * low) * Envelope(t, 0.001, 0.03);
    }
    return s;
}

std::vector<double> Crickets() {
    std::vector<double> s(static_cast<std::size_t>(1.5 * kRate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double burst = std::fmod(t, 0.5);  // a burst every half second
        if (burst > 0.18) continue;
        const double pulse = 0.5 - 0.5 * std::cos(kTau * 30 * burst);  // 30 pulses a second
        s[i] = 0.3 * std::sin(kTau * 4200 * t) * pulse * std::sin(kTau * 0.5 * burst / 0.18 * 2);
    }
    return s;
}

std::vector<double> CarvingMusic() {
    const double length = 8.0;
    std::vector<double> s(static_cast<std::size_t>(length * kRate));
    // A, C, D, E, G: one note every half second, a phrase that comes back to A.
    const double notes[] = {220.0, 261.63, 293.66, 329.63, 392.0, 329.63, 293.66, 261.63,
                            220.0, 293.66, 329.63, 392.0, 440.0, 392.0, 329.63, 261.63};
    for (int n = 0; n < 16; ++n) {
        const double start = n * 0.5;
        for (std::size_t i = static_cast<std::size_t>(start * kRate); i < s.size(); ++i) {
            const double t = static_cast<double>(i) / kRate - start;
            if (t > 1.5) break;
            const double f = notes[n];
            s[i] += 0.2 * (std::sin(kTau * f * t) + 0.25 * std::sin(kTau * 2 * f * t)) * Envelope(t, 0.005, 0.35);
        }
    }
    return s;
}

void Put16(std::vector<std::uint8_t>& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutTag(std::vector<std::uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

double Envelope(double t, double attack, double decay) {
    return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

bool WriteWav(const std::filesystem::path& file, std::vector<double> samples, int rate, bool loop) {
    if (loop && samples.size() > 2) {
        // Begin at the quietest sample of the first few milliseconds where the wave changes
        // sign: the period is unchanged, and its first sample can be a true zero.
        const std::size_t window = std::min<std::size_t>(samples.size() - 1, static_cast<std::size_t>(rate / 100));
        std::size_t best = 0;
        double quietest = 2;
        for (std::size_t i = 1; i <= window; ++i)
            if ((samples[i - 1] <= 0) != (samples[i] <= 0) && std::abs(samples[i]) < quietest) {
                quietest = std::abs(samples[i]);
                best = i;
            }
        std::rotate(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(best), samples.end());
        samples.front() = 0;
    } else {
        const std::size_t fade = std::min<std::size_t>(samples.size() / 2, static_cast<std::size_t>(rate / 1000));
        for (std::size_t i = 0; i < fade; ++i) {
            const double f = static_cast<double>(i) / static_cast<double>(fade);
            samples[i] *= f;
            samples[samples.size() - 1 - i] *= f;
        }
    }
    double peak = 0;
    for (double v : samples) peak = std::max(peak, std::abs(v));
    const double gain = peak > 0 ? 0.8 / peak : 0;
    std::vector<std::uint8_t> b;
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    PutTag(b, "RIFF");
    Put32(b, 36 + dataSize);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, 1);  // mono
    Put32(b, static_cast<std::uint32_t>(rate));
    Put32(b, static_cast<std::uint32_t>(rate) * 2);
    Put16(b, 2);
    Put16(b, 16);
    PutTag(b, "data");
    Put32(b, dataSize);
    for (double v : samples) {
        const long q = std::lround(std::clamp(v * gain, -1.0, 1.0) * 32767.0);
        Put16(b, static_cast<unsigned>(static_cast<std::uint16_t>(static_cast<std::int16_t>(q))));
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::FILE* f = std::fopen(file.string().c_str(), "wb");
    const bool ok = f && std::fwrite(b.data(), 1, b.size(), f) == b.size();
    if (f) std::fclose(f);
    if (!ok) std::fprintf(stderr, "joinery_assetgen: cannot write %s\n", file.string().c_str());
    return ok;
}

bool GenerateSounds(const std::filesystem::path& bundleDir, BundleListing& listing) {
    struct Sound {
        const char* id;
        std::function<std::vector<double>()> make;
    };
    const Sound sounds[] = {{"a01", Click}, {"a02", Pop}, {"a03", Chime}, {"a04", Thud}, {"a05", Whoosh}, {"a06", Coin},
                           {"e01", Knock}, {"e91", Crickets}, {"BGM03", CarvingMusic},
                           // The carving page: reset, help pages, hint, line tool, finish, undo,
                           // selection, removals, the end of a cut.
                           {"e02", Whoosh}, {"e03", Pop}, {"e04", Click}, {"e11", Chime}, {"e12", Click}, {"e13", Chime},
                           {"e15", Whoosh}, {"e21", Click}, {"e22", Pop}, {"e23", Knock}, {"e24", Thud}, {"e25", Knock},
                           // The blueprint: opening, shown, closing, bought.
                           {"e14", Whoosh}, {"e17", Chime}, {"e18", Whoosh}, {"x04", Coin}};
    for (const Sound& s : sounds) {
        const std::string file = std::string("sounds/") + s.id + ".wav";
        if (!WriteWav(bundleDir / file, s.make())) return false;
        listing.Add(s.id, "AudioClip", file);
    }
    return GenerateMenuSounds(bundleDir, listing);
}

}  // namespace assetgen
