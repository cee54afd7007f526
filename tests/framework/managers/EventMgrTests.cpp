/*
 * Checks how the event manager stores listeners by name and calls them. A name takes the argument
 * types of its first listener as its kind, and a broadcast reaches listeners only when its own
 * types are the same. Handlers write short words into a shared list, which the tests read and
 * empty to see who was called and in what order. Further tests change the table in the middle of a
 * broadcast, let owners die and throw from a handler. At the end an adapter runs the same manager
 * through the shared delivery suite.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "InfoLines.h"
#include "framework/ManagerFixture.h"
#include "engine/mvc/DeliveryHarness.h"
#include "framework/managers/EventMgr.h"
#include "support/LogCapture.h"

namespace manager_test {
namespace {

using game::Callback;
using game::EventMgr;

class EventMgrTest : public ManagerFixture {
protected:
    EventMgr& events() { return *EventMgr::Instance(); }
    // Joins the recorded calls with spaces and empties the record, so a check sees just the calls
    // since the last one: two calls of "h" give "h h", none gives an empty string.
    std::string Take() {
        std::string joined;
        for (const auto& c : calls) joined += (joined.empty() ? "" : " ") + c;
        calls.clear();
        return joined;
    }
    // Handlers bound to this owner stay alive for the whole test, so they leave the table by
    // removal or Cleanup and not through a dead owner.
    engine::Object owner;
    std::vector<std::string> calls;
};

// A listener object whose member functions are handlers.
class Listener : public engine::Object {
public:
    explicit Listener(std::vector<std::string>* calls) : calls_(calls) {}
    void OnScore(const int& score) { calls_->push_back("score " + std::to_string(score)); }

private:
    std::vector<std::string>* calls_;
};

TEST_F(EventMgrTest, LivesOnTheSingletonObject) {
    EventMgr* first = EventMgr::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, EventMgr::Instance());
    EXPECT_EQ(first->gameObject().name(), "[Singleton]");
    EXPECT_EQ(first->gameObject().scene(), world().persistentScene());
}

TEST_F(EventMgrTest, DeliversZeroToThreeArgumentsToTheirOwnKind) {
    events().AddListener("DoTask", Callback<>(owner, [&] { calls.push_back("task"); }));
    events().AddListener("One", Callback<int>(owner, [&](int a) { calls.push_back("one " + std::to_string(a)); }));
    events().AddListener("Two", Callback<int, std::string>(owner, [&](int a, const std::string& b) {
                             calls.push_back("two " + std::to_string(a) + b);
                         }));
    events().AddListener("Three", Callback<int, std::string, bool>(owner, [&](int a, const std::string& b, bool c) {
                             calls.push_back("three " + std::to_string(a) + b + (c ? "!" : "?"));
                         }));
    events().Broadcast("DoTask");
    events().Broadcast<int>("One", 1);
    // The types are spelled out because they choose the kind: left to deduction, the literal "b"
    // would not be a std::string and would miss the listener.
    events().Broadcast<int, std::string>("Two", 2, "b");
    events().Broadcast<int, std::string, bool>("Three", 3, "c", true);
    EXPECT_EQ(Take(), "task one 1 two 2b three 3c!");
}

TEST_F(EventMgrTest, ABroadcastOfAnotherKindReachesNobodyAndLogsNothing) {
    // Empties the captured log first, so the last check speaks for what follows alone.
    testing_support::TakeLines();
    events().AddListener("One", Callback<int>(owner, [&](int) { calls.push_back("one"); }));
    events().Broadcast("One");
    events().Broadcast<long>("One", 1L);
    events().Broadcast<int, int>("One", 1, 2);
    events().Broadcast<int>("Nobody", 1);
    EXPECT_EQ(Take(), "");
    EXPECT_TRUE(testing_support::TakeLines().empty());
}

// The first listener fixes the name's kind. Adding or removing with another kind logs an error and
// returns false, and the int listener is still there and called afterwards.
TEST_F(EventMgrTest, AListenerOfAnotherKindIsRefusedAndTheTableKept) {
    Callback<int> one(owner, [&](int) { calls.push_back("one"); });
    ASSERT_TRUE(events().AddListener("One", one));
    {
        testing_support::ExpectLog error(engine::LogLevel::Error, "[EventMgr.AddListener] event \"One\"");
        EXPECT_FALSE(events().AddListener("One", Callback<>(owner, [&] { calls.push_back("zero"); })));
    }
    {
        testing_support::ExpectLog error(engine::LogLevel::Error, "[EventMgr.RemoveListener] event \"One\"");
        EXPECT_FALSE(events().RemoveListener("One", Callback<std::string>(owner, [](const std::string&) {})));
    }
    EXPECT_EQ(events().ListenerCount("One"), 1u);
    events().Broadcast<int>("One", 5);
    EXPECT_EQ(Take(), "one");
}

TEST_F(EventMgrTest, AHandlerAddedTwiceIsCalledTwiceUntilRemovedOnce) {
    Callback<> handler(owner, [&] { calls.push_back("h"); });
    events().AddListener("E", handler);
    events().AddListener("E", handler);
    events().Broadcast("E");
    EXPECT_EQ(Take(), "h h");
    // A removal takes out one occurrence, so two adds need two removals; with the last one the
    // name itself goes, and a further removal returns false.
    EXPECT_TRUE(events().RemoveListener("E", handler));
    events().Broadcast("E");
    EXPECT_EQ(Take(), "h");
    EXPECT_FALSE(events().RemoveListener("Other", handler));  // the name counts too
    EXPECT_TRUE(events().RemoveListener("E", handler));
    EXPECT_FALSE(events().HasEvent("E"));
    EXPECT_FALSE(events().RemoveListener("E", handler));
    // The name is free again for another kind.
    EXPECT_TRUE(events().AddListener("E", Callback<int>(owner, [](int) {})));
}

TEST_F(EventMgrTest, RemovalFindsTheLastOccurrenceAndOnlyTheSameHandler) {
    Callback<> a(owner, [&] { calls.push_back("a"); });
    Callback<> b(owner, [&] { calls.push_back("b"); });
    Callback<> lookalike(owner, [&] { calls.push_back("a"); });
    events().AddListener("E", a);
    events().AddListener("E", b);
    events().AddListener("E", a);
    EXPECT_FALSE(events().RemoveListener("E", lookalike));  // same body, another handler
    // The list is a, b, a. Taking out the last a leaves "a b"; taking out the first would leave "b
    // a".
    EXPECT_TRUE(events().RemoveListener("E", a));
    events().Broadcast("E");
    EXPECT_EQ(Take(), "a b");
}

// Two callbacks built separately from the same object and member function compare equal, so a
// listener needn't keep its callback to remove it. Lambdas give no such equality, as the lookalike
// above shows.
TEST_F(EventMgrTest, MemberHandlersMadeApartAreTheSameHandler) {
    Listener listener(&calls);
    events().AddListener("Score", Callback<int>(listener, &Listener::OnScore));
    events().Broadcast<int>("Score", 7);
    EXPECT_EQ(Take(), "score 7");
    EXPECT_TRUE(events().RemoveListener("Score", Callback<int>(listener, &Listener::OnScore)));
    EXPECT_FALSE(events().HasEvent("Score"));
}

TEST_F(EventMgrTest, ChangesDuringDeliveryFollowTheSnapshot) {
    // Declared empty and assigned afterwards, because the handler has to name itself and captures
    // self by reference.
    Callback<> self;
    Callback<> later(owner, [&] { calls.push_back("later"); });
    Callback<> added(owner, [&] { calls.push_back("added"); });
    bool first = true;
    self = Callback<>(owner, [&] {
        calls.push_back("self");
        if (!first) return;
        first = false;
        events().RemoveListener("E", self);   // itself
        events().RemoveListener("E", later);  // one not called yet
        events().AddListener("E", added);     // not called by this broadcast
    });
    events().AddListener("E", self);
    events().AddListener("E", later);
    // The broadcast starts from the list self, later. While self runs it takes both out and adds a
    // third: later is skipped since it is no longer registered, and added waits, as it was not in
    // the list when the broadcast began.
    events().Broadcast("E");
    EXPECT_EQ(Take(), "self");
    events().Broadcast("E");
    EXPECT_EQ(Take(), "added");
}

TEST_F(EventMgrTest, CleanupDuringDeliveryStopsTheRest) {
    events().AddListener("E", Callback<>(owner, [&] {
                             calls.push_back("first");
                             // E is not permanent, so Cleanup drops the name while its listeners
                             // are being called, and the second one counts as removed.
                             events().Cleanup();
                         }));
    events().AddListener("E", Callback<>(owner, [&] { calls.push_back("second"); }));
    events().Broadcast("E");
    EXPECT_EQ(Take(), "first");
    EXPECT_FALSE(events().HasEvent("E"));
}

TEST_F(EventMgrTest, CleanupKeepsOnlyPermanentNames) {
    events().AddListener("Keep", Callback<>(owner, [&] { calls.push_back("keep"); }));
    events().AddListener("Drop", Callback<int>(owner, [&](int) { calls.push_back("drop"); }));
    events().MarkAsPermanent("Keep");
    events().MarkAsPermanent("Keep");
    events().MarkAsPermanent("keep");  // names compare exactly
    events().Cleanup();
    EXPECT_TRUE(events().HasEvent("Keep"));
    EXPECT_FALSE(events().HasEvent("Drop"));
    events().Broadcast("Keep");
    events().Broadcast<int>("Drop", 1);
    EXPECT_EQ(Take(), "keep");
}

TEST_F(EventMgrTest, AListenerWhoseOwnerDiedIsDroppedUncalled) {
    auto shortLived = std::make_unique<engine::Object>();
    events().AddListener("E", Callback<>(*shortLived, [&] { calls.push_back("dead"); }));
    events().AddListener("E", Callback<>(owner, [&] { calls.push_back("alive"); }));
    EXPECT_EQ(events().ListenerCount("E"), 2u);
    shortLived.reset();
    // The count leaves out dead owners at once, before any broadcast has passed over them.
    EXPECT_EQ(events().ListenerCount("E"), 1u);
    events().Broadcast("E");
    EXPECT_EQ(Take(), "alive");
    EXPECT_EQ(events().ListenerCount("E"), 1u);

    // Once every owner is gone, so is the name.
    auto last = std::make_unique<engine::Object>();
    events().AddListener("Last", Callback<>(*last, [&] { calls.push_back("last"); }));
    last.reset();
    events().Broadcast("Last");
    EXPECT_EQ(Take(), "");
    EXPECT_FALSE(events().HasEvent("Last"));
}

TEST_F(EventMgrTest, AnOwnerDestroyedDuringABroadcastIsNotCalledLater) {
    // The first listener closes the page; the page's own listener, later in the same broadcast,
    // must not run against a dead page.
    auto page = std::make_unique<engine::Object>();
    events().AddListener("Close", Callback<>(owner, [&] {
                             calls.push_back("manager");
                             // On the second broadcast page is already empty, and the reset does
                             // nothing.
                             page.reset();
                         }));
    events().AddListener("Close", Callback<>(*page, [&] { calls.push_back("page"); }));
    events().Broadcast("Close");
    EXPECT_EQ(Take(), "manager");
    events().Broadcast("Close");
    EXPECT_EQ(Take(), "manager");
}

TEST_F(EventMgrTest, AThrowingListenerStopsTheBroadcastAndReachesTheCaller) {
    events().AddListener("E", Callback<>(owner, [&] { throw std::runtime_error("boom"); }));
    events().AddListener("E", Callback<>(owner, [&] { calls.push_back("after"); }));
    EXPECT_THROW(events().Broadcast("E"), std::runtime_error);
    EXPECT_EQ(Take(), "");
    // The exception does not cost the listeners their places: both are still registered.
    EXPECT_EQ(events().ListenerCount("E"), 2u);
}

TEST_F(EventMgrTest, PrintsOneLinePerName) {
    events().AddListener("DoTask", Callback<>(owner, [] {}));
    events().AddListener("Score", Callback<int>(owner, [](int) {}));
    InfoLines info;
    events().PrintEventTable();
    // The two names were added in alphabetical order, so this does not settle whether the lines
    // follow the names or the order of adding.
    ASSERT_EQ(info.lines().size(), 2u);
    EXPECT_EQ(info.lines()[0], "\t\t\tDoTask\t\tgame::Callback<>");
    EXPECT_EQ(info.lines()[1], "\t\t\tScore\t\tgame::Callback<int>");
}

// Each subscription is a handler of its own, on the manager of a context of its own.
struct EventMgrAdapter : ManagerContext {
    using Handle = std::pair<std::string, Callback<>>;
    static constexpr bool kReentrant = true;
    Handle Subscribe(const std::string& name, std::function<void()> fn) {
        Callback<> handler(owner, std::move(fn));
        EventMgr::Instance()->AddListener(name, handler);
        // The handle carries a copy of the callback, which still counts as the same handler. One
        // built anew from a lambda with the same body would not be found, as the lookalike test
        // shows.
        return {name, handler};
    }
    void Unsubscribe(const Handle& handle) { EventMgr::Instance()->RemoveListener(handle.first, handle.second); }
    void Send(const std::string& name) { EventMgr::Instance()->Broadcast(name); }

    // Destroyed before the ManagerContext base, since the members of a derived struct go first;
    // handlers still subscribed by then have lost their owner.
    engine::Object owner;
};

}  // namespace
}  // namespace manager_test

namespace delivery_test {
INSTANTIATE_TYPED_TEST_SUITE_P(EventMgr, DeliveryTest, ::testing::Types<manager_test::EventMgrAdapter>);
}  // namespace delivery_test
