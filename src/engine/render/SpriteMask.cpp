/*
 * Wraps a whole texture as a centred sprite, reading its size before the pointer is moved into
 * Sprite::Create.
 */
#include "engine/render/SpriteMask.h"

namespace engine {

std::shared_ptr<Sprite> SpriteMask::MakeSprite(std::shared_ptr<Texture2D> texture, float pixelsPerUnit) {
    if (!texture) return nullptr;
    Rect whole(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    return Sprite::Create(std::move(texture), whole, {0.5f, 0.5f}, pixelsPerUnit);
}

}  // namespace engine
