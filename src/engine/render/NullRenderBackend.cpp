/*
 * Stands in for drawing by keeping records: BeginCamera opens one, the draw calls between it and
 * EndCamera add to it, and quads go to a list of their own. BeginFrame empties the records, while
 * the last clear colour of each target outlives the frame. ReadPixels and Blur work from those
 * colours alone.
 */
#include "engine/render/NullRenderBackend.h"

#include <cassert>

#include "engine/log/Log.h"

namespace engine {

void NullRenderBackend::BeginFrame(int screenWidth, int screenHeight) {
    passes_.clear();
    quadList_.clear();
    quads_ = 0;
    // At least one pixel each way, so a screen readback has a pixel to fill.
    screen_ = {std::max(screenWidth, 1), std::max(screenHeight, 1)};
}

void NullRenderBackend::BeginCamera(const CameraPass& pass) {
    CameraRecord r;
    r.cameraId = pass.cameraId;
    r.cameraName = std::string(pass.cameraName);
    r.target = pass.target;
    r.viewport = pass.viewport;
    r.lighting = pass.lighting;
    passes_.push_back(std::move(r));
    // An index, not a pointer, because a later push_back may move the records.
    current_ = static_cast<int>(passes_.size()) - 1;
    // Other clear flags leave the target's earlier colour standing. A null target, the screen,
    // uses key 0.
    if (pass.clearFlags == CameraClearFlags::SolidColor || pass.clearFlags == CameraClearFlags::Skybox)
        clearColors_[pass.target ? pass.target->InstanceId() : 0] = pass.backgroundColor;
}

void NullRenderBackend::DrawMesh(const MeshDraw& draw) {
    assert(current_ >= 0 && "draw outside a camera pass");
    passes_[static_cast<std::size_t>(current_)].meshes.push_back(draw.rendererId);
}

void NullRenderBackend::DrawLines(const LineDraw& draw) {
    assert(current_ >= 0 && "draw outside a camera pass");
    auto& r = passes_[static_cast<std::size_t>(current_)];
    ++r.lineDraws;
    // Two points make one segment, and an odd last point is not counted: 5 points give 2.
    r.lineSegments += static_cast<int>(draw.points.size() / 2);
}

void NullRenderBackend::DrawParticles(const ParticleDraw& draw) {
    assert(current_ >= 0 && "draw outside a camera pass");
    auto& r = passes_[static_cast<std::size_t>(current_)];
    ++r.particleDraws;
    r.particles += static_cast<int>(draw.particles.size());
}

void NullRenderBackend::DrawShadow(const ShadowDraw&) {
    assert(current_ >= 0 && "draw outside a camera pass");
    ++passes_[static_cast<std::size_t>(current_)].shadowDraws;
}

void NullRenderBackend::Begin2D(const RenderTexture*, int, int) {}

void NullRenderBackend::DrawQuad(const UiQuad& quad) {
    ++quads_;
    quadList_.push_back(quad);
}

TextureHandle NullRenderBackend::Texture(const Texture2D& texture) {
    return {TextureHandle::Kind::Texture2D, texture.InstanceId()};
}

TextureHandle NullRenderBackend::Texture(const RenderTexture& target) {
    return {TextureHandle::Kind::RenderTexture, target.InstanceId()};
}

bool NullRenderBackend::ReadPixels(const RenderTexture* source, Texture2D& into) {
    int w = source ? source->width() : screen_.x;
    int h = source ? source->height() : screen_.y;
    // The texture is remade only when size or format differs, and a failure there ends the read
    // before any pixels are built.
    if (into.width() != w || into.height() != h || into.format() != TextureFormat::RGBA32) {
        if (!into.Reinitialize(w, h, TextureFormat::RGBA32)) return false;
    }
    Color c = Color::Clear();
    if (auto it = clearColors_.find(source ? source->InstanceId() : 0); it != clearColors_.end()) c = it->second;
    std::vector<Color32> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), ToColor32(c));
    return into.SetPixels32(pixels);
}

bool NullRenderBackend::Blur(const RenderTexture& source, RenderTexture& destination, float, int) {
    // A flat picture stays flat under a blur.
    auto it = clearColors_.find(source.InstanceId());
    // Inserting into a std::map keeps iterators valid, so `it` still holds when the destination
    // gets its first entry here.
    clearColors_[destination.InstanceId()] = it == clearColors_.end() ? Color::Clear() : it->second;
    return true;
}

const NullRenderBackend::CameraRecord* NullRenderBackend::FindPass(std::string_view cameraName) const {
    // Searches from the newest pass, so a camera that ran twice gives its later record. The
    // pointer goes into passes_ and holds only until the next BeginCamera or BeginFrame.
    for (auto it = passes_.rbegin(); it != passes_.rend(); ++it)
        if (it->cameraName == cameraName) return &*it;
    return nullptr;
}

}  // namespace engine
