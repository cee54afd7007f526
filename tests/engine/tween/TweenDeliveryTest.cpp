// Tween callbacks join the delivery group every callback registry must pass (the facade runs it
// in the mvc tests). A subscription is an endless sequence that calls
// back once per second of tween time; one Update of a second is one delivery, in creation order.
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/mvc/DeliveryHarness.h"
#include "engine/tween/TweenManager.h"

namespace {

struct TweenCallbackAdapter {
    using Handle = engine::Sequence;
    // Update from inside a tween callback is refused by design.
    static constexpr bool kReentrant = false;

    Handle Subscribe(const std::string&, std::function<void()> fn) {
        auto seq = tweens.CreateSequence(owner);
        seq.AppendInterval(1.f).AppendCallback(std::move(fn)).SetLoops(-1);
        return seq;
    }
    void Unsubscribe(const Handle& handle) { Handle(handle).Kill(); }
    void Send(const std::string&) { tweens.Update(1.f, 1.f); }

    engine::Object owner;
    engine::TweenManager tweens;
    engine::ScopedCurrent<engine::TweenManager> current{&tweens};
};

}  // namespace

namespace delivery_test {
INSTANTIATE_TYPED_TEST_SUITE_P(Tween, DeliveryTest, ::testing::Types<TweenCallbackAdapter>);
}  // namespace delivery_test
