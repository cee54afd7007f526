#pragma once
// Makes its object appear `delayTime` seconds after each activation: the activation is taken
// back at once and done again when the time has passed.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"

namespace game {

class Delay : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "Delay";

    float delayTime = 1.f;
    // Set while the activation is the delayed one, so that it is let through.
    bool isDelayActive = false;

    static void Describe(engine::Properties<Delay>& p) { p.Float("delayTime", &Delay::delayTime); }

    void DelayFunc();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace game
