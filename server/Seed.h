#pragma once
// The fixed world that --seed loads, for tests and demos (server/README.md lists it). Every
// account is open to any install; every player, level, mail and product has an id below the
// first one the server makes, so the seed never meets anything made by play. Loading it again
// changes nothing, and nothing already there is overwritten.
#include <cstdint>
#include <span>
#include <string_view>

#include "server/Database.h"

namespace server {

struct GameTables;

struct SeedAccount {
    std::string_view account;
    std::string_view ageGroup;
    std::int64_t player;
    std::string_view name;
};

// The seeded accounts and their players, for tests that sign in with them.
std::span<const SeedAccount> SeedAccounts();

struct SeedLevel {
    std::int64_t id;
    std::int64_t creator;
    std::string_view name;
    std::string_view templateId;
    int frame, mat;
};
// The seeded published levels, oldest first.
std::span<const SeedLevel> SeedLevels();

// The number of records that were new. The level files are enciphered with `fixedKey`; the
// plays of the seeded levels are dated a few hours before `now`, so that the day's and the
// week's rankings show them after a first seeding.
int SeedWorld(Database& db, const GameTables& tables, std::string_view fixedKey, std::int64_t now);

}  // namespace server
