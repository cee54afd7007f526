#pragma once
// Registers the two long-lived proxies at every start of the menu scene. They are made by class
// name: their classes live with the menu and the account screens, above the framework.
#include <string_view>

#include "engine/mvc/Command.h"

namespace game {

class StartUpCommand : public engine::mvc::SimpleCommand {
public:
    static constexpr std::string_view kTypeName = "StartUpCommand";

    void Execute(const engine::mvc::Notification& notification) override;
};

}  // namespace game
