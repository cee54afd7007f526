/*
 * Plays voices on SDL_mixer channels. The constructor opens the device; if that fails, `open`
 * stays false and the device hooks do nothing. DeviceStart gets the clip's converted chunk, plays
 * it on a free channel and records the pair in two maps, which the other hooks use to find the
 * channel of a voice. A voice without an entry is ignored, so a sound that could not start needs
 * no special care later.
 */
#include "engine/audio/SdlMixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>
#include <map>
#include <vector>

#include "engine/log/Log.h"

namespace engine {

namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kMixChannels = 32;

int MixVolume(const VoiceParams& p) { return p.mute ? 0 : static_cast<int>(p.volume * MIX_MAX_VOLUME + 0.5f); }

}  // namespace

struct SdlMixerAudioBackend::Impl {
    bool open = false;
    int frequency = kFrequency;
    Uint16 format = AUDIO_S16SYS;
    int channels = kChannels;

    // One chunk per clip, converted to the device's format once and kept while the clip lives.
    struct Chunk {
        OwnerToken owner;  // whether the clip still lives
        // The chunk plays straight from this buffer without a copy, so the buffer must not be
        // resized or freed while the chunk exists.
        std::vector<Uint8> bytes;
        Mix_Chunk* chunk = nullptr;
    };
    std::map<const AudioClip*, Chunk> chunks;
    // The two maps mirror each other. An entry can outlast its sound: it goes when the voice is
    // released or its channel is handed to another voice.
    std::map<VoiceId, int> channelOf;
    std::map<int, VoiceId> voiceOn;

    Mix_Chunk* ChunkFor(const AudioClip& clip) {
        // Chunks of clips that are gone go first, so a new clip at a reused address gets its own.
        for (auto it = chunks.begin(); it != chunks.end();) {
            if (it->second.owner.alive()) {
                ++it;
                continue;
            }
            Free(it->second);
            it = chunks.erase(it);
        }
        if (auto it = chunks.find(&clip); it != chunks.end()) return it->second.chunk;
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels()), clip.frequency(), format,
                              static_cast<Uint8>(channels), frequency) < 0) {
            LogWarning(fmt::format("[SdlMixerAudioBackend.Play] \"{}\": cannot convert: {}", clip.name(), SDL_GetError()));
            return nullptr;
        }
        Chunk c;
        const std::size_t size = clip.data().size() * sizeof(std::int16_t);
        // SDL converts in place and may need more room than the input on the way, so the buffer is
        // len_mult times the source: 1000 samples are 2000 bytes, times len_mult.
        c.bytes.resize(size * static_cast<std::size_t>(cvt.len_mult));
        std::memcpy(c.bytes.data(), clip.data().data(), size);
        cvt.buf = c.bytes.data();
        cvt.len = static_cast<int>(size);
        if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
            LogWarning(fmt::format("[SdlMixerAudioBackend.Play] \"{}\": cannot convert: {}", clip.name(), SDL_GetError()));
            return nullptr;
        }
        // len_cvt is the length after conversion and is only filled in when one ran. The resize
        // comes before the chunk takes the buffer's address.
        c.bytes.resize(cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : size);
        c.chunk = Mix_QuickLoad_RAW(c.bytes.data(), static_cast<Uint32>(c.bytes.size()));
        if (!c.chunk) return nullptr;
        c.owner = OwnerToken(clip);
        // Moving a vector keeps its heap block, so the chunk's pointer into the bytes stays valid
        // in the map. A failed conversion is not stored, so the next start tries again.
        return chunks.emplace(&clip, std::move(c)).first->second.chunk;
    }

    void Free(Chunk& c) {
        // Channels still on this chunk must stop before its bytes are freed. Their map entries
        // stay behind for Release or a later DeviceStart to clear.
        for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
            if (Mix_GetChunk(ch) == c.chunk) Mix_HaltChannel(ch);
        Mix_FreeChunk(c.chunk);
        c.chunk = nullptr;
    }

    void Release(VoiceId voice) {
        auto it = channelOf.find(voice);
        if (it == channelOf.end()) return;
        auto owner = voiceOn.find(it->second);
        // Halts the channel only while this voice still owns it, otherwise stopping an old voice
        // would cut off a newer one.
        if (owner != voiceOn.end() && owner->second == voice) {
            Mix_HaltChannel(it->second);
            voiceOn.erase(owner);
        }
        channelOf.erase(it);
    }
};

SdlMixerAudioBackend::SdlMixerAudioBackend() : impl_(std::make_unique<Impl>()) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogWarning(fmt::format("[SdlMixerAudioBackend] no audio ({}); sounds are timed but not heard", SDL_GetError()));
        return;
    }
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kChannels, 1024) != 0) {
        LogWarning(fmt::format("[SdlMixerAudioBackend] no audio device ({}); sounds are timed but not heard",
                               Mix_GetError()));
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    impl_->open = true;
    // The device may run with another rate or channel count than asked for, so ChunkFor converts
    // to the values read back here.
    Mix_QuerySpec(&impl_->frequency, &impl_->format, &impl_->channels);
    Mix_AllocateChannels(kMixChannels);
}

SdlMixerAudioBackend::~SdlMixerAudioBackend() {
    if (!impl_->open) return;
    // Channels halt first because they read the chunks' bytes; then the constructor's steps are
    // undone in reverse.
    Mix_HaltChannel(-1);
    for (auto& [clip, c] : impl_->chunks) Mix_FreeChunk(c.chunk);
    impl_->chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMixerAudioBackend::deviceOpen() const { return impl_->open; }

int SdlMixerAudioBackend::deviceVoices() const {
    if (!impl_->open) return 0;
    int n = 0;
    // A channel whose sound has ended can still be listed, so the mixer is asked about each one.
    // It counts a paused channel as playing.
    for (const auto& [channel, voice] : impl_->voiceOn) n += Mix_Playing(channel) ? 1 : 0;
    return n;
}

void SdlMixerAudioBackend::DeviceStart(VoiceId voice, const AudioClip& clip, const VoiceParams& params) {
    if (!impl_->open) return;
    Mix_Chunk* chunk = impl_->ChunkFor(clip);
    if (!chunk) return;
    int channel = Mix_PlayChannel(-1, chunk, params.loop ? -1 : 0);
    if (channel < 0) {
        // Every channel is busy: the clock allows any number of voices, so the mixer grows.
        Mix_AllocateChannels(Mix_AllocateChannels(-1) * 2);
        // With all 32 channels busy there are now 64, so the 33rd voice gets one.
        channel = Mix_PlayChannel(-1, chunk, params.loop ? -1 : 0);
    }
    if (channel < 0) return;
    // Set on each start, because a channel keeps the volume of the sound it played before.
    Mix_Volume(channel, MixVolume(params));
    // A channel whose sound ran out on the device may be handed out again before the clock
    // ends its voice; the older voice then no longer owns it.
    if (auto previous = impl_->voiceOn.find(channel); previous != impl_->voiceOn.end())
        impl_->channelOf.erase(previous->second);
    impl_->voiceOn[channel] = voice;
    impl_->channelOf[voice] = channel;
}

void SdlMixerAudioBackend::DeviceStop(VoiceId voice) {
    if (impl_->open) impl_->Release(voice);
}

void SdlMixerAudioBackend::DevicePause(VoiceId voice) {
    if (auto it = impl_->channelOf.find(voice); impl_->open && it != impl_->channelOf.end()) Mix_Pause(it->second);
}

void SdlMixerAudioBackend::DeviceResume(VoiceId voice) {
    if (auto it = impl_->channelOf.find(voice); impl_->open && it != impl_->channelOf.end()) Mix_Resume(it->second);
}

void SdlMixerAudioBackend::DeviceParams(VoiceId voice, const VoiceParams& params) {
    if (auto it = impl_->channelOf.find(voice); impl_->open && it != impl_->channelOf.end())
        Mix_Volume(it->second, MixVolume(params));
}

}  // namespace engine
