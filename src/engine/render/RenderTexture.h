#pragma once
// A picture a camera draws into on the GPU: a colour buffer (8 bits per channel, RGBA) and an
// optional depth buffer. The pixels live with the backend; ReadPixels copies them into a
// Texture2D (row 0 the bottom row, as Texture2D keeps them).
//
// Temporary targets serve one render: GetTemporary hands out a released target of the same size
// and depth when there is one, and ReleaseTemporary gives it back for the next caller. The free
// pool keeps at most kMaxFreeTemporaries targets, dropping the oldest first.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/render/Texture2D.h"

namespace engine {

class RenderTexture : public Object {
public:
    static constexpr std::string_view kAssetKind = "RenderTexture";
    static constexpr int kMaxFreeTemporaries = 8;

    // Depth bits 0 (none), 16 or 24 (24 carries an 8-bit stencil too); other values are taken as
    // the next one up (32 as 24). Sizes are clamped to 1 .. Texture2D::kMaxSize.
    RenderTexture(int width, int height, int depthBits = 24);

    int width() const { return width_; }
    int height() const { return height_; }
    int depthBits() const { return depthBits_; }

    // Clamped as the constructor clamps; bumps version() so the GPU copy is remade.
    void Resize(int width, int height);
    std::uint64_t version() const { return version_; }

    FilterMode filterMode = FilterMode::Bilinear;

    // The backend's pixels of this target into `into` (resized to this target's size, RGBA32)
    // through the current render pipeline's backend. False (and logged) without a pipeline.
    bool ReadPixels(Texture2D& into, bool apply = true) const;

    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits = 0);
    // Null is ignored; a target that did not come from GetTemporary is just dropped.
    static void ReleaseTemporary(std::shared_ptr<RenderTexture> texture);
    // Drops every free temporary (an app context tearing down, a test between cases).
    static void ReleaseAllTemporaries();
    static int freeTemporaryCount();

private:
    static int NormalizeDepth(int bits);
    int width_ = 1;
    int height_ = 1;
    int depthBits_ = 24;
    bool temporary_ = false;
    std::uint64_t version_ = 0;
};

}  // namespace engine
