/*
 * Reads and changes the progress kept in a player's row: the coin and wood balances, the texts
 * that mark what is owned, and the stage text. A stage is changed by reading it with StageOf and
 * ReadStage, editing the entries, and storing them with SetStage. Those steps belong in one Write,
 * as SetStage overwrites the whole text. A player without a row reads as zero or as empty text.
 */
#include "server/Progress.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/json/JsonText.h"
#include "server/Tables.h"

namespace server {
namespace {

// A column name cannot be bound as a parameter, so it is picked from these fixed words.
const char* Column(Owned which) {
    switch (which) {
        case Owned::titles: return "titles";
        case Owned::stamps: return "stamps";
        case Owned::material: return "material";
        case Owned::frame: return "frame";
        case Owned::templates: return "templates";
    }
    return "titles";
}

// Chapter 2, level 5 becomes 25 and is written "025".
std::string Padded(const protocol::SectionPlace& p) { return fmt::format("{:03}", p.chapter * 10 + p.level); }

}  // namespace

std::int64_t CoinsOf(Connection& c, std::int64_t player) {
    auto q = c.Prepare("SELECT coin FROM players WHERE id = ?", player);
    return q.Next() ? q.Int(0) : 0;
}

// The test and the subtraction are one statement, so no purchase can take the balance below zero.
// No changed row means too few coins or no such player. A negative price is refused because
// subtracting it would add coins.
bool SpendCoins(Connection& c, std::int64_t player, std::int64_t price) {
    if (price < 0) return false;
    c.Prepare("UPDATE players SET coin = coin - ? WHERE id = ? AND coin >= ?", price, player, price).Run();
    return c.Changes() == 1;
}

// Amounts of zero or less are ignored, so callers such as PassCraft may pass the zero of a replay.
// The sum stops at kMaxCoins.
void EarnCoins(Connection& c, std::int64_t player, std::int64_t amount) {
    if (amount <= 0) return;
    c.Prepare("UPDATE players SET coin = MIN(coin + ?, ?) WHERE id = ?", amount, kMaxCoins, player).Run();
}

void EarnWood(Connection& c, std::int64_t player, std::int64_t amount) {
    if (amount <= 0) return;
    c.Prepare("UPDATE players SET wood = MIN(wood + ?, ?) WHERE id = ?", amount, kMaxCoins, player).Run();
}

std::int64_t WoodOf(Connection& c, std::int64_t player) {
    auto q = c.Prepare("SELECT wood FROM players WHERE id = ?", player);
    return q.Next() ? q.Int(0) : 0;
}

// Each character stands for one place, and any digit from 1 to 9 counts as owned: "0102" holds
// places 1 and 3. A place beyond the end is not owned.
bool Owns(const std::string& text, int place) {
    return place >= 0 && static_cast<std::size_t>(place) < text.size() && text[place] > '0' && text[place] <= '9';
}

// Shorter text is first filled with zeros: "01" with place 4 becomes "01001".
std::string WithOwned(std::string text, int place) {
    if (place < 0) return text;
    if (text.size() <= static_cast<std::size_t>(place)) text.resize(static_cast<std::size_t>(place) + 1, '0');
    text[place] = '1';
    return text;
}

std::string OwnedText(Connection& c, std::int64_t player, Owned which) {
    // The column name is one of this file's own, never a client's text.
    auto q = c.Prepare(fmt::format("SELECT {} FROM players WHERE id = ?", Column(which)), player);
    return q.Next() ? q.Text(0) : std::string();
}

void SetOwnedText(Connection& c, std::int64_t player, Owned which, const std::string& text) {
    c.Prepare(fmt::format("UPDATE players SET {} = ? WHERE id = ?", Column(which)), text, player).Run();
}

// Returns one entry for each content set whatever the text holds; unreadable parts keep their
// defaults. This lets callers index the result by content set.
std::vector<StageEntry> ReadStage(const std::string& text) {
    std::vector<StageEntry> stage(GameTables::kContentSets);
    std::string why;
    auto json = engine::ParseJsonText(text, why);
    if (!json || !json->is_array()) return stage;
    for (std::size_t i = 0; i < stage.size() && i < json->size(); ++i) {
        const engine::Json& e = (*json)[i];
        if (!e.is_array()) continue;
        // The type is tested before each read, since get would throw on a value of another kind.
        if (e.size() > 0 && e[0].is_number_integer()) stage[i].open = e[0].get<int>();
        if (e.size() > 1 && e[1].is_string()) stage[i].section = e[1].get<std::string>();
        if (e.size() > 3 && e[3].is_string()) stage[i].stars = e[3].get<std::string>();
    }
    return stage;
}

std::string WriteStage(const std::vector<StageEntry>& stage) {
    engine::Json json = engine::Json::array();
    // The empty third element keeps the stars at index 3, where ReadStage looks for them.
    for (const StageEntry& e : stage) json.push_back(engine::Json::array({e.open, e.section, "", e.stars}));
    return engine::WriteJson(json);
}

std::string SectionOf(const std::vector<StageEntry>& stage) {
    std::string text;
    for (const StageEntry& e : stage) {
        if (!text.empty()) text += '-';
        text += e.section;
    }
    return text;
}

void AdvanceSections(std::vector<StageEntry>& stage, const std::vector<protocol::SectionPlace>& places) {
    for (std::size_t i = 0; i < stage.size() && i < places.size(); ++i) {
        auto held = protocol::ParseSection(stage[i].section);
        const protocol::SectionPlace now = held && !held->empty() ? held->front() : protocol::SectionPlace{};
        const protocol::SectionPlace& next = places[i];
        // Chapters are compared first, then levels: 3-1 is beyond 2-9, while 2-3 does not replace
        // 2-5.
        if (std::pair(next.chapter, next.level) > std::pair(now.chapter, now.level)) stage[i].section = Padded(next);
        // `open` also only grows: a place in chapter 2 raises it to at least 3.
        stage[i].open = std::max(stage[i].open, next.chapter + 1);
    }
}

// Levels count from 1, so level 1 is the first character. A level not yet recorded reads as 0.
int StarDigit(const StageEntry& entry, int stage) {
    if (stage < 1 || static_cast<std::size_t>(stage) > entry.stars.size()) return 0;
    const char d = entry.stars[static_cast<std::size_t>(stage) - 1];
    return d >= '0' && d <= '9' ? d - '0' : 0;
}

void SetStarDigit(StageEntry& entry, int stage, int digit) {
    if (stage < 1) return;
    if (entry.stars.size() < static_cast<std::size_t>(stage)) entry.stars.resize(static_cast<std::size_t>(stage), '0');
    entry.stars[static_cast<std::size_t>(stage) - 1] = static_cast<char>('0' + std::clamp(digit, 0, 9));
}

int LevelsWithStars(const std::vector<StageEntry>& stage) {
    int n = 0;
    // A digit of 2 is the first that means a star, as in PassCraft: "0124" counts two levels.
    for (const StageEntry& e : stage)
        for (char d : e.stars) n += d >= '2' && d <= '9';
    return n;
}

std::string StageOf(Connection& c, std::int64_t player) {
    auto q = c.Prepare("SELECT stage FROM players WHERE id = ?", player);
    return q.Next() ? q.Text(0) : std::string();
}

// `small` is derived from the stars and written in the same statement, so the count and the text
// stay in step.
void SetStage(Connection& c, std::int64_t player, const std::vector<StageEntry>& stage) {
    c.Prepare("UPDATE players SET stage = ?, small = ? WHERE id = ?", WriteStage(stage), LevelsWithStars(stage), player)
        .Run();
}

}  // namespace server
