#pragma once
// The error table "errInfo" that the game loads from its shared bundle and the server reads at
// start, one file for both: an error code (what the reply header "errcode" carries) → the text key
// of the message the player sees ("msg") and how the client handles it ("type": an integer or its
// decimal text), plus "maxRedo", how often the client resends a request whose code has kind redo.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Json.h"

namespace protocol {

// The handling kinds ("type"); the game's SolveType names them NORMAL, SHOWMSG, RECONNECTION,
// RELOGIN and REDO.
enum class ErrorKind : int {
    success = 0,      // the body is the enciphered reply
    showMessage = 1,  // show the message, drop the request
    relogin = 2,      // the session is gone: sign in again, then resend
    loginFailed = 3,  // a login that failed
    redo = 4,         // resend, up to maxRedo times
};

// The codes this system sends. Every one but kMessage must be a key of the table.
namespace codes {
inline constexpr std::string_view kMessage = "0000";          // the body is plain text for the player
inline constexpr std::string_view kSuccess = "0001";
inline constexpr std::string_view kBadRequest = "0002";       // malformed, wrong key, wrong types
inline constexpr std::string_view kSessionExpired = "0004";   // no session, expired or revoked
inline constexpr std::string_view kServerBusy = "0006";       // the database stayed locked
inline constexpr std::string_view kOtherPlayer = "0007";      // the body names another player
// A success kind: the enciphered reply ("success" false) of an action on a level that no longer
// exists, so that the screen that asked can say so (the community's start of a play reads it).
inline constexpr std::string_view kLevelGone = "0008";
inline constexpr std::string_view kUnknownEndpoint = "0009";
inline constexpr std::string_view kLoginRefused = "0010";     // the sign-in did not verify
inline constexpr std::string_view kServerFault = "0011";
inline constexpr std::string_view kBodyTooLarge = "0012";

inline constexpr std::array kInTable = {kSuccess,        kBadRequest,      kSessionExpired, kServerBusy,
                                        kOtherPlayer,    kLevelGone,       kUnknownEndpoint, kLoginRefused,
                                        kServerFault,    kBodyTooLarge};
}  // namespace codes

class ErrorTable {
public:
    // The message key and kind of a code the table does not know.
    static constexpr std::string_view kUnknownMessageKey = "G_401";
    static constexpr int kUnknownKind = static_cast<int>(ErrorKind::showMessage);

    struct Entry {
        std::string messageKey;
        int kind = kUnknownKind;
    };

    // nullopt with `why` when the tree is not such a table: an entry that is not an object with a
    // text "msg" and an integer "type", or a "maxRedo" that is missing or not an integer.
    static std::optional<ErrorTable> Parse(const engine::Json& table, std::string& why);
    static std::optional<ErrorTable> ParseText(std::string_view text, std::string& why);

    bool Contains(std::string_view code) const;
    int KindOf(std::string_view code) const;
    std::string MessageKeyOf(std::string_view code) const;
    bool IsSuccess(std::string_view code) const { return KindOf(code) == static_cast<int>(ErrorKind::success); }
    int maxRedo() const { return maxRedo_; }
    const std::map<std::string, Entry, std::less<>>& entries() const { return entries_; }

    // The codes of `wanted` that are not keys of the table.
    template <std::size_t N>
    std::vector<std::string> Missing(const std::array<std::string_view, N>& wanted) const {
        std::vector<std::string> missing;
        for (std::string_view code : wanted)
            if (!Contains(code)) missing.emplace_back(code);
        return missing;
    }

private:
    std::map<std::string, Entry, std::less<>> entries_;
    int maxRedo_ = 0;
};

}  // namespace protocol
