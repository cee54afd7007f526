#pragma once
// The content the server hands every player: the notice, the questionnaire and the channel
// table (each with the version the login reply announces, so the game fetches it once per
// version), the mails of each player and the products of the catalogue.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/Database.h"

namespace server {

namespace content {
inline constexpr std::string_view kNotice = "notice";
inline constexpr std::string_view kQuiz = "quiz";
inline constexpr std::string_view kChannel = "channel";
}  // namespace content

struct ContentItem {
    std::int64_t version = 1;  // announced even when the server has none, so that the game asks
    std::string body;          // the notice's text; the questionnaire's and channel table's JSON text
    std::string reward;        // the questionnaire's reward text
};
// What the server has under `name`; the empty item of version 1 when it has nothing.
ContentItem ContentOf(Connection& c, std::string_view name);
// Replaces it; `version` must grow for the game to fetch it again.
void PutContent(Connection& c, std::string_view name, const ContentItem& item);
bool QuizAnswered(Connection& c, std::int64_t player, std::int64_t version);

struct NewMail {
    std::int64_t player = 0;
    std::string title, body;  // a line break in the body as backslash and "n"
    std::int64_t sent = 0;
    std::string reward;  // a reward text
};
std::int64_t InsertMail(Connection& c, const NewMail& mail);

}  // namespace server
