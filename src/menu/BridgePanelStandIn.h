#pragma once
// The Challenge, Achievement and Settings pages open panels of the bridge scene whose own screens
// are not built yet. Until they are, each panel carries this stand-in: its page's picture and one
// way back, its button, which sends the menu back to the title pages as those screens will.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/ui/Button.h"

namespace game {

class BridgePanelStandIn : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "BridgePanelStandIn";

    engine::Ref<engine::ui::Button> btn_back;

    static void Describe(engine::Properties<BridgePanelStandIn>& p);
    void Start() override;
    // Back to the title pages, once.
    void Back();

private:
    bool gone_ = false;
};

}  // namespace game
