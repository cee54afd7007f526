#pragma once
// The game-server client in a headless game: the SDK fixture with the packaged texts in English,
// a build whose current server slot is a test address, the scripted HTTP transport on the loop's
// clock, and a caller whose callbacks are recorded. Replies are scripted as the server writes them:
// the "errcode" header, and a kind-0 body enciphered under the key of the request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/core/GameObject.h"
#include "engine/json/JsonText.h"
#include "engine/tween/TweenManager.h"
#include "framework/config/BundleVersion.h"
#include "framework/screens/PointPanelCtrl.h"
#include "framework/screens/VUIMgr.h"
#include "net/NetMgr.h"
#include "net/NetNames.h"
#include "net/SdkFixture.h"
#include "protocol/ProtocolSettings.h"
#include "protocol/Wire.h"
#include "support/FakeHttpTransport.h"
#include "support/LogCapture.h"

namespace startup_flow {

using testing_support::FakeHttpAnswer;

inline const std::string kBase = "https://game.test/";
inline const std::string kFixedKey(protocol::ProtocolSettings::kDefaultRequestKey);
inline const std::string kSessionKey = "S3ssion-Key-0042";

class NetFixture : public SdkFixture {
protected:
    NetFixture() { Setup(Build(kBase)); }

    // A build whose current slot (the first) is `base`.
    static game::BundleVersion Build(const std::string& base, bool debug = false) {
        game::BundleVersion build;
        build.serverUrls[0] = base;
        build.curServerUrl = game::ServerType::corvane;
        build.isDebug = debug;
        return build;
    }
    // The context's game-server client, made for `build`; the player is logged in.
    void Setup(const game::BundleVersion& build) {
        asker = engine::GameObject::Create("Asker");
        InstallTexts();
        context->EmplaceService<game::BundleVersion>(build);
        fake = &testing_support::FakeHttpTransport::Install(context->http());
        net = game::NetMgr::Instance();
        game::VUIMgr::Instance()->Init();
        game::UserData::Get().curLoginStatus = game::LoginState::success;
    }
    // A new run of the game on `build`.
    void Restart(const game::BundleVersion& build) {
        MakeContext();
        context->world().SetActiveScene(context->world().CreateScene("Level"));
        Setup(build);
    }

    static std::string Url(std::string_view path) { return kBase + std::string(path); }

    // A reply of the server: the code, and a body enciphered under `key` (none: an empty body).
    static FakeHttpAnswer Reply(std::string code, const engine::Json& body = nullptr, const std::string& key = kFixedKey) {
        std::string text = body.is_null() ? std::string() : protocol::EncipherJson(body, key).value_or("");
        return FakeHttpAnswer::Reply(200, std::move(text), {{"errcode", std::move(code)}});
    }
    static FakeHttpAnswer Ok(const engine::Json& body, const std::string& key = kFixedKey) { return Reply("0001", body, key); }
    static FakeHttpAnswer Message(std::string text) {
        return FakeHttpAnswer::Reply(200, std::move(text), {{"errcode", "0000"}});
    }

    // What the caller's callback got, in order (null: none).
    game::NetMgr::ReplyCallback Recorder(std::vector<engine::Json>& into) {
        return game::NetMgr::ReplyCallback(asker, [&into](const engine::Json& reply) { into.push_back(reply); });
    }
    // An ordinary request of the caller to `path`.
    void Request(std::string_view path, std::vector<engine::Json>& into, const engine::Json& body = {{"uid", 7}},
                 std::string method = "TestRequest") {
        net->EncryRequest(Url(path), engine::WriteJson(body), Recorder(into), std::move(method));
    }

    // The body of a request as the server reads it.
    static engine::Json SentBody(const engine::HttpTransfer& sent, const std::string& key = kFixedKey) {
        for (const auto& field : sent.fields)
            if (field.name == protocol::kBodyField) return protocol::DecipherJson(field.value, key).json;
        return nullptr;
    }
    std::size_t SentTo(std::string_view path) const { return fake->RequestsTo(Url(path)).size(); }

    std::string PanelText(std::string_view panel) const {
        auto* ui = game::VUIMgr::Instance();
        if (!ui || !ui->IsActive(panel)) return "<no " + std::string(panel) + ">";
        auto ctrl = ui->allPages().at(std::string(panel))->GetComponent<game::MessagePanelCtrl>();
        return ctrl && ctrl->textPoint ? ctrl->textPoint->text : "<no label>";
    }
    std::string Toast() const { return PanelText("UIPointPanel"); }
    std::string Tips() const { return PanelText("UITipsPanel"); }
    bool LoginPanelOpen() const { return game::VUIMgr::Instance()->IsActive(game::kLoginPanelName); }
    bool Tweening(std::string_view id) const { return context->tweens().IsTweening(id); }
    game::LoginState State() const { return game::UserData::Get().curLoginStatus; }
    void SetState(game::LoginState state) { game::UserData::Get().curLoginStatus = state; }

    engine::Ref<engine::GameObject> asker;
    testing_support::FakeHttpTransport* fake = nullptr;
    game::NetMgr* net = nullptr;
};

}  // namespace startup_flow
