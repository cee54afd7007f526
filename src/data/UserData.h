#pragma once
// The player record: ids, login state, profile counters, coins, owned styles, template unlocks,
// the current chapter, and the save record. Like every static record it lives in the app
// context: fields and properties through Get() (`UserData::Get().curCoin`), operations as
// static functions (`UserData::SaveGameData()`).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/SaveData.h"
#include "engine/json/Json.h"
#include "engine/platform/Clock.h"

namespace game {

// The login state of the session (wait 0, success 1, fail 2, relogin 3, change 4).
enum class LoginState { wait = 0, success = 1, fail = 2, relogin = 3, change = 4 };

// One template's unlock conditions.
struct UnlockInfo {
    int idx = 0;              // position of the template in the table
    int power = 0;            // the row's "unlock1"
    std::string achievement;  // the row's "unlock2"
};

class UserData {
public:
    static constexpr std::string_view kPlaceholderName = "Player";
    static constexpr std::string_view kDefaultToken = "93806";

    static UserData& Get();

    SaveData saveData;        // a bare record until InitSaveData
    engine::Json _loginData;  // the SDK sign-in answer (see Corvane::LoginData)
    int userId = -1;
    std::string userAdress = "--";
    std::string userName{kPlaceholderName};
    engine::DateTime createTime;
    engine::DateTime loginTime;
    int adult = 2;
    bool isGuest = true;
    std::string idCard{kDefaultToken};
    std::string myToken{kDefaultToken};
    std::string code;
    std::string codeType = "imei";
    std::string tCode;
    std::string channelNo;
    std::string media;
    int rename = 0;
    LoginState lastLoginStatus = LoginState::wait;
    LoginState curLoginStatus = LoginState::wait;
    int head = 0;
    int curCoin = 0;
    int curReward = 0;
    int maxReward = 0;
    int curPublish = 5;
    int maxPublish = 5;
    int small = 0;
    int pub = 0;
    int pass = 0;
    int challenge = 0;
    int win = 0;
    int top = 0;
    int userCurTitle = -1;
    std::string userTitles;
    int userCurStamp = -1;
    std::string userStamps;
    std::vector<std::string> userCurAchi;
    std::string userMaterials;
    std::string userFrames;
    std::string unlockInfo;
    std::map<std::string, UnlockInfo> unlockConditions;  // by template id
    std::vector<std::string> unlockDrawing;              // ids of the unlocked templates
    std::map<std::string, std::string> typeIdToId;       // template "typeid" -> template id
    std::vector<int> unlock;                             // per content set: chapters open
    int helpIdx = 0;
    int mapId = 0;
    int subMapId = 0;
    bool longTextFlag = false;

    UserData();

    // The publisher SDK's sign-in answer.
    struct Corvane {
        static Corvane& Get();
        std::string gameCode;
        std::string sid;
        std::string token;
        std::string account;
        std::string sign;
        bool isReport = false;  // the once-per-login SDK reports were sent
        // The stored SDK answer (null: none).
        static const engine::Json& LoginData() { return UserData::Get()._loginData; }
        // Stores the SDK's sign-in answer (a JSON object of texts: "game", "userId", "token",
        // "channelNo", "adult", "isGuest" ...) and derives the ids, the device information, the
        // age class and the sign from it; `deviceInfo` is the SDK's device information
        // (CorvaneSdk::GetDeviceInfo, parsed; null keeps GlobalData.devInfo as it is). A null
        // answer clears the stored one and leaves the derived fields. The answer is checked
        // whole first: a value of the wrong kind changes nothing and gives false (logged). The
        // answer is logged with its tokens, identity values and device ids masked.
        static bool SetLoginData(const engine::Json& answer, const engine::Json& deviceInfo = {});
        // The publisher's 9-character constant that closes the sign: the build configuration's
        // setting (BundleVersion::sdkSignKey), never logged.
        static std::string SignKey();
    };

    // Applies a login reply to the player record: the login state becomes success, the session
    // token and identity value, the profile, coins and owned styles, the progress of every
    // content set ("user"."stage"), the template unlocks (against the loaded template table),
    // the player's level folder, and the save record, which is written. The reply is checked
    // whole first (LoginReply): one that cannot be applied changes nothing and gives false
    // (logged). The object-storage address changes only when the reply names one ("oss").
    static bool UpdateData(const engine::Json& reply);

    // The progress of the current content set. A content set index that names no entry is mended
    // first (logged), so the reference is always valid.
    CraftData& curCraftData();

    // Back to the signed-out defaults (after an SDK logout or an account switch). The address,
    // the identity value and the save record stay; the SDK token stays.
    static void ResetUserData();
    // Replaces the template unlocks; the unlocked ids are the positions (from 1) of the "1"s.
    static void UpdateTemplateUnlockInfo(std::string_view unlockText);
    // Recomputes longTextFlag from the language: false for the Chinese languages and Japanese.
    static void CheckLongText();

    // Save record --------------------------------------------------------------------------------
    // Reads the save file, or starts (and writes) a new record for this player; then applies the
    // settings and takes the current chapter and level from the record.
    static void InitSaveData();
    // A new record with two new progress entries (main set, expansion).
    static void ResetSaveData();
    // When the save record belongs to another player than userId, replaces it with a new one
    // for this player (uid, code and codeType) and writes it; true when it was replaced.
    static bool TakeOverSaveRecord();
    // Writes the whole record to "save.dat"; false (logged) when the file could not be written,
    // the old file then being intact.
    static bool SaveGameData();
    // Applies the server's progress strings: the section string ("105-020": chapter and level per
    // content set) and the star string (one digit per stage per set: 0 locked, 1 open, 2..4 one
    // to three stars). A record of another player is replaced first. A section or star piece that
    // is not all digits refuses the whole progress (false, logged); nothing of it is applied.
    static bool AnalysisCraftJson(std::string_view section, std::string_view stars);
    // Sets the reached chapter and level of each content set from the section string; with a
    // passed level's stage number and status (status 1 no star, 2..4 one to three stars) also
    // that stage's stars in the main set's list, while the main set is current (nothing while the
    // expansion is current; empty texts name no level). False (logged, nothing applied) for a
    // piece, stage number or status that is not all digits.
    static bool SectionToTitle(std::string_view section, std::optional<std::string_view> index = std::nullopt,
                               std::optional<std::string_view> status = std::nullopt);
    // Keeps the higher hint-picture index of the record and of UserData.
    static void SaveHelpIdx();
    // Whether every level of the chapter present in the build has three stars (true when none
    // is present); false (logged) for a chapter that does not exist.
    static bool AllStarFinish(int chapter);

    // Stage lists never grow past this: a longer star string or a larger stage number is
    // ignored (logged) beyond it.
    static constexpr std::size_t kMaxStageCount = 1000;
    // Length of the star and map lists after a star string.
    static constexpr std::size_t kServerStageCount = 200;
};

}  // namespace game
