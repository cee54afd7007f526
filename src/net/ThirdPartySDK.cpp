/*
 * Keeps the account state in step with the publisher SDK's answers. A sign-in passes from SignIn
 * to SignInCorvane, which gives the SDK a callback tied to the receiver component; the answer
 * comes back to HandleSignInAnswer, which updates both the stored login record and State before it
 * tells the caller. Signing out asks the SDK and reports to the game server, but only when a
 * session id is stored.
 */
#include "net/ThirdPartySDK.h"

#include <fmt/format.h>

#include "data/UserData.h"
#include "engine/app/AppContext.h"
#include "engine/json/JsonText.h"
#include "engine/json/Redactor.h"
#include "engine/log/Log.h"
#include "framework/screens/UtilPopup.h"
#include "net/CorvaneSdk.h"
#include "net/CorvaneSdkCallBack.h"
#include "net/NetMgr.h"

namespace game {
namespace {

std::string_view TrueFalse(bool value) { return value ? "True" : "False"; }

// Gives empty text for a non-object, a missing key or a value that is not text. A numeric "status"
// of 1 therefore reads as "" and does not count as signed in.
std::string AnswerText(const engine::Json& answer, std::string_view key) {
    if (!answer.is_object()) return {};
    auto it = answer.find(key);
    return it != answer.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The SDK's device information for the login record; null (keep what is stored) without one.
engine::Json SdkDeviceInfo() {
    auto* sdk = CorvaneSdk::Instance();
    std::optional<std::string> text = sdk ? sdk->GetDeviceInfo() : std::nullopt;
    if (!text) return nullptr;
    // Text that is not JSON becomes null too, and so is handled like absent device information.
    return engine::ParseJson(*text, "ThirdPartySDK.DeviceInfo").value_or(nullptr);
}

}  // namespace

ThirdPartySDK::State& ThirdPartySDK::Get() {
    if (auto* context = engine::AppContext::Current()) return context->Service<State>();
    // Used only while there is no app context; what it holds is not carried over to a context.
    static State processState;
    return processState;
}

bool ThirdPartySDK::IsAuthenticated() { return !UserData::Corvane::LoginData().is_null(); }

void ThirdPartySDK::Init() {
    if (auto* sdk = CorvaneSdk::Instance()) sdk->Init();
}

void ThirdPartySDK::SignIn(Callback<bool> done) {
    engine::Log(fmt::format("[ThirdPartySDK] SignIn {}. IsAuthenticated = {}", Platform(), TrueFalse(IsAuthenticated())));
    SignInCorvane(std::move(done));
}

void ThirdPartySDK::SignInCorvane(Callback<bool> done) {
    auto* sdk = CorvaneSdk::Instance();
    auto receiver = CorvaneSdkCallBack::Init();
    // Without both the SDK and the receiver nothing is requested, and `done` stays uncalled.
    if (!sdk || !receiver) return;
    // The answer is handled for the whole run; only the caller's own callback depends on its owner.
    sdk->Login(SdkCallback(engine::OwnerToken(receiver),
                           [done = std::move(done)](const std::string& answer) { HandleSignInAnswer(answer, done); }));
}

// SetLoginData is the last of the three sign-in tests because it stores the record: an answer that
// is not JSON, or whose status is not "1", never reaches it.
void ThirdPartySDK::HandleSignInAnswer(const std::string& answer, const Callback<bool>& done) {
    engine::Log("[DoLogin] CorvaneSdk login callback: " + engine::Redactor().RedactText(answer));
    State& state = Get();
    std::optional<engine::Json> json = engine::ParseJson(answer, "ThirdPartySDK.SignInCorvane");
    // A signed-in answer that the login record refuses (a value of the wrong kind) counts as a
    // failed sign-in rather than a half-stored one.
    const bool signedIn =
        json && AnswerText(*json, "status") == "1" && UserData::Corvane::SetLoginData(*json, SdkDeviceInfo());
    if (signedIn) {
        state.platform = std::string(kPlatformCorvane);
        state.isAuthenticated = true;
        // Both fields get the account id. If the answer has no "userId" they hold empty text,
        // which differs from the unset values after a failed sign-in.
        state.userId = state.userName = AnswerText(*json, "userId");
        done.Invoke(true);
        return;
    }
    state.platform = std::string(kPlatformDevice);
    state.isAuthenticated = false;
    // An answer that is not JSON has no "memo" to show, so the panel gets empty text.
    Util::ShowPointPanel(json ? AnswerText(*json, "memo") : std::string());
    // The record is replaced with null before `done` runs, so a failed sign-in also drops an
    // account that was held earlier.
    UserData::Corvane::SetLoginData(nullptr);
    state.userId.reset();
    state.userName.reset();
    done.Invoke(false);
}

void ThirdPartySDK::SignOut() {
    if (!IsAuthenticated()) return;
    SignOutCorvane();
    Get().platform = std::string(kPlatformDevice);
    engine::Log("账号已退出");
}

void ThirdPartySDK::SignOutCorvane() {
    // With no session id stored, neither the SDK nor the game server is told; only the field at
    // the end changes.
    if (!UserData::Corvane::Get().sid.empty()) {
        engine::Log("SignOutCorvane");
        if (auto* sdk = CorvaneSdk::Instance())
            if (auto receiver = CorvaneSdkCallBack::Init())
                sdk->Logout(SdkCallback(engine::OwnerToken(receiver), [](const std::string&) {}));
        // This report does not depend on the SDK or the receiver being there.
        if (NetMgr* net = NetMgr::Instance()) net->LogoutReport();
    }
    Get().isAuthenticated = false;
}

void ThirdPartySDK::ReportAchievementProgress(const std::string&, int, double, Callback<bool>) {
    engine::LogWarning("[ThirdPartySDK] ReportAchievement isn't available on " + Platform());
}

void ThirdPartySDK::ShowAchievementsUI() {
    engine::LogWarning("[ThirdPartySDK] ShowAchievementsUI isn't available on " + Platform());
}

}  // namespace game
