// A label asked for its layout again and again while nothing changed must not allocate (layouts
// and the renderer ask many times a frame), nor must a UI frame in which nothing changed: this
// executable counts every operator new while a test asks it to.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/core/World.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"
#include "support/CountingNew.h"

namespace {

class TextAllocationTest : public ::testing::Test {
protected:
    TextAllocationTest() {
        world.CreateScene("Test");
        auto canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
        label = engine::GameObject::Create("Label", &canvas->transform())->AddComponent<engine::ui::Text>();
        label->rectTransform().SetSizeDelta({400, 300});
        label->fontSize = 30;
        // Longer than any string keeps inline, so a copy of it would allocate.
        label->text = "Mortise and tenon, dovetail and finger joints, 榫卯";
    }
    ~TextAllocationTest() override { world.EndOfFrame(); }

    // Allocations made while the label answers what a frame asks of it, `times` over.
    long AllocationsAnswering(int times) {
        testing_support::AllocationCounter counter;
        float sum = 0;
        for (int i = 0; i < times; ++i)
            sum += label->preferredWidth() + label->preferredHeight() + static_cast<float>(label->GetLineCount()) +
                   static_cast<float>(label->layout().glyphs.size());
        const long allocations = counter.Stop();
        EXPECT_GT(sum, 0.f);
        return allocations;
    }

    engine::World world;
    engine::ScopedCurrent<engine::World> worldCurrent_{&world};
    engine::Ref<engine::ui::Text> label;
};

TEST_F(TextAllocationTest, AnUnchangedLabelAnswersWithoutAllocating) {
    const std::size_t glyphs = label->layout().glyphs.size();
    EXPECT_EQ(AllocationsAnswering(100), 0);
    // A change is laid out once, then answered from the cache again.
    label->text += " and more";
    EXPECT_GT(AllocationsAnswering(1), 0);
    EXPECT_EQ(label->layout().glyphs.size(), glyphs + 9);
    EXPECT_EQ(AllocationsAnswering(100), 0);
    label->rectTransform().SetSizeDelta({200, 300});
    label->layout();
    EXPECT_EQ(AllocationsAnswering(100), 0);
}

// The canvas update (which polls every watched layout component) and the renderer's walk and
// draw of the label, once its glyphs are built.
TEST_F(TextAllocationTest, ASteadyUiFrameAllocatesNothing) {
    engine::NullRenderBackend null;
    engine::ui::UiRenderer renderer;
    auto frame = [&] {
        engine::ui::CanvasUpdateRegistry::PerformUpdate();
        null.BeginFrame(1080, 1920);
        null.Begin2D(nullptr, 1080, 1920);
        renderer.Draw(world, null, 1080, 1920);
        null.End2D();
    };
    frame();
    frame();
    const std::size_t quads = null.quads().size();
    ASSERT_GT(quads, 0u);
    testing_support::AllocationCounter counter;
    for (int i = 0; i < 100; ++i) frame();
    EXPECT_EQ(counter.Stop(), 0);
    EXPECT_EQ(null.quads().size(), quads);
}

}  // namespace
