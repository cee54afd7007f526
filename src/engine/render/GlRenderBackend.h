#pragma once
// The OpenGL 3.3 core backend (entry points through libepoxy, from whatever context is current:
// the window's, or a hidden one for offscreen work). Nothing of GL shows in this header.
//
// GPU copies of meshes, textures, render targets and line sets are cached by the object's
// instance id and refreshed only when its version changes; every per-frame stream (particles, UI
// quads) goes through buffers made once and refilled. Entries of dead objects are freed at the
// end of each frame. Shaders: see Material.h for what each ShaderKind draws.
//
// Faces: the engine's front faces run clockwise (Mesh.h), and the Z flip of the projection
// (Camera.h) keeps the handedness seen on screen, so the backend culls with glFrontFace(GL_CW).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/RenderBackend.h"

namespace engine {

class GlRenderBackend final : public RenderBackend {
public:
    struct Stats {
        int drawCalls = 0;       // this frame (since BeginFrame)
        int meshUploads = 0;     // this frame
        int textureUploads = 0;  // this frame
        int cachedMeshes = 0;
        int cachedTextures = 0;
        int cachedTargets = 0;
    };

    // Null (with a warning) when no OpenGL 3.3 core context is current or a shader fails to build.
    static std::unique_ptr<GlRenderBackend> Create();
    ~GlRenderBackend() override;

    std::string_view name() const override { return "gl"; }
    // GL_RENDERER and GL_VERSION, for logs.
    std::string description() const;
    Stats stats() const;

    void BeginFrame(int screenWidth, int screenHeight) override;
    void EndFrame() override;
    void BeginCamera(const CameraPass& pass) override;
    void DrawMesh(const MeshDraw& draw) override;
    void DrawLines(const LineDraw& draw) override;
    void DrawParticles(const ParticleDraw& draw) override;
    void DrawShadow(const ShadowDraw& draw) override;
    void EndCamera() override;
    void Begin2D(const RenderTexture* target, int width, int height) override;
    void DrawQuad(const UiQuad& quad) override;
    void End2D() override;
    TextureHandle Texture(const Texture2D& texture) override;
    TextureHandle Texture(const RenderTexture& target) override;
    bool ReadPixels(const RenderTexture* source, Texture2D& into) override;
    bool Blur(const RenderTexture& source, RenderTexture& destination, float size, int iterations) override;

    // Waits for the GPU to finish the work queued so far (benchmarks time whole frames with it).
    void Finish();

private:
    struct Impl;
    explicit GlRenderBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
