#pragma once
// The background plane of the carving pages: a day, dusk or night set of pictures chosen when
// the level starts, and, while the result page is up, a fade of the plane toward the result
// page's picture and a widening of the shadow projector's view (a softer shadow).
//
// The component changes the plane's shared material, so every object drawn with that material
// shows the change; its destruction leaves the material transparent again.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "framework/managers/FrameworkNames.h"

namespace game {

// What the result page tells the carving background while it is up. The result page's proxy
// carries these fields and provides them (engine::Provide) while it is registered; the
// background reads them each frame.
struct WinBackgroundState {
    virtual ~WinBackgroundState() = default;
    // 0 at first; 1 won, 2 lost with cells the closest plan needs removed, 3 lost otherwise.
    int texIndex = 0;
    // 0 at first, 1 while the result page shows.
    float backAlpha = 0.f;
    // 1 at first, 100 while the result page shows.
    float shadowBlur = 1.f;
};

class FadeMateralAlpha : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "FadeMateralAlpha";
    static constexpr std::string_view kBackTexProperty = engine::ShaderProperty::kBackTex;
    // Each set holds one picture per result state (texIndex 0 to 3).
    static constexpr int kTexturesPerSet = 4;
    // The share of the remaining difference eased away per second of frame time.
    static constexpr float kEaseRate = 6.f;

    enum TimeKind { Day = 0, Dusk = 1, Night = 2, Automatic = 3 };

    std::vector<std::shared_ptr<engine::Texture2D>> dayTex;
    std::vector<std::shared_ptr<engine::Texture2D>> duskTex;
    std::vector<std::shared_ptr<engine::Texture2D>> nightTex;
    engine::Ref<engine::Camera> projector;

    engine::Ref<engine::MeshRenderer> render;
    std::vector<std::shared_ptr<engine::Texture2D>> usedTex;

    // Kind 0 day, 1 dusk, 2 night; any other kind (3, automatic) by the device clock's hour: 7
    // to 17 day, 18 and 19 dusk, other hours night. Shows the chosen set's first picture as
    // "_BackTex" and returns the kind chosen (0, 1 or 2), whose lighting the caller loads. An
    // empty set logs an error and shows nothing.
    int SetBackgroundTex(int timeKind);
    // The kind the clock's hour picks.
    static int TimeKindForHour(int hour);

    static void Describe(engine::Properties<FadeMateralAlpha>& p);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The renderer's shared material, remembered so that the destruction (when the renderer
    // already reads dead) can still reset it.
    std::shared_ptr<engine::Material> Material();
    std::shared_ptr<engine::Material> material_;
    bool warnedIndex_ = false;
};

}  // namespace game
