#pragma once
// The parts the login and player-init replies share: the player, the server's lists and
// switches, and the table versions.
#include "engine/json/Json.h"
#include "server/Database.h"
#include "server/Endpoints.h"
#include "server/Store.h"

namespace server {

// {"success": true, "data": `data` + the table versions, "user", "achieves", "goods", "global",
// "quiz"}.
engine::Json PlayerReply(Connection& c, const Player& player, engine::Json data = engine::Json::object());

}  // namespace server
