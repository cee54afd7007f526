/*
 * Builds a ServerConfig in layers: the defaults, then the command line, then the settings file
 * named there, and checks the outcome as a whole. ParseCommandLine drives this and opens the file
 * after its argument loop has ended. The file is one flat JSON object whose keys are spread over
 * three settings records, so ReadSettingsFile first gathers the key names of all three and then
 * reads each record from the same object. The path methods work out their fallbacks when called,
 * so a config filled in by hand resolves its paths as a parsed one does. Failures travel back as
 * false or nullopt with a text in `why`.
 */
#include "server/ServerConfig.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "engine/json/JsonText.h"
#include "engine/json/RecordShape.h"
#include "protocol/Wire.h"
#include "server/DataFolder.h"

#ifndef JOINERY_DEFAULT_ASSETS_DIR
#error "JOINERY_DEFAULT_ASSETS_DIR names the source tree's assets folder"
#endif
#ifndef JOINERY_SERVER_DATA_DIR
#error "JOINERY_SERVER_DATA_DIR names the source tree's server/data folder"
#endif

namespace server {
namespace {

// Lifetimes are added to the clock's seconds; ten years keeps that far from overflowing.
constexpr std::int64_t kMaxLifetime = 10LL * 365 * 24 * 3600;

// Collects the keys a record maps.
struct KeyNames {
    // A reference to the caller's set, so that several records can add their keys to the same one.
    std::set<std::string>& names;
    // Has the signature a record's Map calls, but ignores the member pointer since the name alone
    // matters here. It returns the collector because Map chains its calls.
    template <class T, class R>
    KeyNames& Field(std::string_view name, T R::*) {
        names.emplace(name);
        return *this;
    }
};

// Map is static, so the names are collected without making a record. A field added to a record's
// Map becomes a known key with no change here.
template <class R>
void AddKeys(std::set<std::string>& names) {
    KeyNames collector{names};
    R::Map(collector);
}

// The length is counted in bytes. Space (0x20) is refused along with control characters, and a
// byte above 0x7f fails whether char is signed (it is then negative) or unsigned.
bool Printable(const std::string& text, std::size_t length) {
    if (text.size() != length) return false;
    for (char c : text)
        if (c < 0x21 || c > 0x7e) return false;
    return true;
}

// The shape is checked before the conversion, so a value of the wrong kind is reported through
// `why` and the record is left as it was.
template <class R>
bool ReadInto(const engine::Json& json, R& record, std::string& why) {
    if (!engine::CheckRecordShape<R>(json, why)) return false;
    engine::FromJson(json, record, "ServerConfig");
    return true;
}

}  // namespace

// A variable that is set but empty counts as unset. The environment is read again at each call.
std::string ServerConfig::AssetsPath() const {
    std::string assets = assetsDir;
    if (assets.empty())
        if (const char* env = std::getenv(kAssetsDirEnv); env && *env) assets = env;
    if (assets.empty()) assets = JOINERY_DEFAULT_ASSETS_DIR;
    return assets;
}

// A path given explicitly is used as it stands and is not joined to the assets folder.
std::string ServerConfig::ErrorTablePath() const {
    if (!errorTable.empty()) return errorTable;
    return AssetsPath() + "/" + kErrorTableInAssets;
}

// Does not go through AssetsPath, so --assets does not move the word list.
std::string ServerConfig::BannedWordsPath() const {
    if (!bannedWords.empty()) return bannedWords;
    return std::string(JOINERY_SERVER_DATA_DIR) + "/" + kBannedWordsFile;
}

std::string ServerConfig::DataPath() const { return dataDir.empty() ? DataFolder::DefaultPath() : dataDir; }

// Text that does not parse, an unknown key or a wrong kind of value leaves the config untouched.
// When the closing Check fails, the file's values are already in place, so a caller that gets
// false should drop the config, as ParseCommandLine does.
bool ServerConfig::ReadSettingsFile(const std::string& text, std::string& why) {
    std::string parseWhy;
    auto json = engine::ParseJsonText(text, parseWhy);
    if (!json || !json->is_object()) {
        why = json ? "not a JSON object" : "not JSON: " + parseWhy;
        return false;
    }
    // A key is unknown only if none of the three records maps it, which no single record could
    // decide alone. This is what turns a misspelt setting into an error.
    std::set<std::string> known;
    AddKeys<protocol::ProtocolSettings>(known);
    AddKeys<protocol::PublisherServiceSettings>(known);
    AddKeys<ServerSettings>(known);
    for (const auto& [key, value] : json->items()) {
        if (!known.contains(key)) {
            why = fmt::format("unknown setting \"{}\"", key);
            return false;
        }
    }
    // The copies start from the current values, and are stored back only once all three have been
    // read, so a fault in the last record cannot leave the first two changed.
    protocol::ProtocolSettings readProtocol = protocol;
    protocol::PublisherServiceSettings readPublisher = publisher;
    ServerSettings readSettings = settings;
    if (!ReadInto(*json, readProtocol, why) || !ReadInto(*json, readPublisher, why) ||
        !ReadInto(*json, readSettings, why))
        return false;
    protocol = std::move(readProtocol);
    publisher = std::move(readPublisher);
    settings = std::move(readSettings);
    return Check(why);
}

// The tests form one else-if chain, so the first problem found is the one reported. The lifetime
// limits are inclusive: 315360000 seconds (ten years of 365 days) passes and 0 does not. Two
// messages withhold the value because it is a secret; keep that when changing them.
bool ServerConfig::Check(std::string& why) const {
    std::string problem;
    if (port < 0 || port > 65535) problem = fmt::format("the port {} is not one of 0 to 65535", port);
    // The key's value is never shown: it is a secret of the wire.
    else if (!protocol::IsUsableKey(protocol.requestKey)) problem = "requestKey is not 16 printable ASCII characters";
    else if (settings.game.empty()) problem = "game is empty";
    else if (settings.sessionSeconds <= 0 || settings.sessionSeconds > kMaxLifetime)
        problem = "sessionSeconds must be positive and at most ten years";
    else if (settings.signInSeconds <= 0 || settings.signInSeconds > kMaxLifetime)
        problem = "signInSeconds must be positive and at most ten years";
    else if (settings.maxBodyBytes < 1024) problem = "maxBodyBytes must be at least 1024";
    else if (settings.maxUploadBytes < 1024 || settings.maxLevelFileBytes < 1024 || settings.maxPictureBytes < 1024)
        problem = "maxUploadBytes, maxLevelFileBytes and maxPictureBytes must be at least 1024";
    else if (settings.maxUploadBytes > (1LL << 30)) problem = "maxUploadBytes must be at most 1 GiB";
    else if (settings.minorSecondsPerDay < 0 || settings.minorSecondsPerDay > 86400 ||
             settings.guestSecondsPerDay < 0 || settings.guestSecondsPerDay > 86400)
        problem = "minorSecondsPerDay and guestSecondsPerDay must be 0 to 86400";
    else if (settings.clockOffsetSeconds < -kMaxLifetime || settings.clockOffsetSeconds > kMaxLifetime)
        problem = "clockOffsetSeconds must be within ten years";
    // The constants' values are never shown: they sign what the publisher's services take.
    else if (!Printable(publisher.reportKey, protocol::PublisherServiceSettings::kReportKeyLength))
        problem = "reportKey is not 32 printable ASCII characters";
    else if (!Printable(publisher.safetySuffix, protocol::PublisherServiceSettings::kSafetySuffixLength))
        problem = "safetySuffix is not 9 printable ASCII characters";
    // `why` is written only on failure, so a caller's text survives a successful check.
    if (problem.empty()) return true;
    why = std::move(problem);
    return false;
}

// Help and errors both give nullopt, so the caller has to look at `help` to tell them apart.
// Arguments are taken from left to right: a fault before --help is reported as a fault, and
// whatever follows --help is not looked at. A repeated option keeps its last value.
std::optional<ServerConfig> ParseCommandLine(const std::vector<std::string>& args, std::string& why, bool& help) {
    ServerConfig config;
    help = false;
    std::string configFile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves `i` on to the value, so the loop's own step then passes over it. The next argument
        // is taken whatever it looks like: "--data --seed" names a folder called "--seed".
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                why = arg + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            help = true;
            return std::nullopt;
        } else if (arg == "--seed") {
            config.seed = true;
        } else if (arg == "--port") {
            const std::string* text = value();
            if (!text) return std::nullopt;
            int port = -1;
            auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), port);
            // from_chars stops at the first character it cannot use, so "80x" gives 80 with `end`
            // at the x; comparing `end` refuses it. Empty text, a leading space and a plus sign
            // give an error.
            if (error != std::errc() || end != text->data() + text->size() || port < 0 || port > 65535) {
                why = "--port takes a number from 0 to 65535";
                return std::nullopt;
            }
            config.port = port;
        } else if (arg == "--data" || arg == "--assets" || arg == "--errors" || arg == "--config") {
            const std::string* text = value();
            if (!text) return std::nullopt;
            // An empty path would be indistinguishable from an option not given, because the empty
            // string selects the default.
            if (text->empty()) {
                why = arg + " needs a path";
                return std::nullopt;
            }
            (arg == "--data" ? config.dataDir : arg == "--assets" ? config.assetsDir
                                            : arg == "--errors" ? config.errorTable
                                                                : configFile) = *text;
        } else {
            why = "unknown argument " + arg;
            return std::nullopt;
        }
    }
    // Reading the file after the loop makes the position of --config irrelevant. If it is given
    // twice, just the last file is read.
    if (!configFile.empty()) {
        std::ifstream in(configFile);
        if (!in) {
            why = "cannot read the configuration file " + configFile;
            return std::nullopt;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string fileWhy;
        if (!config.ReadSettingsFile(text.str(), fileWhy)) {
            why = fmt::format("the configuration file {}: {}", configFile, fileWhy);
            return std::nullopt;
        }
    }
    // Without a settings file this is the one full check, and it covers the defaults too.
    if (!config.Check(why)) return std::nullopt;
    return config;
}

}  // namespace server
