#pragma once
// How a server runs: where it listens and keeps its data, which error table it reads, and the
// settings of its configuration file. Made from the command line (ParseCommandLine) or, in tests,
// filled in directly.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/ProtocolSettings.h"
#include "protocol/PublisherServices.h"
#include "server/Clock.h"

namespace server {

// The keys of the configuration file (--config): a JSON object, every key optional.
struct ServerSettings {
    std::string game = "joinery";                   // the game the sign-in tokens are for
    std::int64_t sessionSeconds = 7 * 24 * 3600;    // how long a session lasts
    std::int64_t signInSeconds = 24 * 3600;         // how long a publisher sign-in token verifies
    int clientVersion = 0;                          // what "setting/version" answers
    std::int64_t maxBodyBytes = 1 << 20;            // the largest request body taken
    // A level's publishing upload: the whole request, its level file and its picture.
    std::int64_t maxUploadBytes = 4 << 20;
    std::int64_t maxLevelFileBytes = 256 << 10;
    std::int64_t maxPictureBytes = 2 << 20;
    // The anti-addiction stand-in's play time a day (guests and minors; adults are not limited).
    std::int64_t minorSecondsPerDay = 90 * 60;
    std::int64_t guestSecondsPerDay = 60 * 60;
    // Added to the clock, to try the rules of time (play time, the night, the day's limits)
    // without waiting for them.
    std::int64_t clockOffsetSeconds = 0;

    template <class M>
    static void Map(M& m) {
        m.Field("game", &ServerSettings::game).Field("sessionSeconds", &ServerSettings::sessionSeconds);
        m.Field("signInSeconds", &ServerSettings::signInSeconds).Field("clientVersion", &ServerSettings::clientVersion);
        m.Field("maxBodyBytes", &ServerSettings::maxBodyBytes).Field("maxUploadBytes", &ServerSettings::maxUploadBytes);
        m.Field("maxLevelFileBytes", &ServerSettings::maxLevelFileBytes);
        m.Field("maxPictureBytes", &ServerSettings::maxPictureBytes);
        m.Field("minorSecondsPerDay", &ServerSettings::minorSecondsPerDay);
        m.Field("guestSecondsPerDay", &ServerSettings::guestSecondsPerDay);
        m.Field("clockOffsetSeconds", &ServerSettings::clockOffsetSeconds);
    }
};

struct ServerConfig {
    static constexpr const char* kHost = "127.0.0.1";
    static constexpr int kDefaultPort = 8080;
    static constexpr const char* kAssetsDirEnv = "JOINERY_ASSETS_DIR";
    static constexpr const char* kErrorTableInAssets = "share/runtime/tables/errInfo.json";
    static constexpr const char* kBannedWordsFile = "banned-words.txt";  // in the server's data files

    int port = kDefaultPort;  // 0: any free port
    std::string dataDir;      // empty: DataFolder::DefaultPath()
    std::string errorTable;   // empty: the assets folder's
    bool seed = false;        // load the fixed world of Seed.h
    protocol::ProtocolSettings protocol;
    protocol::PublisherServiceSettings publisher;  // the two constants of the publisher's services
    ServerSettings settings;
    std::string bannedWords;  // the content-safety stand-in's word list; empty: the source tree's
    Clock clock;              // empty: the system clock

    // --assets, else $JOINERY_ASSETS_DIR, else the source tree's assets/.
    std::string assetsDir;
    std::string AssetsPath() const;
    std::string ErrorTablePath() const;
    std::string BannedWordsPath() const;
    std::string DataPath() const;
    std::int64_t Now() const { return (clock ? clock() : SystemSeconds()) + settings.clockOffsetSeconds; }

    // The settings of a configuration file's text; false with `why` for an unknown key, a value
    // of the wrong kind, or a value out of range.
    bool ReadSettingsFile(const std::string& text, std::string& why);
    // Whether the values make a server that can run; `why` names the first that does not.
    bool Check(std::string& why) const;
};

inline constexpr const char* kUsage =
    "usage: joinery-server [--port N] [--data DIR] [--seed] [--assets DIR] [--errors FILE] [--config FILE]\n"
    "  --port N       listen on 127.0.0.1:N (0: any free port; default 8080)\n"
    "  --data DIR     the data folder (default $XDG_DATA_HOME/joinery/server)\n"
    "  --seed         load the fixed test world (again: no change)\n"
    "  --assets DIR   the game's assets folder, where the error table is found\n"
    "  --errors FILE  the error table itself\n"
    "  --config FILE  a JSON file of settings: requestKey, game, sessionSeconds, signInSeconds,\n"
    "                 clientVersion, maxBodyBytes, maxUploadBytes, maxLevelFileBytes,\n"
    "                 maxPictureBytes, minorSecondsPerDay, guestSecondsPerDay,\n"
    "                 clockOffsetSeconds, reportKey, safetySuffix\n";

// nullopt with `why` (a line to show above the usage) for arguments that make no configuration;
// `help` is set for --help.
std::optional<ServerConfig> ParseCommandLine(const std::vector<std::string>& args, std::string& why, bool& help);

}  // namespace server
