#pragma once
// The player's long-lived proxy: registered at every start of the menu scene and kept until a
// back-to-top reset. Its switches say which parts of the coin bar are shown. After the login
// screen's "user/login" it runs the session's chain: the login reply applied to the session
// records, the channel table (from the save record while its version is the server's, else asked
// of the server), "player/init" and its reply, and the client update check.
//
// It keeps no login state of its own: what it applies goes to GlobalData and UserData. Replies that
// arrive after the proxy was removed are dropped.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/json/Json.h"
#include "engine/mvc/Proxy.h"
#include "framework/screens/LoginSession.h"
#include "framework/screens/ScreenNames.h"

namespace game {

class PlayerInfoProxy : public engine::mvc::Proxy, public IServerTimeRead {
public:
    static constexpr std::string_view kTypeName = kPlayerInfoProxyName;
    static constexpr float kUpdateFadeSeconds = 1.f;
    // Logged when the server's channel table does not come.
    static constexpr std::string_view kChannelErrorLine = "渠道配置表获取错误";

    explicit PlayerInfoProxy(std::string proxyName = std::string(kTypeName));

    bool showGold = true;
    bool showPower = true;
    bool showAdd = true;

    // The login reply into GlobalData (its parts, the session key) and then into UserData (the
    // login state becomes success, the player, the save record). A reply the records refuse
    // changes nothing.
    void SetDataByLoginData(const engine::Json& reply);
    // The channel table into GameConfigs.channelConfig: the save record's copy while its version is
    // the login data's "cver", else the server's (kept in the save record with that version); then
    // GetPlayerInit. A copy that does not parse is asked for again.
    void RequestChannelConfig();
    // "player/init", with SetPlayerInitData for its reply.
    void GetPlayerInit();
    // The reply's parts into GlobalData, today's publishes ("pubnum"), the most publishes and
    // rewards a day (the "global" switches "4" and "21"; 0 when absent), then the update check. No
    // reply (the server's client holds the request and calls again): nothing.
    void SetPlayerInitData(const engine::Json& reply);
    // A client older than the server's (BundleVersion.version below GlobalMgr.bundleVer) fades the
    // update page in, unless it is open already.
    void NeedClientUpdate();

    void OnRegister() override;
    void OnRemove() override;

    // The end of the login's chain and the server time (what the login panel and the achievement
    // list will own; until they exist the chain ends here) ---------------------------------------
    // The achievement list ("level/getachieve"); whatever it answers, the login ends:
    // kLoginSuccessNotification for the first login since the start or a back-to-top reset, then
    // kLoginCompleteNotification, and the login panel closes.
    void GetAchievement();
    void GetAchievementS2C(const engine::Json& reply);
    // "player/gettime"; with `login`, an answer lets play begin (kTapToNextNotification). The
    // play-time notice of guests and minors is not built: they go on as an adult does.
    void GetServerTimeC2S(bool login) override;
    void GetServerTimeS2C(const engine::Json& reply, bool login);

private:
    void SetChannelConfig(const engine::Json& reply);

    // The owner of the replies this proxy waits for; it goes with the proxy's removal.
    std::unique_ptr<engine::Object> lifetime_ = std::make_unique<engine::Object>();
};

}  // namespace game
