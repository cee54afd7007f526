/*
 * Pays out reward items in list order on the caller's connection and tallies what was given. An
 * item that cannot be given is logged and skipped without stopping those after it, and it does not
 * show in the tally.
 */
#include "server/Rewards.h"

#include "engine/log/Log.h"
#include "server/Progress.h"
#include "server/Tables.h"

namespace server {
namespace {

namespace reward = protocol::reward;

// The 64-bit default starts a kind at 0 and keeps the sum in 64 bits: coin items of 100 and 50 end
// as 150 under one key.
void Add(engine::Json& amounts, int kind, std::int64_t amount) {
    const std::string key = std::to_string(kind);
    amounts[key] = amounts.value(key, std::int64_t{0}) + amount;
}

}  // namespace

Granted GrantRewards(Connection& c, const GameTables& tables, std::int64_t player,
                     const std::vector<protocol::RewardItem>& items) {
    Granted granted;
    for (const protocol::RewardItem& item : items) {
        switch (item.kind) {
            case reward::kCoin:
                EarnCoins(c, player, item.value);
                Add(granted.amounts, item.kind, item.value);
                break;
            case reward::kWood:
                EarnWood(c, player, item.value);
                Add(granted.amounts, item.kind, item.value);
                break;
            case reward::kTemplate: {
                // The value is a position counted from 0: with six templates, 0 to 5 pass.
                if (item.value < 0 || static_cast<std::size_t>(item.value) >= tables.templates.size()) {
                    engine::Logf(engine::LogLevel::Warning, "[Rewards] no template at position {}", item.value);
                    break;
                }
                SetOwnedText(c, player, Owned::templates,
                             WithOwned(OwnedText(c, player, Owned::templates), item.value));
                // Set even when the player already owned the template.
                granted.templatesChanged = true;
                // Adds 1, since the value says which template and not how many.
                Add(granted.amounts, item.kind, 1);
                break;
            }
            case reward::kTitle:
            case reward::kSeal: {
                // For titles and seals the value is an id, which the table turns into a place in
                // the ownership text.
                const auto& places = item.kind == reward::kTitle ? tables.titlePlace : tables.sealPlace;
                auto place = places.find(std::to_string(item.value));
                if (place == places.end()) {
                    engine::Logf(engine::LogLevel::Warning, "[Rewards] no {} {}", item.kind == reward::kTitle ? "title" : "seal",
                                 item.value);
                    break;
                }
                // Seals are kept in the stamps text.
                const Owned which = item.kind == reward::kTitle ? Owned::titles : Owned::stamps;
                SetOwnedText(c, player, which, WithOwned(OwnedText(c, player, which), place->second));
                Add(granted.amounts, item.kind, 1);
                break;
            }
            default:
                engine::Logf(engine::LogLevel::Warning, "[Rewards] reward kind {} is not one the server gives", item.kind);
        }
    }
    return granted;
}

// Reads the stored state, so it shows the new holdings only when called after GrantRewards.
engine::Json HoldingsReply(Connection& c, std::int64_t player) {
    return {{"coin", CoinsOf(c, player)},
            {"titles", OwnedText(c, player, Owned::titles)},
            {"stamps", OwnedText(c, player, Owned::stamps)},
            {"templates", OwnedText(c, player, Owned::templates)}};
}

}  // namespace server
