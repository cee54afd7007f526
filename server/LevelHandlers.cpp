// The endpoints of one published level: publishing it, reading it, removing it, playing it.
#include <algorithm>
#include <limits>

#include "engine/json/JsonText.h"
#include "protocol/GameRequests.h"
#include "protocol/ObjectStore.h"
#include "server/Clock.h"
#include "server/Database.h"
#include "server/Handlers.h"
#include "server/Levels.h"
#include "server/ObjectStore.h"
#include "server/Progress.h"
#include "server/ServerConfig.h"
#include "server/Store.h"
#include "server/Tables.h"
#include "server/Words.h"

namespace server::handlers {
namespace {

namespace codes = protocol::codes;
using engine::Json;

constexpr std::size_t kMaxLevelName = 16;
constexpr const char* kMostPublishesSwitch = "4";
constexpr const char* kMostRewardsSwitch = "21";

// Takes exactly 32 characters, digits and lower-case a to f; upper-case hex is refused.
bool IsMd5(std::string_view text) {
    return text.size() == 32 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A style the player may put on a level: one that everyone owns, or one bought.
bool MayUse(const std::vector<StyleRow>& table, const std::string& owned, int index) {
    // The index comes from the request, so it is checked against both ends of the table before it
    // is used. The negative test comes first, because the cast would turn -1 into a huge number.
    if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return false;
    const int type = table[static_cast<std::size_t>(index)].type;
    return type == 2 || type == 3 || Owns(owned, index);
}

// Returns a pointer into the request's own parts, valid as long as the request is; null when no
// part has that name.
const UploadPart* Part(const RequestContext& r, std::string_view name) {
    for (const UploadPart& p : r.parts)
        if (p.name == name) return &p;
    return nullptr;
}

// The level record inside an uploaded level file, when it is one.
std::optional<Json> LevelRecordOf(std::string_view file, std::string_view fixedKey) {
    // Gives none for each way of failing: text that does not decipher under the key, text that is
    // not JSON, or JSON that is not an object. Callers can therefore look up members in the result
    // without a further check.
    auto text = protocol::DecipherLevelFile(file, fixedKey);
    if (!text) return std::nullopt;
    std::string why;
    auto json = engine::ParseJsonText(*text, why);
    if (!json || !json->is_object()) return std::nullopt;
    return json;
}

}  // namespace

// Checks run from cheap to costly: the form's shape and sizes, then the contents of the two files,
// then the name and template, and only then the database. Malformed input gets an error code,
// while a broken game rule gets Reply::No, which the screen can explain. Nothing is written until
// every check has passed.
Reply PublishLevel(Services& s, const RequestContext& r) {
    auto record = ReadBody<protocol::PublishRecord>(r.body, "PublishLevel");
    const UploadPart* config = Part(r, protocol::upload::kConfigPart);
    const UploadPart* picture = Part(r, protocol::upload::kPicturePart);
    if (!record || !config || !picture) return BadRequest();
    // Sizes are tested before the level file is deciphered and parsed, so an oversized part costs
    // no such work.
    if (config->bytes.size() > static_cast<std::size_t>(s.config.settings.maxLevelFileBytes) ||
        picture->bytes.size() > static_cast<std::size_t>(s.config.settings.maxPictureBytes))
        return Reply::Refuse(codes::kBodyTooLarge);
    auto level = LevelRecordOf(config->bytes, s.config.protocol.requestKey);
    if (!level) {
        engine::Log("[PublishLevel] the level file is not a level record under the fixed key");
        return BadRequest();
    }
    // A level file without "Index" is accepted. When it is there, it must equal the record's
    // template as a JSON value, so a number does not match a string with the same digits.
    if (auto index = level->find("Index"); index != level->end() && *index != Json(record->templateId)) {
        engine::Log("[PublishLevel] the record's template is not the level file's");
        return BadRequest();
    }
    if (!LooksLikePng(picture->bytes)) {
        engine::Log("[PublishLevel] the picture is not a PNG");
        return BadRequest();
    }
    if (!IsMd5(record->md5)) return BadRequest();
    // A name for which PrintableLength gives no length is refused along with an empty one, one
    // over 16, and one that holds a banned word.
    const auto nameLength = PrintableLength(record->name);
    if (!nameLength || *nameLength == 0 || *nameLength > kMaxLevelName || s.words.Holds(record->name))
        return Reply::No("name-refused", r.player);
    if (!s.tables.TemplateOfType(record->templateId)) return Reply::No("no-such-template", r.player);

    // The table gives a session endpoint its player, so the optional is read without a test; the
    // handler must not be listed as an open endpoint.
    const std::int64_t player = *r.player;
    return s.db.Write([&](Connection& c) -> Reply {
        if (!MayUse(s.tables.frames, OwnedText(c, player, Owned::frame), record->frame) ||
            !MayUse(s.tables.materials, OwnedText(c, player, Owned::material), record->mat))
            return Reply::No("style-not-owned", player);
        const std::int64_t today = DayStart(r.now);
        // The count is of levels already made today, hence >=: with a limit of 5, the fifth
        // publish sees 4 and passes, the sixth sees 5 and is refused.
        if (PublishedSince(c, player, today) >= SwitchValue(c, kMostPublishesSwitch))
            return Reply::No("daily-limit", player);
        // Id 0 asks InsertLevel to choose the next free id.
        NewLevel made{0, player, record->name, record->templateId, record->md5, record->frame, record->mat, r.now, false};
        const std::int64_t id = InsertLevel(c, made);
        // The files are stored under paths made from the new id, so the insert has to come first.
        PutFile(c, LevelFilePath(id), kLevelFileType, config->bytes);
        PutFile(c, LevelPicturePath(id), kPictureType, picture->bytes);
        // `pub` is counted afresh from the listed levels instead of being raised by one, so it
        // cannot drift from the table. DeleteLevel uses the same statement.
        c.Prepare("UPDATE players SET pub = (SELECT COUNT(*) FROM levels WHERE creator = ? AND status = 1) WHERE id = ?",
                  player, player)
            .Run();
        // Read after the insert, so "templatenum" and "daily" already include this level.
        return Reply::Ok({{"success", true},
                          {"templatenum", TemplatesPublished(c, player)},
                          {"level", RowJson(c, *FindLevel(c, id))},
                          {"daily", PublishedSince(c, player, today)},
                          {"coin", CoinsOf(c, player)}},
                         player);
    });
}

// Does not ask whether the level is listed: a removed one is still returned, with its status in
// the row. Only an id without a row is refused.
Reply LevelOne(Services& s, const RequestContext& r) {
    auto body = ReadBody<protocol::LevelRequest>(r.body, "LevelOne");
    if (!body) return BadRequest();
    return s.db.Read([&](Connection& c) -> Reply {
        auto level = FindLevel(c, body->id);
        if (!level) return Reply::No("no-such-level", r.player);
        return Reply::Ok({{"success", true}, {"data", RowJson(c, *level)}}, r.player);
    });
}

// Removal keeps the row and its plays and sets the status to 0; only the two stored files are
// dropped. The level then leaves the published lists, while its id stays taken and still counts
// towards the creator's publishes of that day.
Reply DeleteLevel(Services& s, const RequestContext& r) {
    auto body = ReadBody<protocol::LevelRequest>(r.body, "DeleteLevel");
    if (!body) return BadRequest();
    const std::int64_t player = *r.player;
    return s.db.Write([&](Connection& c) -> Reply {
        auto level = FindLevel(c, body->id);
        if (!level) return Reply::No("no-such-level", player);
        if (level->creator != player) return Reply::No("not-yours", player);
        if (!level->listed()) return Reply::No("removed", player);
        // The player in first place loses that place with the level, so their `top` has to be
        // counted again below.
        const auto best = BestPlayer(c, level->id);
        c.Prepare("UPDATE levels SET status = 0 WHERE id = ?", level->id).Run();
        DropFile(c, LevelFilePath(level->id));
        DropFile(c, LevelPicturePath(level->id));
        c.Prepare("UPDATE players SET pub = (SELECT COUNT(*) FROM levels WHERE creator = ? AND status = 1) WHERE id = ?",
                  player, player)
            .Run();
        // Must follow the status update: RecountTop counts listed levels only, and run earlier it
        // would still include this one.
        if (best) RecountTop(c, *best);
        return Reply::Ok({{"success", true}}, player);
    });
}

// Opens a try that PassLevel later closes. Starting again without passing leaves the single row
// for this level and player open, so several starts still allow only one pass report.
Reply ChallengeLevel(Services& s, const RequestContext& r) {
    auto body = ReadBody<protocol::LevelRequest>(r.body, "ChallengeLevel");
    if (!body) return BadRequest();
    const std::int64_t player = *r.player;
    return s.db.Write([&](Connection& c) -> Reply {
        auto level = FindLevel(c, body->id);
        if (auto no = RefuseUnlisted(level, player)) return *no;
        // On a repeated start only last_try and open change; first_try, the pass time and the best
        // step of the earlier tries are kept.
        c.Prepare("INSERT INTO plays (level, player, first_try, last_try, open) VALUES (?, ?, ?, ?, 1) "
                  "ON CONFLICT (level, player) DO UPDATE SET last_try = excluded.last_try, open = 1",
                  level->id, player, r.now, r.now)
            .Run();
        // Counts every start, unlike a level's `dare`, which counts each player once.
        c.Prepare("UPDATE players SET challenge = challenge + 1 WHERE id = ?", player).Run();
        return Reply::Ok({{"success", true}, {"data", {{"thumbup", Liked(c, level->id, player) ? 1 : 0}}}}, player);
    });
}

// Works on the state before the pass and writes the new one after: `first`, `better` and the old
// first place are all read before the updates that would change them. The reply is then read back,
// so its figures include this pass, its reward and its like.
Reply PassLevel(Services& s, const RequestContext& r) {
    auto body = ReadBody<protocol::PassRequest>(r.body, "PassLevel");
    if (!body || body->step < 1) return BadRequest();
    const std::int64_t player = *r.player;
    return s.db.Write([&](Connection& c) -> Reply {
        auto level = FindLevel(c, body->id);
        if (auto no = RefuseUnlisted(level, player)) return *no;
        // One pass report closes one start: a pass cannot be reported twice for one play.
        auto play = FindPlay(c, level->id, player);
        if (!play || !play->open) return Reply::No("no-open-try", player);
        const bool first = !play->passed;
        // Only a strictly lower step count is better. With a best of 12, a report of 9 replaces
        // it; another 12 does not, so best_at keeps the earlier time, which decides ties in the
        // ranking.
        const bool better = !play->bestStep || body->step < *play->bestStep;
        const auto bestBefore = BestPlayer(c, level->id);
        // COALESCE keeps the time of the first pass, while last_pass moves on each time. Clearing
        // `open` is what makes a second report for the same start fail the test above.
        c.Prepare("UPDATE plays SET open = 0, last_pass = ?, passed = COALESCE(passed, ?) WHERE level = ? AND player = ?",
                  r.now, r.now, level->id, player)
            .Run();
        if (better)
            c.Prepare("UPDATE plays SET best_step = ?, best_at = ? WHERE level = ? AND player = ?", body->step, r.now,
                      level->id, player)
                .Run();
        // `win` grows with every pass, `pass` only with the first pass of a level.
        c.Prepare("UPDATE players SET win = win + 1, pass = pass + ? WHERE id = ?", first ? 1 : 0, player).Run();

        // The first pass of another player's level earns its template's reward, a few times a day.
        const std::int64_t today = DayStart(r.now);
        // May be null when the tables hold no template of that type; the pass then counts, without
        // a reward.
        const TemplateRow* templateRow = s.tables.TemplateOfType(level->templateId);
        if (first && level->creator != player && templateRow && templateRow->firstPassReward > 0 &&
            RewardsSince(c, player, today) < SwitchValue(c, kMostRewardsSwitch)) {
            // The reward is tied to the first pass: if the daily limit is used up at that moment,
            // a later pass of this level does not earn it either. `rewarded` is the time
            // RewardsSince counts, so it must be set whenever coins are given.
            EarnCoins(c, player, templateRow->firstPassReward);
            c.Prepare("UPDATE plays SET rewarded = ? WHERE level = ? AND player = ?", r.now, level->id, player).Run();
        }
        // A like given earlier stays as it is: AddLike ignores the repeat, and a false `islike`
        // takes nothing away.
        if (body->islike) AddLike(c, level->id, player, r.now);
        // First place may have changed hands, so both sides are recounted. If A led with 10 steps
        // and this player passes with 8, this player's `top` rises by one and A's falls by one.
        // When the player led already, one recount is enough.
        RecountTop(c, player);
        if (bestBefore && *bestBefore != player) RecountTop(c, *bestBefore);

        auto after = FindPlay(c, level->id, player);
        return Reply::Ok({{"success", true},
                          {"level", RowJson(c, *FindLevel(c, level->id))},
                          {"num", RewardsSince(c, player, today)},
                          {"coin", CoinsOf(c, player)},
                          {"beststep", after && after->bestStep ? *after->bestStep : body->step}},
                         player);
    });
}

// A step of 0 means no pass yet, since PassLevel accepts no step below 1. A removed level can
// still be asked about; only an unknown id is refused.
Reply MyGrade(Services& s, const RequestContext& r) {
    auto body = ReadBody<protocol::LevelRefRequest>(r.body, "MyGrade");
    if (!body) return BadRequest();
    const std::int64_t player = *r.player;
    return s.db.Read([&](Connection& c) -> Reply {
        auto level = FindLevel(c, body->lid);
        if (!level) return Reply::No("no-such-level", player);
        auto play = FindPlay(c, level->id, player);
        return Reply::Ok({{"success", true},
                          {"step", play && play->bestStep ? *play->bestStep : 0},
                          {"like", Liked(c, level->id, player) ? 1 : 0},
                          {"num", RewardsSince(c, player, DayStart(r.now))}},
                         player);
    });
}

// Needs no play of the level, only that it is listed. A second like is told apart by AddLike
// returning false, and nothing changes.
Reply PraiseLevel(Services& s, const RequestContext& r) {
    auto body = ReadBody<protocol::LevelRefRequest>(r.body, "PraiseLevel");
    if (!body) return BadRequest();
    const std::int64_t player = *r.player;
    return s.db.Write([&](Connection& c) -> Reply {
        auto level = FindLevel(c, body->lid);
        if (auto no = RefuseUnlisted(level, player)) return *no;
        if (!AddLike(c, level->id, player, r.now)) return Reply::No("liked-already", player);
        return Reply::Ok({{"success", true}}, player);
    });
}

}  // namespace server::handlers
