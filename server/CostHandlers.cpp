// "player/cost": every purchase with coins. The price comes from the game's tables (or, for
// what no table prices, from the switches and this file), never from the request; the balance
// is checked and changed with what is bought in one transaction, and what is owned already is
// not sold twice.
#include "protocol/GameRequests.h"
#include "server/Database.h"
#include "server/Handlers.h"
#include "server/Progress.h"
#include "server/Store.h"
#include "server/Tables.h"
#include "server/Words.h"

namespace server::handlers {
namespace {

namespace cost = protocol::cost;
using engine::Json;

constexpr const char* kWoodRateSwitch = "8";
constexpr const char* kRenamePriceSwitch = "9";
// Renames already made are counted from 0, so the first two are free and the third is the first to
// be priced.
constexpr std::int64_t kFreeRenames = 2;
constexpr std::size_t kMaxPlayerName = 12;
// Starting a content set's progress again: no table prices it.
constexpr std::int64_t kResetSchedulePrice = 100;

struct Sale {
    std::int64_t price = 0;
    const char* refusal = nullptr;  // set: nothing is sold
};

Reply Refused(const char* reason, std::int64_t player) { return Reply::No(reason, player); }

// Call this after the coins are spent and the purchase is stored, since the balance is read here.
// The entries of `more` are merged last and would replace a key of the same name.
Reply Paid(Connection& c, std::int64_t player, Json more = Json::object()) {
    Json reply = {{"success", true}, {"coin", CoinsOf(c, player)}};
    reply.update(more);
    return Reply::Ok(std::move(reply), player);
}

// A wood material or paper frame: only one sold for coins, at a price, not owned already.
Reply BuyStyle(Connection& c, const std::vector<StyleRow>& table, Owned which, const char* key, int index,
               std::int64_t player) {
    // The negative test has to come first: cast to an unsigned size, a negative index would turn
    // into a huge one.
    if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return Refused("no-such-item", player);
    const StyleRow& row = table[static_cast<std::size_t>(index)];
    // Types 2 and 3 are answered as owned without looking at the player's text. Of the others,
    // only type 1 with a cost can be bought.
    if (row.type == 2 || row.type == 3) return Refused("owned-already", player);
    if (row.type != 1 || !row.cost) return Refused("not-for-sale", player);
    std::string owned = OwnedText(c, player, which);
    if (Owns(owned, index)) return Refused("owned-already", player);
    // Payment is the last step that can refuse. Keep new checks above it, so that no refusal
    // follows coins already taken.
    if (!SpendCoins(c, player, *row.cost)) return Refused("not-enough-coins", player);
    owned = WithOwned(std::move(owned), index);
    SetOwnedText(c, player, which, owned);
    return Paid(c, player, {{key, owned}});
}

Reply BuyMap(Connection& c, const GameTables& tables, int set, int stageNumber, std::int64_t player) {
    if (set < 0 || set >= GameTables::kContentSets) return Refused("no-such-item", player);
    auto row = tables.stages[set].find(stageNumber);
    if (row == tables.stages[set].end()) return Refused("no-such-item", player);
    // The stage exists but has no price, which is a different answer from a stage number the set
    // does not have.
    if (!row->second) return Refused("not-for-sale", player);
    auto stage = ReadStage(StageOf(c, player));
    // A reference into `stage`: setting the digit through it changes the array that SetStage then
    // writes back whole.
    StageEntry& entry = stage[static_cast<std::size_t>(set)];
    // A star digit above 0 is an open blueprint: won with a star, or bought.
    if (StarDigit(entry, stageNumber) > 0) return Refused("owned-already", player);
    if (!SpendCoins(c, player, *row->second)) return Refused("not-enough-coins", player);
    // 1 is the lowest digit the test above counts as open. Stages with a higher digit were refused
    // there, so a purchase cannot lower a result already won.
    SetStarDigit(entry, stageNumber, 1);
    SetStage(c, player, stage);
    return Paid(c, player);
}

Reply BuyTemplate(Connection& c, const GameTables& tables, int id, std::int64_t player) {
    const TemplateRow* row = tables.TemplateOfId(id);
    if (!row) return Refused("no-such-item", player);
    // A template an achievement unlocks is not sold.
    if (!row->unlockAchievement.empty() || !row->unlockPrice) return Refused("not-for-sale", player);
    // Template ids count from 1 and places in the owned text from 0, so id 5 is place 4.
    const int place = id - 1;
    std::string owned = OwnedText(c, player, Owned::templates);
    if (Owns(owned, place)) return Refused("owned-already", player);
    if (!SpendCoins(c, player, *row->unlockPrice)) return Refused("not-enough-coins", player);
    owned = WithOwned(std::move(owned), place);
    SetOwnedText(c, player, Owned::templates, owned);
    return Paid(c, player, {{"templates", owned}});
}

Reply ResetSchedule(Connection& c, int set, std::int64_t player) {
    if (set < 0 || set >= GameTables::kContentSets) return Refused("no-such-item", player);
    if (!SpendCoins(c, player, kResetSchedulePrice)) return Refused("not-enough-coins", player);
    auto stage = ReadStage(StageOf(c, player));
    // Only this set's entry is cleared. The other sets were read with it and are written back
    // unchanged.
    stage[static_cast<std::size_t>(set)] = StageEntry{};
    SetStage(c, player, stage);
    return Paid(c, player, {{"section", SectionOf(stage)}});
}

Reply Rename(Connection& c, const BannedWords& words, const std::string& name, std::int64_t player) {
    // The empty length is ruled out before front() and back() are called below, as both need at
    // least one character.
    const auto length = PrintableLength(name);
    // ":" and "|" would break the grade texts that carry names.
    if (!length || *length == 0 || *length > kMaxPlayerName || name.find_first_of(":|") != std::string::npos ||
        name.front() == ' ' || name.back() == ' ' || words.Holds(name))
        return Refused("name-refused", player);
    std::int64_t renames = 0;
    std::string current;
    {
        auto q = c.Prepare("SELECT renames, name FROM players WHERE id = ?", player);
        if (q.Next()) {
            renames = q.Int(0);
            current = q.Text(1);
        }
    }
    // Tested before the price, so sending the present name neither costs coins nor uses up a free
    // rename.
    if (name == current) return Refused("same-name", player);
    // Once the free ones are used the price is the switch's value. The fallback of -1 marks a
    // missing price, which the next line turns into a refusal, while a price of 0 is allowed.
    const std::int64_t price = renames < kFreeRenames ? 0 : SwitchValue(c, kRenamePriceSwitch, -1);
    if (price < 0) return Refused("not-for-sale", player);
    if (!SpendCoins(c, player, price)) return Refused("not-enough-coins", player);
    c.Prepare("UPDATE players SET name = ?, renames = renames + 1 WHERE id = ?", name, player).Run();
    return Paid(c, player, {{"rename", renames + 1}});
}

Reply Exchange(Connection& c, std::int64_t expend, std::int64_t player) {
    const std::int64_t rate = SwitchValue(c, kWoodRateSwitch, 0);
    // This also keeps the remainder and the division below from dividing by zero.
    if (rate <= 0) return Refused("not-for-sale", player);
    // Coins are exchanged in whole units only: at a rate of 10, 30 coins give 3 wood and 25 are
    // refused with nothing spent.
    if (expend == 0 || expend % rate != 0) return Refused("not-whole-units", player);
    if (!SpendCoins(c, player, expend)) return Refused("not-enough-coins", player);
    EarnWood(c, player, expend / rate);
    return Paid(c, player);
}

}  // namespace

Reply CostCoin(Services& s, const RequestContext& r) {
    auto body = ReadBody<protocol::CostRequest>(r.body, "CostCoin");
    if (!body) return BadRequest();
    // What each type needs; a coin amount the client names is never below zero.
    const bool needsIndex = body->type == cost::kMap || body->type == cost::kTemplate ||
                            body->type == cost::kResetSchedule || body->type == cost::kMaterial ||
                            body->type == cost::kFrame;
    // Every optional field dereferenced in the switch below is proved present here, so a new type
    // needs its own condition as well as a case. Bounding the type also leaves kFrame as the one
    // value meant for the default branch.
    if (body->type < cost::kMap || body->type > cost::kFrame || (needsIndex && !body->index) ||
        (body->type == cost::kMap && !body->target) || (body->type == cost::kRename && !body->newName) ||
        (body->type == cost::kExchange && (!body->expend || *body->expend < 0)))
        return BadRequest();
    const std::int64_t player = *r.player;
    return s.db.Write([&](Connection& c) -> Reply {
        switch (body->type) {
            case cost::kMap: return BuyMap(c, s.tables, *body->target, *body->index, player);
            case cost::kTemplate: return BuyTemplate(c, s.tables, *body->index, player);
            case cost::kResetSchedule: return ResetSchedule(c, *body->index, player);
            case cost::kRename: return Rename(c, s.words, *body->newName, player);
            case cost::kExchange: return Exchange(c, *body->expend, player);
            // Materials and frames share BuyStyle; the text passed is the reply key under which
            // the updated ownership is returned.
            case cost::kMaterial: return BuyStyle(c, s.tables.materials, Owned::material, "material", *body->index, player);
            default: return BuyStyle(c, s.tables.frames, Owned::frame, "frame", *body->index, player);
        }
    });
}

}  // namespace server::handlers
