#pragma once
// Giving a player the rewards of a mail, an achievement or the questionnaire, inside the Write
// that records the claim: coins, wood, template unlocks, titles and seals.
#include <cstdint>
#include <vector>

#include "engine/json/Json.h"
#include "protocol/GameRequests.h"
#include "server/Database.h"

namespace server {

struct GameTables;

struct Granted {
    engine::Json amounts = engine::Json::object();  // reward kind as text → coins and wood summed, items counted
    bool templatesChanged = false;
};

// Unknown kinds, and titles, seals or templates the tables do not have, are left out (logged).
Granted GrantRewards(Connection& c, const GameTables& tables, std::int64_t player,
                     const std::vector<protocol::RewardItem>& items);

// What the replies of a claim carry after it: "coin", "titles", "stamps", and "templates".
engine::Json HoldingsReply(Connection& c, std::int64_t player);

}  // namespace server
