#pragma once
// Music and sound effects by id (the clip names of the bundle "share/audio"): one music source,
// and sound sources taken from a pool of idle ones; at most poolCount idle sources are kept,
// while any number may play at once. The settings switch music and sounds on or off.
#include <string>
#include <string_view>
#include <vector>

#include "data/GameSettingData.h"
#include "engine/core/Object.h"
#include "engine/loop/Task.h"
#include "framework/managers/Singleton.h"

namespace engine {
class AudioSource;
}

namespace game {

class AudioMgr : public Singleton<AudioMgr>, public AudioVolumes {
public:
    static constexpr std::string_view kTypeName = "AudioMgr";
    static constexpr float kMusicFadeOutSeconds = 1.f;
    static constexpr float kMusicVolumeFadeSeconds = 0.5f;

    engine::Ref<engine::AudioSource> musicAudioSource;
    std::vector<engine::Ref<engine::AudioSource>> unusedSoundAudioSourceList;
    std::vector<engine::Ref<engine::AudioSource>> usedSoundAudioSourceList;
    float musicVolume = 1.f;
    float soundVolume = 1.f;
    int poolCount = 3;

    // The playing track fades out over a second, then the new one starts at musicVolume. An
    // empty id does nothing.
    void PlayMusic(std::string_view id, bool loop = true);
    void StopMusic();
    // Nothing while sounds are switched off or for an empty id. volume -1: soundVolume.
    void PlaySound(std::string_view id, bool loop = false, float volume = -1.f);
    // Every source of the manager (the music's too) whose clip's name occurs within the id.
    void StopSound(std::string_view id);
    // Whether the first source whose clip's name occurs within the id is playing.
    bool IsSoundPlay(std::string_view id) const;
    // Destroys every matching source at once and drops it from both lists.
    void ClearSoundSource(std::string_view id);
    // The music fades to the volume over half a second.
    void ChangeMusicVolume(float volume) override;
    // Every idle and playing sound source takes the volume at once.
    void ChangeSoundVolume(float volume) override;

protected:
    void Awake() override;
    void Start() override;

private:
    friend engine::Task ReturnSoundSource(engine::Ref<AudioMgr> self, engine::Ref<engine::AudioSource> source);
    // Every source of the manager, the music's first.
    std::vector<engine::Ref<engine::AudioSource>> AllSources() const;
    static bool Matches(const engine::AudioSource& source, std::string_view id);
    void StartMusic(std::string id, bool loop);
    void Return(const engine::Ref<engine::AudioSource>& source);
};

// Waits until the sound has stopped, then hands its source back to the pool.
engine::Task ReturnSoundSource(engine::Ref<AudioMgr> self, engine::Ref<engine::AudioSource> source);

}  // namespace game
