/*
 * Answers questions about the user's language and the program's version, records the wish to quit
 * and opens addresses on the desktop. The language comes from an override if one is set, otherwise
 * from the environment, whose locale name LanguageFromLocale translates. The override, the quit
 * flag and the quit handler live in one process-wide AppState. Quit sets the flag and then calls
 * the handler, so a loop can either poll or be told.
 */
#include "engine/platform/Application.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include <SDL.h>
#include <fmt/format.h>

#include "engine/core/OwnedSlot.h"
#include "engine/log/Log.h"

#ifndef JOINERY_VERSION
// Stands in when the build does not define the version.
#define JOINERY_VERSION "0.0.0"
#endif

namespace engine {
namespace {

struct AppState {
    std::optional<SystemLanguage> languageOverride;
    bool quitRequested = false;
    OwnedSlot<void()> quitHandler;
};

// Built on first use, so it is ready even when another file's static initialiser calls in.
AppState& State() {
    static AppState state;
    return state;
}

struct LanguageCode {
    std::string_view code;
    SystemLanguage language;
};

// ISO 639-1 codes (and the few older ones glibc still uses) of the languages the enum names.
constexpr LanguageCode kLanguageCodes[] = {
    {"af", SystemLanguage::Afrikaans}, {"ar", SystemLanguage::Arabic},      {"eu", SystemLanguage::Basque},
    {"be", SystemLanguage::Belarusian}, {"bg", SystemLanguage::Bulgarian},  {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech},     {"da", SystemLanguage::Danish},      {"nl", SystemLanguage::Dutch},
    {"en", SystemLanguage::English},   {"et", SystemLanguage::Estonian},    {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish},   {"fr", SystemLanguage::French},      {"de", SystemLanguage::German},
    {"el", SystemLanguage::Greek},     {"he", SystemLanguage::Hebrew},      {"iw", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian}, {"is", SystemLanguage::Icelandic},   {"id", SystemLanguage::Indonesian},
    {"in", SystemLanguage::Indonesian}, {"it", SystemLanguage::Italian},    {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},    {"lv", SystemLanguage::Latvian},     {"lt", SystemLanguage::Lithuanian},
    {"no", SystemLanguage::Norwegian}, {"nb", SystemLanguage::Norwegian},   {"nn", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},    {"pt", SystemLanguage::Portuguese},  {"ro", SystemLanguage::Romanian},
    {"ru", SystemLanguage::Russian},   {"sh", SystemLanguage::SerboCroatian}, {"hr", SystemLanguage::SerboCroatian},
    {"sr", SystemLanguage::SerboCroatian}, {"bs", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},
    {"sl", SystemLanguage::Slovenian}, {"es", SystemLanguage::Spanish},     {"sv", SystemLanguage::Swedish},
    {"th", SystemLanguage::Thai},      {"tr", SystemLanguage::Turkish},     {"uk", SystemLanguage::Ukrainian},
    {"vi", SystemLanguage::Vietnamese},
};

// Indexed by the enum's value, so the order here must be that of SystemLanguage.
constexpr std::string_view kLanguageNames[] = {
    "Afrikaans", "Arabic", "Basque", "Belarusian", "Bulgarian", "Catalan", "Chinese", "Czech", "Danish", "Dutch", "English",
    "Estonian", "Faroese", "Finnish", "French", "German", "Greek", "Hebrew", "Hungarian", "Icelandic", "Indonesian",
    "Italian", "Japanese", "Korean", "Latvian", "Lithuanian", "Norwegian", "Polish", "Portuguese", "Romanian",
    "Russian", "SerboCroatian", "Slovak", "Slovenian", "Spanish", "Swedish", "Thai", "Turkish", "Ukrainian",
    "Vietnamese", "ChineseSimplified", "ChineseTraditional", "Unknown"};
// Checks the count only (Unknown is 42, so 43 names); two swapped names would still compile.
static_assert(std::size(kLanguageNames) == static_cast<std::size_t>(SystemLanguage::Unknown) + 1);

std::string Lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values other than EOF, hence the cast for bytes above 127.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

SystemLanguage EnvironmentLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset. The first non-empty one decides even if it names no
        // language: LC_ALL=C with LANG=ja_JP gives Unknown, not Japanese.
        if (value && *value) return Application::LanguageFromLocale(value);
    }
    return SystemLanguage::Unknown;
}

}  // namespace

std::string_view RuntimePlatformName(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
        case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
        case RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
        case RuntimePlatform::OSXPlayer: return "OSXPlayer";
        case RuntimePlatform::WindowsEditor: return "WindowsEditor";
        case RuntimePlatform::LinuxEditor: return "LinuxEditor";
    }
    // Reached only by a value cast from outside the enum. The switch has no default, so compilers
    // can warn about a platform that was left out.
    return "Unknown";
}

std::string_view SystemLanguageName(SystemLanguage language) {
    // A negative value becomes a huge index here, so the single upper bound check covers both
    // ends.
    auto i = static_cast<std::size_t>(language);
    return i < std::size(kLanguageNames) ? kLanguageNames[i] : "Unknown";
}

// Traced for "zh_TW.UTF-8": the codeset is cut off and the rest lowered to "zh_tw", which splits
// into language "zh" and rest "tw" and gives ChineseTraditional. Both "_" and "-" separate, so
// "zh-Hant-HK" works too.
SystemLanguage Application::LanguageFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    std::string name = Lower(locale.substr(0, locale.find_first_of(".@")));
    // Both views point into name, which must therefore stay alive and unchanged until the return.
    std::string_view language = name;
    std::string_view rest;
    if (auto sep = name.find_first_of("_-"); sep != std::string::npos) {
        language = std::string_view(name).substr(0, sep);
        rest = std::string_view(name).substr(sep + 1);
    }
    if (language == "zh") {
        // A script tag names the writing directly; otherwise the territory decides.
        if (rest.starts_with("hant")) return SystemLanguage::ChineseTraditional;
        if (rest.starts_with("hans")) return SystemLanguage::ChineseSimplified;
        if (rest == "tw" || rest == "hk" || rest == "mo") return SystemLanguage::ChineseTraditional;
        // Plain "zh" and other territories, such as "cn" or "sg", end here; the general Chinese
        // value is not returned by this function.
        return SystemLanguage::ChineseSimplified;
    }
    // The territory is ignored for these languages, and the code must match whole: "c" and "posix"
    // find nothing and end as Unknown.
    for (const auto& entry : kLanguageCodes)
        if (entry.code == language) return entry.language;
    return SystemLanguage::Unknown;
}

SystemLanguage Application::systemLanguage() {
    // Without an override the environment is read again at each call; nothing is cached.
    if (State().languageOverride) return *State().languageOverride;
    return EnvironmentLanguage();
}

void Application::SetSystemLanguageOverride(std::optional<SystemLanguage> language) {
    State().languageOverride = language;
}

std::string_view Application::version() { return JOINERY_VERSION; }

void Application::Quit() {
    auto& s = State();
    if (s.quitRequested) return;
    // Set before the handler runs, so a handler that calls Quit itself returns at the check above
    // instead of recursing.
    s.quitRequested = true;
    Log("[Application.Quit] quit requested");
    // When Invoke reports false the handler is dropped, but the request stays set for whoever
    // polls quitRequested.
    if (!s.quitHandler.Invoke()) s.quitHandler.Reset();
}

bool Application::quitRequested() { return State().quitRequested; }

// Replaces the earlier handler. A quit requested before this call is not replayed to the new one.
void Application::SetQuitHandler(OwnerToken owner, std::function<void()> handler) {
    State().quitHandler = {std::move(owner), std::move(handler)};
}

void Application::ClearQuitHandler() {
    State().quitHandler.Reset();
}

// Leaves the handler installed; until this runs, further calls to Quit do nothing.
void Application::ClearQuitRequest() { State().quitRequested = false; }

bool Application::OpenUrl(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    // SDL keeps only its latest error text, so it is read before any other SDL call.
    LogWarning(fmt::format("[Application.OpenUrl] the desktop cannot show it: {}", SDL_GetError()));
    return false;
}

}  // namespace engine
