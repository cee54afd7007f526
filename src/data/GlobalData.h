#pragma once
// The session record: device information, the request key, the server time, the parts of the
// login reply, the published level being played, name-length limits and a few hand-over values.
//
// Like every static record of the game it lives in the app context: fields and properties are
// reached through Get() (`GlobalData::Get().revokeCount`), operations are static functions
// (`GlobalData::ResetData()`).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/LevelRecords.h"
#include "engine/json/Json.h"
#include "engine/json/Record.h"
#include "engine/platform/Clock.h"

namespace game {

// Device information sent in the login and report requests; JSON keys are the field names.
struct DevInfo {
    std::string osVer;
    std::string terminInfo;
    std::string media;
    std::string ip;
    std::string imei;
    std::string mac;
    std::string oaid;
    std::string new_version;
    std::string new_caid;
    std::string last_version;
    std::string last_caid;
    template <class M>
    static void Map(M& m) {
        m.Field("osVer", &DevInfo::osVer).Field("terminInfo", &DevInfo::terminInfo).Field("media", &DevInfo::media);
        m.Field("ip", &DevInfo::ip).Field("imei", &DevInfo::imei).Field("mac", &DevInfo::mac).Field("oaid", &DevInfo::oaid);
        m.Field("new_version", &DevInfo::new_version).Field("new_caid", &DevInfo::new_caid);
        m.Field("last_version", &DevInfo::last_version).Field("last_caid", &DevInfo::last_caid);
    }
};

// The parts of the last login and player-init replies (null until a reply carries them).
struct LoginData {
    engine::Json data;      // session ("token", "idCard", "key") and table versions ("cver", "nver", "qver")
    engine::Json user;      // the player
    engine::Json achieves;  // the server's achievement list
    engine::Json goods;     // the shop's goods
    engine::Json global;    // server switches keyed by number texts
    engine::Json quiz;      // the questionnaire
};

// The handling kinds of the server error table.
struct SolveType {
    static constexpr int NORMAL = 0;
    static constexpr int SHOWMSG = 1;
    static constexpr int RECONNECTION = 2;
    static constexpr int RELOGIN = 3;
    static constexpr int REDO = 4;
};

class GlobalData {
public:
    GlobalData();
    static GlobalData& Get();

    DevInfo devInfo;
    bool official;
    std::string _aesKey;  // see aesKey(); never written to the log
    engine::DateTime serverTime;  // the minimum date-time until read
    LoginData loginData;
    std::optional<LevelConfigJson> levelConfigJson = LevelConfigJson{};
    int revokeCount = 0;
    bool isQuit = false;
    int levelNameMax = 16;
    int levelNameMin = 2;
    int userNameMax = 12;
    int userNameMin = 2;
    engine::Json otherPlayer;  // null: none
    int getTimeCount = 0;
    bool getTimeLogin = false;
    int lastDlcType = -1;
    std::optional<std::vector<int>> configArray;  // none until the first table load
    std::map<int, int> stageIdToId;               // level id -> stage number

    // The AES key and IV of every game-server request: the fixed request key of the build
    // configuration at start, the login reply's session key once one arrives.
    const std::string& aesKey() const { return _aesKey; }
    // A key that is not exactly 16 printable ASCII characters would break every later request:
    // it is refused (logged, never shown) and the current key stays.
    bool SetAesKey(std::string key);
    // The "global" switch "23" of the login reply is the integer 1 (a missing key counts as 0).
    bool isNewyear() const;

    // Stores the parts of a login or player-init reply ("data", "user", "achieves", "goods",
    // "global", "quiz": each one the reply has replaces the one held), takes the session key
    // "data"."key" and the undo limit "global"."6". The reply is checked whole first
    // (LoginReply): one that cannot be applied changes nothing and gives false (logged), and the
    // caller then does not go on to UserData::UpdateData.
    static bool SetLoginData(const engine::Json& reply);

    // Back to the defaults after a back-to-top reset (the fixed request key returns). The name
    // limits and the content set's level tables stay.
    static void ResetData();

    // The text of a key in the current interface language; none when the key or the language is
    // missing (no fallback to another language nor to the key).
    static std::optional<std::string> AnalysisWords(std::string_view id);
};

}  // namespace game
