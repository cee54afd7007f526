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
#include "protocol/GameRequests.h"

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

    // The game requests: levels, community, achievements, the player's things, coin spending -----
    // Each builds its body from its arguments and the session records (the player's id is
    // UserData.userId), logs it under the function's own name and starts one ordinary exchange.
    // The endpoints' full addresses (ServerUrl + the path):
    static std::string LoginUrl();
    static std::string LoginCorvaneUrl();
    static std::string LogoutUrl();
    static std::string InitPlayerInfoUrl();
    static std::string GetLevelDataUrl();
    static std::string DeleteLevelUrl();
    static std::string ChallengeLevelUrl();
    static std::string PassLevelUrl();
    static std::string PublishedLevelsUrl();
    static std::string CollectedLevelsUrl();
    static std::string RecommendLevelsUrl();
    static std::string HotLevelsUrl();
    static std::string NewLevelsUrl();
    static std::string LastLevelsUrl();
    static std::string PopularRankUrl();
    static std::string HardRankUrl();
    static std::string StrengthRankUrl();
    static std::string CollectLevelUrl();
    static std::string UncollectLevelUrl();
    static std::string UploadAchievementUrl();
    static std::string GetAchievementUrl();
    static std::string GetAchievementRewardUrl();
    static std::string UpdatePlayerInfoUrl();
    static std::string PassCraftUrl();
    static std::string GetServerTimeUrl();
    static std::string GetMyGradeUrl();
    static std::string PraiseUrl();
    static std::string NoticeUrl();
    static std::string MailsUrl();
    static std::string GetMailRewardUrl();
    static std::string QuestionnaireUrl();
    static std::string SubmitQuestionnaireUrl();
    static std::string EntityShopUrl();
    static std::string GetPlayerInfoUrl();
    static std::string GetChannelConfigUrl();
    static std::string CostCoinUrl();
    static std::string BindUrl();
    static std::string PublishLevelUrl();

    // Published levels. A level's "status" in "level/one" is 1 while it is listed.
    void RequestLevelData(int levelId, ReplyCallback callback);
    void DeleteLevel(int levelId, ReplyCallback callback);
    // The player starts a community level.
    void ChallengeLevel(int levelId, ReplyCallback callback);
    // The player passed it in `step` operations, and liked it during the play or not.
    void PassLevel(int levelId, int step, bool praise, ReplyCallback callback);
    void RequestMyGrade(int levelId, ReplyCallback callback);
    void PraiseLevel(int levelId, ReplyCallback callback);
    void CollectLevel(int levelId, ReplyCallback callback);
    void UncollectLevel(int levelId, ReplyCallback callback);

    // The community's lists (pages from 1; `maxPage` is the caller's copy of the server's count)
    // and rankings (`rankType` the ranking page's period).
    void RequestPublishedLevels(ReplyCallback callback);
    void RequestCollectedLevels(ReplyCallback callback);
    void RequestRecommendLevels(int curPage, int maxPage, ReplyCallback callback);
    void RequestHotLevels(int curPage, int maxPage, ReplyCallback callback);
    // `startId`: 0 for the first page, then the last level id the caller holds.
    void RequestNewLevels(int curPage, int maxPage, int startId, ReplyCallback callback);
    // `data` is sent as it is: {"levels": [the recent community levels' ids]}.
    void RequestLastLevels(const engine::Json& data, ReplyCallback callback);
    void RequestPopularRankData(int rankType, ReplyCallback callback);
    void RequestHardRankData(int rankType, ReplyCallback callback);
    void RequestStrengthRankData(int rankType, ReplyCallback callback);

    // Achievements. `data` is sent as it is: the JSON array of the records waiting for upload.
    void UploadAchievement(const engine::Json& data, ReplyCallback callback);
    void RequestAchievement(ReplyCallback callback);
    void RequestAchievementReward(const std::string& achievementId, ReplyCallback callback);

    // The player. UpdatePlayerInfo sends the worn title and seal, the avatar and the shown
    // achievements (UserData). The progress text `section` must be one protocol::ParseSection
    // reads: any other is not sent, and the callback gets null on the next frame, as after a
    // failed attempt.
    void UpdatePlayerInfo(ReplyCallback callback);
    void UpdateChapterData(const std::string& section, ReplyCallback callback);
    // An official level passed: `index` its stage number, `status` its stars + 1 (0 without).
    void PassCraft(const std::string& section, int index, int status, ReplyCallback callback);
    void RequestServerTime(ReplyCallback callback);
    // Another player's public profile (or the player's own, with the coins).
    void RequestPlayerInfo(int userId, ReplyCallback callback);
    // Binds another platform's account (`thirdCode` its id) to this player.
    void BindThirdParty(const std::string& thirdCode, ReplyCallback callback);

    // Content: the notice, the mails and their rewards (`mailIds` joined by ","), the
    // questionnaire and its answers (a JSON array body), the catalogue.
    void RequestNotice(ReplyCallback callback);
    void RequestMails(ReplyCallback callback);
    void RequestMailReward(const std::string& mailIds, ReplyCallback callback);
    void RequestQuestionnaire(ReplyCallback callback);
    void SubmitQuestionnaire(const std::vector<protocol::QuestAnswer>& answers, ReplyCallback callback);
    void RequestEntityShopData(ReplyCallback callback);

    // Coin spending ("player/cost"): each reply's "coin" is the new balance.
    void CostCoinByUnlockMap(int index, ReplyCallback callback);  // of the current content set
    void CostCoinByUnlockTemplate(int index, ReplyCallback callback);
    void CostCoinByResetSchedule(int index, ReplyCallback callback);
    void CostCoinByRename(const std::string& newName, ReplyCallback callback);
    void CostCoinByExchange(int expend, ReplyCallback callback);
    void CostCoinByUnlockMaterial(int index, ReplyCallback callback);
    void CostCoinByUnlockFrame(int index, ReplyCallback callback);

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

    // The start-up's version flow -----------------------------------------------------------------
    // The server-information fetch (GetVersionConfigProcess): the file from the update host names
    // the game server of each client version; the entry of this build's version (+ "_ios" on an
    // iPhone), else "default", becomes the current slot's base address, the version request
    // starts, and `done` gets true. false, with nothing changed, when the file cannot be fetched
    // or read or its entry is no usable address: https, or http to this machine or in a debug
    // build. `done` is not called once `owner` died.
    void GetVersionConfig(engine::OwnerToken owner, std::function<void(bool)> done);
    // "setting/version" (GetNowVersionProcess): no body, no token; the reply (always under the
    // fixed request key) sets GlobalMgr.bundleVer and broadcasts kVersionKnownEvent. A "0000"
    // reply shows its message; no answer, or one that does not decipher, shows "G_404". The
    // start-up goes on in every case.
    void GetNowVersion();
    static constexpr std::string_view kIosVersionSuffix = "_ios";

    // The publisher's anti-addiction reports -------------------------------------------------------
    // Both are sent only for a guest or a player who is not an adult, as forms signed with the
    // build's report constant (never logged). The login report follows every successful login;
    // an answer that leaves no play time ends the play at once (kAntiAddictedPanelName on top).
    void LoginReport();
    // Once per login (`_isLogoutReport`, cleared by every publisher login and by a failed report).
    void LogoutReport();
    bool IsLogoutReport() const { return _isLogoutReport; }
    void ClearLogoutReport() { _isLogoutReport = false; }
    static constexpr std::string_view kNotifyPath = "/offline/notify";

    // The publisher's content-safety checks --------------------------------------------------------
    // The results handed to the caller.
    static constexpr int kSafetyPassed = 1;
    static constexpr int kSafetyRejected = 2;
    static constexpr int kSafetyFailed = 3;  // no verdict: the service did not answer in time
    static constexpr float kSafetyTimeout = 10.f;
    static constexpr std::string_view kNicknameScene = "昵称修改";
    static constexpr std::string_view kLevelNameScene = "关卡命名";
    // A new player name (nickname and content alike).
    void CheckNickname(std::string name, Callback<int> completion);
    // A level's name, checked under the player's name.
    void CheckContent(std::string text, Callback<int> completion);
    // Both checks: calls back once with 1, 2 or 3. An answer that cannot be read counts as a
    // rejection, so that no unchecked text passes for a checked one.
    void ConnectSafePlatform(std::string address, std::string nickname, std::string content, std::string scene,
                             Callback<int> completion);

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
    static engine::Task GetVersionConfigProcess(engine::Ref<NetMgr> self, Callback<bool> done);
    static engine::Task GetNowVersionProcess(engine::Ref<NetMgr> self);
    static engine::Task LoginReportProcess(engine::Ref<NetMgr> self, std::string address, engine::HttpRequestPtr request);
    static engine::Task LogoutReportProcess(engine::Ref<NetMgr> self, std::string address, engine::HttpRequestPtr request);
    static engine::Task SafePlatformProcess(engine::Ref<NetMgr> self, std::string address, engine::HttpRequestPtr request,
                                            Callback<int> completion);
    // The server-information file's address for this build's version, or nullopt (logged).
    std::optional<std::string> ServerFromInfo(const engine::Json& info) const;
    int ReadSafetyAnswer(const engine::HttpRequest& request);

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
    std::shared_ptr<engine::mvc::Mediator> resetListener_;
    std::unique_ptr<PictureLoadReport> pictureReport_;
};

}  // namespace game
