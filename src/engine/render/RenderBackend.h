#pragma once
// What draws: the interface the render pipeline talks to, one implementation with no GPU at all
// (NullRenderBackend: counts what it is asked to draw) and one with OpenGL (GlRenderBackend).
//
// A frame is BeginFrame, any number of camera passes (BeginCamera, draws, EndCamera), any
// number of 2D passes (Begin2D, quads, End2D) and EndFrame. Cameras rendered on demand outside a
// frame are camera passes too. Everything the backend keeps on the GPU (meshes, textures,
// render targets) is cached by the object's instance id and refreshed when its version changes;
// a cache entry goes when its object dies.
//
// The 2D pass is for the UI: quads in pixels of the target (origin bottom-left, y up), textured
// or plain, alpha-blended over what is there, optionally clipped to a rectangle, drawn in the
// order given. A texture is named by the handle Texture() returns for it (which also uploads it
// when it changed); a render target's colour can be shown the same way.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Rect.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

namespace engine {

struct TextureHandle {
    enum class Kind : std::uint8_t { None, Texture2D, RenderTexture };
    Kind kind = Kind::None;
    std::uint64_t id = 0;  // the object's instance id
    explicit operator bool() const { return kind != Kind::None; }
    bool operator==(const TextureHandle&) const = default;
};

// Lights as the shaders take them: colours already multiplied by intensity, directions the way
// the light travels.
struct SceneLighting {
    struct Point {
        Vector3 position{0, 0, 0};
        Vector3 color{0, 0, 0};
        float range = 10;
    };
    bool hasDirectional = false;
    Vector3 directionalDirection{0, -1, 0};
    Vector3 directionalColor{0, 0, 0};
    std::array<Point, Light::kMaxPointLights> points{};
    int pointCount = 0;
    Vector3 ambient{0, 0, 0};
};

struct CameraPass {
    std::uint64_t cameraId = 0;
    std::string_view cameraName;
    const RenderTexture* target = nullptr;  // null: the screen
    int targetWidth = 1;                    // the screen's full size, even at a lower render scale
    int targetHeight = 1;
    Rect viewport;  // target pixels
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor = Color::Black();
    Matrix4x4 view{1.f};
    Matrix4x4 projection{1.f};
    Vector3 position{0, 0, 0};
    SceneLighting lighting;
};

struct MeshDraw {
    const Mesh* mesh = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;
    Matrix4x4 model{1.f};
    std::uint64_t rendererId = 0;
};

struct LineDraw {
    std::uint64_t lineId = 0;
    std::uint64_t version = 0;        // with lineId, what the GPU copy is checked against
    std::span<const Vector3> points;  // in pairs
    Matrix4x4 model{1.f};
    float width = 1;  // pixels
    Color color = Color::White();
    const Material* material = nullptr;  // null: unlit, opaque
    const Texture2D* texture = nullptr;
    bool smoothWidth = false;
};

struct ParticleDraw {
    std::uint64_t systemId = 0;
    std::span<const Particle> particles;  // world space
    const Material* material = nullptr;   // null: unlit, alpha-blended
};

struct ShadowDraw {
    const Mesh* mesh = nullptr;
    Matrix4x4 model{1.f};
    Matrix4x4 flatten{1.f};  // world onto the shadow's plane
    Color color{0, 0, 0, 0.5f};
    std::uint64_t rendererId = 0;
};

struct UiQuad {
    // Any four corners: bottom-left, bottom-right, top-right, top-left of the picture.
    std::array<Vector2, 4> corners{};
    std::array<Vector2, 4> uv{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    std::array<Color, 4> colors{Color::White(), Color::White(), Color::White(), Color::White()};
    TextureHandle texture;  // none: plain colour
    // A second picture over the same corners: its alpha masks the quad; with dissolve > 0 the
    // quad is cut away where its red channel is below dissolve.
    TextureHandle mask;
    std::array<Vector2, 4> maskUv{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    float dissolve = 0;
    float blurSize = 0;        // pixels of the texture; 0 sharp
    std::optional<Rect> clip;  // target pixels

    static UiQuad FromRect(const Rect& r, const Color& c, TextureHandle texture = {}, const Rect& uvRect = Rect(0, 0, 1, 1));
    void SetColor(const Color& c) { colors = {c, c, c, c}; }
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual std::string_view name() const = 0;

    // The screen's size in pixels for this frame; cameras onto the screen render at
    // RenderScale::value() of it.
    virtual void BeginFrame(int screenWidth, int screenHeight) = 0;
    virtual void EndFrame() = 0;

    virtual void BeginCamera(const CameraPass& pass) = 0;
    virtual void DrawMesh(const MeshDraw& draw) = 0;
    virtual void DrawLines(const LineDraw& draw) = 0;
    virtual void DrawParticles(const ParticleDraw& draw) = 0;
    virtual void DrawShadow(const ShadowDraw& draw) = 0;
    virtual void EndCamera() = 0;

    // target null: the screen, at its full resolution.
    virtual void Begin2D(const RenderTexture* target, int width, int height) = 0;
    virtual void DrawQuad(const UiQuad& quad) = 0;
    virtual void End2D() = 0;

    virtual TextureHandle Texture(const Texture2D& texture) = 0;
    virtual TextureHandle Texture(const RenderTexture& target) = 0;

    // The pixels of a target (null: the screen) into `into`, resized to the target's size with
    // format RGBA32, row 0 the bottom row. Does not apply `into`.
    virtual bool ReadPixels(const RenderTexture* source, Texture2D& into) = 0;
    // A Gaussian blur of `source` about `size` pixels wide into `destination` (any size; the
    // picture is stretched), repeated `iterations` times. Source and destination may be the same.
    virtual bool Blur(const RenderTexture& source, RenderTexture& destination, float size, int iterations = 1) = 0;
};

}  // namespace engine
