#pragma once
// A view of the scene: where from (its transform), how (perspective or orthographic), what
// (culling mask by layer), onto what (the screen, or a RenderTexture) and in which order (depth:
// lower first).
//
// Spaces. View space is the engine's own: left-handed, +Z forward from the camera, Y up.
// projectionMatrix() maps it to OpenGL's clip space, which is right-handed with the camera
// looking down -Z; the conversion is the Z flip built into the left-handed projections (the
// camera's forward becomes depth increasing into the screen), so nothing else in the renderer
// mirrors anything. Screen points are in pixels of the target with the origin at the
// bottom-left corner (y up), and z the distance in front of the camera along its forward axis.
// Viewport points are the same normalized over the camera's rect (0..1).
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/OwnedEvent.h"
#include "engine/core/Properties.h"
#include "engine/render/Ray.h"
#include "engine/render/Rect.h"
#include "engine/render/RenderTexture.h"

namespace engine {

class World;

class Camera;

// Numbered as engines usually number them. Skybox clears like SolidColor (no sky is drawn).
enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// Callbacks with a camera argument, each tied to an owner (see OwnedEvent).
using CameraEvent = OwnedEvent<Camera&>;

class Camera : public Component {
public:
    static constexpr std::string_view kTypeName = "Camera";
    static constexpr std::string_view kMainCameraTag = "MainCamera";

    bool orthographic = false;
    float fieldOfView = 60.f;      // vertical, degrees
    float orthographicSize = 5.f;  // half the view's height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0.f};
    int cullingMask = ~0;  // layers drawn (bit n = layer n)
    float depth = 0.f;
    Rect rect{0, 0, 1, 1};  // normalized over the target
    std::shared_ptr<RenderTexture> targetTexture;

    // The size of what the camera draws onto: its target texture, else the screen.
    Vector2Int targetSize() const;
    // rect in target pixels (setting it sets rect).
    Rect pixelRect() const;
    void SetPixelRect(const Rect& pixels);
    float aspect() const;

    Matrix4x4 worldToCameraMatrix() const;  // into the left-handed view space above
    Matrix4x4 projectionMatrix() const;     // view space to GL clip space (Z flipped)
    Matrix4x4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    // From the near plane through the point: away from the camera's position (perspective) or
    // along its forward axis (orthographic).
    Ray ScreenPointToRay(const Vector2& screen) const;
    Ray ScreenPointToRay(const Vector3& screen) const { return ScreenPointToRay(Vector2(screen)); }
    Ray ViewportPointToRay(const Vector2& viewport) const;

    // Takes every setting of `other` (projection, clipping, clearing, mask, depth, rect, target),
    // its world position and rotation and its object's layer. Not its enabled state.
    void CopyFrom(const Camera& other);

    // Draws this camera once, now, into its target, whether or not it is enabled. False (and a
    // log line) when no render pipeline is running.
    bool Render();

    // The first enabled camera tagged "MainCamera", in the order cameras were enabled.
    static Ref<Camera> main();
    // Enabled cameras on active objects, in the order they were enabled.
    static std::vector<Ref<Camera>> allCameras();
    static int allCamerasCount();
    // (All three are of World::Current(): no camera without one. Of another world:)
    static std::vector<Ref<Camera>> AllCamerasOf(World& world);
    // Raised for each camera just before it culls and draws (cameras rendered on demand
    // included); a handler may render another camera from here. Once a handler has destroyed the
    // camera, the handlers after it are not called.
    static inline CameraEvent onPreCull{};

    // The screen size cameras without a target draw onto (the window's drawable size; the
    // render pipeline keeps it). A phone in portrait until told otherwise.
    static void SetScreenSize(int width, int height);
    static Vector2Int screenSize();

    static void Describe(Properties<Camera>& p);

    ~Camera() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
