// The publisher SDK's answers. The input is one text, taken as each thing the SDK hands the game:
// - every message of the SDK's receiver (CorvaneSdkCallBack::Receive), the sign-in answer among
//   them, which ThirdPartySDK turns into the publisher login record or a refused sign-in;
// - the SDK's device information, stored with a sign-in answer (UserData::Corvane::SetLoginData);
// - the desktop stand-in's configuration file (SdkDesktopConfig::Load), whose canned sign-in
//   answer the game must then accept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "data/UserData.h"
#include "engine/assets/AssetRef.h"
#include "engine/json/JsonText.h"
#include "engine/platform/Paths.h"
#include "framework/util/Callback.h"
#include "net/CorvaneSdkCallBack.h"
#include "net/CorvaneSdkDesktop.h"
#include "net/NetTypes.h"
#include "net/SdkDesktopConfig.h"
#include "net/ThirdPartySDK.h"
#include "FuzzApp.h"
#include "FuzzSupport.h"

namespace {

constexpr const char* kMessages[] = {"InitCallBack",   "StartCallBack",  "LoginCallBack",
                                     "LogoutCallBack", "QuitCallBack",   "BindIdCallBack",
                                     "DisMisGMContractCallBack", "DidLocateUserCallBack"};

// A signed-in answer of the data tests, for the device information to be stored with.
constexpr const char* kSignIn =
    R"({"status": "1", "game": "joinery", "userId": "u-771", "token": "sdk-secret-token", "channelNo": "ch9",
        "adult": "1", "isGuest": "0", "memo": "ok"})";

// Asks the SDK to sign in and hands `answer` to its receiver as the SDK would; what the game's
// callback was told, if it was. The asker is gone when this returns, as a page that asked may be
// by the time a later answer comes.
std::optional<bool> SignIn(const std::string& answer) {
    auto receiver = game::CorvaneSdkCallBack::Init();
    std::optional<bool> told;
    engine::Object asker;
    game::ThirdPartySDK::SignIn(game::Callback<bool>(engine::OwnerToken(asker), [&told](const bool& ok) { told = ok; }));
    receiver->Receive("LoginCallBack", answer);
    fuzz::Check(!told || *told == game::ThirdPartySDK::IsAuthenticated(),
                "the sign-in's outcome and the publisher login record disagree");
    return told;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::App& app = fuzz::App::Get(game::RegisterNetTypes);
    const std::string configPath = (app.dataDir() / "sdk.json").string();
    ::setenv(game::SdkDesktopConfig::kConfigFileEnv, configPath.c_str(), 1);
    const std::string text(fuzz::Text(data, size));

    app.Restart();
    fuzz::Check(SignIn(text).has_value(), "a sign-in answer left the game's callback waiting");
    auto receiver = game::CorvaneSdkCallBack::Init();
    for (const char* message : kMessages) receiver->Receive(message, text);

    app.Restart();
    const engine::Json deviceInfo = engine::ParseJson(text, "SdkAnswerFuzz").value_or(nullptr);
    game::UserData::Corvane::SetLoginData(engine::Json::parse(kSignIn), deviceInfo);

    app.Restart();
    fuzz::Check(engine::AtomicWriteFile(configPath, text), "the configuration file could not be written");
    const game::SdkDesktopConfig config = game::SdkDesktopConfig::Load();
    fuzz::Check(config.initDelay >= 0 && config.answerDelay >= 0, "a delay of the stand-in is negative");
    for (const auto& [name, page] : config.pages)
        fuzz::Check(engine::IsValidAssetName(page), "a page of the stand-in leaves the assets");
    app.context().EmplaceService<game::SdkDesktopConfig>(config);
    const std::optional<bool> signedIn = SignIn(engine::WriteJson(game::CorvaneSdkDesktop::CannedSignIn(config)));
    fuzz::Check(signedIn == !config.failSignIn, "the stand-in's own sign-in answer is refused");
    return 0;
}
