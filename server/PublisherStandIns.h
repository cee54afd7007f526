#pragma once
// The stand-ins for the publisher's two other web services, which the game reaches on this
// server's host (plain http on loopback):
// - the anti-addiction reports: a login report opens a period of play and answers how many
//   seconds of play are left today; a logout report ends the period. Guests and minors have a
//   day's allowance (settings guestSecondsPerDay, minorSecondsPerDay), counted on the server's
//   clock; adults are not limited. The age group is the one the server keeps for the player's
//   account, not the one a report claims;
// - the content-safety check of a name or a text against the banned words.
// Each request's MD5 token or signature is checked against the shared constants; an answer is
// always a JSON object ("status" 0 and "data", or another status and a "message").
#include <cstdint>
#include <string_view>

#include "engine/json/Json.h"
#include "protocol/PublisherServices.h"
#include "server/Endpoints.h"

namespace server {

engine::Json WallowLogin(Services& services, const protocol::WallowLoginReport& report, std::int64_t now);
engine::Json WallowLogout(Services& services, const protocol::WallowLogoutReport& report, std::int64_t now);
engine::Json SafetyCheck(Services& services, std::string_view body);

}  // namespace server
