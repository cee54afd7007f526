#pragma once
// A sprite drawn in a rectangle: whole (Simple), with its 9-slice border kept at pixel size
// (Sliced), or only a fraction of it shown (Filled, for progress bars and timers), sharp or
// blurred by a factor.
#include <memory>
#include <string_view>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutInterfaces.h"

namespace engine::ui {

class Image : public Graphic, public ILayoutElement {
public:
    static constexpr std::string_view kTypeName = "Image";
    enum class Type { Simple = 0, Sliced = 1, Filled = 2 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    std::shared_ptr<Sprite> sprite;
    // Shown instead of `sprite` while set (a button's pressed look); not part of the template.
    std::shared_ptr<Sprite> overrideSprite;
    Type type = Type::Simple;
    float fillAmount = 1.f;  // 0..1
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    bool fillCenter = true;
    // How blurred the picture is drawn, 0 (sharp) to 1 (`blurSize` texture pixels wide); a tween
    // or an animation drives it. Values outside 0..1 are drawn as the nearest end.
    float blurFactor = 0.f;
    float blurSize = 10.f;
    // The blur in texture pixels the backend is asked for.
    float blurPixels() const;

    const std::shared_ptr<Sprite>& activeSprite() const { return overrideSprite ? overrideSprite : sprite; }
    // Changes the sprite and asks the layout to take up its size.
    void SetSprite(std::shared_ptr<Sprite> s);
    void SetFillAmount(float amount);
    // Canvas units per sprite pixel: the sprite's pixels per unit over the canvas's reference.
    float pixelsPerUnit() const;
    // The sprite's size in canvas units (zero without a sprite).
    Vector2 nativeSize() const;
    void SetNativeSize() override;

    float GetPreferredWidth() const override;
    float GetPreferredHeight() const override;

    template <class T>
    static void DescribeImage(Properties<T>& p) {
        DescribeGraphic(p);
        p.Asset("sprite", &Image::sprite)
            .Enum("type", &Image::type)
            .Float("fillAmount", &Image::fillAmount)
            .Enum("fillMethod", &Image::fillMethod)
            .Int("fillOrigin", &Image::fillOrigin)
            .Bool("fillClockwise", &Image::fillClockwise)
            .Bool("preserveAspect", &Image::preserveAspect)
            .Bool("fillCenter", &Image::fillCenter)
            .Float("blurFactor", &Image::blurFactor)
            .Float("blurSize", &Image::blurSize);
    }
    static void Describe(Properties<Image>& p) { DescribeImage(p); }
};

}  // namespace engine::ui
