#pragma once
// A frame-rate overlay: counts frames and, every half second of real time, works out the rate
// shown as "FPS:" through the engine's debug labels. The start-up places it in debug builds
// only, and it draws nothing in any other.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/Rect.h"
#include "framework/managers/Singleton.h"

namespace game {

// The look of an immediate-mode label.
struct GuiStyle {
    engine::Color textColor;
    int fontSize = 0;
};

// One label for the immediate-mode GUI pass to draw.
struct GuiLabel {
    engine::Rect rect;
    std::string text;
    GuiStyle style;
};

class DebugMgr : public Singleton<DebugMgr> {
public:
    static constexpr std::string_view kTypeName = "DebugMgr";

    bool showDebugInfo = true;
    bool showFPS = true;
    engine::Color textColor{0, 1, 0, 1};
    float f_UpdateInterval = 0.5f;
    double f_LastInterval = 0;  // unscaled seconds since start-up
    int i_Frames = 0;
    float f_Fps = 0;
    GuiStyle style;

    // What the GUI pass draws this frame: "FPS:" and the rate to whole numbers at (0, 100),
    // 200 × 200; nothing while either switch is off.
    std::optional<GuiLabel> OnGUI() const;

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
};

}  // namespace game
