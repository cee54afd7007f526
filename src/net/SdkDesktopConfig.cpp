/*
 * Turns an optional JSON file into the settings record of the desktop SDK. Instance first looks
 * for a record held by the current app context and otherwise calls Load, which finds the file
 * through ConfigPath and hands its JSON to FromJson. A file that cannot be read or parsed gives a
 * record of defaults. Later calls return the same record, so a changed file or environment
 * variable shows only in a new context or a new process.
 */
#include "net/SdkDesktopConfig.h"

#include <cstdlib>

#include <fmt/format.h>

#include "engine/app/AppContext.h"
#include "engine/assets/AssetRef.h"
#include "engine/json/JsonText.h"
#include "engine/log/Log.h"
#include "engine/platform/Paths.h"

namespace game {
namespace {

// The order must follow SdkAgeGroup, since both functions below cast between index and value:
// "minor" sits at index 1 and SdkAgeGroup::minor is 1.
constexpr std::string_view kAgeGroupNames[] = {"guest", "minor", "adult"};

}  // namespace

std::string_view SdkAgeGroupName(SdkAgeGroup group) {
    const auto i = static_cast<std::size_t>(group);
    // A value cast from outside the enum gives an empty view instead of a read past the array.
    return i < std::size(kAgeGroupNames) ? kAgeGroupNames[i] : std::string_view();
}

// The match is exact, so "Adult" gives nullopt.
std::optional<SdkAgeGroup> ParseSdkAgeGroup(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kAgeGroupNames); ++i)
        if (kAgeGroupNames[i] == name) return static_cast<SdkAgeGroup>(i);
    return std::nullopt;
}

// "ageGroup" and "pages" are not mapped here because FromJson reads them itself: one is text that
// becomes an enum value, the other is checked entry by entry.
void SdkDesktopConfig::Map(engine::RecordMap<SdkDesktopConfig>& m) {
    m.Field("initDelay", &SdkDesktopConfig::initDelay)
        .Field("answerDelay", &SdkDesktopConfig::answerDelay)
        .Field("account", &SdkDesktopConfig::account)
        .Field("channel", &SdkDesktopConfig::channel)
        .Field("game", &SdkDesktopConfig::game)
        .Field("failSignIn", &SdkDesktopConfig::failSignIn)
        .Field("failMessage", &SdkDesktopConfig::failMessage)
        .Field("server", &SdkDesktopConfig::server)
        .Field("grantPermissions", &SdkDesktopConfig::grantPermissions)
        .Field("communityNews", &SdkDesktopConfig::communityNews)
        .Field("exitGame", &SdkDesktopConfig::exitGame);
}

SdkDesktopConfig SdkDesktopConfig::FromJson(const engine::Json& json, std::string_view context) {
    SdkDesktopConfig record;
    if (!engine::FromJson(json, record, context)) return record;
    // Each delay is corrected on its own: -2 and 0.1 become 0 and 0.1, with one warning.
    if (record.initDelay < 0 || record.answerDelay < 0) {
        engine::LogWarning(fmt::format("[{}] a negative delay counts as none", context));
        if (record.initDelay < 0) record.initDelay = 0;
        if (record.answerDelay < 0) record.answerDelay = 0;
    }
    if (auto it = json.find("ageGroup"); it != json.end()) {
        std::optional<SdkAgeGroup> group;
        // A value that is not text leaves `group` empty, so it ends in the same warning as an
        // unknown name.
        if (it->is_string()) group = ParseSdkAgeGroup(it->get<std::string>());
        if (group)
            record.ageGroup = *group;
        else
            engine::LogWarning(fmt::format("[{}] field 'ageGroup' is not guest, minor or adult; default kept", context));
    }
    if (auto it = json.find("pages"); it != json.end()) {
        if (!it->is_object()) {
            engine::LogWarning(fmt::format("[{}] field 'pages' is not an object; defaults kept", context));
        } else {
            // Entries overlay the default pages one by one: an object with only "Helper" replaces
            // that path and keeps the other six.
            for (const auto& [name, path] : it->items()) {
                // A page is a document of the packaged assets, never a path that leaves them.
                if (path.is_string() && engine::IsValidAssetName(path.get<std::string>()))
                    record.pages[name] = path.get<std::string>();
                else
                    engine::LogWarning(fmt::format("[{}] page '{}' is not a path inside the assets; ignored", context,
                                                   engine::PrintableName(name)));
            }
        }
    }
    return record;
}

std::string SdkDesktopConfig::ConfigPath() {
    // A variable that is set but empty counts as unset. Its path is used as it stands, not joined
    // to the assets folder.
    if (const char* path = std::getenv(kConfigFileEnv); path && *path) return path;
    return engine::Paths::AssetsDir() + "/" + std::string(kConfigFile);
}

SdkDesktopConfig SdkDesktopConfig::Load() {
    if (std::optional<std::string> text = engine::ReadTextFile(ConfigPath()))
        if (std::optional<engine::Json> json = engine::ParseJson(*text, "SdkDesktopConfig"))
            return FromJson(*json, "SdkDesktopConfig");
    return {};
}

const SdkDesktopConfig& SdkDesktopConfig::Instance() {
    if (auto* context = engine::AppContext::Current()) {
        // The lookup comes before Load, so a record placed in the context earlier wins and the
        // file is not read.
        if (auto* loaded = context->FindService<SdkDesktopConfig>()) return *loaded;
        return context->EmplaceService<SdkDesktopConfig>(Load());
    }
    // This record is separate from the context's: a context created later loads its own.
    static const SdkDesktopConfig processRecord = Load();
    return processRecord;
}

}  // namespace game
