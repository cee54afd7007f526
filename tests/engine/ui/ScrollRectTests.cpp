// Scroll views driven by drags and the wheel: buttons inside them, inertia, elastic and clamped
// edges, and the normalized position.
#include <cmath>

#include "UiFixture.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"

namespace ui_test {
namespace {

using engine::Rect;
using engine::ui::ScrollRect;

// A vertical scroll view: a 600 × 800 viewport at (200, 400) on screen, and a 600 × 3000 content
// anchored to the viewport's top holding ten 300-pixel buttons "item0" (top) .. "item9".
class ScrollRectTest : public UiFixture {
protected:
    ScrollRectTest() {
        auto view = MakeRect("Scroll", Rect(200, 400, 600, 800));
        view->AddComponent<engine::ui::Image>();
        view->AddComponent<engine::ui::RectMask2D>();
        scroll = view->AddComponent<ScrollRect>();
        auto contentObject = engine::GameObject::Create("Content", &view->transform());
        content = Ref<RectTransform>(&engine::ui::EnsureRectTransform(*contentObject));
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 3000});
        content->SetAnchoredPosition({0, 0});
        for (int i = 0; i < 10; ++i)
            MakeButton("item" + std::to_string(i), *content, Rect(0, 3000.f - 300.f * static_cast<float>(i + 1), 600, 300));
        scroll->content = content;
        scroll->horizontal = false;
        Frame();
    }
    float ContentY() const { return content->anchoredPosition().y; }
    // Screen y of the viewport's top edge, where the content starts.
    static constexpr float kViewTop = 1200;

    Ref<ScrollRect> scroll;
    Ref<RectTransform> content;
};

TEST_F(ScrollRectTest, ADragStartingOnAButtonScrollsTheViewAndTheButtonDoesNotClick) {
    Click({500, 1100});  // a plain click on the top item still clicks
    EXPECT_EQ(Clicks(), "item0");

    scroll->inertia = false;
    Drag({500, 700}, {500, 1100}, 8);
    EXPECT_EQ(Clicks(), "");
    // The content followed the pointer, less the threshold distance the drag began after.
    EXPECT_GT(ContentY(), 300.f);
    EXPECT_LE(ContentY(), 400.f);
    // The drag ends with the button released, not stuck pressed.
    auto item = content->Find("item1")->gameObject().GetComponent<engine::ui::Button>();
    EXPECT_FALSE(item->isPointerDown());
}

TEST_F(ScrollRectTest, AMoveBelowTheDragThresholdIsStillAClick) {
    Drag({500, 1100}, {500, 1108}, 2);
    EXPECT_EQ(Clicks(), "item0");
    EXPECT_EQ(ContentY(), 0.f);
}

TEST_F(ScrollRectTest, InertiaCarriesTheContentOnAndDecaysToRest) {
    Drag({500, 500}, {500, 900}, 4);  // 100 pixels a frame
    ASSERT_GT(scroll->velocity().y, 1000.f);
    float previousSpeed = scroll->velocity().y;
    float previousY = ContentY();
    int frames = 0;
    while (scroll->velocity().y != 0 && frames < 1000) {
        Frame();
        ++frames;
        const float speed = scroll->velocity().y;
        EXPECT_LT(speed, previousSpeed);
        EXPECT_GE(ContentY(), previousY);
        previousSpeed = speed;
        previousY = ContentY();
    }
    EXPECT_LT(frames, 1000);
    // At rest it stays put, within the content's range.
    const float restY = ContentY();
    Frames(10);
    EXPECT_EQ(ContentY(), restY);
    EXPECT_LE(restY, 2200.f);
    EXPECT_GT(restY, 400.f);
}

TEST_F(ScrollRectTest, PressingStopsTheGlide) {
    Drag({500, 500}, {500, 900}, 4);
    ASSERT_NE(scroll->velocity().y, 0.f);
    script.MouseDown({500, 800});
    Frame();
    EXPECT_EQ(scroll->velocity().y, 0.f);
    const float y = ContentY();
    Frames(5);
    EXPECT_EQ(ContentY(), y);
}

TEST_F(ScrollRectTest, EdgesHoldAsTheMovementTypeSays) {
    struct Case {
        const char* name;
        ScrollRect::MovementType type;
    };
    for (const Case& c : {Case{"clamped", ScrollRect::MovementType::Clamped}, Case{"elastic", ScrollRect::MovementType::Elastic},
                          Case{"unrestricted", ScrollRect::MovementType::Unrestricted}}) {
        SCOPED_TRACE(c.name);
        content->SetAnchoredPosition({0, 0});
        scroll->movementType = c.type;
        scroll->inertia = false;
        Frame();
        // Pull the top of the content 400 pixels down, past its start.
        script.Drag({500, 1100}, {500, 700}, 4);
        while (script.pendingFrames() > 1) Frame();
        const float pulled = ContentY();
        switch (c.type) {
            case ScrollRect::MovementType::Clamped: EXPECT_EQ(pulled, 0.f); break;
            case ScrollRect::MovementType::Elastic:
                EXPECT_LT(pulled, 0.f);
                EXPECT_GT(pulled, -390.f);  // the rubber band gives less than the pull
                break;
            case ScrollRect::MovementType::Unrestricted: EXPECT_NEAR(pulled, -300.f, 0.01f); break;
        }
        Play();
        Frames(120);
        if (c.type == ScrollRect::MovementType::Unrestricted)
            EXPECT_EQ(ContentY(), pulled);
        else
            EXPECT_NEAR(ContentY(), 0.f, 0.5f);
    }
}

TEST_F(ScrollRectTest, NormalizedPositionRoundTrips) {
    // 0 is the bottom of the content in view, 1 its top.
    for (float v : {1.f, 0.75f, 0.5f, 0.25f, 0.f}) {
        SCOPED_TRACE(v);
        scroll->SetVerticalNormalizedPosition(v);
        EXPECT_NEAR(scroll->verticalNormalizedPosition(), v, 1e-5f);
        EXPECT_NEAR(ContentY(), (1.f - v) * 2200.f, 0.01f);
        EXPECT_EQ(scroll->velocity().y, 0.f);
    }
    scroll->SetNormalizedPosition({0.3f, 1.f});
    EXPECT_NEAR(scroll->normalizedPosition().y, 1.f, 1e-5f);
    // Across, the content is exactly as wide as the view: nothing is hidden.
    EXPECT_EQ(scroll->horizontalNormalizedPosition(), 0.f);
}

TEST_F(ScrollRectTest, OnValueChangedReportsTheNormalizedPositionAfterMoves) {
    std::vector<float> seen;
    scroll->onValueChanged.AddListener(*scroll, [&](Vector2 p) { seen.push_back(p.y); });
    scroll->SetVerticalNormalizedPosition(0.5f);
    Frame();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0], 0.5f, 1e-5f);
    Frames(3);
    EXPECT_EQ(seen.size(), 1u);  // nothing moved
}

TEST_F(ScrollRectTest, TheWheelScrollsByStepsTimesSensitivity) {
    scroll->scrollSensitivity = 50;
    scroll->movementType = ScrollRect::MovementType::Clamped;
    script.MouseMove({500, 800});
    Frame();
    script.Wheel(-3);  // towards the user: further down the list
    Frames(2);
    EXPECT_NEAR(ContentY(), 150.f, 0.01f);
    script.Wheel(10);  // back past the top: held at the start
    Frames(2);
    EXPECT_NEAR(ContentY(), 0.f, 0.01f);
}

TEST_F(ScrollRectTest, ContentScrolledOutOfTheViewportIsNotHit) {
    scroll->SetVerticalNormalizedPosition(1.f);
    Frame();
    Click({500, 300});  // below the viewport, where item2 would be without the mask
    EXPECT_EQ(Clicks(), "");
    Click({500, 500});
    EXPECT_EQ(Clicks(), "item2");
}

}  // namespace
}  // namespace ui_test
