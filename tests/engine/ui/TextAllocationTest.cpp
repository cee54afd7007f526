// A label asked for its layout again and again while nothing changed must not allocate (layouts
// and the renderer ask many times a frame): this executable counts every operator new while a
// test asks it to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {
bool gCounting = false;
long gAllocations = 0;

void* Allocate(std::size_t size) {
    if (gCounting) ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Every form that pairs with the plain delete is replaced, so that new and delete always match.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (gCounting) ++gAllocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

class TextAllocationTest : public ::testing::Test {
protected:
    TextAllocationTest() : previous_(engine::World::Current()) {
        engine::World::SetCurrent(&world);
        world.CreateScene("Test");
        auto canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
        label = engine::GameObject::Create("Label", &canvas->transform())->AddComponent<engine::ui::Text>();
        label->rectTransform().SetSizeDelta({400, 300});
        label->fontSize = 30;
        // Longer than any string keeps inline, so a copy of it would allocate.
        label->text = "Mortise and tenon, dovetail and finger joints, 榫卯";
    }
    ~TextAllocationTest() override {
        world.EndOfFrame();
        engine::World::SetCurrent(previous_);
    }

    // Allocations made while the label answers what a frame asks of it, `times` over.
    long AllocationsAnswering(int times) {
        gAllocations = 0;
        gCounting = true;
        float sum = 0;
        for (int i = 0; i < times; ++i)
            sum += label->preferredWidth() + label->preferredHeight() + static_cast<float>(label->GetLineCount()) +
                   static_cast<float>(label->layout().glyphs.size());
        gCounting = false;
        EXPECT_GT(sum, 0.f);
        return gAllocations;
    }

    engine::World* previous_;
    engine::World world;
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

}  // namespace
