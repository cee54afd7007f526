#pragma once
// Camera screenshots of `Util`: level pictures, share cards and the blurred backgrounds of
// popups, and a readable copy of any texture.
#include <memory>

#include "engine/render/Texture2D.h"

namespace engine {
class Camera;
}

namespace game::Util {

// Renders the camera once into a new RGBA32 picture of the screen's size times the factors
// (each truncated toward zero), with a 24-bit depth buffer for the render. The camera's target
// and rectangle are put back afterwards, so the camera goes on drawing where it drew before.
// Null (logged) for a size below one pixel or above Texture2D::kMaxSize, or when the camera
// cannot render.
std::shared_ptr<engine::Texture2D> GetScreenShot(engine::Camera& camera, float widthFactor = 1.f,
                                                 float heightFactor = 1.f);

// A new RGBA32 picture with the same size and pixels, whatever the source's pixel format.
std::shared_ptr<engine::Texture2D> DuplicateTexture(const engine::Texture2D& texture);

}  // namespace game::Util
