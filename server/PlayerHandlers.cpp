// The endpoints of a signed-in player: its data, its profile and progress, the server's time,
// another player's public profile, the binding of another platform's account.
#include <algorithm>

#include "engine/json/Record.h"
#include "engine/log/Log.h"
#include "protocol/GameRequests.h"
#include "protocol/Messages.h"
#include "server/Clock.h"
#include "server/Database.h"
#include "server/Handlers.h"
#include "server/Levels.h"
#include "server/Progress.h"
#include "server/Replies.h"
#include "server/Store.h"
#include "server/Tables.h"
#include "server/Words.h"

namespace server::handlers {
namespace {

namespace codes = protocol::codes;

constexpr int kHeads = 12;  // avatars 0 to 11
constexpr std::size_t kMostShownAchievements = 3;
constexpr std::size_t kMaxBindText = 64;
// Another player's profile shows no region: the server knows none.
constexpr const char* kNoRegion = "--";
// The coins of each star an official level gains for the first time.
constexpr std::int64_t kCoinsPerNewStar = 10;

// Empty text gives no parts, so an empty "achieve" means that nothing is shown. Empty parts inside
// the text are kept: "3--5" gives "3", "" and "5", and the middle one counts towards the limit.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    while (true) {
        const auto at = text.find(separator);
        parts.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return parts;
}

// Takes printable ASCII without the space. Bytes of 0x80 and above fail whether char is signed or
// not: they are either negative or too large.
bool IsShortPlainText(std::string_view text, std::size_t most) {
    return !text.empty() && text.size() <= most &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

// Merges the places the client reports into the stored progress. Since AdvanceSections never moves
// a section back, a client that is behind cannot undo progress; the reply carries the merged
// sections, from which it can catch up.
Reply UpdateChapter(Services& s, const RequestContext& r) {
    auto body = ReadBody<protocol::ChapterUpdateRequest>(r.body, "UpdatePlayer");
    auto places = body ? protocol::ParseSection(body->section) : std::nullopt;
    // Fewer places than content sets are accepted, and the sets without one keep their state. More
    // are refused, as they would belong to no set.
    if (!places || places->size() > GameTables::kContentSets) return BadRequest();
    const std::int64_t player = *r.player;
    return s.db.Write([&](Connection& c) {
        auto stage = ReadStage(StageOf(c, player));
        AdvanceSections(stage, *places);
        SetStage(c, player, stage);
        return Reply::Ok({{"success", true}, {"section", SectionOf(stage)}}, player);
    });
}

// Replaces title, stamp, head and shown achievements together, so the body has to carry all four.
// The checks come before the single UPDATE, and a refusal leaves the profile as it was.
Reply UpdateProfile(Services& s, const RequestContext& r) {
    auto body = ReadBody<protocol::ProfileUpdateRequest>(r.body, "UpdatePlayer");
    // A title or stamp of -1 stands for none and skips the ownership test below; lower values are
    // refused here.
    if (!body || body->head < 0 || body->head >= kHeads || body->title < -1 || body->stamp < -1) return BadRequest();
    const auto shown = Split(body->achieve, '-');
    if (shown.size() > kMostShownAchievements) return BadRequest();
    const std::int64_t player = *r.player;
    return s.db.Write([&](Connection& c) -> Reply {
        // Only what the player holds can be worn or shown.
        if (body->title >= 0 && !Owns(OwnedText(c, player, Owned::titles), body->title))
            return Reply::No("not-owned", player);
        if (body->stamp >= 0 && !Owns(OwnedText(c, player, Owned::stamps), body->stamp))
            return Reply::No("not-owned", player);
        for (const std::string& aid : shown) {
            // A row alone is not enough: an achievement still in progress has no completion time
            // and cannot be shown.
            auto q = c.Prepare("SELECT 1 FROM achievements WHERE player = ? AND aid = ? AND completed IS NOT NULL", player, aid);
            if (!q.Next()) return Reply::No("not-owned", player);
        }
        c.Prepare("UPDATE players SET title = ?, stamp = ?, head = ?, achieve = ? WHERE id = ?", body->title, body->stamp,
                  body->head, body->achieve, player)
            .Run();
        return Reply::Ok({{"success", true}}, player);
    });
}

}  // namespace

// The body is only checked for its form; the player comes from the request context, which must
// hold one. If that player has no row, the answer is the expired-session code.
Reply PlayerInit(Services& s, const RequestContext& r) {
    if (!ReadBody<protocol::PlayerInitRequest>(r.body, "PlayerInit")) return BadRequest();
    return s.db.Read([&](Connection& c) -> Reply {
        auto player = FindPlayer(c, *r.player);
        if (!player) return Reply::Refuse(codes::kSessionExpired);
        engine::Json reply = PlayerReply(c, *player);
        // Counts what the player published since the start of the day that holds the request's
        // time.
        reply["pubnum"] = PublishedSince(c, player->id, DayStart(r.now));
        return Reply::Ok(std::move(reply), player->id);
    });
}

// A body that holds "section" is treated as chapter progress even when it carries profile fields
// as well.
Reply UpdatePlayer(Services& s, const RequestContext& r) {
    // Two bodies share the path: the chapter progress has "section", the profile has not.
    return r.body.contains("section") ? UpdateChapter(s, r) : UpdateProfile(s, r);
}

// Records the result of an official level and pays for the stars that are new. The sections
// advance in the same Write, so progress, stars and coins are changed together.
Reply PassCraft(Services& s, const RequestContext& r) {
    auto body = ReadBody<protocol::PassCraftRequest>(r.body, "PassCraft");
    auto places = body ? protocol::ParseSection(body->section) : std::nullopt;
    // The order matters: `target` must be known to be in range before it picks a stage table, and
    // `body` is tested first through `places`, which is empty without it.
    if (!places || places->size() > GameTables::kContentSets || body->target < 0 ||
        body->target >= GameTables::kContentSets || body->status < 0 || body->status > 4 ||
        !s.tables.stages[body->target].contains(body->index))
        return BadRequest();
    const std::int64_t player = *r.player;
    return s.db.Write([&](Connection& c) {
        auto stage = ReadStage(StageOf(c, player));
        AdvanceSections(stage, *places);
        // A reference, so the digit set below lands in `stage` and is stored by SetStage.
        // ReadStage returns an entry for each content set, which makes the checked `target` a
        // valid index.
        StageEntry& set = stage[static_cast<std::size_t>(body->target)];
        const int before = StarDigit(set, body->index);
        // The better result is kept, so a poorer replay changes nothing and the reply gives the
        // stored digit, not the one sent.
        const int after = std::max(before, body->status);
        SetStarDigit(set, body->index, after);
        // A digit is one more than its stars, and both 0 and 1 mean none. Going from 2 to 4 adds 3
        // - 1 = 2 stars, or 20 coins. Going from 0 to 1 adds nothing, and when both are 0 the
        // outer max turns -1 into 0. A repeat of the same result pays nothing.
        const std::int64_t added = kCoinsPerNewStar * std::max(0, (after - 1) - std::max(0, before - 1));
        SetStage(c, player, stage);
        EarnCoins(c, player, added);
        // The balance is read after EarnCoins, so "coin" already includes the reward.
        return Reply::Ok({{"success", true},
                          {"coin", CoinsOf(c, player)},
                          {"add", added},
                          {"section", SectionOf(stage)},
                          {"index", body->index},
                          {"status", after}},
                         player);
    });
}

// Needs no database: the time is the one the request carries, put into text.
Reply ServerTime(Services&, const RequestContext& r) {
    if (!ReadBody<protocol::PlayerRequest>(r.body, "ServerTime")) return BadRequest();
    return Reply::Ok({{"success", true}, {"time", DateTimeText(r.now)}}, r.player);
}

// Serves both the player's own profile and that of others: `uid` says whose is wanted, `r.player`
// says who asks. An unknown `uid` is an ordinary negative reply, unlike in PlayerInit, where the
// missing player is the one asking.
Reply PlayerInfo(Services& s, const RequestContext& r) {
    auto body = ReadBody<protocol::PlayerRequest>(r.body, "PlayerInfo");
    if (!body) return BadRequest();
    return s.db.Read([&](Connection& c) -> Reply {
        auto p = FindPlayer(c, body->uid);
        if (!p) return Reply::No("no-such-player", r.player);
        protocol::PlayerProfile profile;
        profile.id = static_cast<int>(p->id);
        profile.name = p->name;
        profile.adress = kNoRegion;
        profile.head = static_cast<int>(p->head);
        profile.title = static_cast<int>(p->title);
        profile.titles = p->titles;
        profile.stamp = static_cast<int>(p->stamp);
        profile.stamps = p->stamps;
        profile.achieve = p->achieve;
        profile.frame = p->frame;
        profile.material = p->material;
        profile.small = static_cast<int>(p->small);
        profile.pub = static_cast<int>(p->pub);
        profile.pass = static_cast<int>(p->pass);
        profile.challenge = static_cast<int>(p->challenge);
        profile.win = static_cast<int>(p->win);
        profile.top = static_cast<int>(p->top);
        engine::Json data = engine::ToJson(profile);
        // One's own balance is one's own to see; another player's is not shown.
        if (p->id == *r.player) data["coin"] = p->coin;
        return Reply::Ok({{"success", true}, {"data", std::move(data)}}, r.player);
    });
}

// Ties an outside account, named by `atype` and `code`, to the player. The three outcomes all
// reply with success and differ in "msg", so a client has to read that field.
Reply BindThirdParty(Services& s, const RequestContext& r) {
    auto body = ReadBody<protocol::BindRequest>(r.body, "BindThirdParty");
    if (!body || !IsShortPlainText(body->code, kMaxBindText) || !IsShortPlainText(body->atype, kMaxBindText))
        return BadRequest();
    const std::int64_t player = *r.player;
    return s.db.Write([&](Connection& c) {
        // The inner block ends the query before the statements below change the same table.
        std::optional<std::int64_t> holder;
        {
            auto q = c.Prepare("SELECT player FROM binds WHERE atype = ? AND code = ?", body->atype, body->code);
            if (q.Next()) holder = q.Int(0);
        }
        int msg = protocol::bind::kBound;
        // An empty `holder` is unequal to any player, so an unbound account passes both tests and
        // reaches the last branch.
        if (holder == player) {
            msg = protocol::bind::kAlreadyBound;
        } else if (holder) {
            // An account held by someone else stays with its holder, and the player's own binding
            // is kept too.
            msg = protocol::bind::kOtherPlayer;
        } else {
            // One account of each platform: binding another replaces the one before.
            c.Prepare("DELETE FROM binds WHERE player = ? AND atype = ?", player, body->atype).Run();
            c.Prepare("INSERT INTO binds (atype, code, player) VALUES (?, ?, ?)", body->atype, body->code, player).Run();
        }
        return Reply::Ok({{"success", true}, {"msg", msg}}, player);
    });
}

}  // namespace server::handlers
