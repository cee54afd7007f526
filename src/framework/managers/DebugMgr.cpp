/*
 * Update counts frames and turns the count into a rate once the interval has passed; LateUpdate
 * then draws the latest rate, in debug builds only. Until the first interval ends, the label shows
 * 0.
 */
#include "framework/managers/DebugMgr.h"

#include <charconv>
#include <cmath>

#include "engine/loop/Time.h"
#include "engine/render/DebugGui.h"
#include "framework/config/BundleVersion.h"

namespace game {

void DebugMgr::Start() {
    engine::Time::SetTargetFrameRate(60);
    f_LastInterval = engine::Time::unscaledTime();
    i_Frames = 0;
    style = GuiStyle{textColor, 20};
}

void DebugMgr::Update() {
    ++i_Frames;
    double now = engine::Time::unscaledTime();
    if (now > f_LastInterval + f_UpdateInterval) {
        // Divides by the time that really went by, not by the nominal interval, so a late frame
        // does not inflate the rate: 31 frames in 0.52 s give 59.6, shown as 60.
        f_Fps = static_cast<float>(i_Frames / (now - f_LastInterval));
        i_Frames = 0;
        f_LastInterval = now;
    }
}

void DebugMgr::LateUpdate() {
    if (!BundleVersion::Instance().isDebug) return;
    if (auto label = OnGUI()) engine::DebugGui::Label(label->rect, std::move(label->text));
}

std::optional<GuiLabel> DebugMgr::OnGUI() const {
    if (!showDebugInfo || !showFPS) return std::nullopt;
    // Whole numbers, halves away from zero.
    char digits[32];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(std::round(f_Fps)));
    std::string text = "FPS:";
    if (ec == std::errc()) text.append(digits, end);
    return GuiLabel{engine::Rect(0, 100, 200, 200), std::move(text), style};
}

}  // namespace game
