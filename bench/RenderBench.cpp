// A frame of the block: 9 × 9 × 9 lit, normal-mapped wood cubes drawn offscreen by the OpenGL
// backend into a phone-sized target, as 729 separate meshes and as one combined mesh, each frame
// waited for to the end and timed by the wall clock (the rasteriser works on threads of its own).
// Without an OpenGL context (no display, no EGL) the benchmarks report that and skip.
#include <benchmark/benchmark.h>

#include <memory>

#include "GlRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderPipeline.h"

namespace {

// RunBlock builds a BlockScene on the shared OpenGL rig, renders one untimed frame, then times
// RenderFrame followed by Finish. The two benchmarks differ only in the flag they pass: the same
// cell positions become either one object per cell or a list of parts merged into the block's own
// mesh. Material, light, camera and outline are the same in both, so the difference in time comes
// from how the cubes are submitted.
constexpr int kSide = 9;
constexpr float kCell = 1.f;

// Squares are 4 texels wide, coloured by the parity of their column plus row: texel (0,0) gives 0
// and takes b, (4,0) gives 1 and takes a, (4,4) gives 2 and takes b again. A size of 64 makes 16
// squares a side.
std::shared_ptr<engine::Texture2D> Checker(int size, engine::Color32 a, engine::Color32 b) {
    auto t = std::make_shared<engine::Texture2D>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) t->SetPixel32(x, y, ((x / 4 + y / 4) & 1) ? a : b);
    t->Apply();
    return t;
}

// The scoped currents come after the world and pipeline they point to, so they are released first.
// GameObject::Create is given no world in the constructor below, which is why the world has to be
// current before its body runs.
struct BlockScene {
    engine::World world;
    engine::RenderPipeline pipeline;
    engine::ScopedCurrent<engine::World> worldCurrent{&world};
    engine::ScopedCurrent<engine::RenderPipeline> pipelineCurrent{&pipeline};

    // The pipeline is handed this backend, so the backend must outlive the scene.
    BlockScene(engine::RenderBackend& backend, bool combined) : pipeline(backend) {
        world.CreateScene("Bench");

        auto material = std::make_shared<engine::Material>("Wood");
        material->SetTexture("_MainTex", Checker(64, {200, 150, 100, 255}, {150, 100, 60, 255}));
        material->SetTexture("_BumpMap", Checker(64, {128, 128, 255, 255}, {150, 128, 240, 255}));
        material->SetTexture("_RoughnessMap", Checker(32, {180, 180, 180, 255}, {120, 120, 120, 255}));

        auto sun = engine::GameObject::Create("Sun")->AddComponent<engine::Light>();
        sun->transform().SetRotation(engine::math::LookRotation(glm::normalize(engine::Vector3(-0.5f, -1.f, 0.7f))));

        auto cam = engine::GameObject::Create("Cam")->AddComponent<engine::Camera>();
        cam->transform().SetPosition({14, 12, -16});
        // Cell centres run from 0 to 8 on each axis, so (4,4,4) is the middle of the block. A
        // change to kSide moves that middle and this target has to follow.
        cam->transform().LookAt({4, 4, 4});
        cam->clearFlags = engine::CameraClearFlags::SolidColor;
        cam->targetTexture = std::make_shared<engine::RenderTexture>(540, 960, 24);

        // Cubes are 2% smaller than their cell, which leaves a gap of 0.02 between neighbours so
        // that their facing sides never share a plane. The one mesh is shared by all the cells.
        auto cube = engine::Mesh::CreateCube(kCell * 0.98f);
        auto block = engine::GameObject::Create("Block");
        std::vector<engine::CombineInstance> parts;
        for (int z = 0; z < kSide; ++z)
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    engine::Vector3 p(static_cast<float>(x) * kCell, static_cast<float>(y) * kCell, static_cast<float>(z) * kCell);
                    if (combined) {
                        // The translation equals the local position a separate cell would get, and
                        // the block is never moved, so both variants put the cubes in the same
                        // places.
                        parts.push_back({cube, engine::math::TRS(p, engine::math::Identity(), {1, 1, 1}), 0});
                        continue;
                    }
                    auto cell = engine::GameObject::Create("Cell", &block->transform());
                    cell->transform().SetLocalPosition(p);
                    cell->AddComponent<engine::MeshFilter>()->mesh = cube;
                    cell->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
                }
        if (combined) {
            auto mesh = std::make_shared<engine::Mesh>();
            // Merged once during setup; the timed frames only draw the result.
            mesh->CombineMeshes(parts);
            block->AddComponent<engine::MeshFilter>()->mesh = mesh;
            block->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
        }
        // The block's outline, as the carving page draws it.
        auto outline = block->AddComponent<engine::LineRenderer>();
        std::vector<engine::Vector3> edges;
        // Cubes are centred on their positions, so the outer faces lie half a cell beyond the
        // first and last centres: -0.5 and 8.5 for nine cells.
        const float lo = -0.5f * kCell, hi = (static_cast<float>(kSide) - 0.5f) * kCell;
        for (float a : {lo, hi})
            for (float b : {lo, hi}) {
                // Points are added in pairs, one pair per edge. Each choice of a and b gives one
                // edge along x, one along y and one along z, so the four choices give 12 edges and
                // 24 points.
                edges.insert(edges.end(), {{lo, a, b}, {hi, a, b}, {a, lo, b}, {a, hi, b}, {a, b, lo}, {a, b, hi}});
            }
        outline->SetPoints(edges);
        outline->width = 3;
        outline->drawTransform = engine::Ref<engine::Transform>(block->transform());
    }
    // Runs before any member is destroyed, so the world ends its frame while it and the pipeline
    // are still current.
    ~BlockScene() { world.EndOfFrame(); }
};

void RunBlock(benchmark::State& state, bool combined) {
    auto* gl = bench_support::GlRig::For(state);
    if (!gl) return;
    auto& rig = *gl;
    BlockScene scene(*rig.backend, combined);
    scene.pipeline.RenderFrame(scene.world);  // uploads happen here, outside the timing
    // Waits for the work of the first frame too, or what is left of it would be charged to the
    // first timed one.
    rig.backend->Finish();
    for (auto _ : state) {
        scene.pipeline.RenderFrame(scene.world);
        rig.backend->Finish();
    }
    // Read once after the loop and reported as it stands, not divided by the iterations.
    state.counters["drawCalls"] = rig.backend->stats().drawCalls;
}

void BM_RenderBlockSeparateMeshes(benchmark::State& state) { RunBlock(state, false); }
void BM_RenderBlockCombinedMesh(benchmark::State& state) { RunBlock(state, true); }

BENCHMARK(BM_RenderBlockSeparateMeshes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderBlockCombinedMesh)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
