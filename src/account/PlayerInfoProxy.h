#pragma once
// The player's long-lived proxy: registered at every start of the menu scene and kept until a
// back-to-top reset. Its switches say which parts of the coin bar are shown.
#include <string>
#include <string_view>

#include "engine/mvc/Proxy.h"
#include "framework/screens/ScreenNames.h"

namespace game {

class PlayerInfoProxy : public engine::mvc::Proxy {
public:
    static constexpr std::string_view kTypeName = kPlayerInfoProxyName;

    explicit PlayerInfoProxy(std::string proxyName = std::string(kTypeName));

    bool showGold = true;
    bool showPower = true;
    bool showAdd = true;
};

}  // namespace game
