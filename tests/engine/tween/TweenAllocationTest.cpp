// Playing running tweens must not allocate: this executable counts every operator new while a
// test asks it to.
#include <gtest/gtest.h>

#include <vector>

#include "TweenFixture.h"
#include "support/CountingNew.h"

namespace tween_test {
namespace {

using engine::Ease;
using engine::LoopType;
using engine::Vector3;

class TweenAllocationTest : public TweenFixture {};

TEST_F(TweenAllocationTest, PlayingRunningTweensAllocatesNothing) {
    // Sized up front and never grown, because the tweens hold references to its elements and a
    // reallocation would leave them dangling.
    std::vector<float> values(200);
    int updates = 0;
    std::vector<engine::Ref<engine::GameObject>> boxes;
    for (int i = 0; i < 200; ++i) {
        float& v = values[i];
        // Endless loops keep the tweens alive through the counted frames. Those span two seconds,
        // so every duration here, the longest being one second, also wraps to a new loop while
        // allocations are counted.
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
    testing_support::AllocationCounter counter;
    for (int frame = 0; frame < 120; ++frame) Step(1.f / 60);
    // Stopping the counter here keeps the later assertions out of the count.
    EXPECT_EQ(counter.Stop(), 0);
    // The 121 is the warm-up step plus the 120 counted frames, with one OnUpdate per float tween
    // in each.
    EXPECT_EQ(updates, 200 * 121);
    EXPECT_TRUE(s.IsPlaying());
}

}  // namespace
}  // namespace tween_test
