#pragma once
// A login (or player-init) reply of the game server, read and checked whole before anything of
// it is applied to GlobalData and UserData: a reply with one value of the wrong kind is refused
// as a whole, so a session never runs on half of a login.
//
// What is checked is what the two records take from the reply: the parts "data", "user" and
// "global" are objects; numbers are integers (JSON integers or their decimal text); texts are
// texts (or integers, written as their digits); the dates parse; the session key has exactly 16
// printable ASCII characters (the AES key and IV of every later request); the progress pieces of
// "user"."stage" are digits. The other parts ("achieves", "goods", "quiz") belong to their
// screens and are taken as they are. A null value counts as absent.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Json.h"
#include "engine/platform/Clock.h"

namespace game {

struct LoginReply {
    // The parts the reply has, as they are.
    std::optional<engine::Json> data, user, achieves, goods, global, quiz;

    std::optional<std::string> oss;  // the object-storage host
    // From "data".
    std::optional<std::string> token, idCard, key;
    // From "global".
    std::optional<int> revokeCount;  // "6"

    // From "user", each only when present.
    std::optional<int> rename, id, head, small, pub, pass, challenge, win, top, title, stamp, coin;
    std::optional<std::string> name, titles, stamps, material, frame;
    std::optional<engine::DateTime> ctime, pretime;
    std::string achieve;    // "" when absent
    std::string templates;  // "" when absent
    // "stage": one entry per content set, main set first.
    struct StageEntry {
        int openChapters = 0;  // element 0
        std::string section;   // element 1, "" when missing
        std::string stars;     // element 3, "" when missing
    };
    std::optional<std::vector<StageEntry>> stage;

    // The reply read whole; none (with one error line naming `method` and the first offending
    // key, never a value) when it cannot be applied.
    static std::optional<LoginReply> Parse(const engine::Json& reply, std::string_view method);

    // The server's date-time text: "yyyy-MM-dd HH:mm:ss" (also with '/' between the date's
    // parts, 'T' before the time, a fraction of a second, or the date alone).
    static std::optional<engine::DateTime> ParseDateTime(std::string_view text);
    // A session key the requests can use: exactly 16 printable ASCII characters.
    static bool IsUsableKey(std::string_view key);
};

}  // namespace game
