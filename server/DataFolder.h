#pragma once
// The server's data folder: the database, the signing secret and the lock that keeps a second
// server away from both. A folder the server makes is its alone (mode 0700); the lock is an
// exclusive flock held for the server's whole life, so it goes with the process however that ends.
#include <memory>
#include <optional>
#include <string>

#include "engine/crypto/Bytes.h"

namespace server {

class DataFolder {
public:
    static constexpr const char* kDatabaseFile = "server.db";
    static constexpr const char* kSecretFile = "secret";
    static constexpr const char* kLockFile = "server.lock";

    // $XDG_DATA_HOME/joinery/server, or ~/.local/share/joinery/server.
    static std::string DefaultPath();

    // Makes the folder if needed and takes its lock; nullptr with `why` when another server holds
    // it or the folder cannot be made.
    static std::unique_ptr<DataFolder> Open(const std::string& path, std::string& why);
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string DatabasePath() const { return path_ + "/" + kDatabaseFile; }

    // The secret that signs the publisher tokens: made from the random source at the first start
    // and kept in the folder (mode 0600). nullopt with `why` when it cannot be read or made.
    std::optional<engine::Bytes> Secret(std::string& why) const;

private:
    DataFolder(std::string path, int lockFd) : path_(std::move(path)), lockFd_(lockFd) {}
    std::string path_;
    int lockFd_ = -1;
};

}  // namespace server
