#pragma once
// The backend with no GPU: it records what each camera pass was asked to draw, so headless runs
// and tests can see what a frame would show. Reading pixels back gives the target's size filled
// with the colour it was last cleared to (transparent black before any clear), which keeps
// screenshot code paths working without a GPU.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace engine {

class NullRenderBackend final : public RenderBackend {
public:
    struct CameraRecord {
        std::uint64_t cameraId = 0;
        std::string cameraName;
        const RenderTexture* target = nullptr;
        Rect viewport;
        SceneLighting lighting;
        std::vector<std::uint64_t> meshes;  // renderer ids, one per sub-mesh drawn, in draw order
        int lineDraws = 0;
        int lineSegments = 0;
        int particleDraws = 0;
        int particles = 0;
        int shadowDraws = 0;
    };

    std::string_view name() const override { return "null"; }
    void BeginFrame(int screenWidth, int screenHeight) override;
    void EndFrame() override { ++frames_; }
    void BeginCamera(const CameraPass& pass) override;
    void DrawMesh(const MeshDraw& draw) override;
    void DrawLines(const LineDraw& draw) override;
    void DrawParticles(const ParticleDraw& draw) override;
    void DrawShadow(const ShadowDraw& draw) override;
    void EndCamera() override { current_ = -1; }
    void Begin2D(const RenderTexture* target, int width, int height) override;
    void DrawQuad(const UiQuad& quad) override;
    void End2D() override {}
    TextureHandle Texture(const Texture2D& texture) override;
    TextureHandle Texture(const RenderTexture& target) override;
    bool ReadPixels(const RenderTexture* source, Texture2D& into) override;
    bool Blur(const RenderTexture& source, RenderTexture& destination, float size, int iterations) override;

    // The camera passes since the last BeginFrame, in the order they ran.
    const std::vector<CameraRecord>& passes() const { return passes_; }
    // The last pass of the camera of that name this frame, or null.
    const CameraRecord* FindPass(std::string_view cameraName) const;
    int quadCount() const { return quads_; }  // since the last BeginFrame
    const std::vector<UiQuad>& quads() const { return quadList_; }
    int frameCount() const { return frames_; }
    Vector2Int screenSize() const { return screen_; }

private:
    std::vector<CameraRecord> passes_;
    int current_ = -1;
    int quads_ = 0;
    std::vector<UiQuad> quadList_;
    int frames_ = 0;
    Vector2Int screen_{1, 1};
    std::map<std::uint64_t, Color> clearColors_;  // by target id; 0 the screen
};

}  // namespace engine
