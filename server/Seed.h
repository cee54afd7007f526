#pragma once
// The fixed world that --seed loads, for tests and demos (README.md lists it). Every account is
// open to any install; every player has an id below Player::kFirstId, so the seed never meets a
// player the server made. Loading it again changes nothing, and nothing already there is
// overwritten.
#include <cstdint>
#include <span>
#include <string_view>

#include "server/Database.h"

namespace server {

struct SeedAccount {
    std::string_view account;
    std::string_view ageGroup;
    std::int64_t player;
    std::string_view name;
};

// The seeded accounts and their players, for tests that sign in with them.
std::span<const SeedAccount> SeedAccounts();

// The number of accounts and players that were new.
int SeedWorld(Database& db);

}  // namespace server
