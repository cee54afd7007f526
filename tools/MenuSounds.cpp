// The menu's and the result page's sounds, synthesised in one wooden palette: a marimba (a bar
// struck by a soft mallet: the fundamental with a quickly dying fourth partial and a knock), a
// plucked string of softly decaying harmonics (a koto's), a soft pad, and struck or rubbed wood
// made of filtered noise. Everything sits in D major pentatonic (D E F♯ A B), so sounds that
// overlap never clash. Effects are 44.1 kHz; the ambience and the music are 22.05 kHz, and the
// loops are rendered round their own end (a note or an echo that rings past the end sounds at
// the start), so they repeat without a seam.
//
//   e31   failed            a falling E4 C4 A3 on the marimba over a muffled knock
//   e32   continue          an open fourth, A4 then D5, on the marimba
//   e33   success           a rolled D major pentatonic arpeggio ringing out
//   e34   a star            one bright A5 bar with a bell partial
//   q13   like              two quick light taps, B5 then E6
//   o01   cover ambience    wind through bamboo and a distant wooden chime, 8 s loop
//   o02   opening accent    a deep wooden drum with a long echo
//   o03   opening accent    a pair of hardwood clappers struck once
//   m01–m05 title pages     one marimba bar and its fifth, rising D4 E4 F♯4 A4 B4 page by page
//   m11   page entry        a soft swish ending in a light tap
//   m13   side bar          a short wooden slide and a click
//   x03   Crafting entry    a chisel's knock, then a warm D chord
//   x05   an unlock         a wooden latch, then A D F♯ climbing on the marimba
//   x06   a map's glow      a breathing D-A pad with a high chime now and then, 4 s loop
//   x07   perfect chapter   a clap, then the pentatonic rolled up two octaves under a bell
//   BGM01 opening music     a plucked melody over a slow pad, 20 s, ends with a fade
//   BGM02 menu music        marimba melody, plucked arpeggios and a pad, 8 bars, 30 s loop
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Generators.h"
#include "Synth.h"

namespace assetgen {

namespace {

constexpr double kTau = 6.283185307179586;

double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// A clip being mixed. A looping track wraps what is added past its end round to its start.
struct Track {
    int rate;
    bool wrap;
    std::vector<double> s;

    Track(double seconds, int rate_, bool wrap_ = false)
        : rate(rate_), wrap(wrap_), s(static_cast<std::size_t>(seconds * rate_)) {}

    // `voice(t)` for t from 0 to `length` seconds, from `start` on.
    void Add(double start, double length, const std::function<double(double)>& voice, double gain = 1) {
        const auto first = static_cast<long>(std::lround(start * rate));
        const auto count = static_cast<long>(length * rate);
        const auto size = static_cast<long>(s.size());
        for (long i = 0; i < count; ++i) {
            long at = first + i;
            if (wrap) at = ((at % size) + size) % size;
            else if (at >= size) break;
            if (at < 0) continue;
            s[static_cast<std::size_t>(at)] += gain * voice(static_cast<double>(i) / rate);
        }
    }
};

// A struck wooden bar: the fundamental, the fourth partial a marimba's bar is tuned to (3.9 ×)
// dying five times faster, and the mallet's short knock high above.
std::function<double(double)> Marimba(double f, double decay) {
    return [=](double t) {
        const double attack = std::min(1.0, t / 0.002);
        return attack * (std::sin(kTau * f * t) * std::exp(-t / decay) +
                         0.30 * std::sin(kTau * 3.93 * f * t) * std::exp(-t / (decay * 0.2)) +
                         0.10 * std::sin(kTau * 9.2 * f * t) * std::exp(-t / 0.012));
    };
}

// A plucked string: six harmonics, each higher one softer and quicker to fade, slightly
// stretched as a stiff string's are.
std::function<double(double)> Pluck(double f, double decay) {
    return [=](double t) {
        const double attack = std::min(1.0, t / 0.003);
        double v = 0;
        for (int k = 1; k <= 6; ++k) {
            const double stretch = 1 + 0.0004 * k * k;
            v += std::pow(k, -1.3) * std::sin(kTau * f * k * stretch * t) * std::exp(-t * (1 + 0.9 * (k - 1)) / decay);
        }
        return attack * v;
    };
}

// A held chord of soft, slightly detuned sines that swells in and fades out over `length`.
std::function<double(double)> Pad(std::vector<double> notes, double length, double attack, double release) {
    return [=](double t) {
        const double env = std::min({1.0, t / attack, std::max(0.0, (length - t) / release)});
        double v = 0;
        for (double n : notes) {
            const double f = Midi(n);
            v += std::sin(kTau * f * t) + std::sin(kTau * f * 1.004 * t) + 0.2 * std::sin(kTau * 2 * f * t);
        }
        return env * v / static_cast<double>(notes.size());
    };
}

// A two-pole resonator: noise through it is struck or rubbed wood ringing at `f`.
struct Resonator {
    double a1 = 0, a2 = 0, gain = 0, y1 = 0, y2 = 0;
    Resonator(double f, double bandwidth, int rate) { Tune(f, bandwidth, rate); }
    void Tune(double f, double bandwidth, int rate) {
        const double r = std::exp(-kTau * bandwidth / rate);
        a1 = 2 * r * std::cos(kTau * f / rate);
        a2 = -r * r;
        gain = 1 - r;
    }
    double Step(double x) {
        const double y = gain * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// A hollow knock: a noise burst ringing in two wooden resonances, and a short sine body.
std::function<double(double)> WoodKnock(double f, double decay, std::uint32_t seed) {
    auto noise = std::make_shared<Noise>(seed);
    auto low = std::make_shared<Resonator>(f, f * 0.08, kEffectRate);
    auto high = std::make_shared<Resonator>(f * 2.7, f * 0.15, kEffectRate);
    return [=](double t) {
        const double burst = noise->Next() * std::exp(-t / 0.004);
        return 6 * low->Step(burst) + 3 * high->Step(burst) + 0.5 * std::sin(kTau * f * t) * std::exp(-t / decay);
    };
}

// A small room: four parallel feedback combs and two all-passes (Schroeder's design). A loop
// runs through it twice, so the echoes of its end fall on its start, and the second pass is kept.
void Reverb(Track& track, double mix, double feedback) {
    const double combMs[] = {29.7, 37.1, 41.1, 43.7};
    const double allpassMs[] = {5.0, 1.7};
    std::vector<std::vector<double>> combs, allpasses;
    for (double ms : combMs) combs.emplace_back(static_cast<std::size_t>(ms * track.rate / 1000), 0.0);
    for (double ms : allpassMs) allpasses.emplace_back(static_cast<std::size_t>(ms * track.rate / 1000), 0.0);
    std::vector<std::size_t> combAt(combs.size(), 0), allpassAt(allpasses.size(), 0);
    const std::vector<double> dry = track.s;
    const int passes = track.wrap ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (std::size_t i = 0; i < dry.size(); ++i) {
            double wet = 0;
            for (std::size_t c = 0; c < combs.size(); ++c) {
                double& slot = combs[c][combAt[c]];
                const double out = slot;
                slot = dry[i] + feedback * out;
                combAt[c] = (combAt[c] + 1) % combs[c].size();
                wet += out;
            }
            wet /= static_cast<double>(combs.size());
            for (std::size_t a = 0; a < allpasses.size(); ++a) {
                double& slot = allpasses[a][allpassAt[a]];
                const double delayed = slot;
                slot = wet + 0.7 * delayed;
                wet = delayed - 0.7 * slot;
                allpassAt[a] = (allpassAt[a] + 1) % allpasses[a].size();
            }
            if (pass == passes - 1) track.s[i] = dry[i] + mix * wet;
        }
}

std::vector<double> Failed() {
    Track t(0.95, kEffectRate);
    const double notes[] = {64, 60, 57};
    for (int i = 0; i < 3; ++i) t.Add(i * 0.14, 0.95, Marimba(Midi(notes[i]), i == 2 ? 0.30 : 0.16), 0.5);
    t.Add(0.28, 0.5, WoodKnock(140, 0.08, 31), 0.5);
    Reverb(t, 0.25, 0.6);
    return t.s;
}

std::vector<double> Continue() {
    Track t(0.7, kEffectRate);
    t.Add(0, 0.7, Marimba(Midi(69), 0.14), 0.5);
    t.Add(0.13, 0.6, Marimba(Midi(74), 0.22), 0.5);
    Reverb(t, 0.2, 0.6);
    return t.s;
}

std::vector<double> Success() {
    Track t(1.4, kEffectRate);
    const double notes[] = {62, 66, 69, 74, 78, 81};
    for (int i = 0; i < 6; ++i) t.Add(i * 0.07, 1.4, Marimba(Midi(notes[i]), 0.18 + 0.05 * i), 0.4);
    t.Add(0.42, 1.0, Pluck(Midi(86), 0.35), 0.15);
    Reverb(t, 0.3, 0.7);
    return t.s;
}

std::vector<double> Star() {
    Track t(0.6, kEffectRate);
    t.Add(0, 0.6, Marimba(Midi(81), 0.16), 0.6);
    t.Add(0, 0.6, [](double x) { return std::sin(kTau * Midi(81) * 2.76 * x) * Envelope(x, 0.002, 0.09); }, 0.2);
    Reverb(t, 0.25, 0.6);
    return t.s;
}

std::vector<double> Like() {
    Track t(0.32, kEffectRate);
    t.Add(0, 0.3, Marimba(Midi(83), 0.05), 0.5);
    t.Add(0.08, 0.24, Marimba(Midi(88), 0.06), 0.5);
    return t.s;
}

// Wind through bamboo: noise through a band that wanders slowly (every wander a whole number
// of cycles per loop, so it joins up), and a distant wooden chime now and then.
std::vector<double> CoverAmbience() {
    const double length = 8.0;
    Track t(length, kLongClipRate, true);
    const std::size_t n = t.s.size();
    Noise noise(41);
    std::vector<double> raw(n);
    for (double& v : raw) v = noise.Next();
    Resonator band(600, 300, kLongClipRate);
    double low = 0;
    for (int pass = 0; pass < 2; ++pass)  // the second pass starts with the first's state: no seam
        for (std::size_t i = 0; i < n; ++i) {
            const double x = static_cast<double>(i) / kLongClipRate / length;  // 0..1 over the loop
            const double gust = 0.55 + 0.3 * std::sin(kTau * x) + 0.15 * std::sin(kTau * 3 * x + 1.3);
            band.Tune(450 + 250 * gust, 260, kLongClipRate);
            low += (raw[i] - low) * 0.08;
            if (pass == 1) t.s[i] = gust * (0.8 * band.Step(raw[i]) * 4 + 0.6 * low);
            else band.Step(raw[i]);
        }
    const double chimes[][2] = {{0.7, 81}, {1.1, 78}, {3.9, 74}, {4.3, 81}, {6.2, 76}};
    for (const auto& c : chimes) t.Add(c[0], 2.0, Marimba(Midi(c[1]), 0.35), 0.06);
    Reverb(t, 0.4, 0.75);
    return t.s;
}

std::vector<double> DeepDrum() {
    Track t(1.5, kEffectRate);
    Noise noise(42);
    double phase = 0, low = 0;
    t.Add(0, 1.2, [&](double x) {
        phase += kTau * (52 + 30 * std::exp(-x / 0.06)) / kEffectRate;
        low += (noise.Next() - low) * 0.04;
        return (std::sin(phase) + 2.5 * low * std::exp(-x / 0.05)) * Envelope(x, 0.003, 0.35);
    });
    Reverb(t, 0.45, 0.78);
    return t.s;
}

std::vector<double> Clappers() {
    Track t(1.1, kEffectRate);
    t.Add(0, 0.4, WoodKnock(1750, 0.02, 43), 0.6);
    t.Add(0.004, 0.4, WoodKnock(2300, 0.015, 44), 0.4);  // the second stick, a hair later
    Reverb(t, 0.5, 0.75);
    return t.s;
}

std::function<std::vector<double>()> TitlePage(double root) {
    return [=] {
        Track t(0.6, kEffectRate);
        t.Add(0, 0.6, Marimba(Midi(root), 0.18), 0.5);
        t.Add(0.05, 0.55, Marimba(Midi(root + 7), 0.14), 0.25);
        Reverb(t, 0.2, 0.6);
        return t.s;
    };
}

std::vector<double> PageEntry() {
    const double length = 0.5;
    Track t(length, kEffectRate);
    Noise noise(45);
    Resonator band(900, 600, kEffectRate);
    t.Add(0, 0.38, [&](double x) {
        const double swell = std::sin(kTau * 0.5 * x / 0.38);
        band.Tune(700 + 900 * swell, 700, kEffectRate);
        return 3 * band.Step(noise.Next()) * swell * swell;
    });
    t.Add(0.34, 0.16, WoodKnock(900, 0.02, 46), 0.25);
    return t.s;
}

std::vector<double> SideBar() {
    Track t(0.25, kEffectRate);
    Noise noise(47);
    Resonator band(1400, 900, kEffectRate);
    t.Add(0, 0.14, [&](double x) {
        const double grain = 0.5 + 0.5 * std::sin(kTau * 70 * x);  // the slide catching the grain
        return 3 * band.Step(noise.Next()) * grain * std::sin(kTau * 0.5 * x / 0.14);
    });
    t.Add(0.14, 0.11, WoodKnock(1200, 0.015, 48), 0.35);
    return t.s;
}

std::vector<double> CraftingEntry() {
    Track t(1.2, kEffectRate);
    t.Add(0, 0.3, WoodKnock(650, 0.03, 49), 0.6);
    for (double n : {62.0, 69.0, 74.0, 78.0}) t.Add(0.1, 1.1, Marimba(Midi(n), 0.35), 0.3);
    Reverb(t, 0.3, 0.7);
    return t.s;
}

// Back to the title pages: two marimba notes falling home, A to D.
std::vector<double> BackToTitles() {
    Track t(0.9, kEffectRate);
    t.Add(0, 0.5, Marimba(Midi(69), 0.25), 0.45);
    t.Add(0.16, 0.7, Marimba(Midi(62), 0.35), 0.5);
    Reverb(t, 0.25, 0.6);
    return t.s;
}

// A long soft swell of air through a wooden slot: the menu's bigger moves (a chapter list run,
// a new chapter coming in).
std::vector<double> Transition() {
    const double length = 1.4;
    Track t(length, kEffectRate);
    Noise noise(51);
    Resonator band(500, 400, kEffectRate);
    t.Add(0, 1.2, [&](double x) {
        const double swell = std::sin(kTau * 0.5 * x / 1.2);
        band.Tune(400 + 700 * swell, 500, kEffectRate);
        return 2.5 * band.Step(noise.Next()) * swell * swell;
    });
    t.Add(1.05, 0.3, WoodKnock(520, 0.04, 52), 0.3);
    Reverb(t, 0.3, 0.65);
    return t.s;
}

// A chapter or a level opens: a wooden latch clacks back, then three marimba notes climb A D F♯.
std::vector<double> Unlock() {
    Track t(1.1, kEffectRate);
    t.Add(0, 0.25, WoodKnock(1500, 0.02, 53), 0.5);
    t.Add(0.03, 0.25, WoodKnock(900, 0.03, 54), 0.35);
    const double notes[] = {69, 74, 78};
    for (int i = 0; i < 3; ++i) t.Add(0.12 + i * 0.09, 0.95, Marimba(Midi(notes[i]), 0.2 + 0.08 * i), 0.4);
    Reverb(t, 0.3, 0.65);
    return t.s;
}

// The glow of a chapter map waiting for its piece: a soft D-A pad breathing twice a loop, and a
// high chime now and then. Every partial makes a whole number of cycles in the loop and the
// breathing two whole periods, so the loop has no seam; the chimes ring on round its end.
std::vector<double> GlowLoop() {
    const double length = 4.0;
    Track t(length, kLongClipRate, true);
    auto whole = [&](double f) { return std::round(f * length) / length; };
    const double pad[] = {Midi(50), Midi(57), Midi(62), Midi(69)};
    t.Add(0, length, [&](double x) {
        const double breath = 0.75 + 0.25 * std::sin(kTau * 2 * x / length);
        double v = 0;
        for (double f : pad) v += std::sin(kTau * whole(f) * x) + 0.5 * std::sin(kTau * whole(f * 1.003) * x);
        return breath * v / 6;
    });
    const double chimes[][2] = {{0.4, 81}, {1.9, 74}, {3.3, 78}};
    for (const auto& c : chimes) t.Add(c[0], 1.6, Marimba(Midi(c[1]), 0.4), 0.05);
    Reverb(t, 0.35, 0.7);
    return t.s;
}

// A chapter made perfect: a hardwood clap, then the D major pentatonic rolled up two octaves on
// the marimba, crowned with a bell-like D7.
std::vector<double> PerfectChapter() {
    Track t(1.55, kEffectRate);
    t.Add(0, 0.3, WoodKnock(1750, 0.02, 55), 0.45);
    const double notes[] = {62, 64, 66, 69, 71, 74, 76, 78, 81, 83};
    for (int i = 0; i < 10; ++i) t.Add(0.08 + i * 0.055, 1.4, Marimba(Midi(notes[i]), 0.15 + 0.03 * i), 0.3);
    t.Add(0.65, 0.9, [](double x) {
        const double f = Midi(98);
        return (std::sin(kTau * f * x) + 0.4 * std::sin(kTau * 2.76 * f * x)) * Envelope(x, 0.002, 0.35);
    }, 0.2);
    Reverb(t, 0.35, 0.72);
    return t.s;
}

struct Note {
    double beat, note, decay;
};

// A slow plucked melody over a pad and a plucked bass: D, G, D, Bm, G, A and home to D, held
// and faded out.
std::vector<double> OpeningMusic() {
    const double beat = 1.0;  // 60 beats a minute
    Track t(20.0, kLongClipRate);
    struct Chord {
        double from, to, bass;
        std::vector<double> pad;
    };
    const Chord chords[] = {{0, 4, 50, {57, 62, 66}},  {4, 8, 43, {55, 59, 62}},  {8, 10, 50, {57, 62, 66}},
                            {10, 12, 47, {54, 59, 62}}, {12, 14, 43, {55, 59, 62}}, {14, 16, 45, {57, 61, 64}},
                            {16, 20, 38, {57, 62, 66}}};
    for (const Chord& c : chords) {
        t.Add(c.from * beat, (c.to - c.from + 1) * beat, Pad(c.pad, (c.to - c.from + 1) * beat, 1.2, 1.5), 0.22);
        t.Add(c.from * beat, 3.0, Pluck(Midi(c.bass), 0.9), 0.35);
    }
    const Note melody[] = {{4, 69, 0.8},    {5, 71, 0.5},  {5.5, 69, 0.5}, {6, 66, 1.0},  {7.5, 64, 0.5},
                           {8, 62, 1.2},    {10, 64, 0.5}, {10.5, 66, 0.5}, {11, 69, 0.8}, {12, 71, 1.0},
                           {13.5, 74, 0.5}, {14, 76, 0.8}, {15, 74, 0.5},  {15.5, 71, 0.5}, {16, 69, 2.0}};
    for (const Note& n : melody) t.Add(n.beat * beat, 4.0, Pluck(Midi(n.note), n.decay), 0.5);
    const double roll[] = {62, 66, 69, 74};  // the home chord, rolled on the marimba under the last note
    for (int i = 0; i < 4; ++i) t.Add(16 * beat + i * 0.09, 3.9, Marimba(Midi(roll[i]), 0.6), 0.18);
    Reverb(t, 0.35, 0.75);
    // The last three seconds fade to silence: the opening hands over to the menu's loop.
    const std::size_t fade = static_cast<std::size_t>(3.0 * kLongClipRate);
    for (std::size_t i = 0; i < fade; ++i) t.s[t.s.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
    return t.s;
}

// Eight bars at 64 beats a minute (30 s): D, Bm, G, A twice, the melody on the marimba, the
// chord's notes plucked in eighths, a pad and a plucked bass on the first and third beats.
std::vector<double> MenuMusic() {
    const double beat = 60.0 / 64.0;
    Track t(32 * beat, kLongClipRate, true);
    struct Chord {
        double bass;
        std::vector<double> pad, arpeggio;
    };
    const Chord d{50, {57, 62, 66}, {62, 66, 69, 66}}, bm{47, {59, 62, 66}, {59, 62, 66, 62}},
        g{43, {55, 59, 62}, {55, 59, 62, 59}}, a{45, {57, 64, 69}, {57, 64, 69, 64}};
    const Chord* bars[] = {&d, &bm, &g, &a, &d, &bm, &g, &a};
    for (int bar = 0; bar < 8; ++bar) {
        const Chord& c = *bars[bar];
        const double at = bar * 4 * beat;
        t.Add(at, 4.6 * beat, Pad(c.pad, 4.6 * beat, 0.8, 0.8), 0.18);
        t.Add(at, 2.5, Pluck(Midi(c.bass), 0.8), 0.3);
        t.Add(at + 2 * beat, 2.5, Pluck(Midi(c.bass + 7), 0.7), 0.22);
        for (int e = 0; e < 8; ++e)
            t.Add(at + e * 0.5 * beat, 1.5, Pluck(Midi(c.arpeggio[static_cast<std::size_t>(e % 4)]), 0.3), e % 2 ? 0.07 : 0.1);
    }
    const Note melody[] = {
        {0, 69, 0.4},    {1, 66, 0.25},   {1.5, 64, 0.25}, {2, 62, 0.5},   {3.5, 64, 0.25},  // D
        {4, 66, 0.4},    {5, 69, 0.35},   {6, 71, 0.5},    {7.5, 69, 0.25},                   // Bm
        {8, 71, 0.4},    {9, 74, 0.25},   {9.5, 71, 0.25}, {10, 69, 0.6},                     // G
        {12, 64, 0.4},   {13, 66, 0.25},  {13.5, 69, 0.25}, {14, 64, 0.6},                    // A
        {16, 74, 0.4},   {17, 71, 0.25},  {17.5, 69, 0.25}, {18, 66, 0.35}, {19, 69, 0.35},  // D
        {20, 71, 0.45},  {21.5, 74, 0.25}, {22, 76, 0.35}, {23, 74, 0.35},                    // Bm
        {24, 71, 0.35},  {25, 69, 0.35},  {26, 66, 0.25}, {26.5, 64, 0.25}, {27, 62, 0.4},   // G
        {28, 64, 0.6},   {30, 66, 0.25},  {30.5, 64, 0.25},                                   // A
    };
    for (const Note& n : melody) t.Add(n.beat * beat, 2.5, Marimba(Midi(n.note), n.decay), 0.45);
    Reverb(t, 0.35, 0.75);
    return t.s;
}

}  // namespace

bool GenerateMenuSounds(const std::filesystem::path& bundleDir, BundleListing& listing) {
    struct Sound {
        const char* id;
        std::function<std::vector<double>()> make;
        int rate;
        bool loop;
    };
    const Sound sounds[] = {
        // The result page.
        {"e31", Failed, kEffectRate, false}, {"e32", Continue, kEffectRate, false}, {"e33", Success, kEffectRate, false},
        {"e34", Star, kEffectRate, false}, {"q13", Like, kEffectRate, false},
        // The cover, the title pages, the side bar and the page entries.
        {"o01", CoverAmbience, kLongClipRate, true}, {"o02", DeepDrum, kEffectRate, false},
        {"o03", Clappers, kEffectRate, false}, {"m01", TitlePage(62), kEffectRate, false},
        {"m02", TitlePage(64), kEffectRate, false}, {"m03", TitlePage(66), kEffectRate, false},
        {"m04", TitlePage(69), kEffectRate, false}, {"m05", TitlePage(71), kEffectRate, false},
        {"m11", PageEntry, kEffectRate, false}, {"m13", SideBar, kEffectRate, false},
        {"x03", CraftingEntry, kEffectRate, false}, {"m12", BackToTitles, kEffectRate, false},
        {"x01", Transition, kEffectRate, false},
        // The chapter list and its maps.
        {"x05", Unlock, kEffectRate, false}, {"x06", GlowLoop, kLongClipRate, true},
        {"x07", PerfectChapter, kEffectRate, false},
        {"BGM01", OpeningMusic, kLongClipRate, false}, {"BGM02", MenuMusic, kLongClipRate, true}};
    for (const Sound& s : sounds) {
        const std::string file = std::string("sounds/") + s.id + ".wav";
        if (!WriteWav(bundleDir / file, s.make(), s.rate, s.loop)) return false;
        listing.Add(s.id, "AudioClip", file);
    }
    return true;
}

}  // namespace assetgen
