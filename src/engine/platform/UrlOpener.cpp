/*
 * Checks a web address and passes it to a launcher, by default one that spawns xdg-open. OpenURL
 * runs IsWebAddress first, so a launcher called through it sees only addresses that passed, and it
 * logs each failure with the address escaped by Printable. Launcher picks the installed launcher
 * or a shared default. The default one remembers the process ids it starts and collects the
 * finished ones at its next launch.
 */
#include "engine/platform/UrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "engine/log/Log.h"

extern char** environ;

namespace engine {
namespace {

// Not owned: whoever installs a launcher keeps it alive until another, or null for the default,
// takes its place.
UrlLauncher* installed = nullptr;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // The casts matter: tolower is undefined for a negative char.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// The address as a log line may show it: unprintable bytes as \xNN, so that it cannot forge or
// break lines.
std::string Printable(std::string_view address) {
    std::string out;
    for (char c : address) {
        const auto b = static_cast<unsigned char>(c);
        // The backslash is escaped as well, so a literal \x0A in the address shows as \x5Cx0A and
        // cannot be taken for an escaped newline.
        if (b >= 0x20 && b < 0x7F && b != '\\') out += c;
        else out += fmt::format("\\x{:02X}", b);
    }
    return out;
}

// Openers started earlier that have finished; xdg-open hands the address to the browser and ends.
std::vector<pid_t>& Children() {
    static std::vector<pid_t> children;
    return children;
}

void ReapFinished() {
    std::erase_if(Children(), [](pid_t pid) {
        int status = 0;
        // WNOHANG gives 0 for a child still running, which stays listed for the next round;
        // without this call finished openers would remain zombies.
        return ::waitpid(pid, &status, WNOHANG) != 0;  // finished, or no longer ours
    });
}

}  // namespace

bool UrlOpener::IsWebAddress(std::string_view address) {
    std::size_t rest = 0;
    if (StartsWithNoCase(address, "https://")) rest = 8;
    else if (StartsWithNoCase(address, "http://")) rest = 7;
    else return false;
    // A host: something before the path, query or fragment begins.
    if (rest >= address.size() || address[rest] == '/' || address[rest] == '?' || address[rest] == '#') return false;
    // Covers the whole address, scheme included; bytes from 0x80 up, as in unencoded UTF-8, fail
    // too.
    return std::all_of(address.begin(), address.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b > 0x20 && b < 0x7F;
    });
}

bool UrlOpener::OpenURL(std::string_view address) {
    if (!IsWebAddress(address)) {
        LogError(fmt::format("[UrlOpener.OpenURL] refused \"{}\": only an http:// or https:// address with a host, in "
                             "printable characters, is opened",
                             Printable(address)));
        return false;
    }
    if (!Launcher().Launch(std::string(address))) {
        LogError(fmt::format("[UrlOpener.OpenURL] \"{}\" could not be opened", Printable(address)));
        return false;
    }
    return true;
}

UrlLauncher& UrlOpener::Launcher() {
    static XdgOpenLauncher xdg;
    return installed ? *installed : xdg;
}

UrlLauncher* UrlOpener::Installed() { return installed; }
void UrlOpener::Install(UrlLauncher* launcher) { installed = launcher; }

bool XdgOpenLauncher::Launch(const std::string& address) {
    ReapFinished();
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Local copies, because argv takes pointers to mutable characters.
    std::string program = "xdg-open";
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // The error number is the return value, not errno. Zero means the opener was started; whether
    // a browser then shows the page is not known here.
    const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        LogError(fmt::format("[XdgOpenLauncher.Launch] cannot start xdg-open: {}", std::strerror(error)));
        return false;
    }
    Children().push_back(pid);
    return true;
}

}  // namespace engine
