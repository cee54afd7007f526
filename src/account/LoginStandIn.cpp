/*
 * Runs the sign-in as a chain of callbacks: Start launches a coroutine that waits for the SDK, the
 * SDK's answer arrives in OnSignedIn, and the login reply in OnLogin. A step that fails ends the
 * chain, and nothing here tries again.
 */
#include "account/LoginStandIn.h"

#include <memory>

#include "account/PlayerInfoProxy.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/log/Log.h"
#include "framework/config/BundleVersion.h"
#include "framework/screens/AppFacade.h"
#include "framework/util/UtilCipher.h"
#include "net/NetMgr.h"
#include "net/ThirdPartySDK.h"

namespace game {

void LoginStandIn::Start() {
    if (BundleVersion::Instance().curServerUrl != ServerType::local) return;
    engine::StartTask(*this, SignInOnceReady(engine::Ref<LoginStandIn>(this)));
}

engine::Task LoginStandIn::SignInOnceReady(engine::Ref<LoginStandIn> self) {
    std::function<bool()> ready = [] { return ThirdPartySDK::IsInit(); };
    co_await engine::WaitUntil(std::move(ready));
    // The component may be destroyed during the wait, so the reference is tested before *self is
    // bound to the callback.
    if (!self) co_return;
    engine::Log("[LoginStandIn] signing in to " + NetMgr::ServerUrl());
    UserData::Corvane::SetLoginData(nullptr);
    ThirdPartySDK::SignIn(Callback<bool>(*self, &LoginStandIn::OnSignedIn));
}

void LoginStandIn::OnSignedIn(const bool& signedIn) {
    if (!signedIn) {
        engine::LogWarning("[LoginStandIn] the SDK sign-in failed; no login");
        return;
    }
    UserData::InitSaveData();
    // Set before the login is sent, since an earlier login reply can have left a session key in
    // GlobalData.
    GlobalData::Get().SetAesKey(Util::FixedRequestKey());
    if (NetMgr* net = NetMgr::Instance()) net->LoginByCorvane(NetMgr::ReplyCallback(*this, &LoginStandIn::OnLogin));
}

void LoginStandIn::OnLogin(const engine::Json& reply) {
    // For a reply that is not an object this iterator is only a placeholder; the test below checks
    // is_object first and so never dereferences it.
    auto success = reply.is_object() ? reply.find("success") : reply.end();
    if (!reply.is_object() || success == reply.end() || *success != true) {
        engine::LogWarning("[LoginStandIn] the login did not go through");
        return;
    }
    AppFacade* app = AppFacade::GetInstance();
    auto proxy = app ? app->facade().RetrieveProxy<PlayerInfoProxy>(kPlayerInfoProxyName) : nullptr;
    if (!proxy) {
        engine::LogError("[LoginStandIn] no PlayerInfoProxy to apply the login");
        return;
    }
    proxy->SetDataByLoginData(reply);
    engine::Log("[LoginStandIn] logged in as player " + std::to_string(UserData::Get().userId));
    // A guest's or a minor's play time is reported after every login.
    if (NetMgr* net = NetMgr::Instance()) net->LoginReport();
    // Must follow SetDataByLoginData, because the stored table's version is compared with the
    // "cver" of the login data applied there.
    proxy->RequestChannelConfig();
}

}  // namespace game
