#pragma once
// The game's own tables that decide prices and rewards, read from its assets folder at start:
// the wood materials and paper frames (prices of the shop), the workshop templates (unlock
// prices, first-pass rewards), the achievements (totals and rewards), the titles and seals (their
// places in the ownership texts) and the stages of both content sets (blueprint prices). The
// server refuses to start without them, and a row whose price is missing or negative is not for
// sale: the price of every coin change comes from here, never from a request.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "protocol/GameRequests.h"

namespace server {

struct StyleRow {
    int type = 0;                       // 1 sold for coins, 2 and 3 owned by everyone
    std::optional<std::int64_t> cost;  // none: missing or negative
};

struct TemplateRow {
    std::string id;      // "1", "2", …: its position + 1
    std::string typeId;  // what a level's "template" names
    std::optional<std::int64_t> unlockPrice;  // "unlock1"
    std::string unlockAchievement;           // "unlock2": unlocked by an achievement, not sold
    std::int64_t firstPassReward = 0;        // "reward"[1]: coins of a first pass of a level of it
};

struct AchievementRule {
    std::int64_t total = 0;  // "require"."count"
    std::vector<protocol::RewardItem> rewards;
};

struct GameTables {
    static constexpr int kContentSets = 2;

    std::vector<StyleRow> materials;  // by position (the index the shop sends)
    std::vector<StyleRow> frames;
    std::vector<TemplateRow> templates;  // in table order
    std::map<std::string, AchievementRule, std::less<>> achievements;
    std::vector<std::string> achievementOrder;  // the table's order, which the lists keep
    std::map<std::string, int, std::less<>> titlePlace;  // title id → its place in "titles"
    std::map<std::string, int, std::less<>> sealPlace;   // seal id → its place in "stamps"
    int titleCount = 0, sealCount = 0;
    // Per content set: stage number → the blueprint's price (none: not for sale).
    std::map<int, std::optional<std::int64_t>> stages[kContentSets];

    const TemplateRow* TemplateOfType(std::string_view typeId) const;
    const TemplateRow* TemplateOfId(int id) const;

    // Every table of the assets folder `assetsDir`; nullopt with `why` naming the file and the row.
    static std::optional<GameTables> Load(const std::string& assetsDir, std::string& why);
};

}  // namespace server
