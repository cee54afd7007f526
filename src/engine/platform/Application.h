#pragma once
// What the program runs on, as game logic asks it: the platform kind, the user's language, the
// version, and the request to quit.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, LinuxPlayer, WindowsPlayer, OSXPlayer, WindowsEditor, LinuxEditor };

// Numbered as the game stores and compares them: Chinese 6, English 10, Japanese 22, Korean 23,
// ChineseSimplified 40, ChineseTraditional 41.
enum class SystemLanguage {
    Afrikaans, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch, English,
    Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic, Indonesian,
    Italian, Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese, Romanian,
    Russian, SerboCroatian, Slovak, Slovenian, Spanish, Swedish, Thai, Turkish, Ukrainian,
    Vietnamese, ChineseSimplified, ChineseTraditional, Unknown
};

std::string_view RuntimePlatformName(RuntimePlatform platform);
std::string_view SystemLanguageName(SystemLanguage language);

class Application {
public:
    // The kind game logic branches on. The desktop build answers Android, so that every
    // phone-only flow runs here against the desktop stand-ins.
    static RuntimePlatform platform() { return RuntimePlatform::Android; }
    // What this build really is, for the few places that must know (file dialogs, the window).
    static RuntimePlatform actualPlatform() { return RuntimePlatform::LinuxPlayer; }

    // From LC_ALL, LC_MESSAGES or LANG (the first one set), unless overridden.
    static SystemLanguage systemLanguage();
    // Tests fix the language; nullopt returns to the environment's.
    static void SetSystemLanguageOverride(std::optional<SystemLanguage> language);
    // A POSIX locale name ("zh_TW.UTF-8", "en_US", "ja", "C") to a language.
    static SystemLanguage LanguageFromLocale(std::string_view locale);

    static std::string_view version();

    // Asks the program to end after the current frame. The handler (one at a time; set by whoever
    // runs the loop) is called at once unless its owner has died.
    static void Quit();
    static bool quitRequested();
    static void SetQuitHandler(OwnerToken owner, std::function<void()> handler);
    static void ClearQuitHandler();
    // Forgets an earlier request, for a program (or test) that starts over in one process.
    static void ClearQuitRequest();

    // Shows a web address or a local file ("file://" + absolute path) in the desktop's own
    // viewer. False (logged) when the desktop has none.
    static bool OpenUrl(const std::string& url);
};

}  // namespace engine
