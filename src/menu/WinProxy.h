#pragma once
// The result page's state while the page exists. Its first three fields are what the carving
// background eases toward each frame (WinBackgroundState, provided while the proxy is
// registered); the rest says what finish the page shows.
#include <string_view>

#include "engine/mvc/Proxy.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/effects/FadeMateralAlpha.h"
#include "framework/managers/FrameworkNames.h"

namespace game {

class WinProxy : public engine::mvc::Proxy, public WinBackgroundState {
public:
    static constexpr std::string_view kTypeName = kWinProxyName;

    explicit WinProxy(std::string proxyName = std::string(kTypeName)) : Proxy(std::move(proxyName)) {}

    // shadowBlur, backAlpha and texIndex come from WinBackgroundState, in that order.
    // Stars of an official level (0 to 3); -1 for every other kind of play.
    int score = 0;
    // The operation count shown for a player-made level; 0 for an official level.
    int step = 0;
    bool isWin = false;
    // Copied from the official page; nothing reads it.
    bool jump = false;
    // The lost finish's closest plan needs cells the player already removed.
    bool dismiss = false;
    // Copied from the official page; nothing reads it.
    bool perfect = false;
    // The workshop's test of the maker's own level.
    bool createMode = false;
    bool lookAD = false;
    // The outcome's button row, faded in last.
    engine::Ref<engine::ui::CanvasGroup> buttonCg;

    void OnRegister() override;
    void OnRemove() override;
};

}  // namespace game
