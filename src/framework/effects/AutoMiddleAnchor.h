#pragma once
// Layout fixers that keep a panel's middle part between a header of changing height and the
// canvas edges, every frame, whatever the screen's aspect made of the canvas.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace game {

// Puts its own anchored position's y at the target's height (x kept).
class AutoMiddleAnchor : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "AutoMiddleAnchor";

    engine::Ref<engine::ui::Canvas> canvas;
    engine::Ref<engine::ui::RectTransform> target;

    static void Describe(engine::Properties<AutoMiddleAnchor>& p) {
        p.Ref("canvas", &AutoMiddleAnchor::canvas).Ref("target", &AutoMiddleAnchor::target);
    }

protected:
    void Update() override;
};

// Sizes itself to the canvas's width and to the canvas's height less what the target takes up
// from the bottom: canvas height − target's anchored y − half the target's height.
class AutoMiddleSize : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "AutoMiddleSize";

    engine::Ref<engine::ui::Canvas> canvas;
    engine::Ref<engine::ui::RectTransform> target;

    static void Describe(engine::Properties<AutoMiddleSize>& p) {
        p.Ref("canvas", &AutoMiddleSize::canvas).Ref("target", &AutoMiddleSize::target);
    }

protected:
    void Update() override;
};

// Kept for the interface camera objects of the templates that carry it; the camera's size
// needs no fixing, so it does nothing.
class AutoUICameraSize : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "AutoUICameraSize";
};

}  // namespace game
