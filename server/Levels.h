#pragma once
// The published levels and what players did with them: the rows the lists give, the lists
// themselves (by page), the rankings, likes, collections and tries. Each function takes the
// connection of a Read or Write.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/Json.h"
#include "protocol/GameRequests.h"
#include "server/Database.h"

namespace server {

// Levels a page of the community lists holds.
inline constexpr int kPageSize = 9;
// Entries of a level's "grade" text, and rows of a ranking.
inline constexpr int kGradeEntries = 10;
inline constexpr int kRankRows = 100;

struct NewLevel {
    static constexpr std::int64_t kFirstId = 1000;  // ids below are the seeded world's

    std::int64_t id = 0;  // 0: the next free id from kFirstId on
    std::int64_t creator = 0;
    std::string name, templateId, md5;
    int frame = 0, mat = 0;
    std::int64_t created = 0;
    bool featured = false;
};
// The new level's id; 0 when its fixed id was taken already (nothing is then changed).
std::int64_t InsertLevel(Connection& c, const NewLevel& level);

struct Level {
    std::int64_t id = 0, creator = 0;
    std::string creatorName, name, templateId;
    int frame = 0, mat = 0;
    std::int64_t created = 0;
    int status = protocol::level_status::kListed;
    int report = 0, likes = 0, dare = 0, passes = 0;
    bool listed() const { return status == protocol::level_status::kListed; }
};

std::optional<Level> FindLevel(Connection& c, std::int64_t id);
// The row the lists give, its "grade" included.
engine::Json RowJson(Connection& c, const Level& level);
engine::Json RowsJson(Connection& c, const std::vector<Level>& levels);

std::vector<Level> PublishedBy(Connection& c, std::int64_t player);  // listed ones, oldest first
std::vector<Level> CollectedBy(Connection& c, std::int64_t player);  // removed ones too
std::vector<Level> LevelsById(Connection& c, const std::vector<int>& ids);  // in that order; unknown ids left out
int PublishedSince(Connection& c, std::int64_t player, std::int64_t since);
// Distinct templates among the player's listed levels.
int TemplatesPublished(Connection& c, std::int64_t player);

enum class ListKind { recommend, hot, newest };
struct LevelPage {
    std::vector<Level> levels;
    int totalPages = 0;
};
// Page `page` (from 1) of a community list of listed levels. The newest list with `startId` > 0
// holds the levels older than that one instead, so that it does not shift as levels arrive.
LevelPage ListLevels(Connection& c, ListKind kind, int page, int startId, std::int64_t now);

engine::Json PopularRanking(Connection& c, std::int64_t since);
engine::Json HardRanking(Connection& c, std::int64_t since);
engine::Json StrengthRanking(Connection& c, std::int64_t since);

bool Liked(Connection& c, std::int64_t level, std::int64_t player);
// False when the player liked it already.
bool AddLike(Connection& c, std::int64_t level, std::int64_t player, std::int64_t now);
bool Collected(Connection& c, std::int64_t level, std::int64_t player);

struct Play {
    bool open = false;
    std::optional<std::int64_t> passed, bestStep, rewarded;
};
std::optional<Play> FindPlay(Connection& c, std::int64_t level, std::int64_t player);
// First-pass rewards the player took since `since`.
int RewardsSince(Connection& c, std::int64_t player, std::int64_t since);
// The live levels whose best pass is the player's: the profile's "top".
void RecountTop(Connection& c, std::int64_t player);
// The player of the level's best pass, if any.
std::optional<std::int64_t> BestPlayer(Connection& c, std::int64_t level);

}  // namespace server
