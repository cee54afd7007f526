#pragma once
// Where the program keeps its files, and the two file helpers every module shares.
// Paths are plain strings (UTF-8, as the OS hands them over).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Paths {
public:
    // The persistent data folder: SetOverride(), else $JOINERY_DATA_DIR, else
    // $XDG_DATA_HOME/joinery, else ~/.local/share/joinery. Created on demand, so a caller may
    // write into it straight away.
    static std::string DataDir();
    // Tests point the data folder at a temporary one; an empty string clears the override.
    static void SetOverride(std::string dir);
    static void ClearOverride() { SetOverride({}); }

    // The user's configuration folder for this program ($XDG_CONFIG_HOME or ~/.config, +
    // "/joinery"). Not created here: its one user, the preference store, creates it on write.
    static std::string ConfigDir();

    // The packaged, read-only data (assets): $JOINERY_ASSETS_DIR, else the source tree's assets.
    static std::string AssetsDir();
};

// Replaces `path` with `bytes` so that a reader sees either the old or the new file, never a
// torn one: a temporary file beside it is written, flushed to disk and renamed over. On failure
// the line is logged, the temporary removed and the old file left as it was. The folder must
// exist. The first write of a run to a folder first removes the temporaries that killed writes left
// there (older than ten seconds).
bool AtomicWriteFile(const std::string& path, std::span<const std::uint8_t> bytes);
bool AtomicWriteFile(const std::string& path, std::string_view bytes);

// The whole file, or nothing when it cannot be read (a missing file is not logged: callers
// commonly probe; other failures are).
std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path);
std::optional<std::string> ReadTextFile(const std::string& path);

}  // namespace engine
