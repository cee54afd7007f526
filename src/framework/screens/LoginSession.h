#pragma once
// What the menu page asks of the player's session once the login has been handed off: the server
// time read that lets play begin. The player's proxy (account) provides it while it is registered
// (engine::Provide); the menu calls through engine::Provided and copes with none.
namespace game {

class IServerTimeRead {
public:
    virtual ~IServerTimeRead() = default;
    // Asks the server for its time; with `login`, the answer lets the title pages open
    // (kTapToNextNotification).
    virtual void GetServerTimeC2S(bool login) = 0;
};

}  // namespace game
