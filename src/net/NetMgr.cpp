// The game server's transport: the exchange, holding and resending, the error table's kinds and
// the re-login.
#include "net/NetMgr.h"

#include <algorithm>

#include <fmt/format.h>

#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/app/Provided.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/json/JsonText.h"
#include "engine/json/Redactor.h"
#include "engine/log/Log.h"
#include "engine/mvc/Mediator.h"
#include "engine/net/HttpClient.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "framework/managers/ResMgr.h"
#include "framework/screens/AppFacade.h"
#include "framework/screens/ScreenNames.h"
#include "framework/screens/UtilPopup.h"
#include "framework/screens/VUIMgr.h"
#include "net/NetNames.h"
#include "protocol/GameRequests.h"
#include "protocol/ObjectStore.h"
#include "protocol/Wire.h"

namespace game {
namespace {

namespace codes = protocol::codes;


std::string Redacted(const engine::Json& tree) { return engine::WriteJson(engine::Redactor().Redact(tree)); }
std::string RedactedText(std::string_view text) { return engine::Redactor().RedactText(text); }

// Hears the back-to-top reset: the requests held for the account that was signed in go.
class ResetListener final : public engine::mvc::Mediator {
public:
    // The listener takes NetMgr::kTypeName as its mediator name, which is the name OnDestroy
    // removes it by. net_ is tested before use because the facade shares ownership of the
    // listener.
    explicit ResetListener(engine::Ref<NetMgr> net) : Mediator(std::string(NetMgr::kTypeName), {}), net_(std::move(net)) {}
    std::vector<std::string> ListNotificationInterests() const override { return {std::string(kBackToTopNotification)}; }
    void HandleNotification(const engine::mvc::Notification&) override {
        if (net_) net_->ClearCache();
    }

private:
    engine::Ref<NetMgr> net_;
};

}  // namespace

// Set-up -------------------------------------------------------------------------------------------

void NetMgr::Awake() {
    // The addresses are copied so that a fetched one can replace a slot in this manager while the
    // build configuration stays as it was.
    const BundleVersion& build = BundleVersion::Instance();
    serverUrls = build.serverUrls;
    // Remote servers are reached over HTTPS with verified certificates; plain HTTP goes only to
    // this machine, except in a debug build.
    if (auto* http = engine::HttpClient::Current()) http->SetAllowPlainHttp(build.isDebug);
    if (AppFacade* app = AppFacade::GetInstance()) {
        auto listener = std::make_shared<ResetListener>(engine::Ref<NetMgr>(this));
        // The listener is kept only when the facade accepted it, so OnDestroy never removes a
        // mediator this manager did not register.
        if (app->facade().RegisterMediator(listener)) resetListener_ = std::move(listener);
    }
    ProvidePictureReport();
}

void NetMgr::OnDestroy() {
    // The listener's name is read from the listener itself, so it must be removed from the facade
    // before the pointer is reset.
    if (resetListener_)
        if (AppFacade* app = AppFacade::GetInstance()) app->facade().RemoveMediator(resetListener_->MediatorName());
    resetListener_.reset();
    // Withdrawn while pictureReport_ still owns the object, because the unique_ptr frees it only
    // when the manager itself is destroyed.
    if (pictureReport_) engine::Withdraw(pictureReport_.get());
    Singleton<NetMgr>::OnDestroy();
}

std::string NetMgr::ServerUrl() {
    // A slot outside the address array makes at() throw std::out_of_range instead of reading past
    // its end.
    const auto slot = static_cast<std::size_t>(BundleVersion::Instance().curServerUrl);
    // Exists() is asked first so that merely building an address does not create the manager.
    if (Exists())
        if (NetMgr* net = Instance()) return net->serverUrls.at(slot);
    return BundleVersion::Instance().serverUrls.at(slot);
}

std::string NetMgr::Url(std::string_view path) { return ServerUrl() + std::string(path); }

const protocol::ErrorTable& NetMgr::errInfoConfig() {
    if (errInfo_) return *errInfo_;
    // `why` starts with the earliest possible failure and is overwritten as loading gets further,
    // so the error line below names the step that stopped it.
    std::string why = "no bundle";
    ResMgr* res = ResMgr::Instance();
    ResMgr::BundlePtr bundle = res ? res->ShareRuntime() : nullptr;
    if (bundle) {
        auto asset = bundle->LoadAsset<engine::TextAsset>(kErrInfoTable);
        if (!asset) why = "the table is missing";
        else if (auto table = protocol::ErrorTable::ParseText(asset->text(), why)) errInfo_ = std::move(*table);
    }
    if (!errInfo_) {
        engine::LogError(fmt::format("[NetMgr.errInfoConfig] the error table \"{}\" cannot be used ({}); every code "
                                     "is handled as an unknown one",
                                     kErrInfoTable, why));
        // Storing an empty table marks the loading as done: later calls return at the top and
        // neither read the bundle nor log again. The first call therefore settles the table for
        // this manager's life.
        errInfo_ = protocol::ErrorTable{};
    }
    return *errInfo_;
}

std::string NetMgr::GetErrorMsg(std::string_view code) { return errInfoConfig().MessageKeyOf(code); }

int NetMgr::GetErrorSolveType(std::string_view code) { return errInfoConfig().KindOf(code); }

bool NetMgr::IsSuccessCode(std::string_view code) { return errInfoConfig().IsSuccess(code); }

// Sending and reading ------------------------------------------------------------------------------

void NetMgr::EncryRequest(std::string url, std::string json, ReplyCallback callback, std::string method, int sendId) {
    // A resend keeps the account its held request was made for, even if another player is signed
    // in by now. With sendId 0 nothing is found and the current user is taken.
    const MyCache* held = FindCache(sendId);
    Attempt attempt{std::move(url), std::move(json), std::move(callback), std::move(method), sendId, true,
                    held ? held->playerId : UserData::Get().userId};
    engine::StartTask(*this, EncryRequestProcess(engine::Ref<NetMgr>(this), std::move(attempt)));
}

void NetMgr::StartRequest(std::string url, const engine::Json& body, ReplyCallback callback, std::string method,
                          bool holds) {
    // Logged before the attempt is built, because url and method are moved into it. Only this log
    // text is masked; the attempt carries the full body.
    engine::Log(fmt::format("[{}] <color=#00F8FB>Request to {}</color>\nJsonData: {}", method, url, Redacted(body)));
    Attempt attempt{std::move(url), engine::WriteJson(body), std::move(callback), std::move(method), 0, holds,
                    UserData::Get().userId};
    engine::StartTask(*this, EncryRequestProcess(engine::Ref<NetMgr>(this), std::move(attempt)));
}

void NetMgr::StartLogin(std::string url, const engine::Json& body, ReplyCallback callback, std::string method) {
    engine::Log(fmt::format("[{}] <color=#00F8FB>Request to {}</color>\nJsonData: {}", method, url, Redacted(body)));
    // Hold id 0 and holds = false: a failed login is never put among the held requests, so it
    // cannot be resent behind the login screen's back.
    Attempt attempt{std::move(url), engine::WriteJson(body), std::move(callback), std::move(method), 0, false,
                    UserData::Get().userId};
    engine::StartTask(*this, LoginProcess(engine::Ref<NetMgr>(this), std::move(attempt)));
}

engine::HttpRequestPtr NetMgr::Send(const Attempt& attempt, const std::string& key, std::string& why) {
    // Every step that can fail comes before client->Send, so a null result means that nothing went
    // out and `why` holds the reason. Exchange turns it into an ordinary failed outcome.
    std::optional<std::string> field = protocol::Encipher(attempt.json, key);
    if (!field) {
        why = "the request key cannot be used";
        return nullptr;
    }
    engine::HttpClient* client = engine::HttpClient::Current();
    if (!client) {
        why = "there is no HTTP client";
        return nullptr;
    }
    auto request = engine::HttpRequest::PostForm(attempt.url);
    request->AddField(std::string(protocol::kBodyField), std::move(*field));
    if (attempt.config) {
        // A level file is always under the fixed key, whatever the session's.
        auto file = protocol::EncipherLevelFile(*attempt.config, BundleVersion::Instance().requestKey);
        if (!file) {
            why = "the fixed request key cannot be used";
            return nullptr;
        }
        namespace upload = protocol::upload;
        request->AddFile(std::string(upload::kConfigPart), std::string(upload::kConfigFile),
                         std::string(upload::kConfigType), std::vector<std::uint8_t>(file->begin(), file->end()));
        // A missing picture still adds its part, with zero bytes, so an upload has the same three
        // parts each time: the body field, the level file and the picture.
        request->AddFile(std::string(upload::kPicturePart), std::string(upload::kPictureFile),
                         std::string(upload::kPictureType), attempt.png ? *attempt.png : std::vector<std::uint8_t>());
    }
    // The token is read at each sending and is not kept in the attempt, so a request resent after
    // a new login carries the new session's token.
    request->SetHeader(std::string(protocol::kTokenHeader), UserData::Get().myToken);
    request->SetTimeout(timeOut);
    // A refused address ends the request in Error at once, which the caller reads as any other.
    client->Send(request);
    return request;
}

NetMgr::Outcome NetMgr::Read(const engine::HttpRequest& request, const std::string& key) {
    // Starts as not answered with an empty code. Both early returns leave it so, which sends HTTP
    // failures and undecipherable replies down the same path in Settle.
    Outcome o;
    o.state = request.state();
    if (o.state != engine::HttpRequestState::Finished || !engine::IsSuccessStatus(request.status())) {
        o.message = Download::FailureText(request);
        return o;
    }
    o.body = std::string(request.text());
    // A missing header becomes the empty code. Unless the table counts that as a success, Settle
    // treats it like no answer and asks for a new login.
    const std::string code = request.ResponseHeader(protocol::kErrcodeHeader).value_or("");
    if (IsSuccessCode(code)) {
        // The server enciphers a reply under the key of its request, which may no longer be the one
        // in force (a login in between).
        protocol::DecipheredJson reply = protocol::DecipherJson(o.body, key);
        if (!reply.ok()) {
            o.message = fmt::format("The reply of code {} does not decipher: {}", code, protocol::WireFaultText(reply.fault));
            return o;
        }
        o.reply = std::move(reply.json);
    }
    // Reached for error codes too. Their body is left as received and only kept in o.body, where
    // Settle finds the text of a message for the player.
    o.answered = true;
    o.code = code;
    return o;
}

engine::Task NetMgr::Exchange(engine::Ref<NetMgr> self, Attempt attempt, Settler settle) {
    // A copy, not a reference: a login may change the key while this request is under way, and
    // Read must use the one the body was enciphered with.
    const std::string key = GlobalData::Get().aesKey();
    std::string why;
    engine::HttpRequestPtr request = self->Send(attempt, key, why);
    while (request && !request->isDone()) {
        co_await engine::WaitSeconds(kPollSeconds);
        // The manager may have been destroyed during the wait. Nothing of it may be touched then,
        // so the exchange ends without settling and without a call to the callback.
        if (!self) co_return;
    }
    Outcome outcome;
    if (request) {
        outcome = self->Read(*request, key);
    } else {
        // The other fields keep their defaults (state Error, not answered, empty code), so a
        // request that could not be made is settled as a failed one: held if it may be, and
        // followed by a login.
        outcome.message = "The request was not sent: " + why;
    }
    ((*self).*settle)(std::move(attempt), std::move(outcome));
}

engine::Task NetMgr::EncryRequestProcess(engine::Ref<NetMgr> self, Attempt attempt) {
    // This function has no co_await of its own: it logs at the call and returns the task that
    // Exchange makes.
    engine::Log("[EncryRequestProcess] From: " + attempt.method);
    return Exchange(std::move(self), std::move(attempt), &NetMgr::Settle);
}

// The exchange's ending ----------------------------------------------------------------------------

void NetMgr::Settle(Attempt a, Outcome o) {
    errcode = o.code;
    netErrorMsg = o.message;
    // Cleared before any branch, since Redo and ResendFirstHeld skip an entry marked as sending.
    // Left set, the request could never be resent.
    if (MyCache* held = Held(a.sendId)) held->sending = false;
    Util::ClosePointView();

    if (o.answered && o.code == codes::kMessage) {
        // A held request stays held as it is; a request that is never held still owes its caller
        // its one call.
        ShowServerMessage(o.body);
        if (!a.holds) a.callback.Invoke(engine::Json());
        return;
    }
    const bool upload = a.config != nullptr;
    if (o.answered && IsSuccessCode(o.code)) {
        // Forgotten before the callback and the resend below, so that ResendFirstHeld cannot pick
        // the request that has just succeeded.
        Forget(a.sendId);
        engine::Log(fmt::format("[{}] <color=#EBFF4A>{} from {}</color>\nJsonData: {}", a.method,
                                upload ? "Publish" : "Response", a.url, Redacted(o.reply)));
        a.callback.Invoke(o.reply);
        // One success resends one held request, whose own success resends the next. With 4, 5 and
        // 6 held, a new request's success sends 4, the success of 4 sends 5, and that of 5 sends
        // 6. A failure stops the chain until another success.
        if (a.holds) ResendFirstHeld();
        return;
    }

    const std::string_view stateName = engine::HttpRequestStateName(o.state);
    // An upload's failure is an ordinary line: its callers show their own message.
    const std::string failure =
        upload ? fmt::format("[{}] <color=#EBFF4A>Publish from {}</color>, State: {}\nError: {}", a.method, a.url,
                             stateName, o.message)
               : fmt::format("[{}] <color=#EBFF4A>Response from {}</color>, errcode: {}, State: {}\nError: {}", a.method,
                             a.url, o.code, stateName, o.message);
    auto logFailure = [&] {
        if (upload) engine::Log(failure);
        else engine::LogError(failure);
    };
    // A request sent only once ends here: its caller gets null, and neither a message, a hold id
    // nor a login panel follows.
    if (!a.holds) {
        logFailure();
        a.callback.Invoke(engine::Json());
        return;
    }
    if (a.sendId != 0 && !Held(a.sendId)) {
        // Forgotten while this attempt was under way (another account's, or the reset's): it is
        // not held again.
        logFailure();
        a.callback.Invoke(engine::Json());
        return;
    }
    // A first failure takes a new hold id; a failed resend keeps the one it has, and with it its
    // place in the order and its resend count.
    int sid = a.sendId != 0 ? a.sendId : Hold(a);
    if (sid == 0) {
        engine::LogError(fmt::format("[{}] all {} hold ids are in use: the failed request is dropped", a.method,
                                     kMaxHoldId));
    } else if (o.code.empty()) {
        // Set before the panel is scheduled: CheckRedo waits for the state to be success again. If
        // the old success were left standing, its first check would resend without a new login.
        UserData::Get().curLoginStatus = LoginState::relogin;
        ShowLoginPanel(sid);
    } else {
        ActionForNetError(sid, o.code);
    }
    // Only a request that did not finish shows the network note. One that finished with an HTTP
    // error status still gets the login panel, but not this note.
    if (o.state != engine::HttpRequestState::Finished)
        Util::ShowTipsPanel(fmt::format("{}({})", Util::Words("G_327"), stateName), true, true, false,
                            kMessageSeconds, true);
    logFailure();
    // The caller hears of the failure now even though the request may stay held. If a resend
    // succeeds later, the same callback is invoked again with the reply.
    a.callback.Invoke(engine::Json());
}

void NetMgr::ShowServerMessage(std::string_view text) {
    engine::Log("[NetMgr] the server's message: " + RedactedText(text));
    // Not the game's text: whatever markup it holds is shown as written.
    Util::ShowPointPanel(std::string(text), true, false, false, kMessageSeconds, true, /*richText=*/false);
}

void NetMgr::ActionForNetError(int sendId, std::string_view code) {
    const std::string messageKey = GetErrorMsg(code);
    engine::Log(fmt::format("[ActionForNetError] {}: {}", code, messageKey));
    UserData& user = UserData::Get();
    // Only the message kind drops the request. After each other kind it stays held and can still
    // go out after a later success.
    switch (GetErrorSolveType(code)) {
        case SolveType::SHOWMSG:
            Util::ShowPointPanel(Util::Words(messageKey), true, false, true, kMessageSeconds, true);
            Forget(sendId);
            break;
        case SolveType::RECONNECTION:
            // This kind and the next differ only in the state they leave for the login screen; for
            // both, the test after the switch opens the panel.
            user.curLoginStatus = LoginState::relogin;
            break;
        case SolveType::RELOGIN:
            user.curLoginStatus = LoginState::fail;
            break;
        case SolveType::REDO:
            if (RedoCount(sendId) > errInfoConfig().maxRedo()) {
                // Past the limit the player is told and no resend starts here, but the request is
                // not forgotten: a login or another request's success can still send it.
                Util::ShowPointPanel(Util::Words("G_303"), true, true, true, kMessageSeconds, true);
            } else {
                // The note lasts timeOut seconds, 60 by default, to span the resend's own time
                // limit. Settle closes the point view as soon as an attempt ends.
                Util::ShowPointPanel(Util::Words("G_307"), true, false, false, timeOut, true);
                Redo(sendId);
            }
            break;
        default:
            break;
    }
    // Tested after every kind, so a login that was already due before this code arrived also
    // brings up the panel.
    if (user.curLoginStatus != LoginState::success) ShowLoginPanel(sendId);
}

// Held requests ------------------------------------------------------------------------------------

NetMgr::MyCache* NetMgr::Held(int sendId) {
    // 0 stands for a request that is not held and is never given out as an id, so no search is
    // needed.
    if (sendId == 0) return nullptr;
    auto it = std::find_if(caches.begin(), caches.end(), [sendId](const MyCache& c) { return c.sid == sendId; });
    // The pointer leads into the vector: Hold, Forget and ClearCache can invalidate it, so it must
    // not be kept across them.
    return it == caches.end() ? nullptr : &*it;
}

// The cast only lets both versions share one search; Held changes nothing, and the result is const
// again.
const NetMgr::MyCache* NetMgr::FindCache(int sendId) const { return const_cast<NetMgr*>(this)->Held(sendId); }

int NetMgr::RedoCount(int sendId) const {
    auto it = redos.find(sendId);
    return it == redos.end() ? 0 : it->second;
}

int NetMgr::NextHoldId() const {
    // The search starts after the last id given out, so one just freed is not reused at once. With
    // total 5 and ids 6 and 7 held the result is 8; with total 1000 it is 1 if that is free. A
    // thousand tries visit each id once, ending with total itself.
    int id = total;
    for (int tried = 0; tried < kMaxHoldId; ++tried) {
        id = id >= kMaxHoldId ? 1 : id + 1;
        if (!FindCache(id)) return id;
    }
    return 0;
}

int NetMgr::Hold(const Attempt& attempt) {
    const int sid = NextHoldId();
    if (sid == 0) return 0;
    total = sid;
    // Filled by position, so the order must follow MyCache's fields; Attempt has the callback
    // before the method, MyCache after it. The level file and picture are shared pointers, so
    // holding an upload does not copy their bytes.
    caches.push_back(MyCache{sid, attempt.url, attempt.json, attempt.method, attempt.callback, attempt.playerId, false,
                             attempt.config, attempt.png});
    redos[sid] = 0;
    return sid;
}

void NetMgr::Forget(int sendId) {
    if (!Held(sendId)) return;
    // The entry and its resend count go together, so a later request under the same id starts from
    // zero. A login check still running for this id ends by itself in CheckRedo.
    std::erase_if(caches, [sendId](const MyCache& c) { return c.sid == sendId; });
    redos.erase(sendId);
}

void NetMgr::ClearCache() {
    if (!caches.empty()) engine::Log(fmt::format("[NetMgr.ClearCache] {} held requests are forgotten", caches.size()));
    // The checks are killed first because their ids come from the entries about to be cleared.
    // Attempts under way are not cancelled: Settle finds their id gone and does not hold them
    // again. `total` is kept, so new ids continue after the old ones.
    if (auto* tweens = engine::TweenManager::Current())
        for (const MyCache& c : caches) tweens->Kill(RedoId(c.sid));
    caches.clear();
    redos.clear();
}

void NetMgr::ForgetOtherAccounts(std::int64_t playerId) {
    // The ids are gathered first because Forget erases from caches, which must not happen while
    // the loop walks it.
    std::vector<int> others;
    for (const MyCache& c : caches)
        if (c.playerId != playerId) others.push_back(c.sid);
    if (others.empty()) return;
    engine::Log(fmt::format("[NetMgr] the login is for player {}: {} requests held for another account are forgotten",
                            playerId, others.size()));
    auto* tweens = engine::TweenManager::Current();
    for (int sid : others) {
        if (tweens) tweens->Kill(RedoId(sid));
        Forget(sid);
    }
}

void NetMgr::Redo(int sendId) {
    MyCache* held = Held(sendId);
    if (!held) {
        engine::Log(fmt::format("[NetMgr.Redo] no request is held under {}; nothing to resend", sendId));
        return;
    }
    if (held->sending) return;  // its answer is on its way
    // Counted when the resend starts, whatever its result. Resends after a login and after another
    // request's success count towards the same limit as those of the redo kind.
    ++redos[sendId];
    held->sending = true;
    // Carries the hold id and the original account, so Settle finds the same entry again instead
    // of holding the request a second time.
    Attempt attempt{held->url, held->json, held->action, held->method, sendId, true, held->playerId, held->config,
                    held->png};
    // Each attempt enciphers afresh, under the key in force now.
    if (attempt.config) engine::StartTask(*this, PublishLevelProcess(engine::Ref<NetMgr>(this), std::move(attempt)));
    else engine::StartTask(*this, EncryRequestProcess(engine::Ref<NetMgr>(this), std::move(attempt)));
}

void NetMgr::ResendFirstHeld() {
    for (const MyCache& c : caches)
        if (!c.sending) {
            Redo(c.sid);
            return;
        }
}

// Re-login -----------------------------------------------------------------------------------------

std::string NetMgr::RedoId(int sendId) { return std::string(kRedoIdPrefix) + std::to_string(sendId); }

void NetMgr::ShowLoginPanel(int sendId) {
    auto* tweens = engine::TweenManager::Current();
    // Without a tween manager no panel opens; the request stays held until another one succeeds.
    if (!tweens) return;
    // A second failure within the wait gets no login of its own: it is resent through the held
    // requests after the first success.
    if (tweens->IsTweening(kShowLoginTweenId)) return;
    // A panel that is already open is closed so that the delayed call shows it anew. Exists()
    // keeps this test from creating the UI manager.
    if (VUIMgr::Exists())
        if (VUIMgr* ui = VUIMgr::Instance(); ui && ui->IsActive(kLoginPanelName)) ui->Close(kLoginPanelName);
    engine::Ref<NetMgr> self(this);
    tweens->CreateSequence(*this)
        .AppendInterval(kLoginPanelDelay)
        .AppendCallback([self, sendId] {
            if (self) self->OpenLoginPanel(sendId);
        })
        .SetId(std::string(kShowLoginTweenId));
}

void NetMgr::OpenLoginPanel(int sendId) {
    VUIMgr* ui = VUIMgr::Instance();
    auto panel = ui ? ui->Show(kLoginPanelName, UIType::PopUp) : engine::Ref<engine::GameObject>();
    // A panel can only come from a non-null ui, so testing the panel also covers the ui->IsActive
    // call.
    if (panel && ui->IsActive(kRenamePanelName)) {
        if (auto canvas = panel->GetComponent<engine::ui::Canvas>()) {
            canvas->overrideSorting = true;
            canvas->sortingOrder = kLoginPanelOverRenameOrder;
        }
    }
    auto* tweens = engine::TweenManager::Current();
    if (!tweens) return;
    engine::Ref<NetMgr> self(this);
    // The check repeats every 0.1 s, however long the player takes to log in, until it is killed
    // by its id: in CheckRedo after a login, or when the held requests are cleared or dropped for
    // another account.
    tweens->CreateSequence(*this)
        .AppendInterval(kRedoCheckSeconds)
        .AppendCallback([self, sendId] {
            if (self) self->CheckRedo(sendId);
        })
        .SetLoops(-1)
        .SetId(RedoId(sendId));
}

void NetMgr::CheckRedo(int sendId) {
    if (UserData::Get().curLoginStatus != LoginState::success) return;
    // Killed before the test below: if the request is no longer held, returning first would leave
    // the check repeating with nothing to do.
    if (auto* tweens = engine::TweenManager::Current()) tweens->Kill(RedoId(sendId));
    // Resent and answered meanwhile, or forgotten: nothing is left to send.
    if (!Held(sendId)) return;
    Util::ShowPointPanel(Util::Words("G_307"), true, false, false, timeOut, true);
    // If the request is already being resent, for instance by ResendFirstHeld, Redo returns
    // without a second sending or a higher count.
    Redo(sendId);
}

}  // namespace game
