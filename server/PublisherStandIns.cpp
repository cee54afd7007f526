/*
 * Answers the login and logout reports and the text check. Each handler first refuses what is not
 * for this game, then what carries a wrong token, and the two reports then refuse an unknown
 * player. Login and logout work on the same play_periods rows: a login closes what is open and
 * starts a new period, a logout closes it, and the next login sums the day's periods to tell a
 * limited player what is left. Each report reads and writes within one transaction.
 */
#include "server/PublisherStandIns.h"

#include <algorithm>

#include "engine/crypto/Hmac.h"
#include "engine/json/JsonText.h"
#include "engine/log/Log.h"
#include "protocol/Messages.h"
#include "server/Clock.h"
#include "server/Database.h"
#include "server/ServerConfig.h"
#include "server/Store.h"
#include "server/Words.h"

namespace server {
namespace {

namespace status = protocol::service_status;
using engine::Json;

// What an adult is told: a whole day, since nothing limits it.
constexpr std::int64_t kUnlimitedSeconds = 24 * 3600;

Json Answer(Json data) { return {{"status", status::kTaken}, {"data", std::move(data)}}; }

Json Refusal(int code, std::string_view why, std::string_view message) {
    engine::Log("[PublisherServices] refused: " + std::string(why));
    return {{"status", code}, {"message", std::string(message)}};
}

// The comparison does not stop at the first differing byte, so its duration does not tell how much
// of a token matched.
bool SameText(std::string_view a, std::string_view b) { return engine::ConstantTimeEqual(engine::AsBytes(a), engine::AsBytes(b)); }

// The seconds of play in the periods of the player that lie in [since, now]. A period counts
// within the day it began only: one that no report ended (the game was killed) would otherwise
// spend the next day's time while nobody plays.
std::int64_t PlayedSince(Connection& c, std::int64_t player, std::int64_t since, std::int64_t now) {
    // An open period counts as ended at `now`, for this filter and for the sum below; one that
    // ended at or before `since` is left out.
    auto q = c.Prepare("SELECT started, ended FROM play_periods WHERE player = ? AND COALESCE(ended, ?) > ?", player, now,
                       since);
    std::int64_t played = 0;
    while (q.Next()) {
        const std::int64_t started = q.Int(0);
        // 36 hours after a day's start lies well inside the next day, even when a day has 23 or 25
        // hours, so the outer DayStart gives the next midnight.
        const std::int64_t dayEnd = DayStart(DayStart(started) + 36 * 3600);
        const std::int64_t start = std::max(started, since);
        const std::int64_t end = std::min({q.IsNull(1) ? now : q.Int(1), now, dayEnd});
        // A period from 23:00 yesterday to 01:00 today, asked about since midnight, starts and
        // ends at midnight after the clamps and adds nothing.
        if (end > start) played += end - start;
    }
    return played;
}

// Empty both when the text is no player id and when no such player is stored.
std::optional<std::int64_t> ReportedPlayer(Connection& c, const std::string& gid) {
    auto id = protocol::PlayerIdOf(Json(gid));
    if (!id || !FindPlayer(c, *id)) return std::nullopt;
    return id;
}

}  // namespace

Json WallowLogin(Services& s, const protocol::WallowLoginReport& report, std::int64_t now) {
    if (report.game != s.config.settings.game || report.company != protocol::kReportCompany)
        return Refusal(status::kBadRequest, "a login report of another game", "The report is not for this game.");
    if (!SameText(report.token, protocol::WallowLoginToken(report, s.config.publisher.reportKey)))
        return Refusal(status::kBadSignature, "a login report whose token does not verify", "The report's token is wrong.");
    return s.db.Write([&](Connection& c) -> Json {
        auto player = ReportedPlayer(c, report.gid);
        if (!player) return Refusal(status::kBadRequest, "a login report of no player", "No such player.");
        // A period no logout report ended ends with the next login.
        c.Prepare("UPDATE play_periods SET ended = ? WHERE player = ? AND ended IS NULL", now, *player).Run();
        // This row must come after the update, which would otherwise close it at once. It adds
        // nothing to the sum below, as it starts at `now`.
        c.Prepare("INSERT INTO play_periods (player, started) VALUES (?, ?)", *player, now).Run();
        // Relies on ReportedPlayer having found the player in this same transaction.
        auto account = FindAccount(c, FindPlayer(c, *player)->account);
        // A player whose account is not found is limited as a guest.
        const std::string group = account ? account->ageGroup : std::string(protocol::age::kGuest);
        std::int64_t usable = kUnlimitedSeconds;
        if (group != protocol::age::kAdult) {
            const std::int64_t allowance = group == protocol::age::kMinor ? s.config.settings.minorSecondsPerDay
                                                                          : s.config.settings.guestSecondsPerDay;
            // With an allowance of 3600 seconds, 1500 played leave 2100, and 4000 played leave 0
            // instead of a negative number. A period that the update above closed counts up to
            // this login, if it began today.
            usable = std::max<std::int64_t>(0, allowance - PlayedSince(c, *player, DayStart(now), now));
        }
        return Answer({{"usableTime", usable}});
    });
}

Json WallowLogout(Services& s, const protocol::WallowLogoutReport& report, std::int64_t now) {
    if (report.game != s.config.settings.game || report.company != protocol::kReportCompany)
        return Refusal(status::kBadRequest, "a logout report of another game", "The report is not for this game.");
    if (!SameText(report.token, protocol::WallowLogoutToken(report, s.config.publisher.reportKey)))
        return Refusal(status::kBadSignature, "a logout report whose token does not verify", "The report's token is wrong.");
    return s.db.Write([&](Connection& c) -> Json {
        auto player = ReportedPlayer(c, report.gid);
        if (!player) return Refusal(status::kBadRequest, "a logout report of no player", "No such player.");
        // Without an open period this changes no row, and the report is still answered as taken,
        // so a repeated logout does no harm.
        c.Prepare("UPDATE play_periods SET ended = ? WHERE player = ? AND ended IS NULL", now, *player).Run();
        return Answer(Json::object());
    });
}

Json SafetyCheck(Services& s, std::string_view body) {
    std::string why;
    auto json = engine::ParseJsonText(body, why);
    if (!json) return Refusal(status::kBadRequest, "a check that is not JSON", "The request is not JSON.");
    auto request = protocol::ReadStrict<protocol::SafetyCheckRequest>(*json, why);
    if (!request || request->game != s.config.settings.game || request->content.empty())
        return Refusal(status::kBadRequest, "a check that is not understood", "The request is not understood.");
    if (!SameText(request->sign, protocol::SafetySign(request->game, request->sid, s.config.publisher.safetySuffix)))
        return Refusal(status::kBadSignature, "a check whose signature does not verify", "The signature is wrong.");
    // Banned words are a result, not a refusal: the status stays kTaken and the verdict is in
    // "code".
    const bool rejected = s.words.Holds(request->content);
    return Answer({{"code", std::string(rejected ? protocol::safety::kRejected : protocol::safety::kPassed)}});
}

}  // namespace server
