#pragma once
// The records the database keeps and the statements that read and write them: the publisher's
// accounts, the players and the sessions. Each function takes the connection of a Read or Write.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/Json.h"
#include "server/Database.h"

namespace server {

struct Account {
    std::string id;
    std::string ageGroup;               // protocol::age
    std::optional<std::string> device;  // the install it is bound to; none: open to every install
    std::int64_t created = 0;
};

std::optional<Account> FindAccount(Connection& c, std::string_view id);
// False when the account existed already (it is then left as it was).
bool InsertAccount(Connection& c, const Account& account);

struct Player {
    static constexpr std::int64_t kFirstId = 1000;  // ids below are the seeded world's

    std::int64_t id = 0;
    std::string account;
    std::string name;
    std::int64_t created = 0;
    std::optional<std::int64_t> lastLogin, previousLogin;
    std::int64_t renames = 0, head = 0, small = 0, pub = 0, pass = 0, challenge = 0, win = 0, top = 0;
    std::int64_t title = -1;
    std::string titles;
    std::int64_t stamp = -1;
    std::string stamps;
    std::string material = "1", frame = "1";
    std::int64_t coin = 0;
    std::string achieve, templates;
    // One entry per content set, main set first: [open chapters, section, "", star digits].
    std::string stage = R"([[1,"000","",""],[1,"000","",""]])";
};

std::optional<Player> FindPlayer(Connection& c, std::int64_t id);
std::optional<Player> FindPlayerOfAccount(Connection& c, std::string_view account);
// A new player of the account, with the next free id from kFirstId on.
Player CreatePlayer(Connection& c, std::string_view account, std::int64_t now);
// With `id` set: the seeded world's fixed players; false when the id or account is taken.
bool InsertPlayer(Connection& c, const Player& player);
// The login at `now` becomes the last one; the one before becomes the previous one.
void RecordLogin(Connection& c, std::int64_t player, std::int64_t now);

// The "user" part of the login and player-init replies.
engine::Json UserPart(const Player& player);
// The numbered server switches, the "global" part.
engine::Json GlobalPart(Connection& c);
// One switch; `fallback` when the table has none.
std::int64_t SwitchValue(Connection& c, std::string_view name, std::int64_t fallback = 0);

struct Session {
    std::string tokenHash;
    std::string key;
    std::int64_t player = 0;
    std::int64_t expires = 0;
};

// The session of a token hash that has not expired at `now`.
std::optional<Session> FindSession(Connection& c, std::string_view tokenHash, std::int64_t now);
void InsertSession(Connection& c, const Session& session);
// False when there was no such session.
bool RevokeSession(Connection& c, std::string_view tokenHash);
void DropExpiredSessions(Connection& c, std::int64_t now);

}  // namespace server
