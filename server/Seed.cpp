#include "server/Seed.h"

#include "protocol/Messages.h"
#include "server/Store.h"

namespace server {
namespace {

namespace age = protocol::age;

// 2024-01-01 00:00:00 UTC: the seeded world was always there.
constexpr std::int64_t kSeedTime = 1704067200;

constexpr SeedAccount kAccounts[] = {
    // The account the desktop SDK signs in with by default (assets/config/sdk.json).
    {"desktop-tester", age::kAdult, 1, "Tester"},
    {"seed-adult", age::kAdult, 2, "Ada"},
    {"seed-minor", age::kMinor, 3, "Mina"},
    // Two named accounts and no guest: one player's session against the other's id.
    {"seed-pair-a", age::kAdult, 4, "Pair A"},
    {"seed-pair-b", age::kAdult, 5, "Pair B"},
};

struct Progress {
    std::int64_t coin, pass, win;
    const char* titles;
    const char* material;
    const char* achieve;
    const char* stage;
};

Progress ProgressOf(std::int64_t player) {
    switch (player) {
        case 1: return {1200, 7, 7, "1100", "111", "AC_1-AC_11", R"([[3,"021","","4443332"],[1,"000","",""]])"};
        case 2: return {300, 4, 4, "1000", "11", "AC_1", R"([[2,"013","","4432"],[1,"000","",""]])"};
        case 3: return {50, 2, 2, "", "1", "", R"([[1,"002","","22"],[1,"000","",""]])"};
        default: return {0, 0, 0, "", "1", "", R"([[1,"000","",""],[1,"000","",""]])"};
    }
}

}  // namespace

std::span<const SeedAccount> SeedAccounts() { return kAccounts; }

int SeedWorld(Database& db) {
    return db.Write([](Connection& c) {
        int added = 0;
        for (const SeedAccount& a : kAccounts) {
            added += InsertAccount(c, {std::string(a.account), std::string(a.ageGroup), std::nullopt, kSeedTime});
            const Progress progress = ProgressOf(a.player);
            Player p;
            p.id = a.player;
            p.account = std::string(a.account);
            p.name = std::string(a.name);
            p.created = kSeedTime;
            p.coin = progress.coin;
            p.pass = progress.pass;
            p.win = progress.win;
            p.titles = progress.titles;
            p.material = progress.material;
            p.achieve = progress.achieve;
            p.stage = progress.stage;
            added += InsertPlayer(c, p);
        }
        return added;
    });
}

}  // namespace server
