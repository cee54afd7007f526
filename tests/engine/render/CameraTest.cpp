/*
 * Tests how a camera maps between world, screen and ray, which cameras the static lists report,
 * and how the pre-cull event treats its listeners. The fixture supplies a world, a pipeline and a
 * 100 x 200 screen, and its null device records the passes drawn, so results are checked as
 * numbers and call order instead of pixels. The event is static and shared by all cameras, and its
 * listeners are tied to owner objects.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderFixture.h"
#include "support/LogCapture.h"

namespace {

using engine::Camera;
using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The camera stands unrotated 10 units in front of the z = 0 plane, so a point at (1, 2, 0) is
// straight ahead at distance 10.
class CameraSpaces : public render_test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        cam = MakeCamera("Cam", {1, 2, -10});  // on the fixture's 100 × 200 screen
    }
    Ref<Camera> cam;
};

TEST_F(CameraSpaces, LeftHandedForwardIsIntoTheScreenAndRightIsRight) {
    // A point straight ahead lands in the middle with its distance as z; one to the right (+X)
    // on the right half, one above (+Y) on the upper half.
    ExpectNear(cam->WorldToScreenPoint({1, 2, 0}), {50, 100, 10});
    EXPECT_GT(cam->WorldToScreenPoint({2, 2, 0}).x, 50);
    EXPECT_GT(cam->WorldToScreenPoint({1, 3, 0}).y, 100);
    // Behind the camera: negative distance.
    EXPECT_LT(cam->WorldToScreenPoint({1, 2, -20}).z, 0);
    // The projection sends the near plane to depth -1 and the far plane to +1.
    auto ndcZ = [&](float dist) {
        // The camera sits at z = -10 and looks along +Z, so world z = -10 + dist lies exactly dist
        // ahead of it.
        engine::Vector4 c = cam->viewProjectionMatrix() * engine::Vector4(1, 2, -10 + dist, 1);
        // The product is in clip space; dividing by w gives the normalised depth.
        return c.z / c.w;
    };
    EXPECT_NEAR(ndcZ(cam->nearClipPlane), -1.f, 1e-4f);
    EXPECT_NEAR(ndcZ(cam->farClipPlane), 1.f, 1e-3f);
}

TEST_F(CameraSpaces, ScreenAndWorldPointsRoundTrip) {
    struct Case {
        const char* name;
        bool ortho;
        engine::Rect rect;
        Vector3 euler;
    };
    const Case cases[] = {
        {"perspective full", false, {0, 0, 1, 1}, {0, 0, 0}},
        {"perspective turned, right half", false, {0.5f, 0, 0.5f, 1}, {20, -35, 5}},
        {"orthographic", true, {0, 0, 1, 1}, {0, 90, 0}},
        {"orthographic, top quarter", true, {0, 0.75f, 1, 0.25f}, {-30, 10, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cam->orthographic = c.ortho;
        cam->rect = c.rect;
        cam->transform().SetEulerAngles(c.euler);
        for (Vector3 s : {Vector3(10, 20, 5), Vector3(90, 190, 0.5f), Vector3(60, 150, 40)}) {
            engine::Rect r = cam->pixelRect();
            // The samples are written for a 100 x 200 screen and scaled into the camera's own
            // rectangle. For the right half, which starts at x = 50 and is 50 wide, x = 10 becomes
            // 50 + 10 / 100 * 50 = 55. The z is a distance from the camera and is not scaled.
            Vector3 screen(r.x + s.x / 100.f * r.width, r.y + s.y / 200.f * r.height, s.z);
            ExpectNear(cam->WorldToScreenPoint(cam->ScreenToWorldPoint(screen)), screen, 2e-3f);
        }
    }
}

TEST_F(CameraSpaces, RaysGoThroughTheScreenPoint) {
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        cam->orthographic = ortho;
        Vector2 px(80, 30);
        engine::Ray ray = cam->ScreenPointToRay(px);
        EXPECT_NEAR(glm::length(ray.direction), 1.f, 1e-5f);
        // The ray starts on the near plane, not at the camera's position.
        ExpectNear(ray.origin, cam->ScreenToWorldPoint({px.x, px.y, cam->nearClipPlane}));
        // Any point along the ray projects back onto the same pixel.
        for (float t : {1.f, 25.f}) {
            Vector3 s = cam->WorldToScreenPoint(ray.GetPoint(t));
            EXPECT_NEAR(s.x, px.x, 1e-2f);
            EXPECT_NEAR(s.y, px.y, 1e-2f);
        }
        // Orthographic rays are parallel, so their direction is the camera's forward whichever
        // pixel they pass through. In perspective it changes with the pixel.
        if (ortho) ExpectNear(ray.direction, cam->transform().forward(), 1e-5f);
    }
}

TEST_F(CameraSpaces, PixelRectFollowsTheTarget) {
    cam->rect = {0.25f, 0.5f, 0.5f, 0.5f};
    // The rect holds fractions of the target: 0.25 * 100 = 25 and 0.5 * 200 = 100 for the corner,
    // and half of each side for the size.
    EXPECT_EQ(cam->pixelRect(), engine::Rect(25, 100, 50, 100));
    // A target texture replaces the screen as the base, so the same fractions now give 16, 16, 32
    // and 16 pixels, and the aspect is 32 / 16 = 2.
    cam->targetTexture = std::make_shared<engine::RenderTexture>(64, 32);
    EXPECT_EQ(cam->pixelRect(), engine::Rect(16, 16, 32, 16));
    EXPECT_FLOAT_EQ(cam->aspect(), 2.f);
    // The reverse direction: 16 of 32 pixels in height are stored as the fraction 0.5.
    cam->SetPixelRect({0, 0, 64, 16});
    EXPECT_EQ(cam->rect, engine::Rect(0, 0, 1, 0.5f));
    // A rect reaching past the target is cut at its edge.
    cam->rect = {0.5f, 0.5f, 1, 1};
    // The rect asks for 64 x 32 pixels from (32, 16), but only 32 x 16 are left before the edge.
    EXPECT_EQ(cam->pixelRect(), engine::Rect(32, 16, 32, 16));
}

TEST_F(CameraSpaces, CopyFromTakesSettingsPoseAndLayerButNotEnabled) {
    cam->orthographic = true;
    cam->orthographicSize = 3;
    cam->fieldOfView = 40;
    cam->clearFlags = engine::CameraClearFlags::Depth;
    cam->backgroundColor = {0.1f, 0.2f, 0.3f, 0.4f};
    cam->cullingMask = 0x30;
    cam->depth = 7;
    cam->rect = {0, 0, 0.5f, 0.5f};
    cam->targetTexture = std::make_shared<engine::RenderTexture>(8, 8);
    cam->gameObject().SetLayer(9);
    cam->transform().SetEulerAngles({10, 20, 0});

    auto copy = MakeCamera("Copy", {5, 5, 5});
    // Switched off before the copy, so that taking over the source's enabled state would show at
    // the end.
    copy->SetEnabled(false);
    copy->CopyFrom(*cam);
    EXPECT_TRUE(copy->orthographic);
    EXPECT_EQ(copy->orthographicSize, 3);
    EXPECT_EQ(copy->fieldOfView, 40);
    EXPECT_EQ(copy->clearFlags, engine::CameraClearFlags::Depth);
    EXPECT_EQ(copy->backgroundColor, cam->backgroundColor);
    EXPECT_EQ(copy->cullingMask, 0x30);
    EXPECT_EQ(copy->depth, 7);
    EXPECT_EQ(copy->rect, cam->rect);
    EXPECT_EQ(copy->targetTexture, cam->targetTexture);
    EXPECT_EQ(copy->gameObject().layer(), 9);
    ExpectNear(copy->transform().position(), {1, 2, -10});
    EXPECT_LT(engine::math::Angle(copy->transform().rotation(), cam->transform().rotation()), 1e-2f);
    EXPECT_FALSE(copy->enabled());
}

using CameraLists = render_test::RenderFixture;

TEST_F(CameraLists, MainIsTheFirstEnabledTaggedCamera) {
    EXPECT_FALSE(Camera::main());
    auto a = MakeCamera("A");
    auto b = MakeCamera("B");
    auto c = MakeCamera("C");
    EXPECT_EQ(Camera::allCamerasCount(), 3);
    b->gameObject().SetTag("MainCamera");
    c->gameObject().SetTag("MainCamera");
    // Both b and c carry the tag, and the one created first wins. Camera a is never tagged, so it
    // counts in the list but cannot be main.
    EXPECT_EQ(Camera::main(), b);
    b->SetEnabled(false);
    EXPECT_EQ(Camera::main(), c);
    EXPECT_EQ(Camera::allCamerasCount(), 2);
    // Deactivating the game object takes its camera out just as disabling the camera does. That
    // leaves a alone, which has no tag.
    c->gameObject().SetActive(false);
    EXPECT_FALSE(Camera::main());
    engine::Destroy(a);
    // Destroy takes effect on the list at once, without waiting for a frame to end.
    EXPECT_EQ(Camera::allCamerasCount(), 0);
    b->SetEnabled(true);
    auto all = Camera::allCameras();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], b);
}

// The pre-cull event's registry: owners, and changes made while it delivers.
class PreCullEvent : public render_test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        cam = MakeCamera("Cam");
        ownerA = GameObject::Create("OwnerA");
        ownerB = GameObject::Create("OwnerB");
    }
    using Id = engine::CameraEvent::ListenerId;
    // The label is recorded before the extra action runs, so a listener that removes itself still
    // leaves its call in the list. Both are captured by value because the listener outlives this
    // function's parameters.
    Id Add(Ref<GameObject> owner, std::string label, std::function<void()> also = {}) {
        return Camera::onPreCull.Add(engine::OwnerToken(owner), [this, label, also](Camera&) {
            calls.push_back(label);
            if (also) also();
        });
    }
    Ref<Camera> cam;
    Ref<GameObject> ownerA, ownerB;
    std::vector<std::string> calls;
};

TEST_F(PreCullEvent, RaisedBeforeEachCameraRenders) {
    Add(ownerA, "a");
    MakeCamera("Second");
    pipeline->RenderFrame(*world);
    // One listener and two enabled cameras give two calls in a single frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a"}));
}

TEST_F(PreCullEvent, RemoveSelfAndAnotherDuringDelivery) {
    // The ids are declared ahead of the listeners and captured by reference, because Add returns
    // an id only after its lambda has been built.
    Id idB = 0;
    Id idA = Add(ownerA, "a", [&] {
        Camera::onPreCull.Remove(idB);
    });
    idB = Add(ownerB, "b");
    Id idSelf = 0;
    idSelf = Add(ownerA, "self", [&] { Camera::onPreCull.Remove(idSelf); });
    cam->Render();
    // The order of adding is a, b, self. Listener a removes b before b's turn, so b is never
    // called, and self removes itself while it runs.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "self"}));
    calls.clear();
    cam->Render();
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    Camera::onPreCull.Remove(idA);
    cam->Render();
    // The list was not cleared after the previous render, so the single entry is the old one and
    // this render added none.
    EXPECT_TRUE(calls.size() == 1);
    EXPECT_EQ(Camera::onPreCull.size(), 0u);
}

TEST_F(PreCullEvent, AddedDuringDeliveryWaitsForTheNext) {
    bool added = false;
    Add(ownerA, "a", [&] {
        // The flag stops the second render from adding another listener, which would upset the
        // count of registered ones.
        if (!added) Add(ownerB, "late");
        added = true;
    });
    cam->Render();
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    cam->Render();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a", "late"}));
}

TEST_F(PreCullEvent, DeadOwnersAreDroppedUncalled) {
    Add(ownerA, "a", [&] { engine::Destroy(ownerB); });
    Add(ownerB, "b");
    cam->Render();
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));  // b's owner died before its turn
    // The next delivery finds ownerB already dead, and afterwards only a's listener is registered.
    cam->Render();
    EXPECT_EQ(Camera::onPreCull.size(), 1u);
    // Adding for a dead owner registers nothing and returns 0.
    EXPECT_EQ(Camera::onPreCull.Add(engine::OwnerToken(ownerB), [](Camera&) {}), 0u);
}

TEST_F(PreCullEvent, AHandlerMayRenderAnotherCameraOnce) {
    // What a mask camera does: drawn on demand from the event, guarded against re-entry, and
    // skipped when the event is about itself.
    auto mask = MakeCamera("Mask");
    // Disabled, so RenderFrame does not draw it by itself and its one pass comes from the handler.
    mask->SetEnabled(false);
    mask->targetTexture = engine::RenderTexture::GetTemporary(16, 16);
    bool rendering = false;
    Camera::onPreCull.Add(engine::OwnerToken(ownerA), [&](Camera& c) {
        // Rendering the mask raises the same event again from inside this handler. This line ends
        // that inner call; without it the handler would keep rendering the mask from within
        // itself.
        if (rendering || &c == mask.get()) return;
        rendering = true;
        EXPECT_TRUE(mask->Render());
        rendering = false;
    });
    pipeline->RenderFrame(*world);
    // The event comes before a camera's own pass, so the mask is complete by the time Cam draws.
    ASSERT_EQ(null.passes().size(), 2u);
    EXPECT_EQ(null.passes()[0].cameraName, "Mask");
    EXPECT_EQ(null.passes()[0].target, mask->targetTexture.get());
    EXPECT_EQ(null.passes()[1].cameraName, "Cam");
}

TEST_F(PreCullEvent, EndlessMutualRenderingStopsWithALogLine) {
    // The handler renders the very camera the event is about, so each render starts another. A
    // limit on the depth has to end this with an error line; without one the recursion would
    // exhaust the stack.
    Camera::onPreCull.Add(engine::OwnerToken(ownerA), [&](Camera& c) { c.Render(); });
    testing_support::ExpectLog guard(engine::LogLevel::Error, "deeper than");
    cam->Render();
}

}  // namespace
