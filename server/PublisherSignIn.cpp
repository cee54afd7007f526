/*
 * Turns a sign-in request into a signed answer or a logged refusal. The request's own fields are
 * checked first, so a malformed request never reaches the database; then one write transaction
 * finds or makes the account. The answer is built from the account that came out of it, and the
 * token's expiry counts from the same `now` that dates a new account.
 */
#include "server/PublisherSignIn.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "server/Clock.h"
#include "server/Database.h"
#include "server/ServerConfig.h"
#include "server/Store.h"
#include "server/Tokens.h"

namespace server {
namespace {

constexpr std::size_t kMaxNameLength = 64;
constexpr std::string_view kGuestPrefix = "guest-";

// Takes 1 to 64 bytes from 0x21 to 0x7e, so a space, a control character or a byte of a non-ASCII
// letter fails the whole name.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxNameLength &&
           std::all_of(name.begin(), name.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

// `why` goes to the log only; the client sees `memo`.
protocol::PublisherSignInAnswer Refuse(std::string_view why, std::string memo) {
    engine::Log("[PublisherSignIn] refused: " + std::string(why));
    return protocol::PublisherSignInAnswer::Refusal(std::move(memo));
}

}  // namespace

protocol::PublisherSignInAnswer SignIn(Services& services, const protocol::PublisherSignInRequest& request,
                                       std::int64_t now) {
    const ServerSettings& settings = services.config.settings;
    if (request.game != settings.game) return Refuse("another game", "This sign-in is for another game.");
    if (!IsPlainName(request.device)) return Refuse("no device id", "The install did not say which device it is.");
    if (!protocol::age::IsKnown(request.ageGroup)) return Refuse("unknown age group", "Unknown age group.");
    const bool guest = request.ageGroup == protocol::age::kGuest;
    const std::string id = guest ? protocol::GuestAccountId(request.device) : request.account;
    // The prefix is reserved: a request for a named account cannot ask for an id such as
    // "guest-7".
    if (!guest && (!IsPlainName(id) || id.starts_with(kGuestPrefix)))
        return Refuse("not an account name", "That is not an account name.");

    // Found or made in one transaction, so two installs racing for a new name cannot both win.
    struct Found {
        std::optional<Account> account;
        bool boundElsewhere = false;
    };
    Found found = services.db.Write([&](Connection& c) {
        Found f;
        f.account = FindAccount(c, id);
        if (!f.account) {
            Account made{id, request.ageGroup, request.device, now};
            InsertAccount(c, made);
            f.account = std::move(made);
        } else if (f.account->device && *f.account->device != request.device) {
            // An account stored without a device skips this branch and stays unbound after the
            // sign-in.
            f.boundElsewhere = true;
        }
        return f;
    });
    if (found.boundElsewhere) return Refuse("bound to another install", "This account belongs to another install.");

    const Account& account = *found.account;
    // Taken from the stored account, so a different age group in a later request changes none of
    // the fields below.
    const bool isGuest = account.ageGroup == protocol::age::kGuest;
    protocol::PublisherSignInAnswer answer;
    answer.status = std::string(protocol::PublisherSignInAnswer::kSignedIn);
    answer.adult = account.ageGroup == protocol::age::kAdult ? "1" : "0";
    answer.age = std::string(protocol::age::YearsOf(account.ageGroup));
    answer.bind = isGuest ? "0" : "1";
    answer.channelNo = request.channel;
    answer.game = settings.game;
    answer.isGuest = isGuest ? "1" : "0";
    answer.registTime = DateTimeText(account.created);
    answer.token = services.tokens.IssuePublisherToken({account.id, settings.game, now + settings.signInSeconds});
    answer.userId = account.id;
    engine::Log(std::string("[PublisherSignIn] signed in ") + (isGuest ? "a guest" : "a named account"));
    return answer;
}

}  // namespace server
