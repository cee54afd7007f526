#pragma once
// The static holder of the configuration tables the game reads at run time (texts, templates,
// titles, achievements, seals, rewards, materials, frames, and the chapter and stage tables of
// the current content set), plus the two tables that come from the server (channels, mail).
//
// The shared tables come from the bundle "share/runtime" (InitNormalConfig), the tables of a
// content set from "dlc{0}/runtime" (InitCraftConfig). Tables are authored content, but they are
// still checked where they enter: a table the readers would misread (a number cell that is no
// integer, a chapter table the progress text cannot carry, two stages of one level) is a
// configuration error, reported by the loader's result and an error line, never half applied.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Json.h"
#include "engine/json/Record.h"

namespace game {

// One wood material or paper frame.
struct StyleConfigData {
    int id = 0;  // also the style's character position in the owned-style strings
    std::string name;
    int type = 0;
    int cost = 0;
    std::string desc;
    std::string line;  // outline colour (materials only)
    int resName = 0;   // texture resource number (materials only)
};

// One chapter of the current content set.
struct ChapterConfig {
    int id = 0;
    std::string mainTitle;
    std::string mainMessage;
    std::string collectMessage;
    std::vector<int> configId;  // level ids, in play order
    std::vector<std::string> tipId;
    template <class M>
    static void Map(M& m) {
        m.Field("id", &ChapterConfig::id).Field("mainTitle", &ChapterConfig::mainTitle);
        m.Field("mainMessage", &ChapterConfig::mainMessage).Field("collectMessage", &ChapterConfig::collectMessage);
        m.Field("configId", &ChapterConfig::configId).Field("tipId", &ChapterConfig::tipId);
    }
};

class GameConfigs {
public:
    // The progress text of a content set ("105": chapter in two digits, level in one) cannot name
    // more chapters or more levels in a chapter than this, so no table may hold more.
    static constexpr std::size_t kMaxChapters = 100;
    static constexpr std::size_t kMaxLevelsPerChapter = 10;

    static GameConfigs& Get();

    std::vector<ChapterConfig> mainConfig;  // chapter index = position
    engine::Json analysisConfig;            // text table: key -> {language -> text}
    engine::Json stageConfig;               // stage number text -> stage row
    engine::Json templateConfig;            // workshop templates: id "1".."N" -> row
    engine::Json achConfig;
    engine::Json epithetConfig;
    engine::Json channelConfig;
    engine::Json stampConfig;
    engine::Json mailJsonData;
    engine::Json rewardConfig;
    std::vector<StyleConfigData> materialConfigs;
    std::vector<StyleConfigData> frameConfigs;

    // Loads the shared tables, in the order analysis, custom, epithet, achievement, stamp, reward,
    // material, frame; each replaces its field only once it has been read and checked whole. On
    // the first table that is missing or damaged: an error line and false, and that table and the
    // ones after it keep what they held (those before it are loaded).
    static bool InitNormalConfig();

    // Loads the chapter table, the stage table and the level list of the current content set
    // (UserData.saveData.dlcType) unless that set is loaded already (GlobalData.lastDlcType), and
    // sets GlobalMgr.rushGame. The set's tables are taken together or not at all: on any error
    // (an error line, false) the tables and lastDlcType keep the set loaded before, so the next
    // call tries again.
    static bool InitCraftConfig();

    // The level id of an asset of a content set's runtime bundle, or none when the asset is no
    // level record. Names are compared in lower case. A name with a folder part is a level when
    // that folder path contains "levelconfig", its extension (when it still has one) is ".json"
    // and the rest is a decimal integer. The bundles list their "levelconfig" folder with the
    // ".json" taken off, so a level record mostly reads as its bare number ("101"); a bare name
    // is a level when it is a decimal integer (the set's tables are named by words).
    static std::optional<int> LevelIdOfAsset(std::string_view assetName);
};

}  // namespace game
