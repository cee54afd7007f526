#pragma once
// One frame of drawing: every enabled camera of the world in depth order (lower first, equal
// depths in the order they were enabled) into its target or onto the screen, then the overlay
// (the UI, drawn by the module above through the backend's 2D pass) and the debug labels.
//
// Per camera: Camera::onPreCull, then the visible renderers of the camera's world — enabled, on an
// active object, on a layer of the camera's culling mask and, for meshes, with bounds inside the
// view — are drawn: opaque queues first (grouped by material), then the shadow stand-ins, then the
// transparent queues farthest first, lit by that world's lights and ambient light. The lists of
// renderers, cameras and lights are kept per world by the components themselves as they are
// enabled and disabled, so a frame walks only what can draw.
//
// Current() is the pipeline Camera::Render and RenderTexture::ReadPixels use; whoever makes the
// pipeline makes it current (the app context, a test fixture).
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/DebugGui.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class RenderPipeline {
public:
    using OverlayPass = std::function<void(RenderBackend&, int width, int height)>;
    using DebugLabelPass =
        std::function<void(RenderBackend&, const std::vector<DebugGui::LabelRecord>&, int width, int height)>;
    // Cameras rendering cameras from onPreCull stop at this depth (with a log line).
    static constexpr int kMaxNestedRenders = 4;

    explicit RenderPipeline(RenderBackend& backend);
    ~RenderPipeline();  // stops being current
    RenderPipeline(const RenderPipeline&) = delete;
    RenderPipeline& operator=(const RenderPipeline&) = delete;

    static RenderPipeline* Current();
    static void SetCurrent(RenderPipeline* pipeline);

    RenderBackend& backend() const { return backend_; }

    // The drawable size of the screen in pixels (also what cameras without a target see).
    void SetScreenSize(int width, int height);
    Vector2Int screenSize() const { return screen_; }

    void RenderFrame(World& world);
    // One camera now, into its target; raises onPreCull first. False when the camera died in
    // onPreCull or renders nest too deep.
    bool RenderCamera(Camera& camera);

    // Called after the cameras, with the backend inside a 2D pass onto the screen. Null: none.
    void SetOverlayPass(OverlayPass pass) { overlay_ = std::move(pass); }
    // Draws DebugGui's labels instead of the pipeline's placeholder boxes. Null: the boxes.
    void SetDebugLabelPass(DebugLabelPass pass) { debugLabels_ = std::move(pass); }

    int frameCount() const { return frames_; }

private:
    struct Item {
        enum class Kind : std::uint8_t { Mesh, Line, Particles };
        Kind kind;
        int queue;
        float depth;         // along the camera's forward axis
        std::uintptr_t key;  // groups opaque draws by material
        std::size_t index;
    };
    SceneLighting GatherLighting(World& world) const;
    void CollectAndDraw(const Camera& camera, const CameraPass& pass);
    void DrawDebugLabels(World& world);
    void DrawDebugLines(World& world);
    // Far from any object's instance id.
    static constexpr std::uint64_t kDebugLineId = ~std::uint64_t{0} - 64;

    RenderBackend& backend_;
    Vector2Int screen_{1080, 1920};
    OverlayPass overlay_;
    DebugLabelPass debugLabels_;
    int frames_ = 0;
    int nesting_ = 0;
    // Scratch lists reused every camera (no allocation once they have grown).
    std::vector<Item> items_;
    std::vector<MeshDraw> meshDraws_;
    std::vector<LineDraw> lineDraws_;
    std::vector<ParticleDraw> particleDraws_;
    std::vector<Vector3> debugLinePoints_;
    std::uint64_t debugLineVersion_ = 0;
};

}  // namespace engine
