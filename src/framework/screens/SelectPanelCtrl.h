#pragma once
// The yes/no popup (kSelectPanelName): a message, an optional picture and two buttons ("no" and
// "yes"). It fades in before its buttons take presses, fades out after one, and is destroyed
// before the answer is handed to the callback.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/util/Callback.h"

namespace game {

class SelectPanelCtrl : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "SelectPanelCtrl";
    static constexpr float kShowSeconds = 0.5f;
    static constexpr float kQuitSeconds = 0.3f;

    engine::Ref<engine::ui::CanvasGroup> mainGroup;
    engine::Ref<engine::ui::Image> image;
    engine::Ref<engine::ui::Text> text;
    engine::Ref<engine::ui::Button> btnClose;  // "no"
    engine::Ref<engine::ui::Button> btnGo;     // "yes"

    static void Describe(engine::Properties<SelectPanelCtrl>& p) {
        JOINERY_FIELDS(p, SelectPanelCtrl, mainGroup, image, text, btnClose, btnGo);
    }

    // A second Show while the panel is open replaces the message, the picture and the callback:
    // one press answers only the latest question.
    void Show(std::string message, Callback<bool> callback = {}, std::shared_ptr<engine::Sprite> picture = {});
    // Fades the main group out over 0.3 s, then runs the completion (dropped if the panel dies).
    void Quit(std::function<void()> completion);

private:
    void Answer(bool yes);

    Callback<bool> callback_;
    bool bound_ = false;
    bool answering_ = false;
};

}  // namespace game
