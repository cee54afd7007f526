#pragma once
// A rectangle of a texture drawn as one picture: where it sits in the texture, its pivot, the
// 9-slice border and its scale in world units. Shared and read-only once made, since many
// images show the same sprite.
#include <memory>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Sprite : public Object {
public:
    static constexpr std::string_view kAssetKind = "Sprite";

    // `rect` in texture pixels (origin bottom-left) must lie inside the texture; `pivot` is
    // normalized over the rect ((0.5, 0.5) is its centre); `border` is left, bottom, right, top in
    // pixels. A null texture, a rect outside it or a non-positive scale is logged and gives null.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                          const Vector2& pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.f,
                                          const Vector4& border = {0, 0, 0, 0});

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    const Vector2& pivot() const { return pivot_; }
    const Vector4& border() const { return border_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }

private:
    Sprite() = default;
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_{0.5f, 0.5f};
    Vector4 border_{0, 0, 0, 0};
    float pixelsPerUnit_ = 100.f;
};

}  // namespace engine
