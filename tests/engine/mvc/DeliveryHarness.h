#pragma once
// The one test group every callback registry must pass: remove self during delivery, remove
// another, add during delivery, re-register, deliver after removal. It is written once against a
// small adapter, so a registry joins by writing an adapter and instantiating the suite:
//
//   struct MyAdapter {
//       using Handle = ...;                                        // whatever names one subscription
//       static constexpr bool kReentrant = true;                   // may Send run inside a delivery?
//       Handle Subscribe(const std::string& name, std::function<void()> fn);
//       void Unsubscribe(const Handle& handle);
//       void Send(const std::string& name);
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Mine, DeliveryTest, ::testing::Types<MyAdapter>);
//
// The adapter is constructed fresh for each test (its constructor sets up what the registry
// needs). Subscribers are expected to be delivered in subscription order.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace delivery_test {

template <class Adapter>
class DeliveryTest : public ::testing::Test {
protected:
    using Handle = typename Adapter::Handle;
    static constexpr const char* kName = "delivery.event";

    // Subscribes `label` to kName; the subscriber records its label, then runs `then` (if any).
    void Sub(const std::string& label, std::function<void()> then = {}) {
        handles.insert_or_assign(label, adapter.Subscribe(kName, [this, label, then] {
            calls.push_back(label);
            if (then) then();
        }));
    }
    void Unsub(const std::string& label) { adapter.Unsubscribe(handles.at(label)); }
    // Sends once and returns who was called, in order ("a b c").
    std::string Send() {
        calls.clear();
        adapter.Send(kName);
        std::string out;
        for (const auto& c : calls) out += (out.empty() ? "" : " ") + c;
        return out;
    }

    Adapter adapter;
    std::map<std::string, Handle> handles;
    std::vector<std::string> calls;
};

TYPED_TEST_SUITE_P(DeliveryTest);

TYPED_TEST_P(DeliveryTest, RemoveSelfDuringDelivery) {
    this->Sub("a");
    this->Sub("b", [this] { this->Unsub("b"); });
    this->Sub("c");
    EXPECT_EQ(this->Send(), "a b c");  // the ones after the remover still run
    EXPECT_EQ(this->Send(), "a c");
}

TYPED_TEST_P(DeliveryTest, RemoveAnotherDuringDelivery) {
    this->Sub("a");
    this->Sub("b", [this] {
        this->Unsub("a");  // already called this time
        this->Unsub("c");  // not yet called: must not be
    });
    this->Sub("c");
    this->Sub("d");
    EXPECT_EQ(this->Send(), "a b d");
    EXPECT_EQ(this->Send(), "b d");
}

TYPED_TEST_P(DeliveryTest, AddDuringDelivery) {
    bool added = false;
    this->Sub("a", [this, &added] {
        if (added) return;
        added = true;
        this->Sub("late");
    });
    this->Sub("b");
    EXPECT_EQ(this->Send(), "a b");  // a subscriber added during a delivery waits for the next one
    EXPECT_EQ(this->Send(), "a b late");
}

TYPED_TEST_P(DeliveryTest, ReRegisterDuringDelivery) {
    // "a" leaves and comes back as a new subscription within one delivery: the new one is not
    // part of this delivery, and the old one is not called twice.
    bool swapped = false;
    this->Sub("a", [this, &swapped] {
        if (swapped) return;
        swapped = true;
        this->Unsub("a");
        this->Sub("a");
    });
    this->Sub("b");
    EXPECT_EQ(this->Send(), "a b");
    EXPECT_EQ(this->Send(), "b a");
}

TYPED_TEST_P(DeliveryTest, ReRegisterAfterRemoval) {
    this->Sub("a");
    this->Unsub("a");
    EXPECT_EQ(this->Send(), "");
    this->Sub("a");
    EXPECT_EQ(this->Send(), "a");  // once: the earlier subscription left nothing behind
}

TYPED_TEST_P(DeliveryTest, DeliverAfterRemoval) {
    this->Sub("a");
    this->Sub("b");
    this->Sub("c");
    this->Unsub("b");
    EXPECT_EQ(this->Send(), "a c");
    this->Unsub("a");
    this->Unsub("c");
    EXPECT_EQ(this->Send(), "");
}

TYPED_TEST_P(DeliveryTest, RemoveDuringNestedDelivery) {
    if constexpr (!TypeParam::kReentrant) {
        GTEST_SKIP() << "this registry cannot deliver from inside a delivery";
    } else {
        // a sends again from inside the first delivery; b leaves during the nested one, so the
        // outer delivery, resuming after a, must skip it too.
        bool resent = false;
        this->Sub("a", [this, &resent] {
            if (resent) return;
            resent = true;
            this->adapter.Send(this->kName);
        });
        this->Sub("b", [this] { this->Unsub("b"); });
        this->Sub("c");
        EXPECT_EQ(this->Send(), "a a b c c");
        EXPECT_EQ(this->Send(), "a c");
    }
}

REGISTER_TYPED_TEST_SUITE_P(DeliveryTest, RemoveSelfDuringDelivery, RemoveAnotherDuringDelivery, AddDuringDelivery,
                            ReRegisterDuringDelivery, ReRegisterAfterRemoval, DeliverAfterRemoval,
                            RemoveDuringNestedDelivery);

}  // namespace delivery_test
