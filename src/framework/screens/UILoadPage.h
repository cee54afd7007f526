#pragma once
// The page view of the loading panel (kLoadPanelName): the percentage, the tip's text and picture,
// the layer of the loading animation and the panel's own animation.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class ClipPlayer;
template <class T>
class Properties;
}  // namespace engine

namespace engine::ui {
class CanvasGroup;
class Image;
class Text;
}  // namespace engine::ui

namespace game {

class UILoadPage : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "UILoadPage";
    // The clip of the panel's animation that plays while a scene loads.
    static constexpr std::string_view kLoadingClip = "loading";

    engine::Ref<engine::ui::CanvasGroup> canvasGroup;
    engine::Ref<engine::ui::Text> Text_progress;
    engine::Ref<engine::ui::Text> Text_poetry;
    engine::Ref<engine::ui::Image> Img;
    engine::Ref<engine::ui::CanvasGroup> loading_ani;
    engine::Ref<engine::ClipPlayer> animation;

    static void Describe(engine::Properties<UILoadPage>& p);
};

}  // namespace game
