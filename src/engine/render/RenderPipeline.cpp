/*
 * Turns a world into backend calls, one camera after another, then one 2D pass over the screen.
 * For each camera the renderers are gathered into per-kind draw lists plus one list of sortable
 * items that index them; the sorted items are then issued with debug lines and shadows between the
 * opaque and transparent parts. The draw lists are members shared by all cameras, so a camera's
 * gathering and drawing must finish before another's starts. Debug labels and lines last until the
 * end of the frame that draws them.
 */
#include "engine/render/RenderPipeline.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/render/EnabledList.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ProjectedShadow.h"
#include "engine/render/RenderSettings.h"

namespace engine {
namespace {

RenderPipeline*& CurrentSlot() {
    static RenderPipeline* current = nullptr;
    return current;
}

// The range test comes first because shifting by a negative amount or by 32 is undefined. Mask 5
// (binary 101) admits layers 0 and 2.
bool InMask(int mask, int layer) { return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0; }

// The six planes of a GL clip volume (x, y, z in -w..w), each as (normal, d) with inside >= 0.
struct Frustum {
    std::array<Vector4, 6> planes;
    explicit Frustum(const Matrix4x4& m) {
        // glm stores columns, so m[column][i] over the four columns gathers row i.
        auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    }
    // Tests the box corner farthest along each plane's normal; if even that is outside, the whole
    // box is. With an identity matrix the left plane is (1, 0, 0, 1): a box at x = -3 with extent
    // 1 gives -3 + 1 + 1 = -1 and is culled, one at -1.5 gives 0.5 and passes. The planes need no
    // normalizing, since only the sign counts.
    bool Overlaps(const Bounds& b) const {
        for (auto& p : planes) {
            Vector3 n(p);
            if (glm::dot(n, b.center) + glm::dot(glm::abs(n), b.extents) + p.w < 0) return false;
        }
        // A box near a frustum edge can pass without being visible, which costs a draw but loses
        // nothing.
        return true;
    }
};

}  // namespace

RenderPipeline::RenderPipeline(RenderBackend& backend) : backend_(backend) {}

RenderPipeline::~RenderPipeline() {
    // Another pipeline may have become current since; that one must stay.
    if (CurrentSlot() == this) CurrentSlot() = nullptr;
}

RenderPipeline* RenderPipeline::Current() { return CurrentSlot(); }
void RenderPipeline::SetCurrent(RenderPipeline* pipeline) { CurrentSlot() = pipeline; }

void RenderPipeline::SetScreenSize(int width, int height) {
    // A window of size 0 counts as 1 x 1, so no later size or aspect ratio is built on zero.
    screen_ = {std::max(width, 1), std::max(height, 1)};
    Camera::SetScreenSize(screen_.x, screen_.y);
}

void RenderPipeline::RenderFrame(World& world) {
    // Camera's screen size is static, so it is set again in case another pipeline changed it.
    Camera::SetScreenSize(screen_.x, screen_.y);
    backend_.BeginFrame(screen_.x, screen_.y);

    // A list of its own, because onPreCull handlers may destroy or disable cameras during the
    // loop; each one is checked again just before its turn.
    std::vector<Ref<Camera>> cameras = Camera::AllCamerasOf(world);
    std::stable_sort(cameras.begin(), cameras.end(), [](const Ref<Camera>& a, const Ref<Camera>& b) { return a->depth < b->depth; });
    for (auto& c : cameras)
        if (c && c->isActiveAndEnabled()) RenderCamera(*c);

    backend_.Begin2D(nullptr, screen_.x, screen_.y);
    if (overlay_) overlay_(backend_, screen_.x, screen_.y);
    DrawDebugLabels(world);
    backend_.End2D();
    backend_.EndFrame();
    // Cleared only here, since every camera of the frame draws the same lines and the labels come
    // after the cameras.
    DebugGui::LabelsOf(world).clear();
    DebugGui::LinesOf(world).clear();
    ++frames_;
}

void RenderPipeline::DrawDebugLabels(World& world) {
    const auto& labels = DebugGui::LabelsOf(world);
    if (labels.empty()) return;
    if (debugLabels_) {
        debugLabels_(backend_, labels, screen_.x, screen_.y);
        return;
    }
    for (auto& l : labels) backend_.DrawQuad(UiQuad::FromRect(DebugGui::ToScreen(l.rect, screen_.y), Color(0, 0, 0, 0.6f)));
}

void RenderPipeline::DrawDebugLines(World& world) {
    const auto& lines = DebugGui::LinesOf(world);
    if (lines.empty()) return;
    // One draw per colour, under ids of their own whose contents change every frame.
    std::vector<Color> colors;
    for (const auto& line : lines)
        if (std::find(colors.begin(), colors.end(), line.color) == colors.end()) colors.push_back(line.color);
    // Raised on each call, so a cached copy under the same line id never passes for current.
    ++debugLineVersion_;
    for (std::size_t c = 0; c < colors.size(); ++c) {
        // The point buffer is refilled for each colour, so the span handed to DrawLines holds only
        // until the next round. Red, blue, red lines make two draws, the first with both red ones.
        debugLinePoints_.clear();
        for (const auto& line : lines)
            if (line.color == colors[c]) debugLinePoints_.insert(debugLinePoints_.end(), std::begin(line.points), std::end(line.points));
        LineDraw d;
        d.lineId = kDebugLineId + c;
        d.version = debugLineVersion_;
        d.points = debugLinePoints_;
        d.color = colors[c];
        backend_.DrawLines(d);
    }
}

bool RenderPipeline::RenderCamera(Camera& camera) {
    // nesting_ counts the onPreCull calls under way. With a limit of 4, four renders can be nested
    // and a fifth is refused.
    if (nesting_ >= kMaxNestedRenders) {
        LogError(fmt::format("[RenderPipeline.RenderCamera] \"{}\": cameras render each other deeper than {}; skipped",
                             camera.gameObject().name(), kMaxNestedRenders));
        return false;
    }
    // A handler may destroy the camera; `camera` must not be touched again unless this still
    // refers to it.
    Ref<Camera> ref(camera);
    ++nesting_;
    Camera::onPreCull.InvokeWhile([&ref] { return static_cast<bool>(ref); }, camera);
    --nesting_;
    if (!ref) return false;

    // Filled in after onPreCull, so what handlers change on the camera shows in this very render.
    // Cameras they render have also finished by now, so backend passes never interleave.
    CameraPass pass;
    pass.cameraId = camera.InstanceId();
    pass.cameraName = camera.gameObject().name();
    pass.target = camera.targetTexture.get();
    Vector2Int size = camera.targetSize();
    pass.targetWidth = size.x;
    pass.targetHeight = size.y;
    pass.viewport = camera.pixelRect();
    pass.clearFlags = camera.clearFlags;
    pass.backgroundColor = camera.backgroundColor;
    pass.view = camera.worldToCameraMatrix();
    pass.projection = camera.projectionMatrix();
    pass.position = camera.transform().position();
    pass.lighting = GatherLighting(camera.gameObject().world());

    backend_.BeginCamera(pass);
    CollectAndDraw(camera, pass);
    backend_.EndCamera();
    return true;
}

SceneLighting RenderPipeline::GatherLighting(World& world) const {
    SceneLighting out;
    Color amb = RenderSettings::ambientLight(world);
    float ai = RenderSettings::ambientIntensity(world);
    out.ambient = Vector3(amb.r, amb.g, amb.b) * ai;
    // Below any strength of a light without negative colours, so even a black directional light is
    // taken when it is the only one.
    float best = -1;
    for (Light* l : EnabledList<Light>::Of(world).Items()) {
        Vector3 c = Vector3(l->color.r, l->color.g, l->color.b) * l->intensity;
        if (l->type == LightType::Directional) {
            // The brightest channel decides: colour (1, 0.5, 0) at intensity 2 scores 2 and beats
            // white at 1.5. On a tie the earlier light stays.
            float strength = std::max({c.x, c.y, c.z});
            if (strength > best) {
                best = strength;
                out.hasDirectional = true;
                out.directionalDirection = l->transform().forward();
                out.directionalColor = c;
            }
        } else if (out.pointCount < Light::kMaxPointLights) {
            // Once the array is full, further lights are dropped in list order, not by distance or
            // strength. The range is kept above zero.
            out.points[static_cast<std::size_t>(out.pointCount++)] = {l->transform().position(), c, std::max(l->range, 1e-4f)};
        }
    }
    return out;
}

void RenderPipeline::CollectAndDraw(const Camera& camera, const CameraPass& pass) {
    items_.clear();
    meshDraws_.clear();
    lineDraws_.clear();
    particleDraws_.clear();
    const Frustum frustum(pass.projection * pass.view);
    const Vector3 eye = pass.position;
    const Vector3 forward = camera.transform().forward();
    // Signed distance along the view axis, not straight-line distance from the eye; negative
    // behind the camera.
    auto depthOf = [&](const Vector3& p) { return glm::dot(p - eye, forward); };
    const int mask = camera.cullingMask;
    World& cameraWorld = camera.gameObject().world();
    const auto& meshRenderers = EnabledList<MeshRenderer>::Of(cameraWorld).Items();

    for (MeshRenderer* r : meshRenderers) {
        const GameObject& go = r->gameObject();
        if (!InMask(mask, go.layer())) continue;
        auto filter = go.GetComponent<MeshFilter>();
        if (!filter || !filter->mesh) continue;
        const Mesh& mesh = *filter->mesh;
        const Matrix4x4 model = r->transform().localToWorldMatrix();
        const Bounds world = mesh.bounds().Transformed(model);
        if (!frustum.Overlaps(world)) continue;
        const auto& mats = r->sharedMaterials();
        // A submesh without a matching material is not drawn: 3 submeshes with 2 materials give 2
        // draws.
        const int n = std::min(mesh.subMeshCount(), static_cast<int>(mats.size()));
        for (int i = 0; i < n; ++i) {
            const Material* m = mats[static_cast<std::size_t>(i)].get();
            if (!m) continue;
            meshDraws_.push_back({&mesh, i, m, model, r->InstanceId()});
            // Stores an index rather than a pointer, because the draw list may reallocate as it
            // grows. All submeshes of a renderer share the depth of its bounds' centre.
            items_.push_back({Item::Kind::Mesh, m->effectiveRenderQueue(), depthOf(world.center), reinterpret_cast<std::uintptr_t>(m),
                              meshDraws_.size() - 1});
        }
    }
    for (LineRenderer* l : EnabledList<LineRenderer>::Of(cameraWorld).Items()) {
        if (!InMask(mask, l->gameObject().layer()) || l->segmentCount() == 0) continue;
        LineDraw d;
        d.lineId = l->InstanceId();
        d.version = l->version();
        // Two points per segment, so 3 segments pass 6 points. Lines are not tested against the
        // frustum.
        d.points = std::span<const Vector3>(l->points().data(), static_cast<std::size_t>(l->segmentCount()) * 2);
        d.model = l->drawTransform ? l->drawTransform->localToWorldMatrix() : Matrix4x4(1.f);
        d.width = l->width;
        d.color = l->color;
        d.material = l->material.get();
        d.texture = l->texture.get();
        d.smoothWidth = l->smoothWidth;
        lineDraws_.push_back(d);
        int queue = d.material ? d.material->effectiveRenderQueue() : Material::kGeometryQueue;
        // Sorted by the model's translation; without a drawTransform that is the world origin,
        // wherever the points lie.
        items_.push_back({Item::Kind::Line, queue, depthOf(Vector3(d.model[3])), reinterpret_cast<std::uintptr_t>(d.material),
                          lineDraws_.size() - 1});
    }
    for (ParticleSystem* ps : EnabledList<ParticleSystem>::Of(cameraWorld).Items()) {
        if (!InMask(mask, ps->gameObject().layer()) || ps->particleCount() == 0) continue;
        ParticleDraw d;
        d.systemId = ps->InstanceId();
        d.particles = ps->particles();
        d.material = ps->material.get();
        particleDraws_.push_back(d);
        int queue = d.material ? d.material->effectiveRenderQueue() : Material::kTransparentQueue;
        // The whole system sorts as one item at its object's position, even if its particles have
        // drifted elsewhere.
        items_.push_back({Item::Kind::Particles, queue, depthOf(ps->transform().position()),
                          reinterpret_cast<std::uintptr_t>(d.material), particleDraws_.size() - 1});
    }

    // Opaque queues in order, grouped by material; transparent queues farthest first.
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        // Must split at the same boundary as the issuing loop below, which relies on all opaque
        // items coming first.
        if (a.queue > Material::kTransparentBoundary) return a.depth > b.depth;
        if (a.key != b.key) return a.key < b.key;
        return a.depth < b.depth;
    });

    auto issue = [&](const Item& it) {
        switch (it.kind) {
            case Item::Kind::Mesh: backend_.DrawMesh(meshDraws_[it.index]); break;
            case Item::Kind::Line: backend_.DrawLines(lineDraws_[it.index]); break;
            case Item::Kind::Particles: backend_.DrawParticles(particleDraws_[it.index]); break;
        }
    };
    // Declared outside the loop because the transparent loop at the end carries on from where this
    // one stops.
    std::size_t i = 0;
    for (; i < items_.size() && items_[i].queue <= Material::kTransparentBoundary; ++i) issue(items_[i]);
    DrawDebugLines(cameraWorld);

    const auto& shadows = EnabledList<ProjectedShadow>::Of(cameraWorld).Items();
    if (!shadows.empty()) {
        // A zero vector makes FlattenMatrix throw the shadow straight down the plane's normal.
        Vector3 lightDir = pass.lighting.hasDirectional ? pass.lighting.directionalDirection : Vector3(0);
        for (ProjectedShadow* s : shadows) {
            if (!InMask(mask, s->gameObject().layer())) continue;
            const Vector3 n = s->transform().up();
            const Vector3 p0 = s->transform().position();
            const Matrix4x4 flatten = s->FlattenMatrix(lightDir);
            // Walks all mesh renderers, not the culled draws: a caster outside the view, or on a
            // layer this camera hides, can still throw a visible shadow.
            for (MeshRenderer* r : meshRenderers) {
                if (!r->castShadows || &r->gameObject() == &s->gameObject()) continue;
                if (!InMask(s->casterMask, r->gameObject().layer())) continue;
                auto filter = r->gameObject().GetComponent<MeshFilter>();
                if (!filter || !filter->mesh) continue;
                const Matrix4x4 model = r->transform().localToWorldMatrix();
                const Bounds world = filter->mesh->bounds().Transformed(model);
                // The centre of the bounds decides for the whole mesh: one sunk past its middle
                // casts nothing, one less deep casts entirely.
                if (glm::dot(world.center - p0, n) <= 0) continue;  // at or below the plane
                backend_.DrawShadow({filter->mesh.get(), model, flatten, s->shadowColor, r->InstanceId()});
            }
        }
    }

    // Transparent items come after the shadows so that they blend over the darkened ground.
    for (; i < items_.size(); ++i) issue(items_[i]);
}

}  // namespace engine
