#pragma once
// The static holder of the configuration tables the game reads at run time (texts, templates,
// titles, achievements, seals, rewards, materials, frames, and the chapter and stage tables of
// the current content set), plus the two tables that come from the server (channels, mail).
//
// Only the tables themselves are here so far; the loaders that fill them from the asset bundles
// (InitNormalConfig, InitCraftConfig) come with the table-loading work.
#include <string>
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
    static GameConfigs& Get();

    std::vector<ChapterConfig> mainConfig;  // chapter index = position
    engine::Json analysisConfig;            // text table: key -> {language -> text}
    engine::Json stageConfig;
    engine::Json templateConfig;  // workshop templates: id "1".."N" -> row
    engine::Json achConfig;
    engine::Json epithetConfig;
    engine::Json channelConfig;
    engine::Json stampConfig;
    engine::Json mailJsonData;
    engine::Json rewardConfig;
    std::vector<StyleConfigData> materialConfigs;
    std::vector<StyleConfigData> frameConfigs;
};

}  // namespace game
