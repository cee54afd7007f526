#pragma once
// The stand-in for the publisher's account service that the desktop SDK signs in with. It keeps
// one account per install and answers as the SDK's canned sign-in does, but with a token it signed
// itself, which "user/login" then verifies:
// - a guest's account is made from the install's device id (protocol::GuestAccountId), so an
//   install always comes back as the same guest;
// - a named account is bound to the install that first signs it in and refused to every other;
//   the seeded test accounts are open to every install;
// - the age group of a named account is the one it was made with (or seeded with), not the one a
//   later request asks for.
#include <cstdint>

#include "protocol/Messages.h"
#include "server/Endpoints.h"

namespace server {

protocol::PublisherSignInAnswer SignIn(Services& services, const protocol::PublisherSignInRequest& request,
                                       std::int64_t now);

}  // namespace server
