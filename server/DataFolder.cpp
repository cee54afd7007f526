/*
 * Claims one directory for one server process and keeps the signing secret in it. Open makes the
 * directory, takes a non-blocking lock on a file there and hands the descriptor to the object,
 * which holds it until destruction. Secret is called on such an object and so runs under the lock:
 * it tries to create its file first, and reads an existing one only when the creation reports that
 * it is there. Both report a failure as an empty result with the reason in `why`.
 */
#include "server/DataFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/crypto/Md5.h"
#include "engine/crypto/SecureRandom.h"
#include "engine/log/Log.h"

namespace server {
namespace {

// In the file this is 64 hex digits and a newline, 65 bytes.
constexpr std::size_t kSecretBytes = 32;

std::string Errno() { return std::strerror(errno); }

// Two digits make one byte: "7f" gives 7 << 4 | 15 = 127. An odd length, an upper-case digit or
// any other character gives nullopt, while empty text gives empty bytes, so Secret checks the
// length itself.
std::optional<engine::Bytes> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    engine::Bytes out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = nibble(hex[i]), low = nibble(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return out;
}

// A write may take only part of the text, so the rest is offered again until none is left.
bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::string DataFolder::DefaultPath() {
    // A variable set to nothing counts as unset; without HOME the path is relative to the working
    // directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/joinery/server";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/joinery/server";
}

std::unique_ptr<DataFolder> DataFolder::Open(const std::string& path, std::string& why) {
    std::error_code ec;
    // A folder made here is the server's alone; one that was there already keeps its mode (it may
    // be a folder the user shares), and the secret in it is 0600 either way.
    if (std::filesystem::create_directories(path, ec)) ::chmod(path.c_str(), 0700);
    if (ec) {
        why = fmt::format("cannot make the data folder {}: {}", path, ec.message());
        return nullptr;
    }
    const std::string lockPath = path + "/" + kLockFile;
    // O_CLOEXEC keeps a program started by the server from inheriting the descriptor, and the lock
    // with it.
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = fmt::format("cannot open the lock file {}: {}", lockPath, Errno());
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        why = held ? fmt::format("another joinery-server is already running on the data folder {}", path)
                   : fmt::format("cannot lock the data folder {}: {}", path, Errno());
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<DataFolder>(new DataFolder(path, fd));
}

DataFolder::~DataFolder() {
    if (lockFd_ >= 0) ::close(lockFd_);  // closing the only descriptor releases the flock
}

std::optional<engine::Bytes> DataFolder::Secret(std::string& why) const {
    const std::string file = path_ + "/" + kSecretFile;
    // O_EXCL makes creation fail on an existing file, so a secret already in use is never
    // overwritten.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        auto secret = engine::SecureRandomBytes(kSecretBytes);
        const bool written = secret && WriteAll(fd, engine::ToHex(*secret) + "\n") && ::fsync(fd) == 0;
        ::close(fd);
        // A partly written file left behind would be read as a damaged secret at the next call.
        if (!written) {
            ::unlink(file.c_str());
            why = fmt::format("cannot write the secret file {}", file);
            return std::nullopt;
        }
        engine::Log("[DataFolder] made a new signing secret");
        return secret;
    }
    if (errno != EEXIST) {
        why = fmt::format("cannot make the secret file {}: {}", file, Errno());
        return std::nullopt;
    }
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = fmt::format("cannot read the secret file {}: {}", file, Errno());
        return std::nullopt;
    }
    struct stat info {};
    // The mask picks the group and other bits: 0644 & 077 is 044, 0600 & 077 is 0.
    if (::fstat(fd, &info) == 0 && (info.st_mode & 077) != 0) {
        engine::LogWarning(fmt::format("[DataFolder] the secret file {} was readable by others; now 0600", file));
        ::fchmod(fd, 0600);
    }
    // One byte more than a whole file, so that an overlong one fails the length check below
    // instead of being cut to fit.
    char buffer[2 * kSecretBytes + 2] = {};
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    std::string_view text(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    auto secret = text.size() == 2 * kSecretBytes ? FromHex(text) : std::nullopt;
    if (!secret) {
        why = fmt::format("the secret file {} is damaged; remove it to make a new one (every sign-in token "
                          "issued so far then stops verifying)",
                          file);
        return std::nullopt;
    }
    return secret;
}

}  // namespace server
