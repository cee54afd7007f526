#pragma once
// What the framework's start-up and managers use of the layers above it: the settings and the
// session record of the game data, the configuration load, the publisher SDK and the server's
// version flow. Those layers depend on the framework, so they hand their functions down here
// when the app starts (the app's start-up installs them; see net/StartUpServices.h). The hooks
// live in the app context, so a test context installs its own or none.
//
// Without a hook each call below does what the framework can do alone, as its comment says.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/json/Json.h"
#include "engine/platform/Application.h"

namespace game {

class GameServices {
public:
    // Settings -----------------------------------------------------------------------------------
    std::function<std::string()> language;  // the interface language's name ("Chinese", "English" ...)
    std::function<bool()> isChineseLanguage;
    std::function<bool()> musicFlag;
    std::function<bool()> soundFlag;

    // Start-up -----------------------------------------------------------------------------------
    std::function<void()> initSdk;           // the publisher SDK bridge's initialisation
    std::function<void()> loadNormalConfig;  // the shared configuration tables
    std::function<void(const engine::Json&)> storeDeviceInfo;
    // The server-information fetch: calls back once with its success, unless the owner has died.
    std::function<void(engine::OwnerToken owner, std::function<void(bool)> done)> getVersionConfig;
    // The "setting/version" request, which runs beside the start-up and reports its own failure.
    std::function<void()> getNowVersion;

    // The current app context's hooks (made empty on first use); a process-wide empty set
    // without a context.
    static GameServices& Get();

    // "" without a hook.
    static std::string Language();
    // The interface language as the engine's value (see LanguageFromName); simplified Chinese,
    // the language every build offers, when the name is none.
    static engine::SystemLanguage LanguageValue();
    // False without a hook.
    static bool IsChineseLanguage();
    // On without a hook, as the settings are before the player changes them.
    static bool MusicOn();
    static bool SoundOn();
};

// A platform language name as the engine's value. The game's "Chinese" is the simplified script;
// nullopt for a name that is no language.
std::optional<engine::SystemLanguage> LanguageFromName(std::string_view name);

}  // namespace game
