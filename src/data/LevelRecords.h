#pragma once
// The two records of published levels: one row of a level list from the server
// (LevelCellData, never stored) and the published level being played (LevelConfigJson, held in
// GlobalData and cached in the published-level cache).
#include <optional>
#include <string>
#include <vector>

#include "data/CustomConfig.h"
#include "engine/core/Object.h"

namespace engine::ui {
class ListView;
}

namespace game {

// `delete_`: "delete" is a keyword.
enum class LevelState { normal = 1, delete_ = 0 };

struct LevelCellData {
    int levelId = 0;                             // "id"
    std::optional<std::string> levelName;        // "name"
    int creatorId = 0;                           // "uid"
    std::optional<std::string> creatorName;      // "uname" (full rows)
    std::optional<std::string> resUrl;           // object-storage base URL: + ".png" picture, + ".txt" level
    int frame = 0;                               // "frame"
    int material = 0;                            // "mat"
    int thumbup = 0;                             // "like"
    std::optional<std::string> grade;            // "grade" (full rows)
    int players = 0;                             // "dare": players who tried
    int winner = 0;                              // "pass": players who passed
    int report = 0;                              // "report" (full rows)
    bool collect = false;                        // in the player's collection
    std::optional<std::string> templateTypeId;   // "template"
    std::optional<std::string> time;             // "time" as the device's short date (full rows)
    LevelState status = LevelState::delete_;     // "status"
    int myGrade = -1;                            // the player's own grade; -1 none
    std::string guid;                            // the local copy's guid, when there is one
    engine::Ref<engine::ui::ListView> scrollRect;  // the list showing the row (run time only)
};

struct LevelConfigJson {
    int lid = 0;    // level id
    int uid = 0;    // creator's player id
    int cid = 0;    // the playing player's id
    int grade = 0;  // the player's grade of the level, or the run's step count
    std::optional<std::string> lName;
    std::optional<std::string> uName;
    std::optional<std::string> time;  // publish date as shown
    std::optional<CustomProxyRecords::ConfigJson> config;
    // Written as null and never read: undo records and piece lists stay with the page.
    std::optional<std::vector<CustomProxyRecords::CubeAction>> cubeActions;
    std::optional<std::vector<std::string>> objIndex;
    int step = -1;  // steps of the run; -1 none
    template <class M>
    static void Map(M& m) {
        m.Field("lid", &LevelConfigJson::lid).Field("uid", &LevelConfigJson::uid).Field("cid", &LevelConfigJson::cid);
        m.Field("grade", &LevelConfigJson::grade).Field("lName", &LevelConfigJson::lName);
        m.Field("uName", &LevelConfigJson::uName).Field("time", &LevelConfigJson::time);
        m.Field("config", &LevelConfigJson::config).Field("cubeActions", &LevelConfigJson::cubeActions);
        m.Field("objIndex", &LevelConfigJson::objIndex).Field("step", &LevelConfigJson::step);
    }
};

}  // namespace game
