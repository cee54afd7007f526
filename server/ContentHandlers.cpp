// The endpoints of the server's content: the notice, the mails and their rewards, the
// questionnaire and its answers, the catalogue, the channel table.
#include <algorithm>
#include <set>

#include "engine/json/JsonText.h"
#include "engine/json/Record.h"
#include "protocol/GameRequests.h"
#include "server/Clock.h"
#include "server/Content.h"
#include "server/Database.h"
#include "server/Handlers.h"
#include "server/ObjectStore.h"
#include "server/Rewards.h"
#include "server/Words.h"

namespace server {

ContentItem ContentOf(Connection& c, std::string_view name) {
    auto q = c.Prepare("SELECT version, body, reward FROM content WHERE name = ?", name);
    if (!q.Next()) return {};
    // The values fill ContentItem by position, so the SELECT list must keep the order of its
    // fields.
    return {q.Int(0), q.Text(1), q.Text(2)};
}

void PutContent(Connection& c, std::string_view name, const ContentItem& item) {
    // The whole row is replaced: a caller that changes only the body must still pass the reward,
    // or the stored one is lost.
    c.Prepare("INSERT OR REPLACE INTO content (name, version, body, reward) VALUES (?, ?, ?, ?)", name, item.version,
              item.body, item.reward)
        .Run();
}

// Answers are recorded per version, so a questionnaire with a new version can be answered, and
// rewarded, once more.
bool QuizAnswered(Connection& c, std::int64_t player, std::int64_t version) {
    auto q = c.Prepare("SELECT 1 FROM quiz_answers WHERE player = ? AND version = ?", player, version);
    return q.Next();
}

std::int64_t InsertMail(Connection& c, const NewMail& m) {
    // The claimed column is not set here; the mail handlers read null in it as a reward not yet
    // taken.
    c.Prepare("INSERT INTO mails (player, title, body, sent, reward) VALUES (?, ?, ?, ?, ?)", m.player, m.title, m.body,
              m.sent, m.reward)
        .Run();
    return c.LastInsertId();
}

namespace handlers {
namespace {

namespace codes = protocol::codes;
using engine::Json;

constexpr std::size_t kMostMailsClaimed = 100;
constexpr std::size_t kMaxFreeAnswer = 200;

// The mail ids of a claim: positive decimal numbers joined by ",".
std::optional<std::vector<std::int64_t>> MailIds(std::string_view text) {
    std::vector<std::int64_t> ids;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view piece = text.substr(0, comma);
        // Only digits pass, so signs and spaces are refused. Eighteen digits always fit in 64
        // bits, which means the conversion below cannot overflow and throw.
        if (piece.empty() || piece.size() > 18 || !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        const std::int64_t id = std::stoll(std::string(piece));
        if (id <= 0) return std::nullopt;
        // Repeats are dropped: "5,7,5" gives 5 and 7. MailReward marks mails only after collecting
        // all their rewards, so a repeated id would otherwise be paid twice.
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
        if (text.empty()) return std::nullopt;  // a trailing ","
    }
    // The limit counts distinct ids, since repeats are gone by now. An empty text gives no ids and
    // is refused too.
    if (ids.empty() || ids.size() > kMostMailsClaimed) return std::nullopt;
    return ids;
}

// The chosen options of an answer, when they are options of the question.
bool AnswerFits(const protocol::QuestAnswer& a, const protocol::Question& q) {
    // A question with an "other" text has one more option, numbered after the listed ones: three
    // options and an "other" allow 1 to 4.
    const std::size_t options = q.option.size() + (q.other.empty() ? 0 : 1);
    std::set<int> chosen;
    std::string_view text = a.answers;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view piece = text.substr(0, comma);
        // Three digits at most keep the conversion to int in range.
        if (piece.empty() || piece.size() > 3 || !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        const int n = std::stoi(std::string(piece));
        // Options count from 1, and insert reports a number already chosen, so "2,2" does not fit.
        if (n < 1 || static_cast<std::size_t>(n) > options || !chosen.insert(n).second) return false;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // Type "2" allows as many choices as its limit, but at least one even when the limit is 0 or
    // negative; the other types allow one. Choosing nothing fits as well.
    const std::size_t most = q.type == "2" ? static_cast<std::size_t>(std::max(1, q.limit)) : 1;
    // This is empty when PrintableLength gives no length for the text, and then the answer does
    // not fit, whatever was chosen.
    const auto freeLength = PrintableLength(a.other_answer);
    return chosen.size() <= most && freeLength && *freeLength <= kMaxFreeAnswer;
}

}  // namespace

Reply Notice(Services& s, const RequestContext& r) {
    if (!ReadBody<protocol::PlayerRequest>(r.body, "Notice")) return BadRequest();
    return s.db.Read([&](Connection& c) {
        return Reply::Ok({{"success", true}, {"data", ContentOf(c, content::kNotice).body}}, r.player);
    });
}

Reply ChannelConfig(Services& s, const RequestContext& r) {
    if (!ReadBody<protocol::PlayerRequest>(r.body, "ChannelConfig")) return BadRequest();
    return s.db.Read([&](Connection& c) {
        ContentItem item = ContentOf(c, content::kChannel);
        // The table is sent as JSON text inside a string, not as a nested array. With nothing
        // stored the text is that of an empty array, so there is still something to parse.
        return Reply::Ok({{"success", true}, {"data", item.body.empty() ? "[]" : item.body}}, r.player);
    });
}

Reply Questionnaire(Services& s, const RequestContext& r) {
    if (!ReadBody<protocol::PlayerRequest>(r.body, "Questionnaire")) return BadRequest();
    return s.db.Read([&](Connection& c) {
        ContentItem item = ContentOf(c, content::kQuiz);
        return Reply::Ok({{"success", true}, {"data", item.body.empty() ? "[]" : item.body}}, r.player);
    });
}

Reply SubmitQuestionnaire(Services& s, const RequestContext& r) {
    std::vector<protocol::QuestAnswer> answers;
    // All answers are parsed and checked to be the player's before the write starts; one bad
    // element refuses the whole submission.
    for (const Json& element : r.body) {
        auto answer = ReadBody<protocol::QuestAnswer>(element, "SubmitQuestionnaire");
        if (!answer) return BadRequest();
        // The answers are the player's, as every body is.
        if (answer->gid != *r.player) return Reply::Refuse(codes::kOtherPlayer);
        answers.push_back(std::move(*answer));
    }
    const std::int64_t player = *r.player;
    return s.db.Write([&](Connection& c) -> Reply {
        // The questionnaire is read inside the write, so the version checked, the one stored and
        // the reward given all come from the same row.
        ContentItem quiz = ContentOf(c, content::kQuiz);
        std::string why;
        auto questions = engine::ParseJsonText(quiz.body, why);
        // No body, text that is not JSON and JSON that is not an array are all answered as having
        // no questionnaire.
        if (quiz.body.empty() || !questions || !questions->is_array()) return Reply::No("no-questionnaire", player);
        std::set<int> seen;
        for (const auto& a : answers) {
            // A question's id is its place in the array counted from 1, so id 1 reads element 0.
            // The range test must come before that access. Each question may be answered once, but
            // not all of them have to be.
            if (a.questionid < 1 || static_cast<std::size_t>(a.questionid) > questions->size() ||
                !seen.insert(a.questionid).second)
                return BadRequest();
            auto question = protocol::ReadStrict<protocol::Question>((*questions)[a.questionid - 1], why);
            if (!question || !AnswerFits(a, *question)) return BadRequest();
        }
        // This comes after the answers are checked, so a malformed submission is a bad request
        // even from a player who has answered already.
        if (QuizAnswered(c, player, quiz.version)) return Reply::No("answered-already", player);
        Json stored = Json::array();
        for (const auto& a : answers) stored.push_back(engine::ToJson(a));
        // This row is what QuizAnswered finds next time. It is written in the same transaction as
        // the grant, which ties one reward to one version.
        c.Prepare("INSERT INTO quiz_answers (player, version, answers, at) VALUES (?, ?, ?, ?)", player, quiz.version,
                  engine::WriteJson(stored), r.now)
            .Run();
        // A reward text that does not parse counts as no reward; the answers are stored all the
        // same.
        auto reward = protocol::ParseRewardText(quiz.reward).value_or(std::vector<protocol::RewardItem>{});
        GrantRewards(c, s.tables, player, reward);
        // Kinds and values alternate in one flat array, so two rewards become four entries: kind,
        // value, kind, value.
        Json flat = Json::array();
        for (const auto& item : reward) {
            flat.push_back(item.kind);
            flat.push_back(item.value);
        }
        Json reply = {{"success", true}};
        // With nothing granted the key is left out rather than sent as an empty array.
        if (!flat.empty()) reply["reward"] = std::move(flat);
        reply["coin"] = HoldingsReply(c, player)["coin"];
        return Reply::Ok(std::move(reply), player);
    });
}

Reply Mails(Services& s, const RequestContext& r) {
    if (!ReadBody<protocol::PlayerRequest>(r.body, "Mails")) return BadRequest();
    return s.db.Read([&](Connection& c) {
        Json rows = Json::array();
        auto q = c.Prepare("SELECT id, title, body, sent, reward, claimed FROM mails WHERE player = ? ORDER BY id", *r.player);
        while (q.Next()) {
            // The fields are filled by position, with the claim time reduced to 0 for not taken
            // and 1 for taken.
            protocol::MailRow row{static_cast<int>(q.Int(0)), q.Text(1), q.Text(2), DateTimeText(q.Int(3)), q.Text(4),
                                  q.IsNull(5) ? 0 : 1};
            rows.push_back(engine::ToJson(row));
        }
        return Reply::Ok({{"success", true}, {"data", std::move(rows)}}, r.player);
    });
}

Reply MailReward(Services& s, const RequestContext& r) {
    auto body = ReadBody<protocol::MailRewardRequest>(r.body, "MailReward");
    auto ids = body ? MailIds(body->mid) : std::nullopt;
    if (!ids) return BadRequest();
    const std::int64_t player = *r.player;
    return s.db.Write([&](Connection& c) -> Reply {
        // Every mail named must be the player's, or nothing is taken.
        std::vector<protocol::RewardItem> items;
        // The first loop only reads and gathers, and the updates wait until each id has passed. A
        // foreign or unknown mail late in the list therefore refuses the claim before anything is
        // marked.
        std::vector<std::int64_t> claim;
        for (std::int64_t id : *ids) {
            auto q = c.Prepare("SELECT player, reward, claimed FROM mails WHERE id = ?", id);
            if (!q.Next()) return Reply::No("no-such-mail", player);
            if (q.Int(0) != player) return Reply::No("not-yours", player);
            // "Claim all" names mails taken already too; those give nothing again.
            if (!q.IsNull(2) || q.Text(1).empty()) continue;
            auto reward = protocol::ParseRewardText(q.Text(1));
            // A mail whose reward text does not parse is passed over without being marked, so it
            // stays unclaimed.
            if (!reward) continue;
            items.insert(items.end(), reward->begin(), reward->end());
            claim.push_back(id);
        }
        // Reached when no named mail had anything left to give, which includes mails that never
        // carried a reward.
        if (claim.empty()) return Reply::No("claimed-already", player);
        for (std::int64_t id : claim)
            c.Prepare("UPDATE mails SET claimed = ? WHERE id = ? AND claimed IS NULL", r.now, id).Run();
        // The rewards of all the mails are granted in one call, and the amounts it returns are
        // what the reply reports.
        Granted granted = GrantRewards(c, s.tables, player, items);
        Json reply = {{"success", true}};
        reply.update(HoldingsReply(c, player));
        reply["reward"] = std::move(granted.amounts);
        return Reply::Ok(std::move(reply), player);
    });
}

Reply EntityShop(Services& s, const RequestContext& r) {
    if (!ReadBody<protocol::PlayerRequest>(r.body, "EntityShop")) return BadRequest();
    return s.db.Read([&](Connection& c) {
        Json data = Json::object();
        auto url = [&](std::int64_t goods, int picture) {
            return s.address + std::string(kStorePrefix) + "/" + GoodsPicturePath(goods, picture);
        };
        auto q = c.Prepare("SELECT id, name, price, intro, link, pictures FROM goods ORDER BY id");
        while (q.Next()) {
            protocol::ShopGoods goods;
            const std::int64_t id = q.Int(0);
            goods.name = q.Text(1);
            goods.price = static_cast<int>(q.Int(2));
            goods.intro = q.Text(3);
            goods.link = q.Text(4);
            const int pictures = static_cast<int>(q.Int(5));
            // Picture 0 is the thumbnail and the rest are the images: a count of 4 gives images 1,
            // 2 and 3. The thumbnail's address is sent even when the count is 0.
            goods.thumb = url(id, 0);
            for (int n = 1; n < pictures; ++n) goods.images.push_back(url(id, n));
            // The goods are keyed by their running position from "0", not by their id; the size is
            // taken before the new entry is added.
            data[std::to_string(data.size())] = engine::ToJson(goods);
        }
        return Reply::Ok({{"success", true}, {"data", std::move(data)}}, r.player);
    });
}

}  // namespace handlers
}  // namespace server
