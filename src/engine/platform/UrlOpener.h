#pragma once
// Opening a web address in the desktop's browser, for addresses that come from content or from
// outside (a caption, a server's reply): only an http:// or https:// address with a host, written
// in printable ASCII (no space, no control character: anything else must be percent-encoded), is
// handed on, and it is handed to the launcher as one argument, never through a shell.
// (Application::OpenUrl serves the program's own local files.)
#include <string>
#include <string_view>

#include "engine/core/ScopedCurrent.h"

namespace engine {

// What shows an address that passed the check. The default runs `xdg-open <address>`; tests
// install a stand-in through ScopedCurrent<UrlLauncher>.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // False when the address could not be handed on.
    virtual bool Launch(const std::string& address) = 0;
};

// Starts `xdg-open` found on PATH with the argument vector {"xdg-open", address} (posix_spawnp),
// its input from /dev/null. It does not wait for the opener: finished openers are reaped at the
// next launch.
class XdgOpenLauncher final : public UrlLauncher {
public:
    bool Launch(const std::string& address) override;
};

class UrlOpener {
public:
    // "http://" or "https://" (the scheme in any case), then a host, then only the characters
    // 0x21..0x7E.
    static bool IsWebAddress(std::string_view address);
    // Checks the address and hands it to the installed launcher; false (with a log line naming the
    // address, its unprintable bytes escaped) when it is refused or cannot be launched.
    static bool OpenURL(std::string_view address);

    // The launcher in use: the installed one, else the process's XdgOpenLauncher.
    static UrlLauncher& Launcher();
    static UrlLauncher* Installed();
    static void Install(UrlLauncher* launcher);
};

template <>
struct CurrentSlot<UrlLauncher> {
    static UrlLauncher* Get() { return UrlOpener::Installed(); }
    static void Set(UrlLauncher* launcher) { UrlOpener::Install(launcher); }
};

}  // namespace engine
