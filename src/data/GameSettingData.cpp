/*
 * Settings are read and written straight through the app context's preference store, so a change
 * is seen by the next read. Only the language is also held as an enum value, in a record that
 * State() fills at first use; the accessors that touch the store call State() first. When Store()
 * finds no context it logs an error, reads give fixed defaults and writes are dropped. Language
 * names and the rotation multiplier are checked on the way out as well as on the way in, since a
 * stored value may be damaged.
 */
#include "data/GameSettingData.h"

#include "engine/text/NumberText.h"

#include <cmath>

#include <algorithm>

#include "data/ContextRecord.h"
#include "engine/log/Log.h"
#include "framework/config/BundleVersion.h"
#include "framework/managers/HardwareInfo.h"

namespace game {
namespace {

// The one value kept in memory, set when the class is first used in a context.
struct GameSettingState {
    // Marks the one-time read of the store as done; after it, languageValue changes only through
    // SetLanguage.
    bool loaded = false;
    engine::SystemLanguage languageValue = engine::SystemLanguage::Chinese;
};

engine::Preferences* Store() {
    auto* context = engine::AppContext::Current();
    if (!context) {
        engine::LogError("[GameSettingData] no app context");
        return nullptr;
    }
    return &context->prefs();
}

std::string SystemLanguageName() { return std::string(engine::SystemLanguageName(engine::Application::systemLanguage())); }

bool IsSupported(const std::string& name) {
    // Kept in a local so that begin and end belong to the same container even if the call returns
    // a copy.
    auto supported = BundleVersion::Instance().SupportedLanguages();
    return std::find(supported.begin(), supported.end(), name) != supported.end();
}

// Reading "language", storing the default first when there is none.
std::string ReadLanguage() {
    auto* store = Store();
    if (!store) return std::string(GameSettingData::kFallbackLanguage);
    // The device's language is tested against the build's list only while no language is stored.
    // Once a name is stored, it only has to be a language name.
    if (!store->HasKey(GameSettingData::kLanguageKey)) {
        std::string name = SystemLanguageName();
        if (!IsSupported(name)) {
            engine::LogWarning(fmt::format("{} didn't support your system language \"{}\", use \"{}\" instead.",
                                           GameSettingData::kProductName, name, GameSettingData::kFallbackLanguage));
            name = std::string(GameSettingData::kFallbackLanguage);
        }
        engine::Log("Set Default Language <color=green>" + name + "</color>");
        store->SetString(GameSettingData::kLanguageKey, name);
    }
    std::string stored = store->GetString(GameSettingData::kLanguageKey);
    if (!GameSettingData::ParseLanguage(stored)) {
        // A hand-edited or damaged preference file must not leave every text lookup empty.
        std::string fallback = GameSettingData::GetDefaultLanguage();
        engine::LogWarning(fmt::format("[GameSettingData] stored language \"{}\" is not one of the game's; \"{}\" is used",
                                       stored, fallback));
        // Writing the replacement back lets the next read find a usable name instead of repeating
        // the repair and its warning.
        store->SetString(GameSettingData::kLanguageKey, fallback);
        return fallback;
    }
    return stored;
}

GameSettingState& State() {
    auto& state = ContextRecord<GameSettingState>("GameSettingData");
    if (!state.loaded) {
        state.loaded = true;
        std::string name = ReadLanguage();
        if (auto value = GameSettingData::ParseLanguage(name)) {
            state.languageValue = *value;
        } else {
            engine::LogWarning("[GameSettingData] stored language \"" + name + "\" is no language; Chinese is used");
        }
    }
    return state;
}

}  // namespace

std::optional<engine::SystemLanguage> GameSettingData::ParseLanguage(std::string_view name) {
    // The loop ends before Unknown, so that value is never returned. The comparison is exact:
    // "Chinese" matches, "chinese" gives nullopt.
    for (int i = 0; i < static_cast<int>(engine::SystemLanguage::Unknown); ++i) {
        auto language = static_cast<engine::SystemLanguage>(i);
        if (engine::SystemLanguageName(language) == name) return language;
    }
    return std::nullopt;
}

std::string GameSettingData::Language() {
    State();
    return ReadLanguage();
}

void GameSettingData::SetLanguage(std::string_view language) {
    auto value = ParseLanguage(language);
    if (!value) {
        engine::LogError("[GameSettingData.SetLanguage] \"" + std::string(language) + "\" is no language name");
        return;
    }
    engine::Log("Set language as " + std::string(language));
    // State() comes before the write, so that a first use finishes its own load, which may store a
    // default, and the chosen language then overwrites it. Store and held value change together
    // here.
    auto& state = State();
    if (auto* store = Store()) store->SetString(kLanguageKey, language);
    state.languageValue = *value;
}

engine::SystemLanguage GameSettingData::LanguageValue() { return State().languageValue; }

std::string GameSettingData::GetDefaultLanguage() {
    std::string name = SystemLanguageName();
    return IsSupported(name) ? name : std::string(kFallbackLanguage);
}

bool GameSettingData::IsChineseLanguage() {
    std::string language = Language();
    return language == "Chinese" || language == "ChineseSimplified" || language == "ChineseTraditional";
}

int GameSettingData::VideoQuality() {
    State();
    auto* store = Store();
    if (!store) return 0;
    // HasKey tells a stored 0 from no value at all. The recommendation is taken once; later reads
    // return the stored level.
    if (!store->HasKey(kVideoQualityKey)) store->SetInt(kVideoQualityKey, HardwareInfo::RecommondQualityLevel());
    return store->GetInt(kVideoQualityKey);
}

void GameSettingData::SetVideoQuality(int level) {
    State();
    if (auto* store = Store()) store->SetInt(kVideoQualityKey, level);
}

int GameSettingData::SceneTimeState() {
    State();
    auto* store = Store();
    return store ? store->GetInt(kSceneTimeStateKey, 3) : 3;
}

void GameSettingData::SetSceneTimeState(int state) {
    State();
    if (auto* store = Store()) store->SetInt(kSceneTimeStateKey, state);
}

namespace {
// The settings page shows the multiplier as a whole percentage; anything past 0 to 200 % is a
// damaged preference, not a sensitivity.
float CheckedRotate(float value, std::string_view where) {
    // This test must come first: NaN compares false with both bounds below and would pass through
    // as valid. Infinity also ends here and gives 0.5, not the nearer bound.
    if (!std::isfinite(value)) {
        engine::LogWarning(fmt::format("[GameSettingData.{}] \"rotate\" is not a number; 0.5 is used", where));
        return 0.5f;
    }
    if (value < 0.f || value > 2.f) {
        // For example 2.4 becomes 2 and -0.3 becomes 0.
        float clamped = std::clamp(value, 0.f, 2.f);
        engine::LogWarning(fmt::format("[GameSettingData.{}] \"rotate\" {} is outside 0..2; {} is used", where,
                                       engine::FormatFloat(value), engine::FormatFloat(clamped)));
        return clamped;
    }
    return value;
}
}  // namespace

float GameSettingData::Rotate() {
    State();
    auto* store = Store();
    // The checked value is returned but not written back, so a damaged preference warns again at
    // each read until SetRotate replaces it.
    return store ? CheckedRotate(store->GetFloat(kRotateKey, 0.5f), "Rotate") : 0.5f;
}

void GameSettingData::SetRotate(float multiplier) {
    State();
    if (auto* store = Store()) store->SetFloat(kRotateKey, CheckedRotate(multiplier, "SetRotate"));
}

bool GameSettingData::GetBool(std::string_view key, bool defaultValue) {
    State();
    auto* store = Store();
    if (!store || !store->HasKey(key)) return defaultValue;
    // Any stored integer but 0 counts as true, so 2 reads as on, while SetBool writes only 1 or 0.
    return store->GetInt(key, defaultValue ? 1 : 0) != 0;
}

void GameSettingData::SetBool(std::string_view key, bool value) {
    State();
    if (auto* store = Store()) store->SetInt(key, value ? 1 : 0);
}

int GameSettingData::SceneTimeForHour(int state, int localHour) {
    if (state != 3) return state;
    // Both ends are included: 7 and 17 are day, while 6 and 20 match neither test and fall through
    // to night.
    if (localHour >= 7 && localHour <= 17) return 0;
    if (localHour == 18 || localHour == 19) return 1;
    return 2;
}

}  // namespace game
