/*
 * Builds small sound files in memory, hands them to the clip loader and checks the decoded
 * samples, the length and the refusal of damaged input. The byte helpers append little-endian
 * fields, and Wav uses them to put a format chunk and a data chunk around a payload. The expected
 * samples are signed 16-bit values whatever the source format. No state is shared between the
 * tests, so each can run alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "support/LogCapture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The low byte goes first, as RIFF wants it: 0x1234 is stored as 34 12. Higher bits are dropped by
// the casts.
void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// A tag is four characters with no terminator, which is why "fmt " is written with a trailing
// space.
void PutTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// A RIFF WAVE file around `payload`, with a format chunk as given (extensible: the tag goes
// into the sub-format and the header says 0xFFFE).
Bytes Wav(unsigned format, unsigned channels, unsigned rate, unsigned bits, const Bytes& payload,
          bool extensible = false, std::optional<unsigned> blockAlign = std::nullopt) {
    Bytes fmtChunk;
    Put16(fmtChunk, extensible ? 0xFFFE : format);
    Put16(fmtChunk, channels);
    Put32(fmtChunk, rate);
    // The division comes last, so 4-bit samples at 1000 Hz still give 500 bytes per second instead
    // of zero.
    Put32(fmtChunk, rate * channels * bits / 8);
    Put16(fmtChunk, blockAlign.value_or(channels * bits / 8));
    Put16(fmtChunk, bits);
    if (extensible) {
        // The 22 counts the bytes that follow: 2 for the bits, 4 for the channel mask and 16 for
        // the sub-format, whose first 2 bytes hold the format tag.
        Put16(fmtChunk, 22);
        Put16(fmtChunk, bits);
        Put32(fmtChunk, 0);
        Put16(fmtChunk, format);
        for (int i = 0; i < 14; ++i) fmtChunk.push_back(0);
    }
    Bytes out;
    PutTag(out, "RIFF");
    Put32(out, static_cast<std::uint32_t>(4 + 8 + fmtChunk.size() + 8 + payload.size()));
    PutTag(out, "WAVE");
    PutTag(out, "LIST");  // a chunk readers must step over
    // The length says 3 but four bytes follow, since chunks are padded to an even size. A reader
    // that skips only 3 would look for the next tag one byte too early.
    Put32(out, 3);
    for (std::uint8_t c : {'a', 'b', 'c', '\0'}) out.push_back(c);
    PutTag(out, "fmt ");
    Put32(out, static_cast<std::uint32_t>(fmtChunk.size()));
    for (std::uint8_t c : fmtChunk) out.push_back(c);
    PutTag(out, "data");
    Put32(out, static_cast<std::uint32_t>(payload.size()));
    for (std::uint8_t c : payload) out.push_back(c);
    return out;
}

Bytes Floats(std::initializer_list<float> values) {
    Bytes b;
    for (float v : values) {
        std::uint32_t bits;
        // Copying the bytes takes the bit pattern of the float; a cast would convert its value.
        std::memcpy(&bits, &v, 4);
        Put32(b, bits);
    }
    return b;
}

TEST(AudioClipTest, DecodesEachSampleFormatToSixteenBits) {
    struct Case {
        const char* name;
        Bytes file;
        int channels, rate;
        std::vector<std::int16_t> samples;
    };
    // 8-bit samples are centred on 128, so 255 becomes (255 - 128) * 256. For 24 bits, 99 34 12 is
    // 0x123499 and loses its lowest byte. Floats are scaled by 32767: 0.5 gives 16383.5, rounded
    // to 16384, and 2 is clamped.
    const std::vector<Case> cases = {
        {"16-bit mono", Wav(1, 1, 22050, 16, {0x01, 0x00, 0xFF, 0x7F, 0x00, 0x80}), 1, 22050, {1, 32767, -32768}},
        {"8-bit stereo (unsigned)", Wav(1, 2, 8000, 8, {128, 255, 0, 192}), 2, 8000, {0, 127 * 256, -32768, 64 * 256}},
        {"24-bit keeps the top bytes", Wav(1, 1, 48000, 24, {0x99, 0x34, 0x12, 0x00, 0x00, 0xFF}), 1, 48000,
         {0x1234, -256}},
        {"32-bit float, clamped", Wav(3, 1, 44100, 32, Floats({0.5f, -1.f, 2.f})), 1, 44100, {16384, -32767, 32767}},
        {"extensible 16-bit", Wav(1, 2, 44100, 16, {0x10, 0x00, 0x20, 0x00}, true), 2, 44100, {16, 32}},
        {"truncated data keeps whole frames", Wav(1, 1, 1000, 16, {0x05, 0x00, 0x07}), 1, 1000, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = engine::LoadAudioClip(c.file, "clip");
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        EXPECT_EQ(clip->data(), c.samples);
        EXPECT_EQ(clip->name(), "clip");
    }
}

TEST(AudioClipTest, LengthIsFramesOverRate) {
    // Two channels of two bytes make 4 bytes a frame; 3000 frames at 12000 Hz last 0.25 seconds.
    Bytes payload(2 * 2 * 3000);  // 3000 stereo frames
    auto clip = engine::LoadAudioClip(Wav(1, 2, 12000, 16, payload), "quarter");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), 3000);
    EXPECT_FLOAT_EQ(clip->length(), 0.25f);
}

TEST(AudioClipTest, DamagedFilesAreRefusedWithTheClipsName) {
    Bytes noData = Wav(1, 1, 1000, 16, {});
    // Eight bytes are the tag and the length field, so the file now ends after its format chunk.
    noData.resize(noData.size() - 8);  // drop the (empty) data chunk's header
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"not RIFF", Bytes{'J', 'U', 'N', 'K', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"empty", Bytes{}},
        {"no data chunk", noData},
        {"ADPCM", Wav(2, 1, 1000, 4, {1, 2, 3, 4})},
        {"frame size does not fit", Wav(1, 2, 1000, 16, {1, 2, 3, 4}, false, 3)},
        {"zero rate", Wav(1, 1, 0, 16, {1, 2})},
        {"Ogg header, no stream", Bytes{'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // The guard is made anew for each case, so every file has to log its own error quoting the
        // clip name.
        testing_support::ExpectLog error(engine::LogLevel::Error, "\"broken\"");
        EXPECT_FALSE(engine::LoadAudioClip(bytes, "broken"));
    }
}

}  // namespace
