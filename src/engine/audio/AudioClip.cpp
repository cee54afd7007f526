/*
 * Turns WAV or Ogg Vorbis bytes into clips of interleaved 16-bit samples. LoadAudioClip picks a
 * decoder by the first four bytes; the decoder converts the samples and hands them to Create,
 * which holds the limits on channels and rate. Decoders return their failure as text, and
 * LoadAudioClip logs it with the clip's name.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "engine/log/Log.h"

namespace engine {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int frequency, int channels,
                                             std::vector<std::int16_t> samples) {
    // The channel test comes first, so the modulo never divides by zero. Five samples in two
    // channels are refused, while no samples at all pass and give an empty clip, for which
    // AudioBackend::Play returns 0.
    if (channels < 1 || channels > 8 || frequency < 1 || frequency > 384000 ||
        samples.size() % static_cast<std::size_t>(channels) != 0) {
        LogError(fmt::format("[AudioClip.Create] \"{}\": {} channels at {} Hz with {} samples is not a sound", name,
                             channels, frequency, samples.size()));
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->SetName(std::move(name));
    clip->frequency_ = frequency;
    clip->channels_ = channels;
    clip->data_ = std::move(samples);
    return clip;
}

namespace {

// Built byte by byte, so neither alignment nor the host's byte order matters: 44 AC 00 00 (hex)
// gives 44100.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Scales by 32767 on both sides, so -1.0 gives -32767 and 0.5 rounds to 16384. Values beyond full
// scale, infinities included, are clamped; NaN would pass through the clamp, so it is turned into
// silence first.
std::int16_t FromFloat(double v) {
    if (!(v == v)) return 0;  // NaN
    return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
}

// Empty `error` on success.
std::shared_ptr<AudioClip> DecodeWav(std::span<const std::uint8_t> b, const std::string& name, std::string& error) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return nullptr;
    }
    int format = 0, channels = 0, rate = 0, bits = 0, blockAlign = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    // Walks the chunks in whatever order they come and skips unknown ones. Decoding waits until
    // the walk is over, so the format chunk may also follow the data.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint8_t* chunk = b.data() + at;
        const std::size_t size = U32(chunk + 4);
        // Limits the declared size to the bytes really left after the 8-byte chunk header: a chunk
        // claiming 1000 bytes with 600 left counts as 600.
        const std::size_t available = std::min(size, b.size() - at - 8);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (available < 16) {
                error = "its format chunk is too short";
                return nullptr;
            }
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            // A rate above the int range would turn negative in the cast; capped, it is still far
            // over the limit and Create refuses it.
            rate = static_cast<int>(std::min<std::uint32_t>(U32(chunk + 12), std::numeric_limits<int>::max()));
            blockAlign = U16(chunk + 20);
            bits = U16(chunk + 22);
            // The tag is at bytes 24 and 25 of the chunk's body, hence the minimum of 26. In a
            // shorter chunk the format stays 0xFFFE and is refused below as unsupported.
            if (format == 0xFFFE && available >= 26) format = U16(chunk + 32);  // the sub-format's tag
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = available;  // a truncated file keeps its whole frames
        }
        // Ends the walk before a huge size can overflow the offset. Chunks are padded to even
        // length, so one of 5 bytes moves the offset by 8 + 5 + 1 = 14.
        if (size > b.size()) break;
        at += 8 + size + (size & 1);
    }
    if (!format) {
        error = "it has no format chunk";
        return nullptr;
    }
    if (!data) {
        error = "it has no data chunk";
        return nullptr;
    }
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool floating = format == 3 && (bits == 32 || bits == 64);
    if (!pcm && !floating) {
        error = fmt::format("format {} with {} bits is not supported", format, bits);
        return nullptr;
    }
    const int bytes = bits / 8;
    // Frames must be packed without padding, for example 4 bytes for two 16-bit channels. The
    // sample loop relies on this when it steps by bytes alone, and it keeps blockAlign above zero
    // for the division.
    if (channels < 1 || blockAlign != channels * bytes) {
        error = fmt::format("{} channels do not fit frames of {} bytes", channels, blockAlign);
        return nullptr;
    }
    // Rounds down, so a partial last frame is dropped: 10 bytes of 4-byte frames give 2 frames.
    const std::size_t frames = dataSize / static_cast<std::size_t>(blockAlign);
    std::vector<std::int16_t> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::uint8_t* s = data + i * static_cast<std::size_t>(bytes);
        if (floating && bits == 32) {
            float v;
            // Copied rather than cast, as the sample may not be aligned for a float.
            std::memcpy(&v, s, 4);
            samples[i] = FromFloat(v);
        } else if (floating) {
            double v;
            std::memcpy(&v, s, 8);
            samples[i] = FromFloat(v);
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0
            // and 255 becomes 32512.
            samples[i] = static_cast<std::int16_t>((s[0] - 128) * 256);
        } else {
            // Little-endian signed: the two most significant bytes are the last two.
            samples[i] = static_cast<std::int16_t>(s[bytes - 2] | s[bytes - 1] << 8);
        }
    }
    auto clip = AudioClip::Create(name, rate, channels, std::move(samples));
    if (!clip) error = "its header is out of range";
    return clip;
}

std::shared_ptr<AudioClip> DecodeOgg(std::span<const std::uint8_t> b, const std::string& name, std::string& error) {
    // The decoder takes the length as an int, so a larger size would not survive the cast.
    if (b.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = "too large";
        return nullptr;
    }
    int channels = 0, rate = 0;
    short* output = nullptr;
    const int frames = stb_vorbis_decode_memory(b.data(), static_cast<int>(b.size()), &channels, &rate, &output);
    if (frames < 0 || !output || channels < 1) {
        std::free(output);
        error = "not a readable Ogg Vorbis stream";
        return nullptr;
    }
    // The frame count is per channel, so the buffer holds frames times channels values. The
    // decoder allocated it with malloc; it is copied here and then freed.
    std::vector<std::int16_t> samples(output, output + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    std::free(output);
    auto clip = AudioClip::Create(name, rate, channels, std::move(samples));
    if (!clip) error = "its stream header is out of range";
    return clip;
}

}  // namespace

std::shared_ptr<AudioClip> LoadAudioClip(std::span<const std::uint8_t> bytes, std::string name) {
    std::string error;
    std::shared_ptr<AudioClip> clip;
    // Whatever does not start with OggS goes to the WAV decoder, so unknown bytes are reported as
    // not being a RIFF WAVE file.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
        clip = DecodeOgg(bytes, name, error);
    else
        clip = DecodeWav(bytes, name, error);
    if (!clip) LogError(fmt::format("[AudioClip.Load] \"{}\": {}", name, error));
    return clip;
}

}  // namespace engine
