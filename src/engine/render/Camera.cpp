/*
 * Answers where a camera looks, which part of its target it covers, and how points and rays map
 * between world, viewport and screen. The conversions build on one another: screen points go
 * through pixelRect() to viewport points, and those through the transform and projection settings
 * to the world. Enabled cameras register in their world's EnabledList, from which main() and the
 * camera lists are answered. Drawing itself is handed to the current render pipeline. The screen
 * size is one value shared by the cameras that have no target texture.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/render/EnabledList.h"
#include "engine/render/RenderPipeline.h"

namespace engine {
namespace {

// A function-local static is built on first use, so the size can be asked for before other statics
// are ready.
Vector2Int& ScreenSizeStore() {
    static Vector2Int size{1080, 1920};
    return size;
}

}  // namespace

// Removing a camera that OnDisable already took out changes nothing, so the second removal is
// harmless.
Camera::~Camera() { EnabledList<Camera>::Of(*this).Remove(this); }
void Camera::OnEnable() { EnabledList<Camera>::Of(*this).Add(this); }
void Camera::OnDisable() { EnabledList<Camera>::Of(*this).Remove(this); }

// At least 1 × 1, because SetPixelRect divides by this size when the camera has no target texture.
void Camera::SetScreenSize(int width, int height) { ScreenSizeStore() = {std::max(width, 1), std::max(height, 1)}; }
Vector2Int Camera::screenSize() { return ScreenSizeStore(); }

Vector2Int Camera::targetSize() const {
    if (targetTexture) return {targetTexture->width(), targetTexture->height()};
    return screenSize();
}

Rect Camera::pixelRect() const {
    // The edges are clamped, not the width, so a rect hanging over the target is cut off rather
    // than moved: x = -0.25 with width 1 gives edges 0 and 0.75, on a 1080-wide target 810 pixels
    // from 0.
    Vector2Int s = targetSize();
    float x0 = std::clamp(rect.x, 0.f, 1.f), y0 = std::clamp(rect.y, 0.f, 1.f);
    float x1 = std::clamp(rect.xMax(), 0.f, 1.f), y1 = std::clamp(rect.yMax(), 0.f, 1.f);
    return Rect(x0 * static_cast<float>(s.x), y0 * static_cast<float>(s.y), std::max(x1 - x0, 0.f) * static_cast<float>(s.x),
                std::max(y1 - y0, 0.f) * static_cast<float>(s.y));
}

// The inverse of pixelRect() for a rect within the target. Nothing is clamped here, so the stored
// rect may reach outside 0..1; pixelRect() cuts it when it is read.
void Camera::SetPixelRect(const Rect& px) {
    Vector2Int s = targetSize();
    rect = Rect(px.x / static_cast<float>(s.x), px.y / static_cast<float>(s.y), px.width / static_cast<float>(s.x),
                px.height / static_cast<float>(s.y));
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // An empty rect gives 1, so that the projection does not divide by zero.
    return r.height > 0 ? r.width / r.height : 1.f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // The camera's scale is left out on purpose of the matrix: a scale of 1 is used, so a scaled
    // parent does not stretch the view.
    return glm::inverse(math::TRS(t.position(), t.rotation(), Vector3(1)));
}

Matrix4x4 Camera::projectionMatrix() const {
    // The left-handed projections send +Z (our forward) to increasing depth: that is the one
    // flip between our frame and GL's right-handed clip space.
    const float n = nearClipPlane, f = farClipPlane;
    if (orthographic) {
        // Half the height is given and half the width follows from the aspect: size 5 at 1080 ×
        // 1920 gives h = 5 and w = 2.8125.
        float h = orthographicSize, w = h * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, n, f);
    }
    return glm::perspectiveLH_NO(fieldOfView * math::kDeg2Rad, aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector4 view = worldToCameraMatrix() * Vector4(world, 1.f);
    Vector4 clip = projectionMatrix() * view;
    float w = clip.w;
    if (std::abs(w) < 1e-12f) w = 1e-12f;
    return {(clip.x / w + 1.f) * 0.5f, (clip.y / w + 1.f) * 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector3 v = WorldToViewportPoint(world);
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    float nx = viewport.x * 2.f - 1.f, ny = viewport.y * 2.f - 1.f, z = viewport.z;
    Vector3 view;
    if (orthographic) {
        view = {nx * orthographicSize * aspect(), ny * orthographicSize, z};
    } else {
        // Undoes the projection directly from its angles, without a matrix inverse: at 60 degrees
        // t is about 0.577, so viewport y = 1 at z = 10 lies about 5.77 above the axis.
        float t = std::tan(fieldOfView * math::kDeg2Rad * 0.5f);
        view = {nx * z * t * aspect(), ny * z * t, z};
    }
    const Transform& tr = transform();
    return tr.position() + math::Rotate(tr.rotation(), view);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    Rect r = pixelRect();
    // A rect without width or height cannot be divided by; the point then counts as lying on its
    // left or bottom edge.
    float vx = r.width > 0 ? (screen.x - r.x) / r.width : 0.f;
    float vy = r.height > 0 ? (screen.y - r.y) / r.height : 0.f;
    return ViewportToWorldPoint({vx, vy, screen.z});
}

Ray Camera::ViewportPointToRay(const Vector2& viewport) const {
    Vector3 onNear = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    if (orthographic) return Ray(onNear, transform().forward());
    // Rays through a perspective view fan out from the camera's position, so the direction is the
    // one from there to the point on the near plane.
    return Ray(onNear, onNear - transform().position());
}

Ray Camera::ScreenPointToRay(const Vector2& screen) const {
    Rect r = pixelRect();
    float vx = r.width > 0 ? (screen.x - r.x) / r.width : 0.f;
    float vy = r.height > 0 ? (screen.y - r.y) / r.height : 0.f;
    return ViewportPointToRay({vx, vy});
}

void Camera::CopyFrom(const Camera& o) {
    // Copying from itself would only set the same values again, so it is skipped.
    if (&o == this) return;
    orthographic = o.orthographic;
    fieldOfView = o.fieldOfView;
    orthographicSize = o.orthographicSize;
    nearClipPlane = o.nearClipPlane;
    farClipPlane = o.farClipPlane;
    clearFlags = o.clearFlags;
    backgroundColor = o.backgroundColor;
    cullingMask = o.cullingMask;
    depth = o.depth;
    rect = o.rect;
    targetTexture = o.targetTexture;
    transform().SetPosition(o.transform().position());
    transform().SetRotation(o.transform().rotation());
    gameObject().SetLayer(o.gameObject().layer());
}

bool Camera::Render() {
    RenderPipeline* pipeline = RenderPipeline::Current();
    if (!pipeline) {
        LogError("[Camera.Render] no render pipeline is running");
        return false;
    }
    return pipeline->RenderCamera(*this);
}

Ref<Camera> Camera::main() {
    World* world = World::Current();
    if (!world) return {};
    // The list is walked directly, without a snapshot, since nothing in this loop enables or
    // disables a camera.
    for (Camera* c : EnabledList<Camera>::Of(*world).Items())
        if (c->IsAlive() && c->gameObject().CompareTag(kMainCameraTag)) return Ref<Camera>(c);
    return {};
}

std::vector<Ref<Camera>> Camera::allCameras() {
    World* world = World::Current();
    return world ? AllCamerasOf(*world) : std::vector<Ref<Camera>>{};
}

std::vector<Ref<Camera>> Camera::AllCamerasOf(World& world) { return EnabledList<Camera>::Of(world).Snapshot(); }

int Camera::allCamerasCount() {
    World* world = World::Current();
    return world ? static_cast<int>(EnabledList<Camera>::Of(*world).Items().size()) : 0;
}

void Camera::Describe(Properties<Camera>& p) {
    p.Bool("orthographic", &Camera::orthographic)
        .Float("fieldOfView", &Camera::fieldOfView)
        .Float("orthographicSize", &Camera::orthographicSize)
        .Float("nearClipPlane", &Camera::nearClipPlane)
        .Float("farClipPlane", &Camera::farClipPlane)
        .Enum("clearFlags", &Camera::clearFlags)
        .Colour("backgroundColor", &Camera::backgroundColor)
        .Int("cullingMask", &Camera::cullingMask)
        .Float("depth", &Camera::depth)
        .Accessor<Vector4>(
            "rect", PropKind::Vector4, [](const Camera& c) { return Vector4(c.rect.x, c.rect.y, c.rect.width, c.rect.height); },
            [](Camera& c, const Vector4& v) { c.rect = Rect(v.x, v.y, v.z, v.w); });
}

}  // namespace engine
