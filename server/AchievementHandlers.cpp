// The achievement endpoints: progress reported by the client, the list, the reward.
#include <algorithm>

#include "engine/json/Record.h"
#include "protocol/GameRequests.h"
#include "server/Achievements.h"
#include "server/Clock.h"
#include "server/Database.h"
#include "server/Handlers.h"
#include "server/Rewards.h"
#include "server/Tables.h"

namespace server {
namespace {

// ReadRow reads these columns by position, 0 to 7, so a change of order or number here must be
// made there too. The trailing space lets callers append "AND aid = ?" or "ORDER BY id" directly,
// and the player is bound first.
constexpr std::string_view kRowSelect =
    "SELECT id, aid, player, step, total, focus, completed, awarded FROM achievements WHERE player = ? ";

protocol::AchievementRow ReadRow(const Query& q) {
    protocol::AchievementRow row;
    row.id = static_cast<int>(q.Int(0));
    row.aid = q.Text(1);
    row.uid = static_cast<int>(q.Int(2));
    row.step = static_cast<int>(q.Int(3));
    row.total = static_cast<int>(q.Int(4));
    row.isfocus = q.Int(5) != 0;
    // completed and awarded hold times and are null until the event happens, so both flags come
    // from the null test and not from the value.
    row.iscomplete = !q.IsNull(6);
    row.isaward = !q.IsNull(7);
    // The row's time is the moment of completion, as local date text; an achievement still in
    // progress carries an empty string.
    row.time = q.IsNull(6) ? "" : DateTimeText(q.Int(6));
    return row;
}

}  // namespace

engine::Json AchievementsJson(Connection& c, std::int64_t player) {
    engine::Json rows = engine::Json::array();
    auto q = c.Prepare(std::string(kRowSelect) + "ORDER BY id", player);
    while (q.Next()) rows.push_back(engine::ToJson(ReadRow(q)));
    return rows;
}

// Runs one query per id, which is what keeps the caller's order. The upsert in UploadAchievements
// keys rows on (player, aid), so one step of the query is enough for each id.
engine::Json AchievementsJson(Connection& c, std::int64_t player, const std::vector<std::string>& aids) {
    engine::Json rows = engine::Json::array();
    for (const std::string& aid : aids) {
        auto q = c.Prepare(std::string(kRowSelect) + "AND aid = ?", player, aid);
        if (q.Next()) rows.push_back(engine::ToJson(ReadRow(q)));
    }
    return rows;
}

namespace handlers {

Reply UploadAchievements(Services& s, const RequestContext& r) {
    std::vector<protocol::AchievementUpload> uploads;
    // Every element is parsed before the write begins, so a single malformed one refuses the whole
    // upload with nothing stored.
    for (const engine::Json& element : r.body) {
        auto upload = ReadBody<protocol::AchievementUpload>(element, "UploadAchievements");
        if (!upload) return BadRequest();
        uploads.push_back(std::move(*upload));
    }
    const std::int64_t player = *r.player;
    return s.db.Write([&](Connection& c) {
        std::vector<std::string> taken;
        // Uploads are applied in the order given: when an id comes twice and is not yet complete,
        // the later step replaces the earlier one.
        for (const auto& u : uploads) {
            auto rule = s.tables.achievements.find(u.aid);
            if (rule == s.tables.achievements.end()) {
                engine::Log("[UploadAchievements] an achievement the table does not have is left out");
                continue;
            }
            const std::int64_t total = rule->second.total;
            // The stored step stays within 0 and the total. With a total of 10, a report of 12 is
            // stored as 10 and sets the completion time, and -3 is stored as 0. If 4 is reported
            // after completion, the stored completion time is not null, so the step stays at 10
            // and the first time is kept.
            const std::int64_t step = std::clamp<std::int64_t>(u.step, 0, total);
            // Complete once, complete for good: a later lower step does not undo it.
            c.Prepare("INSERT INTO achievements (player, aid, step, total, focus, completed) VALUES (?, ?, ?, ?, ?, ?) "
                      "ON CONFLICT (player, aid) DO UPDATE SET "
                      "step = CASE WHEN completed IS NULL THEN excluded.step ELSE total END, "
                      "total = excluded.total, focus = excluded.focus, "
                      "completed = COALESCE(completed, excluded.completed)",
                      player, u.aid, step, total, u.isfocus ? 1 : 0,
                      step >= total ? std::optional<std::int64_t>(r.now) : std::nullopt)
                .Run();
            // Each id is kept once, in order of first appearance, so an id uploaded twice still
            // gives one row in the reply. Ids the table lacks never get here.
            if (std::find(taken.begin(), taken.end(), u.aid) == taken.end()) taken.push_back(u.aid);
        }
        // The rows are read back on the same connection after the upserts, so the client sees the
        // bounded and kept values rather than the ones it sent.
        return Reply::Ok({{"success", true}, {"achieves", AchievementsJson(c, player, taken)}}, player);
    });
}

Reply GetAchievements(Services& s, const RequestContext& r) {
    if (!ReadBody<protocol::PlayerRequest>(r.body, "GetAchievements")) return BadRequest();
    return s.db.Read(
        [&](Connection& c) { return Reply::Ok({{"success", true}, {"data", AchievementsJson(c, *r.player)}}, r.player); });
}

Reply AchievementReward(Services& s, const RequestContext& r) {
    auto body = ReadBody<protocol::AwardRequest>(r.body, "AchievementReward");
    if (!body) return BadRequest();
    // The rewards come from this table entry; the request only names the achievement.
    auto rule = s.tables.achievements.find(body->aid);
    if (rule == s.tables.achievements.end()) return Reply::No("no-such-achievement", r.player);
    const std::int64_t player = *r.player;
    return s.db.Write([&](Connection& c) -> Reply {
        // Completion is the server's record of it, checked before anything is given.
        bool complete = false, awarded = false;
        {
            auto q = c.Prepare("SELECT completed, awarded FROM achievements WHERE player = ? AND aid = ?", player, body->aid);
            // With no row both flags stay false, so an achievement never reported is answered
            // "not-complete" like an unfinished one.
            if (q.Next()) {
                complete = !q.IsNull(0);
                awarded = !q.IsNull(1);
            }
        }
        if (!complete) return Reply::No("not-complete", player);
        if (awarded) return Reply::No("claimed-already", player);
        // The award time is what later claims are refused by. It is set in the same write as the
        // grant, so the two belong together.
        c.Prepare("UPDATE achievements SET awarded = ? WHERE player = ? AND aid = ? AND awarded IS NULL", r.now, player,
                  body->aid)
            .Run();
        GrantRewards(c, s.tables, player, rule->second.rewards);
        engine::Json reply = {{"success", true}};
        // The holdings are read after the grant so that the reply already includes the rewards.
        reply.update(HoldingsReply(c, player));
        return Reply::Ok(std::move(reply), player);
    });
}

}  // namespace handlers
}  // namespace server
