#pragma once
// The player's achievements as the server keeps them: progress is the client's to report, but
// bounded by the table's total, and an achievement once complete stays complete.
#include <cstdint>
#include <string_view>

#include "engine/json/Json.h"
#include "server/Database.h"

namespace server {

// Every achievement row of the player (AchievementRow records), oldest first.
engine::Json AchievementsJson(Connection& c, std::int64_t player);
// The rows of the given ids, in that order (ids without a row left out).
engine::Json AchievementsJson(Connection& c, std::int64_t player, const std::vector<std::string>& aids);

}  // namespace server
