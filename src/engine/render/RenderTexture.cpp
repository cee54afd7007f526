/*
 * Describes a GPU target by size, depth and version, and recycles temporary ones through a static
 * pool. GetTemporary normalizes a request just as the constructor does, so pooled targets can be
 * matched by plain equality, and ReleaseTemporary queues them for reuse. No pixels are held here:
 * ReadPixels asks the running pipeline's backend for them.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <deque>

#include "engine/log/Log.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderPipeline.h"

namespace engine {
namespace {

std::deque<std::shared_ptr<RenderTexture>>& FreePool() {
    static std::deque<std::shared_ptr<RenderTexture>> pool;
    return pool;
}

int ClampSide(int v) { return std::clamp(v, 1, Texture2D::kMaxSize); }

}  // namespace

int RenderTexture::NormalizeDepth(int bits) {
    if (bits <= 0) return 0;
    if (bits <= 16) return 16;
    return 24;
}

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : width_(ClampSide(width)), height_(ClampSide(height)), depthBits_(NormalizeDepth(depthBits)) {}

// The version moves even when the clamped size comes out the same as before.
void RenderTexture::Resize(int width, int height) {
    width_ = ClampSide(width);
    height_ = ClampSide(height);
    ++version_;
}

bool RenderTexture::ReadPixels(Texture2D& into, bool apply) const {
    RenderPipeline* pipeline = RenderPipeline::Current();
    if (!pipeline) {
        LogError("[RenderTexture.ReadPixels] no render pipeline is running");
        return false;
    }
    if (!pipeline->backend().ReadPixels(this, into)) return false;
    if (apply) into.Apply();
    return true;
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBits) {
    width = ClampSide(width);
    height = ClampSide(height);
    depthBits = NormalizeDepth(depthBits);
    auto& pool = FreePool();
    for (auto it = pool.begin(); it != pool.end(); ++it) {
        if ((*it)->width_ == width && (*it)->height_ == height && (*it)->depthBits_ == depthBits) {
            // The target comes back as its last user left it: version, filterMode and name are not
            // reset.
            auto found = std::move(*it);
            pool.erase(it);
            return found;
        }
    }
    auto made = std::make_shared<RenderTexture>(width, height, depthBits);
    made->SetName("TempBuffer");
    made->temporary_ = true;
    return made;
}

void RenderTexture::ReleaseTemporary(std::shared_ptr<RenderTexture> texture) {
    if (!texture || !texture->temporary_) return;
    auto& pool = FreePool();
    // A second release of the same target is dropped; pooled twice, it could be handed to two
    // callers at once.
    if (std::find(pool.begin(), pool.end(), texture) != pool.end()) return;
    // The newest goes to the back, so with eight already free a ninth release evicts the front
    // one.
    pool.push_back(std::move(texture));
    while (static_cast<int>(pool.size()) > kMaxFreeTemporaries) pool.pop_front();
}

void RenderTexture::ReleaseAllTemporaries() { FreePool().clear(); }

int RenderTexture::freeTemporaryCount() { return static_cast<int>(FreePool().size()); }

}  // namespace engine
