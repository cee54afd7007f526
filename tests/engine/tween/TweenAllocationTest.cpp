// Playing running tweens must not allocate: this executable counts every operator new while a
// test asks it to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "TweenFixture.h"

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

namespace tween_test {
namespace {

using engine::Ease;
using engine::LoopType;
using engine::Vector3;

class TweenAllocationTest : public TweenFixture {};

TEST_F(TweenAllocationTest, PlayingRunningTweensAllocatesNothing) {
    std::vector<float> values(200);
    int updates = 0;
    std::vector<engine::Ref<engine::GameObject>> boxes;
    for (int i = 0; i < 200; ++i) {
        float& v = values[i];
        FloatTo(v, 1.f, 1.f).SetLoops(-1, LoopType::Yoyo).OnUpdate([&updates] { ++updates; });
        boxes.push_back(Make("Box"));
        engine::DOMove(boxes.back()->transform(), Vector3(1, 2, 3), 0.7f).SetLoops(-1, LoopType::Restart);
        engine::DORotate(boxes.back()->transform(), Vector3(0, 90, 0), 0.9f).SetLoops(-1, LoopType::Incremental);
    }
    float a = 0, b = 0;
    engine::Sequence s = tweens.CreateSequence(*owner)
                             .Append(FloatTo(a, 1, 0.5f))
                             .AppendCallback([] {})
                             .Join(FloatTo(b, 1, 0.5f))
                             .SetLoops(-1, LoopType::Yoyo);
    Step(1.f / 60);  // the first update starts everything
    gAllocations = 0;
    gCounting = true;
    for (int frame = 0; frame < 120; ++frame) Step(1.f / 60);
    gCounting = false;
    EXPECT_EQ(gAllocations, 0);
    EXPECT_EQ(updates, 200 * 121);
    EXPECT_TRUE(s.IsPlaying());
}

}  // namespace
}  // namespace tween_test
