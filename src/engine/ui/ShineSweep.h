#pragma once
// A band of light that sweeps once across the picture of the image on its object, left to
// right, when played (a button's shine). The band enters at the left edge and leaves past the
// right one, brightest in its middle and fading to nothing at its sides; it lights only the
// picture's visible pixels (a simple or filled picture exactly, a sliced one as if stretched
// whole) and is clipped to the image's rectangle. The UI renderer draws it over the image while
// the sweep plays; the sweep runs on unscaled time, so a paused game still shines.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Properties.h"

namespace engine::ui {

class ShineSweep : public Component {
public:
    static constexpr std::string_view kTypeName = "ShineSweep";

    float duration = 0.6f;  // seconds a sweep takes from entering to leaving
    float width = 0.3f;     // the band's width, a share of the image's width
    Color color{1, 1, 1, 0.6f};

    // Starts a sweep from the left; a running one starts over.
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    // How far the running sweep has come, 0 (the band just left of the picture) to 1 (just past
    // it); the band's centre is at -width/2 + progress × (1 + width) of the image's width.
    float progress() const { return progress_; }
    // The band's left and right edges as shares of the image's width (they reach outside 0..1
    // while the band enters and leaves).
    Vector2 band() const;

    static void Describe(Properties<ShineSweep>& p);

protected:
    void Update() override;
    void OnDisable() override { Stop(); }

private:
    bool playing_ = false;
    float progress_ = 0.f;
};

}  // namespace engine::ui
