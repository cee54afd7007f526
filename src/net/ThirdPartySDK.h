#pragma once
// The account facade between the screens and the publisher SDK: initialises the SDK, signs the
// player in and out through it, and remembers the sign-in platform and the account id. Its state
// belongs to the app context (a new context starts signed out).
#include <optional>
#include <string>

#include "framework/util/Callback.h"

namespace game {

class ThirdPartySDK {
public:
    static constexpr std::string_view kPlatformDevice = "imei";      // the device only
    static constexpr std::string_view kPlatformCorvane = "corvane";  // signed in through the SDK

    struct State {
        std::string platform = std::string(kPlatformDevice);
        bool isInit = false;
        bool isAuthenticated = false;
        std::optional<std::string> userId;
        std::optional<std::string> userName;
    };
    static State& Get();

    static const std::string& Platform() { return Get().platform; }
    static const std::optional<std::string>& UserId() { return Get().userId; }
    static const std::optional<std::string>& UserName() { return Get().userName; }
    // Whether a publisher login record is held (UserData::Corvane::LoginData), whatever the
    // isAuthenticated field says: the SDK's log-out clears the record.
    static bool IsAuthenticated();
    // Set by the SDK's "InitCallBack"; the login page waits for it.
    static bool IsInit() { return Get().isInit; }

    static void Init();
    // Signs in through the SDK; `done` (when given, and while its owner lives) gets whether it
    // worked.
    static void SignIn(Callback<bool> done = {});
    static void SignInCorvane(Callback<bool> done = {});
    // Signs out of the SDK when signed in; nothing otherwise.
    static void SignOut();
    static void SignOutCorvane();
    // Platform achievements do not exist in this build: both only warn; the callback is not
    // called.
    static void ReportAchievementProgress(const std::string& achievementId, int step, double progress,
                                          Callback<bool> done = {});
    static void ShowAchievementsUI();

    // The SDK's sign-in answer as the login callback handles it.
    static void HandleSignInAnswer(const std::string& answer, const Callback<bool>& done);
};

}  // namespace game
