/*
 * Play starts the progress at 0, Update advances it by unscaled time, and band turns it into edges
 * for drawing.
 */
#include "engine/ui/ShineSweep.h"

#include <algorithm>

#include "engine/loop/Time.h"

namespace engine::ui {

void ShineSweep::Describe(Properties<ShineSweep>& p) {
    p.Float("duration", &ShineSweep::duration).Float("width", &ShineSweep::width).Colour("color", &ShineSweep::color);
}

void ShineSweep::Play() {
    playing_ = true;
    progress_ = 0.f;
}

void ShineSweep::Stop() {
    playing_ = false;
    progress_ = 0.f;
}

Vector2 ShineSweep::band() const {
    const float w = std::max(width, 0.f);
    // With width 0.3, progress 0 gives the band -0.3 to 0, progress 0.5 gives 0.35 to 0.65, and
    // progress 1 gives 1 to 1.3.
    const float centre = -w / 2 + progress_ * (1 + w);
    return {centre - w / 2, centre + w / 2};
}

void ShineSweep::Update() {
    if (!playing_) return;
    // A sweep of no length is over at once.
    progress_ = duration > 0 ? progress_ + Time::unscaledDeltaTime() / duration : 1.f;
    if (progress_ >= 1.f) Stop();
}

}  // namespace engine::ui
