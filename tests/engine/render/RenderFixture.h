/*
 * SetUp builds the world, scene and pipeline in that order, and derived fixtures call it before
 * adding state of their own. The Make helpers pass GameObject::Create only a name, so they rely on
 * the world made current there and cannot run earlier. Each helper returns the component a test is
 * likely to change, and its object is reached through that component. TearDown undoes the work in
 * an order that keeps the pipeline alive until the world is gone.
 */
#pragma once
// A world with one active scene and a render pipeline made current over a backend (the null one
// unless a fixture brings its own), plus helpers that place cameras and meshes. Teardown frees
// the world and puts every piece of render-wide state back (settings, scale, temporaries,
// pre-cull handlers, debug labels, the screen size).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugGui.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderSettings.h"

namespace render_test {

class RenderFixture : public ::testing::Test {
protected:
    // Backend() is virtual and is called here rather than in a constructor, so an override is
    // reached and the derived fixture's members already exist. The 100 x 200 screen gives a width
    // to height ratio of 0.5.
    void SetUp() override {
        world = std::make_unique<engine::World>();
        worldCurrent_.emplace(world.get());
        scene = world->CreateScene("Render");
        pipeline = std::make_unique<engine::RenderPipeline>(Backend());
        pipelineCurrent_.emplace(pipeline.get());
        pipeline->SetScreenSize(100, 200);
    }
    // The world is freed while the pipeline is still alive and current, so components destroyed
    // with it can still find one. The pipeline stops being current before it is freed, which keeps
    // the current pointer from dangling.
    void TearDown() override {
        world->EndOfFrame();
        world.reset();
        pipelineCurrent_.reset();
        pipeline.reset();
        worldCurrent_.reset();
        engine::RenderSettings::Reset();
        engine::RenderScale::Set(1.f);
        engine::RenderTexture::ReleaseAllTemporaries();
        engine::Camera::onPreCull.RemoveAll();
        engine::Camera::SetScreenSize(1080, 1920);
        engine::DebugGui::Clear();
    }
    virtual engine::RenderBackend& Backend() { return null; }

    // A camera at `position` looking along +Z (the engine's forward) unless turned.
    engine::Ref<engine::Camera> MakeCamera(const std::string& name, const engine::Vector3& position = {0, 0, -10}, float depth = 0,
                                           int cullingMask = ~0) {
        auto go = engine::GameObject::Create(name);
        go->transform().SetPosition(position);
        auto cam = go->AddComponent<engine::Camera>();
        cam->depth = depth;
        // The default mask ~0 has every bit set, so no layer is left out unless a test passes a
        // narrower mask.
        cam->cullingMask = cullingMask;
        cam->clearFlags = engine::CameraClearFlags::SolidColor;
        return cam;
    }

    // The filter and the renderer go on the same object, and the renderer is returned. The
    // material is set as the shared one, so several meshes can be given the same instance.
    engine::Ref<engine::MeshRenderer> MakeMesh(const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                                               std::shared_ptr<engine::Material> material, const engine::Vector3& position = {0, 0, 0},
                                               int layer = 0) {
        auto go = engine::GameObject::Create(name);
        go->transform().SetPosition(position);
        go->SetLayer(layer);
        go->AddComponent<engine::MeshFilter>()->mesh = std::move(mesh);
        auto r = go->AddComponent<engine::MeshRenderer>();
        r->SetSharedMaterial(std::move(material));
        return r;
    }

    engine::Ref<engine::MeshRenderer> MakeCube(const std::string& name, const engine::Vector3& position = {0, 0, 0}, int layer = 0,
                                               std::shared_ptr<engine::Material> material = nullptr) {
        // Without a material each cube gets a fresh one, so two default cubes share the mesh but
        // not the material.
        if (!material) material = std::make_shared<engine::Material>("Unlit");
        return MakeMesh(name, cube, std::move(material), position, layer);
    }

    std::unique_ptr<engine::World> world;
    engine::SceneId scene = 0;
    // Declared before the pipeline, so it is destroyed after it.
    engine::NullRenderBackend null;
    std::unique_ptr<engine::RenderPipeline> pipeline;
    std::shared_ptr<engine::Mesh> cube = engine::Mesh::CreateCube();

private:
    // Optional because the scope can only be opened once SetUp has made the object it points to,
    // and TearDown has to close it at a chosen moment.
    std::optional<engine::ScopedCurrent<engine::World>> worldCurrent_;
    std::optional<engine::ScopedCurrent<engine::RenderPipeline>> pipelineCurrent_;
};

}  // namespace render_test
