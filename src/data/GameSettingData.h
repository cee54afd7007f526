#pragma once
// The player's device settings, kept in the platform's preference store (per install, shared by
// every account) and read and written there on every access. Only the current language is also
// held in memory, as the engine's language value.
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/Application.h"

namespace game {

// The volumes the sound settings drive, in the audio manager above the data; it provides itself
// (engine::Provide) while it lives.
class AudioVolumes {
public:
    virtual ~AudioVolumes() = default;
    virtual void ChangeMusicVolume(float volume) = 0;
    virtual void ChangeSoundVolume(float volume) = 0;
};

class GameSettingData {
public:
    static constexpr std::string_view kLanguageKey = "language";
    static constexpr std::string_view kVideoQualityKey = "videoQuality";
    static constexpr std::string_view kHighFrameFlagKey = "highFrameFlag";
    static constexpr std::string_view kMusicFlagKey = "musicFlag";
    static constexpr std::string_view kSoundFlagKey = "soundFlag";
    static constexpr std::string_view kLineFlagKey = "lineFlag";
    static constexpr std::string_view kSceneTimeStateKey = "sceneTimeState";
    static constexpr std::string_view kRotateKey = "rotate";
    // The language every build offers, used when the device's is not offered.
    static constexpr std::string_view kFallbackLanguage = "Chinese";
    // Named in the fallback warning; the engine does not report a product name.
    static constexpr std::string_view kProductName = "Joinery";

    // The interface language as the platform's language name ("Chinese", "English" ...). With
    // no stored value the default is stored first.
    static std::string Language();
    // A name that is no language name is refused (logged); the store keeps its value.
    static void SetLanguage(std::string_view language);
    static engine::SystemLanguage LanguageValue();
    // The device's language when the build offers it, else "Chinese".
    static std::string GetDefaultLanguage();
    static bool IsChineseLanguage();

    // Graphics quality 0..2; the hardware's recommendation is stored at the first read.
    static int VideoQuality();
    static void SetVideoQuality(int level);
    static bool HighFrameFlag() { return GetBool(kHighFrameFlagKey, true); }
    static void SetHighFrameFlag(bool on) { SetBool(kHighFrameFlagKey, on); }
    static bool MusicFlag() { return GetBool(kMusicFlagKey, true); }
    static void SetMusicFlag(bool on) { SetBool(kMusicFlagKey, on); }
    static bool SoundFlag() { return GetBool(kSoundFlagKey, true); }
    static void SetSoundFlag(bool on) { SetBool(kSoundFlagKey, on); }
    static bool LineFlag() { return GetBool(kLineFlagKey, true); }
    static void SetLineFlag(bool on) { SetBool(kLineFlagKey, on); }
    // 0 day, 1 dusk, 2 night, 3 follow the device clock.
    static int SceneTimeState();
    static void SetSceneTimeState(int state);
    // Multiplier of the orbit speed on the carving pages.
    static float Rotate();
    static void SetRotate(float multiplier);

    // Whether the stored integer of the key is not 0; the default when the key is absent.
    static bool GetBool(std::string_view key, bool defaultValue);
    static void SetBool(std::string_view key, bool value);

    // The time of day a scene time mode shows at a local hour: mode 3 picks 0 (day) from 7 to
    // 17, 1 (dusk) at 18 and 19, 2 (night) otherwise; modes 0..2 are themselves.
    static int SceneTimeForHour(int state, int localHour);

    // The platform's language name to the engine's value ("Chinese" is 6, "ChineseSimplified" 40);
    // nullopt for a name that is no language.
    static std::optional<engine::SystemLanguage> ParseLanguage(std::string_view name);
};

}  // namespace game
