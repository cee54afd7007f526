#pragma once
// The game server's client: one manager on "[Singleton]", made on first use and kept for the run.
// Every server operation is one request function that builds its JSON body from its arguments and
// the session records, logs it and hands it to one of two transports, each a resumable task on
// this manager that looks at its request every 0.1 s:
//
// - the exchange (EncryRequestProcess): the body enciphered under the request key in force
//   (GlobalData.aesKey) as the form field "json", the session's "token" header, the reply's
//   "errcode" header read against the error table "errInfo" of the shared bundle. A failed attempt
//   is held under an id from 1 to 1000 and handled by the kind of its code: a message and the
//   request dropped (show message), a new login (relogin, login failed, and a reply without a code),
//   a resend up to "maxRedo" times (redo). A held request is resent once a login succeeds, and
//   the first one held after any request succeeds.
// - the login (LoginProcess): enciphered the same way but never held, resent nor handled by the
//   table: the login screen decides what to show.
//
// What every caller relies on: the callback gets the deciphered reply (a JSON object) after a
// success, null at once after every failed attempt, the reply again when a held request is resent
// and succeeds, and no call at all when the server answers with a message for the player
// ("0000", shown as plain text). A reply that does not decipher or parse counts as unanswered.
// Each exchange keeps its own code and message; `errcode` and `netErrorMsg` only show those of the
// exchange that ended last. A callback is tied to its owner and dropped once the owner is dead.
//
// Held requests belong to the account that made them: the back-to-top reset forgets them, and so
// does a login reply for another player. Logout and the quit's logout report are sent once,
// never held nor resent, and open no login.
//
// A level is published as one three-part upload that is settled exactly as the exchange (held,
// resent, re-login); the downloads of level files and pictures are single GETs with a size limit
// that hold and resend nothing (only the picture queue tries an entry again).
//
// Logging: each request function logs its body, each success its reply, with tokens, keys,
// identity and device values masked wherever they sit in the tree; neither request key is ever
// written.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/json/Json.h"
#include "engine/loop/Task.h"
#include "engine/net/HttpRequest.h"
#include "framework/config/BundleVersion.h"
#include "framework/managers/Singleton.h"
#include "framework/util/Callback.h"
#include "framework/util/Download.h"
#include "protocol/ErrorTable.h"

namespace engine::mvc {
class Mediator;
}

namespace game {

struct LevelCellData;
namespace CustomProxyRecords {
struct ConfigJson;
}

class NetMgr : public Singleton<NetMgr> {
public:
    static constexpr std::string_view kTypeName = "NetMgr";
    static constexpr int kMaxHoldId = 1000;
    static constexpr float kPollSeconds = 0.1f;
    static constexpr float kLoginPanelDelay = 0.15f;
    static constexpr float kRedoCheckSeconds = 0.1f;
    static constexpr float kMessageSeconds = 3.f;
    static constexpr float kLoginSimulateSeconds = 2.f;
    // Above the rename panel, which a re-login may have to cover.
    static constexpr int kLoginPanelOverRenameOrder = 15;
    static constexpr std::string_view kShowLoginTweenId = "ShowLoginPanel";
    static constexpr std::string_view kRedoIdPrefix = "redo";
    static constexpr std::string_view kErrInfoTable = "errInfo";
    // The running platform's number in the device login: Android, iPhone.
    static constexpr std::string_view kPlatformAndroid = "11";
    static constexpr std::string_view kPlatformIPhone = "8";

    // The reply of an attempt: the deciphered JSON object, or null when the attempt failed.
    using ReplyCallback = Callback<engine::Json>;

    // One held request.
    struct MyCache {
        int sid = 0;
        std::string url;
        std::string json;    // the plain body: enciphered afresh, under the key in force, at each resend
        std::string method;  // the request function's name, the log tag
        ReplyCallback action;
        std::int64_t playerId = -1;  // the account it belongs to (UserData.userId when it was made)
        bool sending = false;        // an attempt of it is under way
        // A publish upload's level file, kept plain, and its picture (none for every other
        // request): each resend enciphers the record and the level file afresh.
        std::shared_ptr<const std::string> config;
        std::shared_ptr<const std::vector<std::uint8_t>> png;
    };

    // Held requests in the order they were held (which is the order they are resent in), and
    // how often each has been resent.
    std::vector<MyCache> caches;
    std::map<int, int> redos;
    int total = 0;  // the last hold id given out
    // Seconds a request may take once connected; also how long the resending note shows.
    float timeOut = 60.f;
    std::string errcode = "0";
    // Level-file downloads under way (ConfigLoading: any).
    int configLoading = 0;
    std::string netErrorMsg;
    // The base address of each server slot, from the build configuration; the server-information
    // fetch may replace the current slot's.
    std::array<std::string, BundleVersion::kServerSlotCount> serverUrls;

    // The current slot's base address (the build configuration's when no manager runs), and an
    // endpoint's full address.
    static std::string ServerUrl();
    static std::string Url(std::string_view path);
    // The error table, read from the shared bundle on first use; one that cannot be read is
    // reported once and counts as empty (every code then has the unknown code's handling).
    const protocol::ErrorTable& errInfoConfig();

    // Login and session requests ------------------------------------------------------------------
    // The device account's login ("user/loginfn"); no screen uses it.
    void Login(ReplyCallback callback);
    // The publisher account's login ("user/login"), with the SDK sign-in's account and token. A
    // new login may send its logout report again.
    void LoginByCorvane(ReplyCallback callback);
    // "player/logout"; whatever comes back, or if nothing does, the SDK signs out (once).
    void Logout();
    // The same request when the player quits: the quit goes on at once, nothing waits for it.
    void QuitGame();
    void InitPlayerInfo(ReplyCallback callback);
    // "player/channel": the channel table.
    void RequestChannelConfig(ReplyCallback callback);
    // Calls back after 2 s; sends nothing (the account chooser's sample).
    void LoginSimulate(Callback<> done);

    // The transport --------------------------------------------------------------------------------
    // Starts one exchange: `json` is the plain body, `method` the log tag, `sendId` 0 for a new
    // request or the hold id of a held one.
    void EncryRequest(std::string url, std::string json, ReplyCallback callback, std::string method, int sendId = 0);
    // Resends a held request (its resend count grows by one); nothing for an id not held or one
    // whose attempt is still under way.
    void Redo(int sendId);
    // What the kind of `code` does to the held request `sendId`.
    void ActionForNetError(int sendId, std::string_view code);
    // The code's message key ("G_401" when the table does not know it) and kind (show message).
    std::string GetErrorMsg(std::string_view code);
    int GetErrorSolveType(std::string_view code);
    // Opens the login panel 0.15 s from now (unless one is on its way) and resends the held request
    // once the login state is success.
    void ShowLoginPanel(int sendId);
    // Forgets every held request and resend count.
    void ClearCache();
    const MyCache* FindCache(int sendId) const;
    int RedoCount(int sendId) const;

    // Level publish and downloads ----------------------------------------------------------------------
    using PictureCallback = Download::PictureCallback;
    using TextCallback = Callback<std::optional<std::string>>;
    // Level files and word lists are text of a few hundred kilobytes at most.
    static constexpr std::size_t kMaxLevelFileBytes = std::size_t{2} << 20;
    static constexpr std::size_t kMaxWordListBytes = std::size_t{4} << 20;
    // Tries of one entry of the picture queue.
    static constexpr int kImageTries = 5;

    // "level/create": the publish record (JSON, under the request key), the level file (the
    // level record under the fixed key) and the picture (PNG bytes as given), held and resent as
    // every game request. The callback gets the reply, none after a failed attempt.
    void PublishLevel(const LevelCellData& level, const CustomProxyRecords::ConfigJson& config,
                      std::vector<std::uint8_t> png, ReplyCallback callback);
    // A published level file: deciphered under the fixed key and parsed; none (logged) when it
    // does not download, decipher or parse into a JSON object.
    void DownloadLevelConfig(std::string url, ReplyCallback callback);
    bool ConfigLoading() const { return configLoading > 0; }
    // A picture from a server-supplied web address, in one attempt; never a local file.
    void DownloadImage(std::string url, PictureCallback callback);
    // A picture of this machine, by absolute path.
    void LoadLocalImage(std::string absolutePath, PictureCallback callback);
    // The picture queue, started by the caller on its own object: as many turns as `urls` had
    // entries, each fetching the list's head (up to kImageTries times) and calling back with the
    // picture or none. The callback must remove the head; a list emptied meanwhile ends it.
    static engine::Task DownLoadImagesProcess(std::shared_ptr<std::vector<std::string>> urls, PictureCallback callback);
    // A text file as UTF-8; none when it does not download.
    void DownloadSensitiveWords(std::string url, TextCallback callback);
    // What every failed download does beyond its log line, the local-file manager's picture loads
    // included: the failure text becomes netErrorMsg, and the network note shows when the request
    // did not finish.
    void DownloadFailed(std::string_view failure, engine::HttpRequestState state);

    // The anti-addiction logout report's once-per-login guard --------------------------------------
    // Nothing for an adult account that is not a guest, or when the report of this login has
    // started already; otherwise marks it started. The report's request joins with the
    // publisher's web services.
    void LogoutReport();
    bool IsLogoutReport() const { return _isLogoutReport; }
    void ClearLogoutReport() { _isLogoutReport = false; }

    // The start-up's version flow, installed as a client until its requests are built -------------
    struct VersionClient {
        // The server-information fetch: calls back once with its success, unless the owner died.
        std::function<void(engine::OwnerToken owner, std::function<void(bool)> done)> getVersionConfig;
        // The "setting/version" request, which reports its own failure.
        std::function<void()> getNowVersion;
    };
    void SetVersionClient(VersionClient client) { versionClient_ = std::move(client); }
    // Whether a server-information fetch can be made.
    bool CanGetVersionConfig() const { return static_cast<bool>(versionClient_.getVersionConfig); }
    // Calls back with false at once when no fetch can be made.
    void GetVersionConfig(engine::OwnerToken owner, std::function<void(bool)> done);
    void GetNowVersion();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // One run of a transport.
    struct Attempt {
        std::string url;
        std::string json;
        ReplyCallback callback;
        std::string method;
        int sendId = 0;
        bool holds = true;  // false: sent once, never held, called back exactly once
        std::int64_t playerId = -1;  // the account the request was made for
        std::shared_ptr<const std::string> config;  // a publish upload's level file and picture
        std::shared_ptr<const std::vector<std::uint8_t>> png;
    };
    // How a request ended.
    struct Outcome {
        engine::HttpRequestState state = engine::HttpRequestState::Error;
        bool answered = false;  // an HTTP success status, and a kind-0 body that deciphered
        std::string code;       // the "errcode" header; "" when not answered
        std::string message;    // why it was not answered
        std::string body;       // the reply's text (a "0000" message)
        engine::Json reply;     // the deciphered reply of a success
    };

    static engine::Task EncryRequestProcess(engine::Ref<NetMgr> self, Attempt attempt);
    static engine::Task LoginProcess(engine::Ref<NetMgr> self, Attempt attempt);
    static engine::Task PublishLevelProcess(engine::Ref<NetMgr> self, Attempt attempt);
    static engine::Task DownloadLevelConfigProcess(engine::Ref<NetMgr> self, std::string url, ReplyCallback callback);
    static engine::Task DownloadSensitiveWordsProcess(engine::Ref<NetMgr> self, std::string url, TextCallback callback);
    // Both transports: sends under the request key in force, polls until the request ends, and
    // hands the outcome to `settle` (unless the manager is gone by then).
    using Settler = void (NetMgr::*)(Attempt, Outcome);
    static engine::Task Exchange(engine::Ref<NetMgr> self, Attempt attempt, Settler settle);
    static engine::Task SimulateLogin(Callback<> done);

    void StartLogin(std::string url, const engine::Json& body, ReplyCallback callback, std::string method);
    void StartRequest(std::string url, const engine::Json& body, ReplyCallback callback, std::string method,
                      bool holds);
    // Enciphers and sends; none (with why) when the request cannot be made.
    engine::HttpRequestPtr Send(const Attempt& attempt, const std::string& key, std::string& why);
    // The ended request sorted out; a kind-0 reply is deciphered under `key`, the request's own.
    Outcome Read(const engine::HttpRequest& request, const std::string& key);
    void Settle(Attempt attempt, Outcome outcome);
    void SettleLogin(Attempt attempt, Outcome outcome);
    bool IsSuccessCode(std::string_view code);

    MyCache* Held(int sendId);
    // The next free hold id after `total`, wrapping from 1000 to 1; 0 when all are in use.
    int NextHoldId() const;
    int Hold(const Attempt& attempt);
    void Forget(int sendId);
    // Held requests of other players than `playerId` are dropped.
    void ForgetOtherAccounts(std::int64_t playerId);
    void ResendFirstHeld();
    void OpenLoginPanel(int sendId);
    void CheckRedo(int sendId);
    void ShowServerMessage(std::string_view text);
    void ProvidePictureReport();
    static std::string RedoId(int sendId);

    std::optional<protocol::ErrorTable> errInfo_;
    bool _isLogoutReport = false;
    VersionClient versionClient_;
    std::shared_ptr<engine::mvc::Mediator> resetListener_;
    std::unique_ptr<PictureLoadReport> pictureReport_;
};

}  // namespace game
