#pragma once
// What the workshop's popup proxy holds of the community level being played, as far as the
// result page reads it: the level's row (the player's earlier grade) and its template row (the
// first-pass reward). The community screens register and fill it while such a level is played.
#include <string_view>

#include "data/LevelRecords.h"
#include "engine/json/Json.h"
#include "engine/mvc/Proxy.h"
#include "menu/MenuNames.h"

namespace game {

class PopupsProxy : public engine::mvc::Proxy {
public:
    static constexpr std::string_view kTypeName = kPopupsProxyName;

    explicit PopupsProxy(std::string proxyName = std::string(kTypeName)) : Proxy(std::move(proxyName)) {}

    // The community level being played; its myGrade is 0 or less until the player passed it.
    LevelCellData levelData;
    // The template row of that level; index 1 of its "reward" array is the first pass's coins.
    engine::Json templateJson = engine::Json::object();

    // The coins of a first pass of the level: 0 once passed, or when the row has no such reward.
    int FirstPassReward() const;
};

}  // namespace game
