#include "engine/platform/Paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "engine/log/Log.h"

#ifndef JOINERY_DEFAULT_ASSETS_DIR
#define JOINERY_DEFAULT_ASSETS_DIR "assets"
#endif

namespace engine {
namespace {

std::string& DataOverride() {
    static std::string dir;
    return dir;
}

std::string EnvOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string HomeDir() {
    std::string home = EnvOrEmpty("HOME");
    if (!home.empty()) return home;
    // Services started without a login environment still have a passwd entry.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}

// The XDG rules: a variable that is unset, empty or relative is ignored in favour of the default.
std::string XdgDir(const char* variable, const char* homeRelativeDefault) {
    std::string dir = EnvOrEmpty(variable);
    if (!dir.empty() && dir.front() == '/') return dir;
    return HomeDir() + "/" + homeRelativeDefault;
}

std::string ErrnoText(int error) { return std::strerror(error); }

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string Paths::DataDir() {
    std::string dir = DataOverride();
    if (dir.empty()) dir = EnvOrEmpty("JOINERY_DATA_DIR");
    if (dir.empty()) dir = XdgDir("XDG_DATA_HOME", ".local/share") + "/joinery";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) LogError(fmt::format("[Paths.DataDir] cannot create '{}': {}", dir, ec.message()));
    return dir;
}

void Paths::SetOverride(std::string dir) { DataOverride() = std::move(dir); }

std::string Paths::ConfigDir() { return XdgDir("XDG_CONFIG_HOME", ".config") + "/joinery"; }

std::string Paths::AssetsDir() {
    std::string dir = EnvOrEmpty("JOINERY_ASSETS_DIR");
    return dir.empty() ? std::string(JOINERY_DEFAULT_ASSETS_DIR) : dir;
}

bool AtomicWriteFile(const std::string& path, std::string_view bytes) {
    return AtomicWriteFile(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

namespace {

// A temporary of AtomicWriteFile: "." + name + ".tmp-" + six characters of mkstemp's.
bool IsWriteTemporary(const std::string& name) {
    const auto at = name.rfind(".tmp-");
    return name.size() > 1 && name[0] == '.' && at != std::string::npos && at > 1 && name.size() - at == 11;
}

// A write killed between its temporary and the rename leaves the temporary behind; the first
// write of a run to the folder removes those that no write of this moment can still own. Later
// writes of the same run skip the scan: a kill ends the run.
void RemoveStaleTemporaries(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    static std::set<std::string> swept;
    if (!swept.insert(fs::absolute(folder).lexically_normal().string()).second) return;
    constexpr auto kStale = std::chrono::seconds(10);
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsWriteTemporary(name) || !it->is_regular_file(ec)) continue;
        const auto written = it->last_write_time(ec);
        if (ec || now - written < kStale) continue;
        if (fs::remove(it->path(), ec)) LogWarning(fmt::format("[AtomicWriteFile] removed the stale temporary '{}'", name));
    }
}

}  // namespace

bool AtomicWriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    namespace fs = std::filesystem;
    fs::path target(path);
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    RemoveStaleTemporaries(folder);
    // The temporary must live in the target's folder: rename is atomic only within one file system.
    std::string tempName = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    int fd = ::mkstemp(tempName.data());
    if (fd < 0) {
        LogError(fmt::format("[AtomicWriteFile] cannot create a temporary file for '{}': {}", path, ErrnoText(errno)));
        return false;
    }
    const char* step = nullptr;
    int error = 0;
    if (!WriteAll(fd, bytes.data(), bytes.size())) step = "write";
    else if (::fsync(fd) != 0) step = "flush";
    if (step) error = errno;
    if (::close(fd) != 0 && !step) {
        step = "close";
        error = errno;
    }
    if (!step && ::rename(tempName.c_str(), path.c_str()) != 0) {
        step = "replace";
        error = errno;
    }
    if (step) {
        ::unlink(tempName.c_str());
        LogError(fmt::format("[AtomicWriteFile] cannot {} '{}': {}", step, path, ErrnoText(error)));
        return false;
    }
    // Make the rename itself durable; a failure here leaves a correct file, so it is not reported.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) LogWarning(fmt::format("[ReadFile] cannot open '{}': {}", path, ErrnoText(errno)));
        return std::nullopt;
    }
    std::vector<std::uint8_t> data;
    struct stat st{};
    // Files under /proc and /sys report size 0, so the size is only a first guess.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(fd);
            LogWarning(fmt::format("[ReadFile] cannot read '{}': {}", path, ErrnoText(error)));
            return std::nullopt;
        }
        data.insert(data.end(), chunk, chunk + n);
    }
    ::close(fd);
    return data;
}

std::optional<std::string> ReadTextFile(const std::string& path) {
    auto bytes = ReadFile(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace engine
