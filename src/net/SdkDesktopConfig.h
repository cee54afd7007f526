#pragma once
// How this platform's stand-in for the publisher SDK behaves: who signs in (a guest, or a named
// test account that is a minor or an adult), through which channel, whether sign-in fails and
// with which message, where the local server's publisher sign-in lives, and which local documents
// stand for the SDK's pages. Read once per run from "config/sdk.json" under the assets folder (or
// the file JOINERY_SDK_CONFIG names); a missing file or key keeps the defaults below. A test gives
// its own record with AppContext::EmplaceService<SdkDesktopConfig>.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/Json.h"
#include "engine/json/Record.h"

namespace game {

enum class SdkAgeGroup { guest, minor, adult };
std::string_view SdkAgeGroupName(SdkAgeGroup group);
std::optional<SdkAgeGroup> ParseSdkAgeGroup(std::string_view name);

struct SdkDesktopConfig {
    static constexpr std::string_view kConfigFile = "config/sdk.json";  // under the assets folder
    static constexpr const char* kConfigFileEnv = "JOINERY_SDK_CONFIG";

    // Seconds of unscaled time from Init to the "InitCallBack" answer, and from a sign-in or
    // sign-out request to its answer (0: the next frame).
    float initDelay = 0.5f;
    float answerDelay = 0.1f;
    SdkAgeGroup ageGroup = SdkAgeGroup::adult;
    // The user id of the named account; a guest's id is made from this install's device id.
    std::string account = "desktop-tester";
    std::string channel = "desktop";
    std::string game = "joinery";
    bool failSignIn = false;
    std::string failMessage = "Sign-in failed: the account service is not available.";
    // Base address of the local server's publisher sign-in; empty: the canned answers above.
    std::string server;
    // Whether the permission tip grants what it is asked for.
    bool grantPermissions = true;
    // The community plug-in's answer to a poll for news ("1" or "2": there is news).
    std::string communityNews = "0";
    // The property "exitGame": "1" lets the game ask with its own quit dialog; anything else
    // leaves quitting to the SDK.
    std::string exitGame = "1";
    // The SDK's pages by plug-in or operation name, as documents under the assets folder.
    std::map<std::string, std::string> pages = {
        {"License", "sdk/pages/agreement.html"},
        {"Privacy", "sdk/pages/privacy.html"},
        {"PrivacyCollection", "sdk/pages/privacy-collection.html"},
        {"ThirdpartyCollection", "sdk/pages/thirdparty-collection.html"},
        {"Helper", "sdk/pages/help.html"},
        {"AccountCenter", "sdk/pages/account.html"},
        {"Plazzet", "sdk/pages/community.html"},
    };

    // The run's record, read on first use and kept by the app context; without a context it is
    // read once for the process.
    static const SdkDesktopConfig& Instance();
    // The defaults overlaid with an object; a key of the wrong kind keeps its default (with a
    // warning), and so does a page whose path is not a plain relative path inside the assets.
    static SdkDesktopConfig FromJson(const engine::Json& json, std::string_view context);
    static SdkDesktopConfig Load();
    static std::string ConfigPath();

    static void Map(engine::RecordMap<SdkDesktopConfig>& m);
};

}  // namespace game
