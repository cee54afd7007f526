/*
 * Plays one music track and a pool of sound effects through AudioSource components added to the
 * manager's own object. PlayMusic fades the current track to silence, and the completion of that
 * tween starts the new clip. PlaySound takes an idle source or adds one, lists it as used, and
 * starts a ReturnSoundSource task that hands it to Return once it has stopped. StopSound,
 * IsSoundPlay and ClearSoundSource pick sources by comparing clip names with an id. musicVolume
 * and soundVolume hold the levels that later playback starts from.
 */
#include "framework/screens/AudioMgr.h"

#include <algorithm>

#include "engine/app/AppContext.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "data/GameSettingData.h"
#include "engine/app/Provided.h"
#include "framework/managers/ResMgr.h"
#include "framework/screens/ScreenNames.h"

namespace game {

namespace {

// The clip of that id, or null (with a warning) when the audio bundle has none.
std::shared_ptr<engine::AudioClip> LoadClip(std::string_view id, std::string_view method) {
    auto* res = ResMgr::Instance();
    auto bundle = res ? res->ShareAudio() : nullptr;
    if (!bundle) return nullptr;
    // Comparing the kind, rather than mere presence, also turns away an id that names an asset of
    // another type. A missing bundle has already returned null above, without this warning.
    if (bundle->KindOf(id) != engine::AudioClip::kAssetKind) {
        engine::LogWarning(fmt::format("[AudioMgr.{}] no clip \"{}\"", method, id));
        return nullptr;
    }
    return bundle->LoadAsset<engine::AudioClip>(id);
}

// Moves the source's volume to `to` over `seconds`, then calls `done`. Without a live source or a
// tween manager it returns at once and `done` is not called.
void FadeVolume(const engine::Ref<engine::AudioSource>& source, float to, float seconds, std::function<void()> done = {}) {
    auto* tweens = engine::TweenManager::Current();
    if (!source || !tweens) return;
    // An earlier fade on the same source would go on writing the volume against this one.
    tweens->KillByTarget(source);
    engine::Ref<engine::AudioSource> target = source;
    // The source may be destroyed while the tween runs, so both accessors test the reference each
    // time: a read then gives 0 and a write is dropped.
    auto tween = engine::To(
        target, [target] { return target ? target->volume() : 0.f; },
        [target](float v) {
            if (target) target->SetVolume(v);
        },
        to, seconds);
    tween.SetTarget(target);
    if (done) tween.OnComplete(std::move(done));
}

}  // namespace

void AudioMgr::Awake() {
    gameObject().AddComponent<engine::AudioListener>();
    musicAudioSource = gameObject().AddComponent<engine::AudioSource>();
    musicAudioSource->playOnAwake = false;
    engine::Provide<AudioVolumes>(this, *this);
}

void AudioMgr::Start() {
    auto* context = engine::AppContext::Current();
    // Without the menu proxy the settings are not consulted and both volumes stay as they are.
    if (!context || !context->facade().HasProxy(kMenuProxyName)) return;
    musicVolume = GameSettingData::MusicFlag() ? 1.f : 0.f;
    soundVolume = GameSettingData::SoundFlag() ? 1.f : 0.f;
}

void AudioMgr::PlayMusic(std::string_view id, bool loop) {
    if (id.empty() || !musicAudioSource) return;
    engine::Ref<AudioMgr> self(this);
    // The callback runs after the fade, so it owns a copy of the id, whose view may be gone by
    // then, and checks that the manager still exists.
    FadeVolume(musicAudioSource, 0.f, kMusicFadeOutSeconds, [self, id = std::string(id), loop] {
        if (self) self->StartMusic(id, loop);
    });
}

void AudioMgr::StartMusic(std::string id, bool loop) {
    if (!musicAudioSource) return;
    musicAudioSource->SetClip(LoadClip(id, "PlayMusic"));
    musicAudioSource->SetLoop(loop);
    // The fade-out has left the source at 0, so the level must be set again; musicVolume is read
    // now, not when PlayMusic was called.
    musicAudioSource->SetVolume(musicVolume);
    musicAudioSource->Play();
}

void AudioMgr::StopMusic() {
    if (musicAudioSource) musicAudioSource->Stop();
}

void AudioMgr::PlaySound(std::string_view id, bool loop, float volume) {
    if (!GameSettingData::SoundFlag() || id.empty()) return;
    // Dead references go first, so that front() below yields a live source.
    std::erase_if(unusedSoundAudioSourceList, [](const auto& s) { return !s; });
    engine::Ref<engine::AudioSource> source;
    if (!unusedSoundAudioSourceList.empty()) {
        source = unusedSoundAudioSourceList.front();
        unusedSoundAudioSourceList.erase(unusedSoundAudioSourceList.begin());
    } else {
        source = gameObject().AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
    }
    // Must come before the task is started: Return ignores a source that is not in the used list.
    usedSoundAudioSourceList.push_back(source);
    source->SetClip(LoadClip(id, "PlaySound"));
    source->SetLoop(loop);
    // Exactly -1 selects the default: with soundVolume at 0.5, a volume of -1 plays at 0.5 and one
    // of 0.2 plays at 0.2.
    source->SetVolume(volume == -1.f ? soundVolume : volume);
    source->Play();
    engine::StartTask(*this, ReturnSoundSource(engine::Ref<AudioMgr>(this), source));
}

engine::Task ReturnSoundSource(engine::Ref<AudioMgr> self, engine::Ref<engine::AudioSource> source) {
    // A destroyed source counts as stopped; otherwise the task would wait on it without end.
    std::function<bool()> stopped = [source] { return !source || !source->isPlaying(); };
    co_await engine::WaitUntil(std::move(stopped));
    if (self) self->Return(source);
}

void AudioMgr::Return(const engine::Ref<engine::AudioSource>& source) {
    auto used = std::find(usedSoundAudioSourceList.begin(), usedSoundAudioSourceList.end(), source);
    // A source destroyed by ClearSoundSource, or taken again already, is not returned twice.
    if (!source || used == usedSoundAudioSourceList.end()) return;
    usedSoundAudioSourceList.erase(used);
    std::erase_if(unusedSoundAudioSourceList, [](const auto& s) { return !s; });
    // With poolCount 3, a source that comes back to two idle ones is kept as the third, while one
    // that comes back to three is destroyed.
    if (static_cast<int>(unusedSoundAudioSourceList.size()) >= poolCount)
        engine::Destroy(source);
    else
        unusedSoundAudioSourceList.push_back(source);
}

std::vector<engine::Ref<engine::AudioSource>> AudioMgr::AllSources() const {
    std::vector<engine::Ref<engine::AudioSource>> all{musicAudioSource};
    all.insert(all.end(), unusedSoundAudioSourceList.begin(), unusedSoundAudioSourceList.end());
    all.insert(all.end(), usedSoundAudioSourceList.begin(), usedSoundAudioSourceList.end());
    return all;
}

// The clip's name is sought inside the id, not the reverse: a clip named "click" matches the id
// "ui/click", but a clip named "ui/click" does not match the id "click".
bool AudioMgr::Matches(const engine::AudioSource& source, std::string_view id) {
    const auto& clip = source.clip();
    return clip && !id.empty() && id.find(clip->name()) != std::string_view::npos;
}

void AudioMgr::StopSound(std::string_view id) {
    for (const auto& source : AllSources())
        if (source && Matches(*source, id)) source->Stop();
}

bool AudioMgr::IsSoundPlay(std::string_view id) const {
    if (id.empty()) return false;
    for (const auto& source : AllSources())
        if (source && Matches(*source, id)) return source->isPlaying();
    return false;
}

void AudioMgr::ClearSoundSource(std::string_view id) {
    auto clear = [&](std::vector<engine::Ref<engine::AudioSource>>& list) {
        std::erase_if(list, [&](const engine::Ref<engine::AudioSource>& source) {
            if (!source) return true;
            if (!Matches(*source, id)) return false;
            engine::DestroyImmediate(source);
            return true;
        });
    };
    // Just the two sound lists are cleared; the music source stays even when its clip matches the
    // id.
    clear(unusedSoundAudioSourceList);
    clear(usedSoundAudioSourceList);
}

void AudioMgr::ChangeMusicVolume(float volume) {
    musicVolume = volume;
    FadeVolume(musicAudioSource, volume, kMusicVolumeFadeSeconds);
}

// This also overrides a volume that was passed explicitly to PlaySound for a sound still playing.
void AudioMgr::ChangeSoundVolume(float volume) {
    soundVolume = volume;
    for (auto* list : {&unusedSoundAudioSourceList, &usedSoundAudioSourceList})
        for (const auto& source : *list)
            if (source) source->SetVolume(volume);
}

}  // namespace game
