/*
 * Takes pictures through a camera by pointing it at a temporary render target for one render and
 * reading the pixels back, and copies textures into plain RGBA32 ones. The camera's target and
 * rectangle are borrowed: both are saved before the render and put back before a result is
 * returned.
 */
#include "framework/util/UtilScreenShot.h"

#include <fmt/format.h>

#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"

namespace game::Util {

namespace {
constexpr int kShotDepthBits = 24;
}

std::shared_ptr<engine::Texture2D> GetScreenShot(engine::Camera& camera, float widthFactor, float heightFactor) {
    const engine::Vector2Int screen = engine::Camera::screenSize();
    const double w = static_cast<double>(static_cast<float>(screen.x) * widthFactor);
    const double h = static_cast<double>(static_cast<float>(screen.y) * heightFactor);
    // Written as a negated conjunction so that a NaN factor, which fails every comparison, is
    // refused too. The + 1 lets through sizes that truncate to the limit: if kMaxSize were 4096, a
    // width of 4096.9 would pass and become 4096.
    if (!(w >= 1 && h >= 1 && w < engine::Texture2D::kMaxSize + 1 && h < engine::Texture2D::kMaxSize + 1)) {
        engine::LogError(fmt::format("[Util.GetScreenShot] a {} x {} screen times ({}, {}) is no picture size", screen.x,
                                     screen.y, widthFactor, heightFactor));
        return nullptr;
    }
    const int width = static_cast<int>(w);
    const int height = static_cast<int>(h);

    auto target = std::make_shared<engine::RenderTexture>(width, height, kShotDepthBits);
    const auto previousTarget = camera.targetTexture;
    const engine::Rect previousRect = camera.rect;
    camera.targetTexture = target;
    camera.SetPixelRect(engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)));

    auto shot = std::make_shared<engine::Texture2D>(width, height, engine::TextureFormat::RGBA32);
    // ReadPixels runs only after a successful render. A failure does not return here, because the
    // camera has to be restored first.
    const bool rendered = camera.Render() && target->ReadPixels(*shot, true);

    // The camera keeps drawing onto what it drew on before the shot, in its own rectangle.
    if (camera.IsAlive()) {
        camera.targetTexture = previousTarget;
        camera.rect = previousRect;
    }
    // Assets are reference counted: the target goes with its last reference, nothing else
    // is left to unload.
    target.reset();
    if (!rendered) return nullptr;
    return shot;
}

std::shared_ptr<engine::Texture2D> DuplicateTexture(const engine::Texture2D& texture) {
    auto copy = std::make_shared<engine::Texture2D>(texture.width(), texture.height(), engine::TextureFormat::RGBA32);
    copy->SetPixels32(texture.GetPixels32());
    copy->filterMode = texture.filterMode;
    copy->wrapMode = texture.wrapMode;
    copy->Apply();
    return copy;
}

}  // namespace game::Util
