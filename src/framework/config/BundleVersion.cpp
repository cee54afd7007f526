/*
 * Builds the application's build record and answers questions about it. Load layers three sources:
 * the record's defaults, the JSON file named by ConfigPath, then environment variables, so a later
 * source wins where its value passes the check. Keys are checked by length and addresses by form,
 * and a rejected value leaves the earlier one in place with a warning. Instance loads the record
 * on first use and hands out that same copy afterwards.
 */
#include "framework/config/BundleVersion.h"

#include <cstdlib>

#include "engine/app/AppContext.h"
#include "engine/json/JsonText.h"
#include "engine/log/Log.h"
#include "engine/platform/Paths.h"

namespace game {
namespace {

// Indexed by the numeric value of ServerType, in both directions, so the order must follow the
// enum. Its size also bounds the slot numbers FromJson accepts.
constexpr std::string_view kServerTypeNames[] = {"corvane", "overseas", "local", "quillmarCorvane"};

// Only the length is ever reported: a key itself stays out of the log.
bool AcceptKey(std::string_view what, std::string_view key, std::size_t length, std::string_view source) {
    // The size is in bytes and must match exactly: a stray newline at the end of an otherwise good
    // key makes it one byte too long and gets it refused.
    if (key.size() == length) return true;
    // The source is the JSON context or the name of an environment variable, so the warning tells
    // which setting to look at.
    engine::LogWarning(
        fmt::format("[BundleVersion] the {} from {} has {} bytes, not {}; it is not used", what, source, key.size(), length));
    return false;
}

bool AcceptRequestKey(std::string_view key, std::string_view source) {
    return AcceptKey("request key", key, BundleVersion::kRequestKeyLength, source);
}

bool AcceptSdkSignKey(std::string_view key, std::string_view source) {
    return AcceptKey("SDK sign key", key, BundleVersion::kSdkSignKeyLength, source);
}

// These wrappers fix the label and length, leaving the two-argument shape that ReadSecret takes as
// a function pointer.
bool AcceptReportKey(std::string_view key, std::string_view source) {
    return AcceptKey("anti-addiction report key", key, protocol::PublisherServiceSettings::kReportKeyLength, source);
}

bool AcceptSafetySuffix(std::string_view key, std::string_view source) {
    return AcceptKey("content-safety suffix", key, protocol::PublisherServiceSettings::kSafetySuffixLength, source);
}

// substr clamps to the text's end, so a text shorter than the head compares unequal instead of
// reading past it.
bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// The scheme's length of an http:// or https:// address, 0 for anything else.
std::size_t SchemeLength(std::string_view url) {
    // The match is case-sensitive, so a scheme in capitals gives 0 and the callers refuse the
    // address.
    if (StartsWith(url, "https://")) return 8;
    if (StartsWith(url, "http://")) return 7;
    return 0;
}

bool PrintableLine(std::string_view text) {
    // Refuses spaces, control characters and non-ASCII bytes. The last hold whether char is signed
    // or not: such a byte is either negative, and so below the space, or above '~'. Empty text
    // passes, so callers test for that first.
    for (char c : text)
        if (c <= ' ' || c > '~') return false;
    return true;
}

// A key of the build file that must be a text of a given length.
void ReadSecret(const engine::Json& json, std::string_view key, std::string_view context,
                bool (*accept)(std::string_view, std::string_view), std::string& into) {
    // An absent key is normal and stays silent. The target is written only after accept agrees, so
    // a bad value cannot disturb the default.
    auto it = json.find(key);
    if (it == json.end()) return;
    if (!it->is_string())
        engine::LogWarning(fmt::format("[{}] field '{}' is not a string; default kept", context, key));
    else if (std::string value = it->get<std::string>(); accept(value, context))
        into = std::move(value);
}

// Same pattern as ReadSecret, but the test is the address form and one warning covers both a wrong
// type and a wrong form.
void ReadHost(const engine::Json& json, std::string_view key, std::string_view context, std::string& into) {
    auto it = json.find(key);
    if (it == json.end()) return;
    if (it->is_string() && IsServiceHost(it->get_ref<const std::string&>()))
        into = it->get<std::string>();
    else
        engine::LogWarning(
            fmt::format("[{}] field '{}' is not an http(s) host without a path; default kept", context, key));
}

}  // namespace

// A value outside the table gives an empty view instead of reading past its end.
std::string_view ServerTypeName(ServerType type) {
    auto i = static_cast<std::size_t>(type);
    return i < std::size(kServerTypeNames) ? kServerTypeNames[i] : std::string_view();
}

// Exact, case-sensitive match; the position found becomes the enum value.
std::optional<ServerType> ParseServerType(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kServerTypeNames); ++i)
        if (kServerTypeNames[i] == name) return static_cast<ServerType>(i);
    return std::nullopt;
}

// Accepts a scheme, a host and an optional path, ending in a slash. After the scheme, "host/" and
// "host/api/" pass, while "host" and "/" fail.
bool IsServerBaseUrl(std::string_view url) {
    const std::size_t scheme = SchemeLength(url);
    if (scheme == 0) return false;
    std::string_view rest = url.substr(scheme);
    // The empty test must come first, since front() and back() are undefined on an empty view.
    if (rest.empty() || rest.front() == '/' || rest.back() != '/') return false;
    // One line of printable ASCII: the address goes into every request line.
    return PrintableLine(rest);
}

// Stricter than IsServerBaseUrl: a port may follow the host, but a slash, query, fragment or user
// part is refused, even a lone trailing slash.
bool IsServiceHost(std::string_view url) {
    const std::size_t scheme = SchemeLength(url);
    if (scheme == 0) return false;
    std::string_view rest = url.substr(scheme);
    return !rest.empty() && rest.find_first_of("/?#@") == std::string_view::npos && PrintableLine(rest);
}

// With the local server chosen, every publisher service is reached on that server's own host
// instead of its configured one.
std::string BundleVersion::PublisherHost(PublisherService service) const {
    if (curServerUrl == ServerType::local) {
        const std::string& local = serverUrls[static_cast<std::size_t>(ServerType::local)];
        const std::size_t scheme = SchemeLength(local);
        // The search starts after the scheme, or it would stop at the scheme's own slashes. With a
        // scheme length of 7 and "host:8080/api/" after it, the result is the scheme plus
        // "host:8080", without a trailing slash, the same form IsServiceHost requires.
        return local.substr(0, local.find('/', scheme));
    }
    switch (service) {
        case PublisherService::update:
            return updateHost;
        case PublisherService::wallow:
            return wallowHost;
        case PublisherService::safety:
            return safetyHost;
    }
    return updateHost;
}

// Plain fields only. The server slot, keys, addresses and hosts are left out because FromJson
// checks them by hand before storing them.
void BundleVersion::Map(engine::RecordMap<BundleVersion>& m) {
    m.Field("bundleVersion", &BundleVersion::bundleVersion)
        .Field("buildNumber", &BundleVersion::buildNumber)
        .Field("version", &BundleVersion::version)
        .Field("tcode", &BundleVersion::tcode)
        .Field("official", &BundleVersion::official)
        .Field("useDynamicUrl", &BundleVersion::useDynamicUrl)
        .Field("showAbout", &BundleVersion::showAbout)
        .Field("showPrivacy", &BundleVersion::showPrivacy)
        .Field("showLicense", &BundleVersion::showLicense)
        .Field("showPlayerInfo", &BundleVersion::showPlayerInfo)
        .Field("showShareInfo", &BundleVersion::showShareInfo)
        .Field("englishEnabled", &BundleVersion::englishEnabled)
        .Field("japaneseEnabled", &BundleVersion::japaneseEnabled)
        .Field("koreanEnabled", &BundleVersion::koreanEnabled)
        .Field("usePopup", &BundleVersion::usePopup)
        .Field("showUser", &BundleVersion::showUser)
        .Field("showMail", &BundleVersion::showMail)
        .Field("showQuest", &BundleVersion::showQuest)
        .Field("showNotice", &BundleVersion::showNotice)
        .Field("showShop", &BundleVersion::showShop)
        .Field("showHome", &BundleVersion::showHome)
        .Field("isDebug", &BundleVersion::isDebug);
}

BundleVersion BundleVersion::FromJson(const engine::Json& json, std::string_view context) {
    BundleVersion record;
    // A failure here ends the reading, so none of the checked fields below are looked at.
    if (!engine::FromJson(json, record, context)) return record;
    // The slot by number (as the packaged record stores it) or by name.
    if (auto it = json.find("curServerUrl"); it != json.end()) {
        std::optional<ServerType> slot;
        if (it->is_number_integer()) {
            // With four names, 0 to 3 select a slot, while -1 or 4 leaves it empty and leads to
            // the warning. A number written as 1.0 is a float to the JSON library and is refused
            // too.
            auto n = it->get<std::int64_t>();
            if (n >= 0 && n < static_cast<std::int64_t>(std::size(kServerTypeNames))) slot = static_cast<ServerType>(n);
        } else if (it->is_string()) {
            slot = ParseServerType(it->get<std::string>());
        }
        if (slot)
            record.curServerUrl = *slot;
        else
            engine::LogWarning(fmt::format("[{}] field 'curServerUrl' is no server slot; default kept", context));
    }
    if (auto it = json.find("requestKey"); it != json.end()) {
        if (!it->is_string())
            engine::LogWarning(fmt::format("[{}] field 'requestKey' is not a string; default kept", context));
        else if (std::string key = it->get<std::string>(); AcceptRequestKey(key, context))
            record.requestKey = std::move(key);
    }
    if (auto it = json.find("serverUrls"); it != json.end()) {
        // All or nothing: one bad entry keeps every default address, so file and default servers
        // are not mixed. The size is tested before the loop indexes the array, and is_string
        // before get_ref, which throws on another type.
        bool usable = it->is_array() && it->size() == kServerSlotCount;
        for (std::size_t i = 0; usable && i < kServerSlotCount; ++i)
            usable = (*it)[i].is_string() && IsServerBaseUrl((*it)[i].get_ref<const std::string&>());
        if (usable)
            for (std::size_t i = 0; i < kServerSlotCount; ++i) record.serverUrls[i] = (*it)[i].get<std::string>();
        else
            engine::LogWarning(fmt::format("[{}] field 'serverUrls' is not {} http(s) addresses ending with \"/\"; "
                                           "defaults kept",
                                           context, kServerSlotCount));
    }
    if (auto it = json.find("sdkSignKey"); it != json.end()) {
        if (!it->is_string())
            engine::LogWarning(fmt::format("[{}] field 'sdkSignKey' is not a string; default kept", context));
        else if (std::string key = it->get<std::string>(); AcceptSdkSignKey(key, context))
            record.sdkSignKey = std::move(key);
    }
    // These two keys belong to the nested publisher settings, though in the file they sit at the
    // top level beside the others.
    ReadSecret(json, "reportKey", context, AcceptReportKey, record.publisher.reportKey);
    ReadSecret(json, "safetySuffix", context, AcceptSafetySuffix, record.publisher.safetySuffix);
    ReadHost(json, "updateHost", context, record.updateHost);
    ReadHost(json, "wallowHost", context, record.wallowHost);
    ReadHost(json, "safetyHost", context, record.safetyHost);
    return record;
}

std::string BundleVersion::ConfigPath() {
    // An empty variable counts as unset. Otherwise its value is the whole path, not joined to the
    // assets directory.
    if (const char* path = std::getenv(kConfigFileEnv); path && *path) return path;
    return engine::Paths::AssetsDir() + "/" + std::string(kConfigFile);
}

BundleVersion BundleVersion::Load() {
    std::string path = ConfigPath();
    BundleVersion record;
    // A file that cannot be read or parsed is not fatal: the record keeps its defaults and the
    // environment is still applied.
    if (std::optional<std::string> text = engine::ReadTextFile(path)) {
        if (std::optional<engine::Json> json = engine::ParseJson(*text, "BundleVersion"))
            record = FromJson(*json, "BundleVersion");
    }
    // The overrides must follow the file, because FromJson's result replaces the whole record. A
    // key of the wrong length leaves the file's or default key standing.
    if (const char* key = std::getenv(kRequestKeyEnv); key && *key)
        if (AcceptRequestKey(key, kRequestKeyEnv)) record.requestKey = key;
    if (const char* key = std::getenv(kSdkSignKeyEnv); key && *key)
        if (AcceptSdkSignKey(key, kSdkSignKeyEnv)) record.sdkSignKey = key;
    if (const char* key = std::getenv(kReportKeyEnv); key && *key)
        if (AcceptReportKey(key, kReportKeyEnv)) record.publisher.reportKey = key;
    if (const char* key = std::getenv(kSafetySuffixEnv); key && *key)
        if (AcceptSafetySuffix(key, kSafetySuffixEnv)) record.publisher.safetySuffix = key;
    if (const char* url = std::getenv(kLocalServerEnv); url && *url) {
        std::string local = url;
        // The slash may be left off in the variable; it is added because IsServerBaseUrl demands
        // one. back() is valid here since an empty value was ruled out above.
        if (local.back() != '/') local += '/';
        if (IsServerBaseUrl(local))
            record.serverUrls[static_cast<std::size_t>(ServerType::local)] = std::move(local);
        else
            engine::LogWarning(fmt::format("[BundleVersion] {} is not an http(s) address; the local server stays {}",
                                           kLocalServerEnv, record.serverUrls[static_cast<std::size_t>(ServerType::local)]));
    }
    return record;
}

// Loads once per application context, which then owns the record, so a returned reference should
// not be kept beyond that context. Later changes to the file or environment are not picked up.
const BundleVersion& BundleVersion::Instance() {
    if (auto* context = engine::AppContext::Current()) {
        if (auto* loaded = context->FindService<BundleVersion>()) return *loaded;
        return context->EmplaceService<BundleVersion>(Load());
    }
    // Used while no context is current. This copy is separate: a context created afterwards loads
    // its own.
    static const BundleVersion processRecord = Load();
    return processRecord;
}

// Both Chinese entries are always present and come first; the flags append the rest in fixed
// order. With only koreanEnabled set, the result is Chinese, ChineseTraditional, Korean.
std::vector<std::string> BundleVersion::SupportedLanguages() const {
    std::vector<std::string> languages{"Chinese", "ChineseTraditional"};
    if (englishEnabled) languages.emplace_back("English");
    if (japaneseEnabled) languages.emplace_back("Japanese");
    if (koreanEnabled) languages.emplace_back("Korean");
    return languages;
}

}  // namespace game
