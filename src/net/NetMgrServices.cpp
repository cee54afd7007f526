// The exchanges beside the game-server transport: the start-up's server-information fetch and
// version request, the anti-addiction reports and the content-safety checks. None is held or
// resent; each polls its own request.
#include <limits>

#include <fmt/format.h>

#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/json/JsonText.h"
#include "engine/log/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Application.h"
#include "engine/loop/Time.h"
#include "framework/managers/EventMgr.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/UtilPopup.h"
#include "framework/screens/VUIMgr.h"
#include "framework/util/Download.h"
#include "net/NetMgr.h"
#include "net/NetNames.h"
#include "protocol/Endpoints.h"
#include "protocol/Messages.h"
#include "protocol/ErrorTable.h"
#include "protocol/ObjectStore.h"
#include "protocol/PublisherServices.h"
#include "protocol/Wire.h"

namespace game {
namespace {

namespace paths = protocol::paths;

// Shown when a login report gets no usable response. It is a fixed text and not looked up through
// Util::Words.
constexpr std::string_view kReportFailedText = "连接服务器失败！";

bool OnIPhone() { return engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer; }

// Whether the player's reports go to the anti-addiction service at all.
bool ReportsPlayTime() {
    const UserData& user = UserData::Get();
    // A guest is reported whatever the adult field says. A signed-in player is left out only when
    // adult is exactly 1, so any other value counts as not known to be adult.
    return user.isGuest || user.adult != 1;
}

// Both conditions are needed: a request can finish with an error status. A 404 is Finished, yet
// does not count as answered.
bool Answered(const engine::HttpRequest& request) {
    return request.state() == engine::HttpRequestState::Finished && engine::IsSuccessStatus(request.status());
}

using Download::FailureText;

// Each value in fields must be a JSON string, since get<std::string>() throws on a number or a
// bool. That is why the reports keep even ids and flags as text. The request is returned so that
// the caller's task can poll it.
engine::HttpRequestPtr SendForm(std::string address, const engine::Json& fields) {
    auto request = engine::HttpRequest::PostForm(std::move(address));
    for (const auto& [key, value] : fields.items()) request->AddField(key, value.get<std::string>());
    if (auto* client = engine::HttpClient::Current()) client->Send(request);
    return request;
}

using protocol::IntegerOf;

// "status" of a service's answer; a missing one counts as 0 (taken).
std::optional<std::int64_t> ServiceStatus(const engine::Json& answer) {
    auto it = answer.find("status");
    // Absent and unreadable are different results: no "status" gives 0, while one that IntegerOf
    // cannot read gives nullopt, which the callers do not take for success.
    if (it == answer.end()) return 0;
    return IntegerOf(*it);
}

}  // namespace

// The server-information fetch ---------------------------------------------------------------------

void NetMgr::GetVersionConfig(engine::OwnerToken owner, std::function<void(bool)> done) {
    // The owner token is joined to the function in a Callback, while the task holds a Ref to this
    // manager. The two lifetimes are thus tracked separately.
    engine::StartTask(*this, GetVersionConfigProcess(engine::Ref<NetMgr>(this), Callback<bool>(std::move(owner), std::move(done))));
}

// Picks the base address for this build, or nullopt with the reason logged. Build 12 looks up
// "12", with the suffix added on an iPhone, and turns to the default entry if that key is missing.
std::optional<std::string> NetMgr::ServerFromInfo(const engine::Json& info) const {
    const BundleVersion& build = BundleVersion::Instance();
    std::string key = std::to_string(build.version);
    if (OnIPhone()) key += kIosVersionSuffix;
    auto entry = info.find(key);
    if (entry == info.end()) entry = info.find(paths::kServerInfoDefault);
    // The default stands in for a missing key only. A build entry that exists but is not a string
    // ends here and does not fall back.
    if (entry == info.end() || !entry->is_string()) {
        engine::LogError(fmt::format("[GetVersionConfig] the server information names no server for {} nor \"{}\"",
                                     key, paths::kServerInfoDefault));
        return std::nullopt;
    }
    // The entry is expected without its final slash. The one added here lets paths be appended
    // directly.
    std::string base = entry->get<std::string>() + "/";
    // The address every request of the run goes to: a remote one only over https.
    const bool https = base.starts_with("https://");
    const bool local = base.starts_with("http://") && protocol::IsLoopbackStore(std::string_view(base).substr(7));
    // The shape of the address is tested for all builds. A debug build is excused from the scheme
    // condition alone.
    if (!IsServerBaseUrl(base) || !(https || local || build.isDebug)) {
        engine::LogError(fmt::format("[GetVersionConfig] the server information's address for {} is not an https "
                                     "address; it is not used",
                                     key));
        return std::nullopt;
    }
    return base;
}

// Fetches the server information, puts its address in use and starts the version request. While
// the manager lives, each way out reports to done exactly once: true after the address is stored,
// false otherwise.
engine::Task NetMgr::GetVersionConfigProcess(engine::Ref<NetMgr> self, Callback<bool> done) {
    const std::string address = BundleVersion::Instance().PublisherHost(PublisherService::update) +
                                std::string(paths::kServerInfo);
    engine::Log("[GetVersionConfig] Connect to " + address);
    auto request = engine::HttpRequest::Get(address);
    if (auto* client = engine::HttpClient::Current()) client->Send(request);
    while (!request->isDone()) {
        co_await engine::WaitSeconds(kPollSeconds);
        // The manager may be gone after any wait, so self is tested before it is used again. In
        // that case the task ends without invoking done.
        if (!self) co_return;
    }
    if (!Answered(*request)) {
        engine::LogWarning(fmt::format("[GetVersionConfig] {} failed: {}", address, FailureText(*request)));
        done.Invoke(false);
        co_return;
    }
    std::string why;
    std::optional<engine::Json> info = engine::ParseJsonText(request->text(), why);
    if (!info || !info->is_object()) {
        engine::LogError("[GetVersionConfig] the server information is not a JSON object: " + why);
        done.Invoke(false);
        co_return;
    }
    engine::Log("[GetVersionConfig] Success! data: " + engine::WriteJson(*info));
    std::optional<std::string> base = self->ServerFromInfo(*info);
    if (!base) {
        done.Invoke(false);
        co_return;
    }
    // Replaces the entry of the server currently selected and leaves the others alone. at() throws
    // on an index outside the list. The order counts: the address is stored before the version
    // request asks Url for its own.
    self->serverUrls.at(static_cast<std::size_t>(BundleVersion::Instance().curServerUrl)) = std::move(*base);
    self->GetNowVersion();
    // True means that the server address is in place. The version request has only been started,
    // so its result comes later through kVersionKnownEvent.
    done.Invoke(true);
}

// The version request ------------------------------------------------------------------------------

void NetMgr::GetNowVersion() { engine::StartTask(*this, GetNowVersionProcess(engine::Ref<NetMgr>(this))); }

// Asks for the server's client version with an empty form. The result goes to GlobalMgr and is
// announced by an event. No callback exists, so a failure shows only in netErrorMsg, the log and a
// panel.
engine::Task NetMgr::GetNowVersionProcess(engine::Ref<NetMgr> self) {
    const std::string url = Url(paths::kVersion);
    auto request = engine::HttpRequest::PostForm(url);
    if (auto* client = engine::HttpClient::Current()) client->Send(request);
    while (!request->isDone()) {
        co_await engine::WaitSeconds(kPollSeconds);
        if (!self) co_return;
    }
    // Reset once the request is done, so a request that failed leaves "0" and not the code of an
    // earlier exchange.
    self->errcode = "0";
    if (Answered(*request)) {
        // A response without the header leaves an empty code, which differs from the "0" of a
        // request that was not answered.
        self->errcode = request->ResponseHeader(protocol::kErrcodeHeader).value_or("");
        // For this code the body is handed over as received, without deciphering. Neither the
        // event nor the failure panel follows.
        if (self->errcode == protocol::codes::kMessage) {
            self->ShowServerMessage(request->text());
            co_return;
        }
        // Whatever the code, the reply is read: one that does not decipher is no answer.
        protocol::DecipheredJson reply = protocol::DecipherJson(request->text(), BundleVersion::Instance().requestKey);
        std::optional<std::int64_t> version;
        if (reply.ok())
            if (auto it = reply.json.find("version"); it != reply.json.end()) version = IntegerOf(*it);
        // Checked before the narrowing to int: 3000000000 fits 64 bits but not int, and is treated
        // like a missing version instead of wrapping to a negative one.
        if (version && *version >= std::numeric_limits<int>::min() && *version <= std::numeric_limits<int>::max()) {
            engine::Log(fmt::format("[GetNowVersion] the server's client version is {}", *version));
            // Stored before the broadcast, so a listener that reads bundleVer already sees the new
            // value.
            if (GlobalMgr* global = GlobalMgr::Instance()) global->bundleVer = static_cast<int>(*version);
            if (EventMgr* events = EventMgr::Instance()) events->Broadcast<>(kVersionKnownEvent);
            co_return;
        }
        self->netErrorMsg = reply.ok() ? "the version reply has no version"
                                       : "the version reply does not decipher: " + std::string(protocol::WireFaultText(reply.fault));
    } else {
        self->netErrorMsg = FailureText(*request);
    }
    // The start-up goes on without it; the player is told.
    engine::LogWarning(fmt::format("[GetNowVersion] {}: {}", url, self->netErrorMsg));
    Util::ShowPointPanel(Util::Words("G_404"), true, false, false, kMessageSeconds, true);
}

// The anti-addiction reports -----------------------------------------------------------------------

void NetMgr::LoginReport() {
    if (!ReportsPlayTime()) return;
    // The report is filled first, then its token is computed, then it is sent. The task started at
    // the end only waits for the answer.
    const UserData& user = UserData::Get();
    const BundleVersion& build = BundleVersion::Instance();
    protocol::WallowLoginReport report;
    report.idCard = user.idCard;
    report.game = UserData::Corvane::Get().gameCode;
    const engine::Json& signIn = UserData::Corvane::LoginData();
    // The age may arrive as a string or a number, and the form needs text. A string is taken as it
    // is, because WriteJson would keep its quotes; the number 18 is written out as 18. Without
    // sign-in data the field keeps its default.
    if (signIn.is_object())
        if (auto age = signIn.find("age"); age != signIn.end())
            report.age = age->is_string() ? age->get<std::string>() : engine::WriteJson(*age);
    report.isFast = user.isGuest ? "1" : "0";
    report.gid = std::to_string(user.userId);
    // The base address ends with "/", so the address holds two slashes there, as the service
    // has it on record.
    report.notifyUrl = ServerUrl() + std::string(kNotifyPath);
    report.company = std::string(protocol::kReportCompany);
    // Computed from the report itself, so the fields have to be set before this line. A field
    // changed afterwards might no longer match the token.
    report.token = protocol::WallowLoginToken(report, build.publisher.reportKey);
    std::string address = build.PublisherHost(PublisherService::wallow) + std::string(paths::kWallowLoginReport);
    engine::Log("[LoginReportProcess] Connect to " + address);
    auto request = SendForm(address, engine::ToJson(report));
    engine::StartTask(*this, LoginReportProcess(engine::Ref<NetMgr>(this), std::move(address), std::move(request)));
}

// Waits for the report's answer and acts on one result alone: a play time that is used up. A
// failure, an unreadable answer or another status leaves the session as it is.
engine::Task NetMgr::LoginReportProcess(engine::Ref<NetMgr> self, std::string address, engine::HttpRequestPtr request) {
    while (!request->isDone()) {
        co_await engine::WaitSeconds(kPollSeconds);
        if (!self) co_return;
    }
    if (!Answered(*request)) {
        engine::LogWarning(fmt::format("[LoginReportProcess] {} failed: {}", address, FailureText(*request)));
        Util::ShowTipsPanel(std::string(kReportFailedText), true, false, false, kMessageSeconds, true);
        co_return;
    }
    engine::Log("[LoginReportProcess] 连接防沉迷服务器成功: " + std::string(request->text()));
    std::string why;
    std::optional<engine::Json> answer = engine::ParseJsonText(request->text(), why);
    if (!answer || !answer->is_object()) {
        engine::LogWarning("[LoginReportProcess] the answer is not a JSON object: " + why);
        co_return;
    }
    // Covers two cases at once: a status other than 0, and one that could not be read, since an
    // empty optional never equals one holding 0.
    if (ServiceStatus(*answer) != std::optional<std::int64_t>(0)) co_return;
    std::optional<std::int64_t> usable;
    if (auto data = answer->find("data"); data != answer->end() && data->is_object())
        if (auto time = data->find("usableTime"); time != data->end()) usable = IntegerOf(*time);
    if (!usable) {
        // No verdict on the play time: the play goes on, as with a service that did not answer.
        engine::LogWarning("[LoginReportProcess] the answer gives no usable play time; nothing changes");
        co_return;
    }
    // Time is left, so nothing changes. Zero and negative values both go on to the panel.
    if (*usable > 0) co_return;
    GlobalData::Get().getTimeLogin = false;
    // As the last sibling the panel is drawn over the others under the same parent. Without a
    // VUIMgr the flag above is still cleared.
    if (VUIMgr* ui = VUIMgr::Instance())
        if (auto panel = ui->Show(kAntiAddictedPanelName, UIType::PopUp)) panel->transform().SetAsLastSibling();
}

// _isLogoutReport covers both a report under way and one already taken, so repeated calls send one
// report. A failure clears it in LogoutReportProcess.
void NetMgr::LogoutReport() {
    if (!ReportsPlayTime() || _isLogoutReport) return;
    // Set before sending, so a second call made while the answer is awaited returns at once.
    _isLogoutReport = true;
    const UserData& user = UserData::Get();
    const BundleVersion& build = BundleVersion::Instance();
    protocol::WallowLogoutReport report;
    report.idCard = user.idCard;
    report.game = UserData::Corvane::Get().gameCode;
    report.gid = std::to_string(user.userId);
    report.company = std::string(protocol::kReportCompany);
    // As with the login report, the token comes after the fields it is computed from. This report
    // has a token function of its own.
    report.token = protocol::WallowLogoutToken(report, build.publisher.reportKey);
    std::string address = build.PublisherHost(PublisherService::wallow) + std::string(paths::kWallowLogoutReport);
    engine::Log("[LogoutReportProcess] Connect to " + address);
    auto request = SendForm(address, engine::ToJson(report));
    engine::StartTask(*this, LogoutReportProcess(engine::Ref<NetMgr>(this), std::move(address), std::move(request)));
}

engine::Task NetMgr::LogoutReportProcess(engine::Ref<NetMgr> self, std::string address, engine::HttpRequestPtr request) {
    while (!request->isDone()) {
        co_await engine::WaitSeconds(kPollSeconds);
        if (!self) co_return;
    }
    // The flag stays set on this path, so later calls do nothing until it is cleared elsewhere.
    // The answer's text is logged but not examined.
    if (Answered(*request)) {
        engine::Log("[LogoutReportProcess] 连接防沉迷登出服务器成功: " + std::string(request->text()));
        co_return;
    }
    // Sent again by the next call.
    self->_isLogoutReport = false;
    engine::LogWarning(fmt::format("[LogoutReportProcess] {}: {}", address, FailureText(*request)));
    engine::Log("[LogoutReportProcess] 连接防沉迷登出服务器失败！");
}

// The content-safety checks ------------------------------------------------------------------------

void NetMgr::CheckNickname(std::string name, Callback<int> completion) {
    std::string address =
        BundleVersion::Instance().PublisherHost(PublisherService::safety) + std::string(paths::kNicknameCheck);
    // Copied before the moves below: the name is both the nickname and the content to check, and a
    // moved-from string could not serve as the second.
    std::string content = name;
    ConnectSafePlatform(std::move(address), std::move(name), std::move(content), std::string(kNicknameScene),
                        std::move(completion));
}

// The nickname sent along is the author's stored name, while the text is what gets judged. The
// scene and the address differ from those of the nickname check.
void NetMgr::CheckContent(std::string text, Callback<int> completion) {
    std::string address =
        BundleVersion::Instance().PublisherHost(PublisherService::safety) + std::string(paths::kTextCheck);
    ConnectSafePlatform(std::move(address), UserData::Get().userName, std::move(text), std::string(kLevelNameScene),
                        std::move(completion));
}

// Shared by both checks: it builds and signs the request, sends it and leaves the waiting to
// SafePlatformProcess. The completion receives one of kSafetyPassed, kSafetyRejected or
// kSafetyFailed.
void NetMgr::ConnectSafePlatform(std::string address, std::string nickname, std::string content, std::string scene,
                                 Callback<int> completion) {
    const UserData& user = UserData::Get();
    const DevInfo& dev = GlobalData::Get().devInfo;
    protocol::SafetyCheckRequest body;
    body.channelId = user.channelNo;
    body.game = UserData::Corvane::Get().gameCode;
    body.sid = std::to_string(user.userId);
    body.imei = dev.imei;
    // The service gets a number for the system: 1 for Android, 2 for iPhone and 3 for other
    // platforms, such as an editor or desktop run.
    switch (engine::Application::platform()) {
        case engine::RuntimePlatform::Android:
            body.os = 1;
            break;
        case engine::RuntimePlatform::IPhonePlayer:
            body.os = 2;
            break;
        default:
            body.os = 3;
            break;
    }
    body.nickName = std::move(nickname);
    // The player id fills both sid and gid, so sid has to be set first.
    body.gid = body.sid;
    body.server = std::move(scene);
    body.content = std::move(content);
    body.ip = dev.ip;
    // Signs game and sid, which must have their final values by now. The content is not passed to
    // the signature.
    body.sign = protocol::SafetySign(body.game, body.sid, BundleVersion::Instance().publisher.safetySuffix);
    engine::Log("[ConnectSafePlatform] Connect to " + address);
    auto request = engine::HttpRequest::PostRaw(address, engine::WriteJson(engine::ToJson(body)), "application/json");
    request->SetHeader("Accept", "application/json");
    // Both limits are set because each covers its own phase. SafePlatformProcess adds a deadline
    // over the two together.
    request->SetConnectTimeout(kSafetyTimeout);
    request->SetTimeout(kSafetyTimeout);
    if (auto* client = engine::HttpClient::Current()) client->Send(request);
    engine::StartTask(*this, SafePlatformProcess(engine::Ref<NetMgr>(this), std::move(address), std::move(request),
                                                 std::move(completion)));
}

engine::Task NetMgr::SafePlatformProcess(engine::Ref<NetMgr> self, std::string address, engine::HttpRequestPtr request,
                                         Callback<int> completion) {
    // The whole check, connection included, has its ten seconds.
    const double deadline = engine::Time::unscaledTime() + kSafetyTimeout;
    // Unscaled time keeps the deadline independent of a paused or slowed game. It is tested once
    // per poll, so the end may come slightly after it. After Abort the loop goes on until the
    // request reports that it is done.
    while (!request->isDone()) {
        if (engine::Time::unscaledTime() >= deadline) request->Abort();
        co_await engine::WaitSeconds(kPollSeconds);
        if (!self) co_return;
    }
    // The state alone is tested, not the HTTP status as Answered does. A finished response with an
    // error status is still read, since its body may carry the service's own status and message.
    if (request->state() != engine::HttpRequestState::Finished) {
        engine::LogError(fmt::format("[ConnectSafePlatform] {} did not answer: {}", address, FailureText(*request)));
        completion.Invoke(kSafetyFailed);
        co_return;
    }
    completion.Invoke(self->ReadSafetyAnswer(*request));
}

// Turns the answer into one of three results. An answer that cannot be read counts as rejected, a
// status other than 0 as failed, and only the expected code as passed.
int NetMgr::ReadSafetyAnswer(const engine::HttpRequest& request) {
    engine::Log(fmt::format("[ConnectSafePlatform] status {}: {}", request.status(), request.text()));
    std::string why;
    std::optional<engine::Json> answer = engine::ParseJsonText(request.text(), why);
    std::optional<std::int64_t> status;
    if (answer && answer->is_object()) status = ServiceStatus(*answer);
    if (!status) {
        engine::LogWarning("[ConnectSafePlatform] the answer cannot be read; the text counts as rejected");
        return kSafetyRejected;
    }
    // The service declined the check itself, which is no verdict on the text. With status 5 and
    // the message "busy" the panel shows 5 and, below it, busy. A missing message leaves the
    // second line empty.
    if (*status != 0) {
        std::string message;
        if (auto it = answer->find("message"); it != answer->end() && it->is_string()) message = it->get<std::string>();
        // The service's words, shown as written.
        Util::ShowPointPanel(fmt::format("{}\n{}", *status, message), true, true, true, kMessageSeconds, true,
                             /*richText=*/false);
        return kSafetyFailed;
    }
    // Each level is tested before it is read, as get_ref throws on a value of another type. A code
    // that is a number, even one with the same digits, does not pass.
    if (auto data = answer->find("data"); data != answer->end() && data->is_object())
        if (auto code = data->find("code"); code != data->end() && code->is_string() &&
                                            code->get_ref<const std::string&>() == protocol::safety::kPassed)
            return kSafetyPassed;
    // Reached with status 0 but without the passing code, so a missing or unknown verdict is a
    // rejection and not a pass.
    return kSafetyRejected;
}

}  // namespace game
