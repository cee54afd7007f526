/*
 * Makes sprites through one checked factory: texture, rect and scale are tested in turn, and the
 * first failure logs and returns null before a sprite is allocated. A finished sprite shares
 * ownership of its texture.
 */
#include "engine/render/Sprite.h"

#include <cmath>

#include "engine/log/Log.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const Rect& rect, const Vector2& pivot,
                                       float pixelsPerUnit, const Vector4& border) {
    if (!texture) {
        LogError("[Sprite.Create] no texture");
        return nullptr;
    }
    const auto w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    // Written so that a NaN anywhere fails the test too.
    const bool inside = rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 && rect.xMax() <= w &&
                        rect.yMax() <= h;
    if (!inside) {
        LogError(fmt::format("[Sprite.Create] rect ({}, {}, {}, {}) is outside texture '{}' ({}x{})", rect.x, rect.y,
                             rect.width, rect.height, texture->name(), texture->width(), texture->height()));
        return nullptr;
    }
    // The negated comparison refuses NaN along with zero and negatives; isfinite then refuses
    // infinity.
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) {
        LogError(fmt::format("[Sprite.Create] pixelsPerUnit {} must be positive", pixelsPerUnit));
        return nullptr;
    }
    // Uses new because make_shared cannot reach the private constructor.
    std::shared_ptr<Sprite> sprite(new Sprite());
    sprite->texture_ = std::move(texture);
    sprite->rect_ = rect;
    // Pivot and border are stored as given, so a pivot outside 0 .. 1 is accepted.
    sprite->pivot_ = pivot;
    sprite->border_ = border;
    sprite->pixelsPerUnit_ = pixelsPerUnit;
    return sprite;
}

}  // namespace engine
