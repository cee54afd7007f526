#pragma once
// A sprite mask cut from the screen: before each camera draws, a hidden mask camera with the
// same view draws only the chosen layers into a square texture, and that texture becomes the
// sprite of the sprite mask on this object. With screenSpace the mask object is also moved in
// front of the camera so that the sprite fills its view.
//
// The texture, its sprite and the mask camera's object are made on the first camera after the
// component is enabled, remade when textureSize changes, and dropped when it is disabled.
#include <memory>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/Texture2D.h"

namespace game {

class ScreenSpriteMask : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ScreenSpriteMask";
    static constexpr float PIXELS_PER_UNIT = 100.f;
    static constexpr int kMaxTextureSize = 4096;
    // Camera kinds, as flags. Every camera of this engine is a game camera.
    static constexpr int kGameCamera = 1, kSceneViewCamera = 2, kPreviewCamera = 4, kVrCamera = 8,
                         kReflectionCamera = 16;

    enum class Depth { None = 0, Depth16Bit = 16, Depth24Bit = 24 };

    // The camera kinds served, for every mask: game, scene view and VR.
    static inline int cameraMask = kGameCamera | kSceneViewCamera | kVrCamera;

    int textureSize = 256;
    int cullingMask = ~0;
    Depth depthBuffer = Depth::None;
    // Copy the render on the graphics device instead of reading it back. This engine's targets
    // are read back either way.
    bool useCopyTexture = false;
    bool screenSpace = false;

    engine::Ref<engine::SpriteMask> mask;
    std::shared_ptr<engine::Texture2D> texture;
    engine::Ref<engine::Camera> maskCamera;
    bool rendering = false;

    const std::shared_ptr<engine::Sprite>& sprite() const { return _sprite; }

    // The side of the square texture used for a textureSize: 1 .. 4096.
    static int TextureSideFor(int textureSize);

    static void Describe(engine::Properties<ScreenSpriteMask>& p) {
        p.Int("textureSize", &ScreenSpriteMask::textureSize)
            .Int("cullingMask", &ScreenSpriteMask::cullingMask)
            .Enum("depthBuffer", &ScreenSpriteMask::depthBuffer)
            .Bool("useCopyTexture", &ScreenSpriteMask::useCopyTexture)
            .Bool("screenSpace", &ScreenSpriteMask::screenSpace);
    }

    ~ScreenSpriteMask() override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void RenderStep(engine::Camera& camera);
    void EnsureObjects(int size);
    void MakeSprite(int size);
    void Release();

    std::shared_ptr<engine::Sprite> _sprite;
    engine::CameraEvent::ListenerId preCullId_ = 0;
};

}  // namespace game
