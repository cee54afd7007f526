/*
 * Applies server replies to the shared session records and sends the next request from the handler
 * of the previous reply. The login data has to be in GlobalData before RequestChannelConfig runs.
 * The channel table, stored or fetched, leads to GetPlayerInit, whose reply leads to the version
 * check and the achievement request. A failed or refused reply stops the chain where it stands.
 */
#include "account/PlayerInfoProxy.h"

#include <fmt/format.h>

#include "account/AccountNames.h"
#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/app/Provided.h"
#include "engine/json/JsonText.h"
#include "engine/log/Log.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/config/BundleVersion.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/VUIMgr.h"
#include "framework/util/MethodExtendValue.h"
#include "net/NetMgr.h"

namespace game {
namespace {

// A missing or non-boolean "success" counts as failure, so the number 1 or the text "true" does
// not pass.
bool Succeeded(const engine::Json& reply) {
    auto it = reply.find("success");
    return it != reply.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

PlayerInfoProxy::PlayerInfoProxy(std::string proxyName) : Proxy(std::move(proxyName)) {}

void PlayerInfoProxy::OnRegister() { engine::Provide<IServerTimeRead>(this, *lifetime_); }

void PlayerInfoProxy::OnRemove() {
    engine::Withdraw<IServerTimeRead>(this);
    // The reply callbacks capture a bare this but are bound to lifetime_, so resetting it is what
    // drops replies still on the way. The request methods also test it and send nothing after
    // removal.
    lifetime_.reset();
}

void PlayerInfoProxy::SetDataByLoginData(const engine::Json& reply) {
    if (GlobalData::SetLoginData(reply)) UserData::UpdateData(reply);
}

void PlayerInfoProxy::RequestChannelConfig() {
    const int cver = MethodExtend::TryGetInt(GlobalData::Get().loginData.data, "cver");
    const SaveData& save = UserData::Get().saveData;
    // Equal versions spare the request: with 7 in the save record and 7 in the login data the
    // stored text is parsed, while a "cver" of 8 has the table fetched.
    if (save.channelVer == cver) {
        std::string why;
        if (auto table = engine::ParseJsonText(save.channelData, why)) {
            GameConfigs::Get().channelConfig = std::move(*table);
            GetPlayerInit();
            return;
        }
        engine::LogWarning(
            fmt::format("[PlayerInfoProxy.RequestChannelConfig] the stored channel table does not parse ({}); it is asked "
                        "for again",
                        why));
    }
    NetMgr* net = NetMgr::Instance();
    if (!net || !lifetime_) return;
    net->RequestChannelConfig(NetMgr::ReplyCallback(*lifetime_, [this](const engine::Json& reply) { SetChannelConfig(reply); }));
}

void PlayerInfoProxy::SetChannelConfig(const engine::Json& reply) {
    if (reply.is_null()) return;
    if (!Succeeded(reply)) {
        engine::LogError(std::string(kChannelErrorLine));
        return;
    }
    // The table travels as a tree or as its JSON text; the save record keeps the text.
    const engine::Json data = reply.contains("data") ? reply["data"] : engine::Json();
    // Both forms become text, so that one parse checks them and the save record can keep exactly
    // what was checked.
    std::string text = data.is_string() ? data.get<std::string>() : engine::WriteJson(data);
    std::string why;
    auto table = engine::ParseJsonText(text, why);
    if (!table) {
        engine::LogError(fmt::format("{}: {}", kChannelErrorLine, why));
        return;
    }
    // The save record is touched only after the parse succeeded; a bad table leaves the earlier
    // copy and its version in place.
    SaveData& save = UserData::Get().saveData;
    save.channelVer = MethodExtend::TryGetInt(GlobalData::Get().loginData.data, "cver");
    save.channelData = std::move(text);
    GameConfigs::Get().channelConfig = std::move(*table);
    UserData::SaveGameData();
    GetPlayerInit();
}

void PlayerInfoProxy::GetPlayerInit() {
    NetMgr* net = NetMgr::Instance();
    if (!net || !lifetime_) return;
    net->InitPlayerInfo(NetMgr::ReplyCallback(*lifetime_, [this](const engine::Json& reply) { SetPlayerInitData(reply); }));
}

void PlayerInfoProxy::SetPlayerInitData(const engine::Json& reply) {
    if (reply.is_null()) return;
    if (!GlobalData::SetLoginData(reply)) return;
    UserData& user = UserData::Get();
    // Read after SetLoginData has stored this reply's parts. The publish count comes from the
    // reply's top level, the two limits from the "global" part.
    const engine::Json& global = GlobalData::Get().loginData.global;
    user.curPublish = MethodExtend::TryGetInt(reply, "pubnum");
    user.maxPublish = MethodExtend::TryGetInt(global, "4");
    user.maxReward = MethodExtend::TryGetInt(global, "21");
    // The chain goes on whatever this check finds; an update page does not hold back the
    // achievement request.
    NeedClientUpdate();
    GetAchievement();
}

void PlayerInfoProxy::NeedClientUpdate() {
    // Without a GlobalMgr the server's version counts as -1, so a client version of 0 or more
    // passes and no page opens.
    const int serverVersion = GlobalMgr::Instance() ? GlobalMgr::Instance()->bundleVer : -1;
    if (BundleVersion::Instance().version >= serverVersion) {
        engine::Log(fmt::format("[PlayerInfoProxy.NeedClientUpdate] the client {} is up to date (the server's is {})",
                                BundleVersion::Instance().version, serverVersion));
        return;
    }
    VUIMgr* ui = VUIMgr::Instance();
    if (!ui || ui->IsActive(kUpdatePanelName)) return;
    auto panel = ui->Show(kUpdatePanelName, UIType::PopUp);
    auto group = panel ? panel->GetComponent<engine::ui::CanvasGroup>() : engine::Ref<engine::ui::CanvasGroup>();
    if (!group) return;
    group->alpha = 0;
    // The page lets input through while it fades from alpha 0 to 1; OnComplete turns the blocking
    // on.
    group->blocksRaycasts = false;
    engine::ui::CanvasGroup* g = group.get();
    engine::To(
        group, [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 1.f, kUpdateFadeSeconds)
        .SetTarget(group)
        .OnComplete([g] { g->blocksRaycasts = true; });
}

}  // namespace game
