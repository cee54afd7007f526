#pragma once
// What a player holds besides the profile: coins and wood, the ownership texts (one character
// per row of a table, "1" owned), and the progress through the official levels (the "stage"
// part: per content set the open chapters, the section and the star digits). Each function takes
// the connection of the Write whose transaction the change belongs to.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/GameRequests.h"
#include "server/Database.h"

namespace server {

struct GameTables;

// The largest balance: the game keeps coins in a 32-bit integer.
inline constexpr std::int64_t kMaxCoins = 2147483647;

std::int64_t CoinsOf(Connection& c, std::int64_t player);
// Takes `price` (0 or more) when the balance holds it; false, and nothing changes, otherwise.
bool SpendCoins(Connection& c, std::int64_t player, std::int64_t price);
void EarnCoins(Connection& c, std::int64_t player, std::int64_t amount);
void EarnWood(Connection& c, std::int64_t player, std::int64_t amount);
std::int64_t WoodOf(Connection& c, std::int64_t player);

// The character at `place` is above "0".
bool Owns(const std::string& text, int place);
// `text` with "1" at `place`, padded with "0".
std::string WithOwned(std::string text, int place);

// The players' columns of ownership texts.
enum class Owned { titles, stamps, material, frame, templates };
std::string OwnedText(Connection& c, std::int64_t player, Owned which);
void SetOwnedText(Connection& c, std::int64_t player, Owned which, const std::string& text);

// One content set's entry of the "stage" part.
struct StageEntry {
    int open = 1;               // chapters open
    std::string section = "000";  // chapter and level, three digits
    std::string stars;          // one digit per stage number from 1: 0 locked, 1 open, 2–4 one to three stars
};
std::vector<StageEntry> ReadStage(const std::string& text);  // always one entry per content set
std::string WriteStage(const std::vector<StageEntry>& stage);
std::string SectionOf(const std::vector<StageEntry>& stage);  // the "section" text of a reply
// Moves each set's reached place forward to `places` (never back), opening its chapter.
void AdvanceSections(std::vector<StageEntry>& stage, const std::vector<protocol::SectionPlace>& places);
int StarDigit(const StageEntry& entry, int stage);
void SetStarDigit(StageEntry& entry, int stage, int digit);
// Official levels passed with at least one star, over every set: the profile's "small".
int LevelsWithStars(const std::vector<StageEntry>& stage);

std::string StageOf(Connection& c, std::int64_t player);
void SetStage(Connection& c, std::int64_t player, const std::vector<StageEntry>& stage);

}  // namespace server
