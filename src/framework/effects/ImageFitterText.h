#pragma once
// Layout fixers that follow another widget's size or keep a drawing order, every frame.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Properties.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

// A label's backdrop: the image is kept as large as the text plus a fixed margin across.
class ImageFitterText : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ImageFitterText";
    // The margin across the backdrop's two ends together.
    static constexpr engine::Vector2 kMargin{192, 0};

    engine::Ref<engine::ui::Text> text;
    engine::Ref<engine::ui::Image> image;

    static void Describe(engine::Properties<ImageFitterText>& p) {
        p.Ref("text", &ImageFitterText::text).Ref("image", &ImageFitterText::image);
    }

protected:
    void Update() override;
};

// Every direct child that carries a text gets this object's size plus `offset`.
class TextSizeFilter : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "TextSizeFilter";

    engine::Vector2 offset{0, 0};

    static void Describe(engine::Properties<TextSizeFilter>& p) { p.Vec2("offset", &TextSizeFilter::offset); }

protected:
    void Update() override;
};

// Holds its object at sibling index `softIndex`, so it keeps its drawing order among siblings
// that other code adds or moves.
class TransfromSoft : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "TransfromSoft";

    int softIndex = 0;

    static void Describe(engine::Properties<TransfromSoft>& p) { p.Int("softIndex", &TransfromSoft::softIndex); }

protected:
    void Update() override;
};

}  // namespace game
