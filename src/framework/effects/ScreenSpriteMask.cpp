/*
 * Renders selected layers into a texture from the pre-cull event of other cameras and shows the
 * result through a sprite mask. OnEnable registers RenderStep; each call makes sure the texture,
 * sprite and hidden camera exist, draws with that camera and reads the pixels back. Release undoes
 * all of this on disable or destroy.
 */
#include "framework/effects/ScreenSpriteMask.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Rect.h"
#include "engine/render/RenderTexture.h"

namespace game {

// Zero, one and negative sizes give 1, 300 stays 300, and 5000 gives 4096.
int ScreenSpriteMask::TextureSideFor(int size) { return size < 2 ? 1 : std::min(size, kMaxTextureSize); }

ScreenSpriteMask::~ScreenSpriteMask() {
    // The listener captures this, so it must not outlive the component.
    if (preCullId_) engine::Camera::onPreCull.Remove(preCullId_);
}

void ScreenSpriteMask::Awake() { mask = gameObject().GetComponent<engine::SpriteMask>(); }

void ScreenSpriteMask::OnEnable() {
    rendering = false;
    // Drops an earlier registration, so that one component never renders twice per camera.
    if (preCullId_) engine::Camera::onPreCull.Remove(preCullId_);
    preCullId_ = engine::Camera::onPreCull.Add(*this, [this](engine::Camera& camera) { RenderStep(camera); });
}

void ScreenSpriteMask::OnDisable() { Release(); }

void ScreenSpriteMask::OnDestroy() { Release(); }

void ScreenSpriteMask::Release() {
    if (preCullId_) engine::Camera::onPreCull.Remove(preCullId_);
    preCullId_ = 0;
    // EnsureObjects fills only an empty slot, so clearing it lets the sprite made after the next
    // enable be assigned.
    if (mask) mask->sprite = nullptr;
    _sprite.reset();
    texture.reset();
    if (maskCamera) engine::Destroy(engine::Ref<engine::GameObject>(&maskCamera->gameObject()));
    maskCamera.reset();
}

void ScreenSpriteMask::MakeSprite(int size) {
    const float side = static_cast<float>(size);
    _sprite = engine::Sprite::Create(texture, engine::Rect(0, 0, side, side), {0.5f, 0.5f}, PIXELS_PER_UNIT);
}

void ScreenSpriteMask::EnsureObjects(int size) {
    if (!maskCamera) {
        auto holder = engine::GameObject::Create("Camera" + gameObject().name());
        if (holder) {
            maskCamera = holder->AddComponent<engine::Camera>();
            // It draws only when this component asks it to.
            maskCamera->SetEnabled(false);
        }
    }
    if (!texture) {
        texture = std::make_shared<engine::Texture2D>(size, size);
        MakeSprite(size);
    } else if (texture->width() != size || texture->height() != size) {
        _sprite.reset();
        texture->Resize(size, size);
        texture->Apply();
        MakeSprite(size);
    }
    if (mask && !mask->sprite) mask->sprite = _sprite;
}

void ScreenSpriteMask::RenderStep(engine::Camera& camera) {
    // The flag turns away a nested call, should the mask camera's own Render raise the event
    // again.
    if (!isActiveAndEnabled() || rendering) return;
    rendering = true;
    const int size = TextureSideFor(textureSize);
    EnsureObjects(size);
    // The mask camera must not serve itself. As every camera counts as a game camera, clearing
    // that one bit in the static cameraMask stops the drawing for all masks.
    if (maskCamera && &camera != maskCamera.get() && (cameraMask & kGameCamera) != 0) {
        auto target = engine::RenderTexture::GetTemporary(size, size, static_cast<int>(depthBuffer));
        maskCamera->CopyFrom(camera);
        // These settings follow CopyFrom so that values copied from the source camera cannot
        // replace them.
        maskCamera->SetEnabled(false);
        maskCamera->clearFlags = engine::CameraClearFlags::SolidColor;
        maskCamera->backgroundColor = engine::Color::Clear();
        maskCamera->cullingMask = cullingMask;
        maskCamera->targetTexture = target;
        // The references are tested again because code run during Render could disable this
        // component, which releases them.
        if (maskCamera->Render() && texture) target->ReadPixels(*texture, true);
        if (maskCamera) maskCamera->targetTexture = nullptr;
        engine::RenderTexture::ReleaseTemporary(std::move(target));
        if (screenSpace && camera.IsAlive()) {
            // For a size of 256 and a field of view of 60 degrees, the sprite is 2.56 units tall
            // and the distance is 1.28 / tan(30°), about 2.22.
            const float halfFov = camera.fieldOfView * 0.5f * engine::math::kDeg2Rad;
            // The distance at which a sprite size / 100 units tall fills the view's height.
            const float distance = (static_cast<float>(size) / PIXELS_PER_UNIT) * 0.5f / std::tan(halfFov);
            transform().SetPosition(camera.ViewportToWorldPoint({0.5f, 0.5f, distance}));
            transform().SetRotation(camera.transform().rotation());
        }
    }
    rendering = false;
}

}  // namespace game
