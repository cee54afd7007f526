/*
 * Checks that the render component types can be created by name and that cloning an object tree
 * carries their settings over correctly. The fixture adds a registry to the render world and makes
 * it current, which lookups by name and cloning can then draw on. The clone test builds a small
 * tree, instantiates its root, and compares plain values, shared assets and internal references in
 * turn.
 */
#include "engine/render/RenderTypes.h"

#include <gtest/gtest.h>

#include <optional>

#include "RenderFixture.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Registry.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace {

using engine::GameObject;

// A registry of the core and render types made current for the test.
class RenderTypes : public render_test::RenderFixture {
protected:
    // The registry is filled before it becomes current, so no code sees it half registered.
    void SetUp() override {
        RenderFixture::SetUp();
        engine::RegisterCoreTypes(registry);
        engine::RegisterRenderTypes(registry);
        registryCurrent_.emplace(&registry);
    }
    // Runs in the reverse order of SetUp: the registry stops being current before the base fixture
    // takes the world down.
    void TearDown() override {
        registryCurrent_.reset();
        RenderFixture::TearDown();
    }
    engine::Registry registry;

private:
    std::optional<engine::ScopedCurrent<engine::Registry>> registryCurrent_;
};

// FindComponent is asserted first, so an unregistered name ends the test under its trace before
// AddComponent is tried with it.
TEST_F(RenderTypes, EveryComponentIsRegisteredByName) {
    for (const char* name : {"Camera", "MeshFilter", "MeshRenderer", "LineRenderer", "ParticleSystem", "Light", "ProjectedShadow", "SpriteMask"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(registry.FindComponent(name), nullptr);
        auto go = GameObject::Create(name);
        EXPECT_TRUE(go->AddComponent(name));
    }
}

TEST_F(RenderTypes, ACloneKeepsSettingsSharesAssetsAndRemapsItsOwnReferences) {
    auto root = GameObject::Create("Root");
    auto cam = root->AddComponent<engine::Camera>();
    cam->fieldOfView = 33;
    cam->clearFlags = engine::CameraClearFlags::Depth;
    cam->rect = {0, 0.5f, 1, 0.5f};
    auto r = MakeCube("Cell", {}, 0, std::make_shared<engine::Material>("Wood"));
    // Parenting puts the cell inside the tree that is cloned. Without it the copy would have no
    // "Cell" child, and the line's reference would point outside the tree.
    r->transform().SetParent(&root->transform());
    auto line = root->AddComponent<engine::LineRenderer>();
    line->width = 3;
    line->drawTransform = engine::Ref<engine::Transform>(r->transform());
    auto ps = root->AddComponent<engine::ParticleSystem>();
    ps->startSize = 0.25f;

    auto copy = engine::Instantiate(*root);
    ASSERT_TRUE(copy);
    auto cam2 = copy->GetComponent<engine::Camera>();
    EXPECT_EQ(cam2->fieldOfView, 33);
    EXPECT_EQ(cam2->clearFlags, engine::CameraClearFlags::Depth);
    EXPECT_EQ(cam2->rect, cam->rect);
    auto cell2 = copy->transform().Find("Cell");
    ASSERT_NE(cell2, nullptr);
    auto r2 = cell2->gameObject().GetComponent<engine::MeshRenderer>();
    // Assets are compared by pointer: an equal but separate material or mesh would fail here.
    EXPECT_EQ(r2->sharedMaterial(), r->sharedMaterial());
    EXPECT_EQ(cell2->gameObject().GetComponent<engine::MeshFilter>()->mesh, cube);
    auto line2 = copy->GetComponent<engine::LineRenderer>();
    EXPECT_EQ(line2->width, 3);
    EXPECT_EQ(line2->drawTransform.get(), cell2);  // inside the copy: remapped to the copy's cell
    EXPECT_EQ(copy->GetComponent<engine::ParticleSystem>()->startSize, 0.25f);
    // The copy's material slot is shared, not its own: material() clones for it alone.
    EXPECT_NE(r2->material(), r->sharedMaterial());
}

}  // namespace
