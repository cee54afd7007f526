// The engine's owner-tied callbacks: the event (many listeners) and the slot (one callback).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/OwnedEvent.h"
#include "engine/core/OwnedSlot.h"
#include "engine/mvc/DeliveryHarness.h"

namespace {

using engine::Object;
using engine::OwnedEvent;
using engine::OwnedSlot;

// The shared delivery suite runs against this adapter at the end of the file. The string that
// Subscribe and Send take is dropped, because one adapter holds a single event without channels.
struct OwnedEventAdapter {
    using Handle = OwnedEvent<>::ListenerId;
    static constexpr bool kReentrant = true;
    Handle Subscribe(const std::string&, std::function<void()> fn) { return event.Add(owner, std::move(fn)); }
    void Unsubscribe(const Handle& handle) { event.Remove(handle); }
    void Send(const std::string&) { event.Invoke(); }

    // Declared before the event, so it is destroyed after it: members go in reverse order.
    Object owner;
    OwnedEvent<> event;
};

TEST(OwnedEvent, RefusesAnEmptyFunctionAndADeadOwner) {
    OwnedEvent<int> event;
    Object owner;
    auto gone = std::make_unique<Object>();
    // The token has to be taken while the object still exists; the reset on the next line is what
    // makes it dead.
    engine::OwnerToken dead(*gone);
    gone.reset();
    EXPECT_EQ(event.Add(owner, {}), 0u);
    EXPECT_EQ(event.Add(dead, [](int) {}), 0u);
    EXPECT_EQ(event.size(), 0u);
    EXPECT_EQ(event.Invoke(1), 0u);  // nothing stored that could throw on an empty call
}

TEST(OwnedEvent, InvokeCountsTheListenersCalled) {
    OwnedEvent<int> event;
    Object owner;
    auto page = std::make_unique<Object>();
    int sum = 0;
    event.Add(owner, [&](int v) { sum += v; });
    event.Add(*page, [&](int v) { sum += 10 * v; });
    event.Add(owner, [&](int v) { sum += 100 * v; });
    EXPECT_EQ(event.Invoke(1), 3u);
    page.reset();
    EXPECT_EQ(event.Invoke(1), 2u);
    // The first Invoke adds 1 + 10 + 100 = 111. The second adds 1 + 100 = 101, as the listener
    // tied to page is passed over though nobody removed it.
    EXPECT_EQ(sum, 111 + 101);
}

TEST(OwnedEvent, InvokeWhileStopsOnceTheSenderIsGone) {
    // A listener that destroys the sender: the listeners after it must not hear from it.
    OwnedEvent<> event;
    Object owner;
    bool senderAlive = true;
    std::vector<std::string> calls;
    event.Add(owner, [&] { calls.push_back("a"); });
    event.Add(owner, [&] {
        calls.push_back("killer");
        senderAlive = false;
    });
    event.Add(owner, [&] { calls.push_back("after"); });
    // The listener that flips the flag is counted itself, hence 2. The condition is asked before
    // the first listener too, so the next call answers 0.
    EXPECT_EQ(event.InvokeWhile([&] { return senderAlive; }), 2u);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "killer"}));
    EXPECT_EQ(event.InvokeWhile([&] { return senderAlive; }), 0u);
}

TEST(OwnedSlot, RunsOnlyWhileItsOwnerLives) {
    auto owner = std::make_unique<Object>();
    int runs = 0;
    OwnedSlot<void()> slot(*owner, [&] { ++runs; });
    EXPECT_TRUE(slot);
    EXPECT_TRUE(slot.live());
    EXPECT_TRUE(slot.Invoke());
    owner.reset();
    EXPECT_TRUE(slot);  // still set ...
    EXPECT_FALSE(slot.live());  // ... but dead
    EXPECT_FALSE(slot.Invoke());
    EXPECT_EQ(runs, 1);

    // With neither function nor owner, Invoke answers false, where calling an empty std::function
    // would throw.
    OwnedSlot<void()> empty;
    EXPECT_FALSE(empty);
    EXPECT_FALSE(empty.Invoke());
}

TEST(OwnedSlot, AnsweringSlotFallsBackWhenItCannotRun) {
    auto owner = std::make_unique<Object>();
    OwnedSlot<int(int)> twice(*owner, [](int v) { return 2 * v; });
    // The first argument is the fallback and the rest go to the function: 2 * 21 = 42. A dead
    // owner and a slot that was never set both give the fallback, -1.
    EXPECT_EQ(twice.InvokeOr(-1, 21), 42);
    owner.reset();
    EXPECT_EQ(twice.InvokeOr(-1, 21), -1);
    EXPECT_EQ(OwnedSlot<int(int)>().InvokeOr(-1, 21), -1);
}

TEST(OwnedSlot, ACallMayReplaceOrClearItsOwnSlot) {
    Object owner;
    std::vector<std::string> calls;
    OwnedSlot<void(const std::string&)> slot;
    slot = {owner, [&](const std::string& text) {
                calls.push_back("first " + text);
                // This assignment replaces the function that is running. The closure's captured
                // reference to calls is read again below, so the slot must keep the old function
                // alive until its call returns.
                slot = {owner, [&](const std::string& t) {
                            calls.push_back("second " + t);
                            slot.Reset();
                        }};
                calls.push_back("still " + text);  // the running function outlives its replacement
            }};
    EXPECT_TRUE(slot.Invoke("a"));
    EXPECT_TRUE(slot.Invoke("b"));
    // The call with "b" ran the replacement, which reset the slot, so nothing is left to run for
    // "c".
    EXPECT_FALSE(slot.Invoke("c"));
    EXPECT_EQ(calls, (std::vector<std::string>{"first a", "still a", "second b"}));
}

}  // namespace

namespace delivery_test {
INSTANTIATE_TYPED_TEST_SUITE_P(OwnedEvent, DeliveryTest, ::testing::Types<OwnedEventAdapter>);
}  // namespace delivery_test
