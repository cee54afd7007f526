#pragma once
// The build configuration record: versions, the game-server slot, whether the server address is
// fetched at start-up, whether this is a debug build, and which optional buttons and languages
// the build offers. Read once per run from the packaged file "config/build.json" under the
// assets folder (or the file named by JOINERY_BUILD_CONFIG); the file is optional and every key
// missing from it keeps the default below.
//
// The request key (AES key and IV of the game-server requests before the login reply gives a
// session key) is a setting like the rest: the build file's "requestKey", overridden by the
// environment's JOINERY_REQUEST_KEY. It is never written to the log nor into the record's JSON.
// The publisher's sign constant (closing the sign of the SDK login record) is kept the same way:
// the build file's "sdkSignKey", overridden by JOINERY_SDK_SIGN_KEY.
//
// The game server's base address of each slot is a setting too ("serverUrls", four addresses in
// the order of ServerType); the environment's JOINERY_LOCAL_SERVER replaces the local slot's, so
// that a script that starts a server on a free port can point the game at it.
//
// The publisher's web services: the update host that serves the server-information file
// ("updateHost"), the anti-addiction report service ("wallowHost") and the content-safety
// service ("safetyHost"), each an https:// address without the final "/". On the local slot the
// local game server stands in for all three, so they are its host then (PublisherHost). The two
// constants that sign their requests are settings like the keys above: "reportKey" (32
// characters) and "safetySuffix" (9), overridden by JOINERY_REPORT_KEY and JOINERY_SAFETY_SUFFIX,
// never logged nor written into the record's JSON.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Json.h"
#include "engine/json/Record.h"
#include "protocol/ProtocolSettings.h"
#include "protocol/PublisherServices.h"

namespace game {

// The slot of the game-server base addresses that NetMgr uses.
enum class ServerType { corvane = 0, overseas = 1, local = 2, quillmarCorvane = 3 };

// The publisher's web services that the game reaches beside the game server.
enum class PublisherService { update, wallow, safety };

class BundleVersion {
public:
    static constexpr std::string_view kConfigFile = "config/build.json";  // under the assets folder
    static constexpr const char* kConfigFileEnv = "JOINERY_BUILD_CONFIG";
    static constexpr const char* kRequestKeyEnv = "JOINERY_REQUEST_KEY";
    static constexpr std::size_t kRequestKeyLength = 16;  // AES-128: key and IV alike
    static constexpr const char* kSdkSignKeyEnv = "JOINERY_SDK_SIGN_KEY";
    static constexpr std::size_t kSdkSignKeyLength = 9;
    static constexpr std::string_view kDefaultSdkSignKey = "jnt7cv2qk";
    static constexpr const char* kLocalServerEnv = "JOINERY_LOCAL_SERVER";
    static constexpr std::size_t kServerSlotCount = 4;
    static constexpr const char* kReportKeyEnv = "JOINERY_REPORT_KEY";
    static constexpr const char* kSafetySuffixEnv = "JOINERY_SAFETY_SUFFIX";
    static constexpr std::string_view kDefaultUpdateHost = "https://update.corvane.invalid";
    static constexpr std::string_view kDefaultWallowHost = "https://wallow.corvane.invalid";
    static constexpr std::string_view kDefaultSafetyHost = "https://safety.corvane.invalid";
    // Until the build names its servers: the remote slots are addresses that never resolve, the
    // local one is a server started on this machine with its default port.
    static constexpr std::array<std::string_view, kServerSlotCount> kDefaultServerUrls = {
        "https://corvane.invalid/", "https://overseas.joinery.invalid/", "http://127.0.0.1:8080/",
        "https://quillmar.joinery.invalid/"};

    std::string bundleVersion;
    int buildNumber = 0;
    int version = 0;  // the client version compared with the server's
    std::string tcode;
    bool official = false;
    bool useDynamicUrl = false;
    ServerType curServerUrl = ServerType::corvane;
    bool showAbout = true;
    bool showPrivacy = true;
    bool showLicense = true;
    bool showPlayerInfo = true;
    bool showShareInfo = true;
    bool englishEnabled = true;
    bool japaneseEnabled = true;
    bool koreanEnabled = true;
    bool usePopup = true;
    bool showUser = true;
    bool showMail = true;
    bool showQuest = true;
    bool showNotice = true;
    bool showShop = true;
    bool showHome = true;
    bool isDebug = false;
    // The fixed request key; see above. Never log it. Its default is the one the local server
    // uses unless configured otherwise, from the protocol both build on.
    std::string requestKey = std::string(protocol::ProtocolSettings::kDefaultRequestKey);
    // The game server's base address of each slot, by ServerType; each ends with "/".
    std::array<std::string, kServerSlotCount> serverUrls = {
        std::string(kDefaultServerUrls[0]), std::string(kDefaultServerUrls[1]), std::string(kDefaultServerUrls[2]),
        std::string(kDefaultServerUrls[3])};
    // The publisher's sign constant; see above. Never log it.
    std::string sdkSignKey = std::string(kDefaultSdkSignKey);
    // The publisher's web services' hosts and signing constants; see above. Never log the
    // constants.
    std::string updateHost = std::string(kDefaultUpdateHost);
    std::string wallowHost = std::string(kDefaultWallowHost);
    std::string safetyHost = std::string(kDefaultSafetyHost);
    protocol::PublisherServiceSettings publisher;

    // The host of a publisher service as the game reaches it: the configured one, or on the
    // local slot the local game server's (its scheme, host and port).
    std::string PublisherHost(PublisherService service) const;

    // The run's record, read on first use and kept by the app context (a fresh context reads it
    // again; a context may also be given one with EmplaceService<BundleVersion>). Without a
    // context it is read once for the process.
    static const BundleVersion& Instance();

    // The interface languages the build offers, by the platform's language names: "Chinese",
    // "ChineseTraditional", then "English", "Japanese" and "Korean" as enabled.
    std::vector<std::string> SupportedLanguages() const;

    // The defaults overlaid with a build file's object; a key of the wrong kind keeps its
    // default (with a warning). The request key must have 16 characters to be taken; a server
    // address must be an http:// or https:// address ending with "/".
    static BundleVersion FromJson(const engine::Json& json, std::string_view context);
    // The build file (when there is one, else the defaults), then the environment's keys and
    // local server address (a missing final "/" is added).
    static BundleVersion Load();
    static std::string ConfigPath();

    // The JSON form of the record, the two keys left out (and the server slot and addresses,
    // which FromJson reads itself).
    static void Map(engine::RecordMap<BundleVersion>& m);
};

std::string_view ServerTypeName(ServerType type);
std::optional<ServerType> ParseServerType(std::string_view name);
// A game server's base address as the client can use it: http:// or https://, a host, and "/" at
// the end (endpoint paths are appended without a separator).
bool IsServerBaseUrl(std::string_view url);
// A service host: http:// or https://, a host (and port), no path and no final "/".
bool IsServiceHost(std::string_view url);

}  // namespace game
