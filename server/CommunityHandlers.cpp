// The community's endpoints: the lists of levels, the collection, the rankings.
#include <limits>

#include "protocol/GameRequests.h"
#include "server/Database.h"
#include "server/Handlers.h"
#include "server/Levels.h"

namespace server::handlers {
namespace {

constexpr std::size_t kMostRecentLevels = 3;

// The recommended, hot and new lists differ only in the tag and the kind, so validation and the
// shape of the reply are shared here.
Reply List(Services& s, const RequestContext& r, std::string_view tag, ListKind kind) {
    auto body = ReadBody<protocol::PageRequest>(r.body, tag);
    // Pages count from 1. A missing startid is accepted and passed on as 0, while a negative one
    // is refused.
    if (!body || body->page < 1 || (body->startid && *body->startid < 0)) return BadRequest();
    return s.db.Read([&](Connection& c) {
        LevelPage page = ListLevels(c, kind, body->page, body->startid.value_or(0), r.now);
        return Reply::Ok({{"success", true}, {"data", RowsJson(c, page.levels)}, {"totalpage", page.totalPages}}, r.player);
    });
}

// The start of a ranking's period, from its "index".
std::optional<std::int64_t> PeriodStart(int index, std::int64_t now) {
    switch (index) {
        // The smallest possible second, so that no time lies before the start and the period has
        // no lower bound.
        case protocol::period::kAll: return std::numeric_limits<std::int64_t>::min();
        // The week and the day are rolling windows that end now, not calendar periods: the week
        // begins exactly 604800 seconds ago, at whatever hour that was.
        case protocol::period::kWeek: return now - 7 * 24 * 3600;
        case protocol::period::kDay: return now - 24 * 3600;
        default: return std::nullopt;
    }
}

// The rankings share the parsing and the period; the function passed as `rank` does the query,
// given the connection and the first second that counts.
Reply Ranking(Services& s, const RequestContext& r, std::string_view tag, engine::Json (*rank)(Connection&, std::int64_t)) {
    auto body = ReadBody<protocol::RankRequest>(r.body, tag);
    // An unreadable body and an unknown index both leave `since` empty, so the one test below
    // refuses both.
    auto since = body ? PeriodStart(body->index, r.now) : std::nullopt;
    if (!since) return BadRequest();
    return s.db.Read([&](Connection& c) { return Reply::Ok({{"success", true}, {"data", rank(c, *since)}}, r.player); });
}

// `select` is called with the connection and the player's id, and its result goes straight to
// RowsJson; any callable of that shape will do.
template <class Select>
Reply PlayersLevels(Services& s, const RequestContext& r, std::string_view tag, Select select) {
    if (!ReadBody<protocol::PlayerRequest>(r.body, tag)) return BadRequest();
    return s.db.Read(
        [&](Connection& c) { return Reply::Ok({{"success", true}, {"data", RowsJson(c, select(c, *r.player))}}, r.player); });
}

}  // namespace

Reply PublishedLevels(Services& s, const RequestContext& r) {
    return PlayersLevels(s, r, "PublishedLevels", &PublishedBy);
}

Reply CollectedLevels(Services& s, const RequestContext& r) {
    return PlayersLevels(s, r, "CollectedLevels", &CollectedBy);
}

Reply RecommendLevels(Services& s, const RequestContext& r) { return List(s, r, "RecommendLevels", ListKind::recommend); }
Reply HotLevels(Services& s, const RequestContext& r) { return List(s, r, "HotLevels", ListKind::hot); }
Reply NewLevels(Services& s, const RequestContext& r) { return List(s, r, "NewLevels", ListKind::newest); }

Reply LastLevels(Services& s, const RequestContext& r) {
    auto body = ReadBody<protocol::LastLevelsRequest>(r.body, "LastLevels");
    // Up to three ids are accepted, and an empty list is a valid request.
    if (!body || body->levels.size() > kMostRecentLevels) return BadRequest();
    return s.db.Read([&](Connection& c) {
        return Reply::Ok({{"success", true}, {"data", RowsJson(c, LevelsById(c, body->levels))}}, r.player);
    });
}

Reply CollectLevel(Services& s, const RequestContext& r) {
    auto body = ReadBody<protocol::LevelRefRequest>(r.body, "CollectLevel");
    if (!body) return BadRequest();
    const std::int64_t player = *r.player;
    return s.db.Write([&](Connection& c) -> Reply {
        auto level = FindLevel(c, body->lid);
        // A refusal comes back as a finished reply and is sent as it is. The use of level->id
        // below relies on this test having stopped a level that was not found.
        if (auto no = RefuseUnlisted(level, player)) return *no;
        // A level already in the collection makes the insert do nothing, so the change count is 0
        // and the player is told so. This needs a unique key over player and level, and the count
        // must be read before any other statement changes it.
        c.Prepare("INSERT OR IGNORE INTO collections (player, level, at) VALUES (?, ?, ?)", player, level->id, r.now).Run();
        if (c.Changes() != 1) return Reply::No("collected-already", player);
        return Reply::Ok({{"success", true}}, player);
    });
}

Reply UncollectLevel(Services& s, const RequestContext& r) {
    auto body = ReadBody<protocol::LevelRefRequest>(r.body, "UncollectLevel");
    if (!body) return BadRequest();
    const std::int64_t player = *r.player;
    return s.db.Write([&](Connection& c) -> Reply {
        // A removed level may still leave the collection.
        c.Prepare("DELETE FROM collections WHERE player = ? AND level = ?", player, body->lid).Run();
        // No row deleted means the level was not in this player's collection; the level itself is
        // not looked up.
        if (c.Changes() != 1) return Reply::No("not-collected", player);
        return Reply::Ok({{"success", true}}, player);
    });
}

Reply PopularRank(Services& s, const RequestContext& r) { return Ranking(s, r, "PopularRank", &PopularRanking); }
Reply HardRank(Services& s, const RequestContext& r) { return Ranking(s, r, "HardRank", &HardRanking); }
Reply StrengthRank(Services& s, const RequestContext& r) { return Ranking(s, r, "StrengthRank", &StrengthRanking); }

}  // namespace server::handlers
