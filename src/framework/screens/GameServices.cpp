/*
 * Answers questions about language and audio switches through optional hooks held by the current
 * app context's GameServices. A hook that is not set gives a default: an empty language name, not
 * Chinese, music and sound on.
 */
#include "framework/screens/GameServices.h"

#include "engine/app/AppContext.h"

namespace game {

GameServices& GameServices::Get() {
    if (auto* context = engine::AppContext::Current()) return context->Service<GameServices>();
    // Shared by all calls made without a context; a hook assigned to it would last for the rest of
    // the process.
    static GameServices none;
    return none;
}

std::string GameServices::Language() {
    auto& hooks = Get();
    return hooks.language ? hooks.language() : std::string();
}

engine::SystemLanguage GameServices::LanguageValue() {
    return LanguageFromName(Language()).value_or(engine::SystemLanguage::ChineseSimplified);
}

std::optional<engine::SystemLanguage> LanguageFromName(std::string_view name) {
    // Tested before the scan, so "Chinese" gives ChineseSimplified whatever names the enum has.
    // The scan stops short of Unknown, which therefore is not matched by name.
    if (name == "Chinese") return engine::SystemLanguage::ChineseSimplified;
    for (int i = 0; i < static_cast<int>(engine::SystemLanguage::Unknown); ++i) {
        const auto language = static_cast<engine::SystemLanguage>(i);
        if (engine::SystemLanguageName(language) == name) return language;
    }
    return std::nullopt;
}

bool GameServices::IsChineseLanguage() {
    auto& hooks = Get();
    return hooks.isChineseLanguage && hooks.isChineseLanguage();
}

bool GameServices::MusicOn() {
    auto& hooks = Get();
    return !hooks.musicFlag || hooks.musicFlag();
}

bool GameServices::SoundOn() {
    auto& hooks = Get();
    return !hooks.soundFlag || hooks.soundFlag();
}

}  // namespace game
