#pragma once
// A sound in memory: 16-bit samples, channels interleaved. Bundles list clips with the kind
// "AudioClip" and a WAV (PCM 8/16/24/32-bit or 32-bit float) or OGG Vorbis file.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class AudioClip : public Object {
public:
    static constexpr std::string_view kAssetKind = "AudioClip";

    // Null (with an error line) unless 1..8 channels, a rate of 1..384000 Hz, and whole frames.
    static std::shared_ptr<AudioClip> Create(std::string name, int frequency, int channels,
                                             std::vector<std::int16_t> samples);

    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // Frames: samples per channel.
    int samples() const { return static_cast<int>(data_.size() / static_cast<std::size_t>(channels_)); }
    float length() const { return static_cast<float>(samples()) / static_cast<float>(frequency_); }
    const std::vector<std::int16_t>& data() const { return data_; }

private:
    AudioClip() = default;
    int frequency_ = 44100;
    int channels_ = 1;
    std::vector<std::int16_t> data_;
};

// Decodes a WAV or OGG Vorbis file (told apart by its first bytes). Null with an error line
// naming the clip when the bytes are neither, or are damaged.
std::shared_ptr<AudioClip> LoadAudioClip(std::span<const std::uint8_t> bytes, std::string name);

}  // namespace engine
