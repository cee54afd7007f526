#pragma once
// Pushes a blur width into its widget's blur shader whenever the value changes (an animation or
// a tween drives `blurSizeValue`).
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"

namespace game {

class BlurSizeChange : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "BlurSizeChange";

    float blurSizeValue = 0.f;
    float tempSize = 0.f;

    static void Describe(engine::Properties<BlurSizeChange>& p) {
        p.Float("blurSizeValue", &BlurSizeChange::blurSizeValue);
    }

    // Sets the float "_Size" of the widget's material when the value differs from the one set
    // last (checked each frame, and by whoever changes the value from outside).
    void Apply();

protected:
    void Update() override { Apply(); }
};

}  // namespace game
