#pragma once
// The set-up of the menu scene, run every time that scene is made (also after a back-to-top
// reset): the frame rate, logging, the loading panel, the random seed, the native resolution,
// and the start of the screen framework, which registers the two long-lived proxies.
#include <string_view>

#include "engine/core/Component.h"

namespace game {

class SetupMvc : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "SetupMvc";
    static constexpr int kTargetFrameRate = 60;

    void SetupGlobalSetting();

protected:
    void Awake() override;
};

}  // namespace game
