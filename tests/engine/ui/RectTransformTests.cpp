// Rectangles against their parents and the screen: anchors, offsets, edge insets, canvases and
// their scalers, the pose kept through re-parenting and cloning, and the template "rect" key.
#include <fmt/format.h>

#include "UiFixture.h"
#include "engine/core/ComponentAccess.h"
#include "support/LogCapture.h"

namespace ui_test {
namespace {

using engine::Rect;
using engine::ui::CanvasScaler;

using RectTransformTest = UiFixture;

// The 0.01 tolerance absorbs float rounding in the chain of anchors and scales. The checks are
// non-fatal, so one wrong rectangle reports all of its wrong fields.
void ExpectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
    EXPECT_NEAR(got.width, want.width, 0.01f);
    EXPECT_NEAR(got.height, want.height, 0.01f);
}

TEST_F(RectTransformTest, AnchorsPivotAndOffsetsPlaceTheRectangleInItsParent) {
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Rect screen;  // inside a 400 × 300 parent at (100, 200)
    };
    // A size is the anchor span plus sizeDelta, and anchoredPosition moves the pivot from its
    // reference point between the anchors. For "stretched with margins" the size is 400 - 40 by
    // 300 - 60, and the pivot sits at the parent's centre plus 5, (305, 350), so the corner is
    // (305 - 180, 350 - 120) = (125, 230).
    const std::vector<Case> cases = {
        {"centred fixed size", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {250, 325, 100, 50}},
        {"top-right corner, pivot there", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {390, 430, 100, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {5, 0}, {-40, -60}, {125, 230, 360, 240}},
        {"stretched across the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 80}, {100, 210, 400, 80}},
    };
    auto parent = MakeRect("parent", Rect(100, 200, 400, 300));
    for (const Case& c : cases) {
        // A failure inside ExpectRect points at the helper's own lines, so the trace is what tells
        // which case broke.
        SCOPED_TRACE(c.name);
        auto go = engine::GameObject::Create("child", &parent->transform());
        RectTransform& rt = engine::ui::EnsureRectTransform(*go);
        rt.SetAnchors(c.anchorMin, c.anchorMax);
        rt.SetPivot(c.pivot);
        rt.SetSizeDelta(c.sizeDelta);
        rt.SetAnchoredPosition(c.anchoredPosition);
        ExpectRect(rt.screenRect(), c.screen);
        // The offsets describe the same rectangle from its corners.
        const Vector2 offMin = rt.offsetMin(), offMax = rt.offsetMax();
        // Both offsets were read before either is written, so the second write cannot pick up a
        // value the first one changed. For "stretched with margins" they are (25, 30) and (-15,
        // -30), measured from the lower and upper anchors.
        rt.SetOffsetMin(offMin);
        rt.SetOffsetMax(offMax);
        ExpectRect(rt.screenRect(), c.screen);
        // Each case builds its own child, so this one goes at once. The reference rt must not be
        // used past this point.
        engine::DestroyImmediate(go);
    }
}

TEST_F(RectTransformTest, StretchedChildrenFollowTheirParentsSize) {
    auto parent = MakeRect("parent", Rect(100, 200, 400, 300));
    auto child = engine::GameObject::Create("child", &parent->transform());
    RectTransform& rt = engine::ui::EnsureRectTransform(*child);
    rt.Stretch();
    rt.SetOffsetMin({10, 10});
    rt.SetOffsetMax({-10, -10});
    auto grandchild = engine::GameObject::Create("grandchild", &child->transform());
    RectTransform& g = engine::ui::EnsureRectTransform(*grandchild);
    g.SetAnchors({1, 1}, {1, 1});
    g.SetPivot({1, 1});
    g.SetSizeDelta({20, 20});

    // The parent is resized only after both descendants are set up, so the new size has to reach
    // two levels down without any setter being called on them.
    RectOf(parent).SetSizeDelta({600, 500});
    // Ten units come off every side of the 600 × 500 parent: the corner moves to (110, 210) and
    // the size becomes 580 × 480.
    ExpectRect(rt.screenRect(), {110, 210, 580, 480});
    // The child's top-right corner is now (690, 690), and the 20 × 20 grandchild hangs from it by
    // its own top-right pivot. Its transform position is that pivot, hence 690 below and not 670.
    ExpectRect(g.screenRect(), {670, 670, 20, 20});
    // The plain transform agrees without any read through the rect API first.
    EXPECT_NEAR(grandchild->transform().position().x, 690, 0.01f);
}

TEST_F(RectTransformTest, EdgeInsetsAndSizesWithTheCurrentAnchors) {
    auto parent = MakeRect("parent", Rect(100, 200, 400, 300));
    auto child = engine::GameObject::Create("child", &parent->transform());
    RectTransform& rt = engine::ui::EnsureRectTransform(*child);
    // Each call fixes one axis only, so a Top and a Right call together place the whole rectangle.
    // The parent's top is at 500: an inset of 20 and a height of 50 span 430 to 480.
    rt.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 20, 50);
    rt.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 30, 100);
    ExpectRect(rt.screenRect(), {370, 430, 100, 50});
    // The opposite edges replace the earlier placement on both axes, leaving nothing of the Top
    // and Right insets.
    rt.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 0, 100);
    rt.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Bottom, 5, 10);
    ExpectRect(rt.screenRect(), {100, 205, 100, 10});

    rt.Stretch();
    // After Stretch the anchors span the parent's full 400, so a width of 150 has to be stored as
    // a sizeDelta of 150 - 400 = -250.
    rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 150);
    EXPECT_NEAR(rt.rect().width, 150, 0.01f);
    EXPECT_NEAR(rt.sizeDelta().x, -250, 0.01f);
}

TEST_F(RectTransformTest, ALocalPositionWrittenThroughTheTransformBecomesTheAnchoredPosition) {
    auto go = MakeRect("box", Rect(100, 100, 50, 50));
    RectTransform& rt = RectOf(go);
    rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});  // the canvas centre is the reference now
    rt.SetAnchoredPosition({0, 0});
    // The z of 7 has no counterpart in the two-dimensional anchored position; only x and y are
    // compared.
    go->transform().SetLocalPosition({30, -40, 7});
    EXPECT_EQ(rt.anchoredPosition(), Vector2(30, -40));
    go->transform().SetPosition({540, 960, 0});  // the screen centre
    EXPECT_NEAR(rt.anchoredPosition().x, 0, 1e-3f);
    EXPECT_NEAR(rt.anchoredPosition().y, 0, 1e-3f);
    ExpectRect(rt.screenRect(), {540, 960, 50, 50});  // pivot at its bottom-left
}

TEST_F(RectTransformTest, ReparentingKeepsTheAnchoredPoseOrTheWorldPoseAsAsked) {
    auto small = MakeRect("small", Rect(0, 0, 200, 200));
    auto large = MakeRect("large", Rect(300, 300, 600, 600));
    auto child = engine::GameObject::Create("child", &small->transform());
    RectTransform& rt = engine::ui::EnsureRectTransform(*child);
    rt.SetAnchors({1, 1}, {1, 1});
    rt.SetSizeDelta({10, 10});
    rt.SetAnchoredPosition({-5, -5});
    // The anchor is the parent's corner (200, 200), the pivot lies 5 inside it at 195, and half
    // the size of 10 brings the left and bottom edges to 190.
    ExpectRect(rt.screenRect(), {190, 190, 10, 10});

    // Passing false keeps the anchored values, so the child jumps to the same place relative to
    // the new parent's corner at (900, 900).
    child->transform().SetParent(&large->transform(), false);
    EXPECT_EQ(rt.anchoredPosition(), Vector2(-5, -5));
    ExpectRect(rt.screenRect(), {890, 890, 10, 10});

    // Passing true keeps the place on screen instead, so the anchored position must be recomputed:
    // the pivot stays at 895, which is 695 from the small parent's corner at 200.
    child->transform().SetParent(&small->transform(), true);
    ExpectRect(rt.screenRect(), {890, 890, 10, 10});
    EXPECT_NEAR(rt.anchoredPosition().x, 695, 0.01f);
}

TEST_F(RectTransformTest, AClonePlacedUnderAnotherParentKeepsItsAnchoredPose) {
    auto small = MakeRect("small", Rect(0, 0, 200, 200));
    auto large = MakeRect("large", Rect(300, 300, 600, 600));
    auto item = engine::GameObject::Create("item", &small->transform());
    RectTransform& rt = engine::ui::EnsureRectTransform(*item);
    rt.SetAnchors({0, 1}, {1, 1});
    rt.SetPivot({0.5f, 1});
    rt.SetSizeDelta({-20, 40});
    rt.SetAnchoredPosition({0, -10});

    // The copy must take its width from the new parent: 600 - 20 = 580, where the original is 180
    // wide. Its top hangs 10 below that parent's top edge at 900, so the pivot is at (600, 890).
    auto copy = engine::Instantiate(*item, &large->transform());
    ASSERT_TRUE(copy);
    // Even the plain transform has its place the moment the copy exists.
    EXPECT_NEAR(copy->transform().position().x, 600, 0.01f);
    EXPECT_NEAR(copy->transform().position().y, 890, 0.01f);
    RectTransform& crt = RectOf(copy);
    EXPECT_EQ(crt.anchoredPosition(), Vector2(0, -10));
    EXPECT_EQ(crt.sizeDelta(), Vector2(-20, 40));
    ExpectRect(crt.screenRect(), {310, 850, 580, 40});
}

TEST_F(RectTransformTest, TheTemplateRectKeySetsTheRectangle) {
    auto go = engine::GameObject::Create("fromTemplate", &CanvasRect());
    const auto rect = engine::Json::parse(
        R"({"anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"sizeDelta":[120,30],"anchoredPosition":[40,50]})");
    // The object was created without asking for a RectTransform, and it must have one once the key
    // is applied.
    EXPECT_TRUE(engine::ui::ApplyRectJson(*go, rect, "Panel/fromTemplate"));
    ASSERT_NE(engine::ui::AsRectTransform(&go->transform()), nullptr);
    ExpectRect(RectOf(go).screenRect(), {40, 50, 120, 30});

    // The expectation is set up before the call that logs. A malformed entry is reported with the
    // object's path and skipped, while the other keys still apply and the call still returns true.
    testing_support::ExpectLog warn(engine::LogLevel::Warning, "Panel/fromTemplate: \"pivot\" is not [x, y]");
    EXPECT_TRUE(engine::ui::ApplyRectJson(*go, engine::Json::parse(R"({"pivot":"middle","sizeDelta":[10,10]})"),
                                          "Panel/fromTemplate"));
    EXPECT_EQ(RectOf(go).sizeDelta(), Vector2(10, 10));
    // The rejected pivot leaves the value from the first call in place.
    EXPECT_EQ(RectOf(go).pivot(), Vector2(0, 0));
}

TEST_F(RectTransformTest, ATreeBuiltOutsideTheSceneKeepsItsAnchoredPositionsWhenAttached) {
    // What the template loader does: objects made detached, their rect applied, then attached.
    auto detached = engine::ComponentAccess::NewDetached("panel", world);
    engine::ui::ApplyRectJson(*detached, engine::Json::parse(R"({"anchorMin":[1,0],"anchorMax":[1,0],"sizeDelta":[100,100],"anchoredPosition":[-60,60]})"));
    // Ownership moves into Attach, so only the returned reference is used afterwards. The anchor
    // is the canvas's bottom-right corner, (1080, 0); the centre lands at (1020, 60) and the
    // corner at (970, 10).
    auto attached = engine::ComponentAccess::Attach(std::move(detached), &CanvasRect());
    ExpectRect(RectOf(attached).screenRect(), {970, 10, 100, 100});
}

// The scale of canvas units for a few phone screens against the 1080 × 1920 reference.
TEST_F(RectTransformTest, CanvasScalerScalesToTheScreen) {
    struct Case {
        int width, height;
        CanvasScaler::ScreenMatchMode mode;
        float match;
        float scale;
    };
    using M = CanvasScaler::ScreenMatchMode;
    // Match 0 takes the width ratio and 1 the height ratio. At 0.5 the two blend geometrically:
    // 2160 × 1920 has ratios 2 and 1, giving √2 where a plain average would give 1.5. Expand uses
    // the smaller ratio and Shrink the larger, as 1 and 1.25 for 1080 × 2400 show.
    const std::vector<Case> cases = {
        {1080, 1920, M::MatchWidthOrHeight, 0, 1},       {540, 960, M::MatchWidthOrHeight, 0, 0.5f},
        {1080, 2400, M::MatchWidthOrHeight, 0, 1},       {1080, 2400, M::MatchWidthOrHeight, 1, 1.25f},
        {1440, 2560, M::MatchWidthOrHeight, 0.5f, 4.f / 3}, {2160, 1920, M::MatchWidthOrHeight, 0.5f, 1.41421356f},
        {1080, 2400, M::Expand, 0, 1},                   {1080, 2400, M::Shrink, 0, 1.25f},
        {720, 1280, M::Expand, 0, 2.f / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{}x{} mode {} match {}", c.width, c.height, static_cast<int>(c.mode), c.match));
        engine::ui::Screen::SetSize(c.width, c.height);
        // The scaler is shared by all cases, so both settings are written each time and none
        // carries over.
        scaler->screenMatchMode = c.mode;
        scaler->matchWidthOrHeight = c.match;
        // The new screen size and settings are given a frame to take effect before the scale is
        // read.
        Frame();
        EXPECT_NEAR(canvas->effectiveScaleFactor(), c.scale, 1e-4f);
        // The canvas, in its own units, is the screen over the scale; on the screen it covers it.
        EXPECT_NEAR(CanvasRect().rect().width, static_cast<float>(c.width) / c.scale, 0.01f);
        ExpectRect(CanvasRect().screenRect(), {0, 0, static_cast<float>(c.width), static_cast<float>(c.height)});
    }
}

TEST_F(RectTransformTest, AScaledCanvasMapsItsUnitsToScreenPixels) {
    engine::ui::Screen::SetSize(540, 960);
    Frame();
    auto bar = engine::GameObject::Create("bar", &CanvasRect());
    RectTransform& rt = engine::ui::EnsureRectTransform(*bar);
    rt.SetAnchors({0, 1}, {1, 1});
    rt.SetPivot({0.5f, 1});
    rt.SetSizeDelta({0, 200});  // 200 canvas units tall: 100 pixels on this screen
    // The bar hangs from the screen's top at 960, so its 100 pixels start at 860, and a zero
    // sizeDelta across fills the 540 width.
    ExpectRect(rt.screenRect(), {0, 860, 540, 100});
    // A button in it still takes the click at its screen position.
    MakeButton("btn", rt, Rect(0, 0, 200, 200));
    // The button's 200 units cover 100 pixels, from (0, 860) to (100, 960), so this point hits it
    // only if the hit test applies the canvas scale.
    Click({50, 900});
    EXPECT_EQ(Clicks(), "btn");
}

}  // namespace
}  // namespace ui_test
