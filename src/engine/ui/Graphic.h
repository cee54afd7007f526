#pragma once
// The base of everything the UI draws (images, texts): a colour, a material, and whether the
// pointer can hit it. A graphic lives on a RectTransform (one is put in place on Awake) and
// takes pointer hits within its rectangle while raycastTarget is set.
//
// What is drawn is colour × the tint a Selectable cross-faded to × the cross-faded alpha × the
// alpha of the canvas groups above. Animations and tweens drive `color` through IColorTarget.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/anim/IColorTarget.h"
#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/render/Material.h"

namespace engine::ui {

class Canvas;
class RectTransform;

class Graphic : public Component, public IColorTarget {
public:
    static constexpr std::string_view kTypeName = "Graphic";

    Color color = Color::White();
    bool raycastTarget = true;
    std::shared_ptr<Material> material;  // null: the UI's default material

    Color GetColor() const override { return color; }
    void SetColor(const Color& c) override {
        color = c;
        SetVerticesDirty();
    }

    RectTransform& rectTransform() const;
    // The nearest enabled canvas above, or null when the graphic is on no canvas.
    Canvas* canvas() const;

    // Instant cross-fades (a Selectable's state tint, a toggle's check mark).
    void CrossFadeColor(const Color& tint) {
        tint_ = tint;
        SetVerticesDirty();
    }
    void CrossFadeAlpha(float alpha) {
        crossFadeAlpha_ = alpha;
        SetVerticesDirty();
    }
    const Color& tint() const { return tint_; }
    float crossFadeAlpha() const { return crossFadeAlpha_; }
    Color EffectiveColor() const;
    float EffectiveAlpha() const { return EffectiveColor().a; }

    // A finer test after the rectangle test (an image's transparent corners, say).
    virtual bool IsRaycastLocationValid(const Vector2& screenPoint) const;
    // Sizes the rectangle to the content's own pixel size (no-op where there is none).
    virtual void SetNativeSize() {}

    // Marks this graphic's layout for rebuild (its preferred size changed).
    void SetLayoutDirty();
    // Bumps the version a renderer compares to know the mesh or colours changed.
    void SetVerticesDirty() { ++version_; }
    std::uint64_t version() const { return version_; }

    // The table rows every graphic has; subclasses call it from their own Describe.
    template <class T>
    static void DescribeGraphic(Properties<T>& p) {
        p.Colour("color", &Graphic::color).Bool("raycastTarget", &Graphic::raycastTarget).Asset("material", &Graphic::material);
    }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Color tint_ = Color::White();
    float crossFadeAlpha_ = 1.f;
    std::uint64_t version_ = 0;
};

}  // namespace engine::ui
