/*
 * Builds an upright UI quad from a target rectangle and a texture rectangle.
 */
#include "engine/render/RenderBackend.h"

namespace engine {

UiQuad UiQuad::FromRect(const Rect& r, const Color& c, TextureHandle texture, const Rect& uvRect) {
    UiQuad q;
    q.corners = {Vector2(r.xMin(), r.yMin()), Vector2(r.xMax(), r.yMin()), Vector2(r.xMax(), r.yMax()), Vector2(r.xMin(), r.yMax())};
    // A negative uvRect size mirrors the picture: Rect(0, 1, 1, -1) flips it vertically.
    q.uv = {Vector2(uvRect.xMin(), uvRect.yMin()), Vector2(uvRect.xMax(), uvRect.yMin()), Vector2(uvRect.xMax(), uvRect.yMax()),
            Vector2(uvRect.xMin(), uvRect.yMax())};
    q.SetColor(c);
    q.texture = texture;
    return q;
}

}  // namespace engine
