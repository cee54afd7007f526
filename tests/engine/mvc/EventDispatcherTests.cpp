/*
 * Checks how the event dispatcher hands arguments to listeners and ties each listener to an owner
 * object. Listeners append text or a label to shared test state, a broadcast runs them, and the
 * test then compares the joined result with the expected order. Owners are destroyed or removed
 * both between broadcasts and in the middle of one, since a listener must not run once its owner
 * is gone. Removing a single listener takes the id handed out when it was added.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/mvc/EventDispatcher.h"

using engine::EventDispatcher;
using engine::Object;
using engine::Value;

namespace {

class EventDispatcherTest : public ::testing::Test {
protected:
    // Adds a listener of `owner` to `name` that records `label`.
    EventDispatcher::ListenerId Record(const std::string& name, const Object& owner, const std::string& label) {
        // The label is copied into the listener because the caller's string may be a temporary,
        // while calls is reached through the fixture, which outlives the dispatcher it holds.
        return dispatcher.AddListener(name, owner, [this, label] { calls.push_back(label); });
    }
    // Joins the labels with spaces and empties the list, so each check sees what was called since
    // the previous one. No calls give an empty string.
    std::string Take() {
        std::string out;
        for (auto& c : calls) out += (out.empty() ? "" : " ") + c;
        calls.clear();
        return out;
    }

    EventDispatcher dispatcher;
    std::vector<std::string> calls;
};

TEST_F(EventDispatcherTest, ListenersOfEveryArityReadTheArguments) {
    Object owner;
    std::string seen;
    auto show = [](const Value& v) {
        switch (v.kind()) {
            case Value::Kind::Null: return std::string("null");
            case Value::Kind::Int: return fmt::format("{}", v.AsInt());
            case Value::Kind::String: return v.AsString();
            default: return std::string(Value::KindName(v.kind()));
        }
    };
    dispatcher.AddListener("e", owner, [&] { seen += "[0]"; });
    dispatcher.AddListener("e", owner, [&](const Value& a) { seen += "[" + show(a) + "]"; });
    dispatcher.AddListener("e", owner,
                           [&](const Value& a, const Value& b) { seen += "[" + show(a) + "," + show(b) + "]"; });
    dispatcher.AddListener("e", owner, [&](const Value& a, const Value& b, const Value& c) {
        seen += "[" + show(a) + "," + show(b) + "," + show(c) + "]";
    });
    // This form takes the argument list whole, so its size is the number sent: 2 for (1, "two")
    // and 0 for a bare broadcast.
    dispatcher.AddListener("e", owner,
                           [&](const std::vector<Value>& args) { seen += fmt::format("[n={}]", args.size()); });

    dispatcher.Broadcast("e", 1, "two");
    // Fewer parameters ignore the rest; more read the missing ones as null.
    EXPECT_EQ(seen, "[0][1][1,two][1,two,null][n=2]");
    seen.clear();
    dispatcher.Broadcast("e", 1, "two", engine::Vector3(0.f));
    EXPECT_EQ(seen, "[0][1][1,two][1,two,Vector3][n=3]");
    seen.clear();
    dispatcher.Broadcast("e");
    EXPECT_EQ(seen, "[0][null][null,null][null,null,null][n=0]");
}

TEST_F(EventDispatcherTest, DeadOwnersAreDroppedWithoutBeingCalled) {
    auto page = std::make_unique<Object>();
    Object manager;
    Record("refresh", *page, "page");
    Record("refresh", manager, "manager");
    EXPECT_EQ(dispatcher.ListenerCount("refresh"), 2u);

    page.reset();
    // The count already leaves out the dead owner, before another broadcast has run.
    EXPECT_EQ(dispatcher.ListenerCount("refresh"), 1u);
    dispatcher.Broadcast("refresh");
    EXPECT_EQ(Take(), "manager");
}

TEST_F(EventDispatcherTest, OwnerDestroyedDuringBroadcastIsNotCalledLater) {
    // The first listener closes the page; the page's own listener, later in the same broadcast,
    // must not run against a dead page.
    auto page = std::make_unique<Object>();
    Object manager;
    dispatcher.AddListener("close", manager, [&] {
        calls.push_back("manager");
        page.reset();
    });
    Record("close", *page, "page");
    dispatcher.Broadcast("close");
    EXPECT_EQ(Take(), "manager");
    // The second round resets an already empty pointer, which does nothing, and the page's
    // listener stays gone.
    dispatcher.Broadcast("close");
    EXPECT_EQ(Take(), "manager");
}

TEST_F(EventDispatcherTest, RemoveAllTakesEveryNameOfOneOwner) {
    Object page, other;
    Record("a", page, "page.a");
    Record("b", page, "page.b");
    Record("a", other, "other.a");
    dispatcher.RemoveAll(page);
    dispatcher.Broadcast("a");
    dispatcher.Broadcast("b");
    EXPECT_EQ(Take(), "other.a");
    EXPECT_EQ(dispatcher.ListenerCount("b"), 0u);

    // From inside a broadcast, before the owner's turn: it is not called.
    dispatcher.AddListener("c", other, [&] {
        calls.push_back("other");
        dispatcher.RemoveAll(page);
    });
    Record("c", page, "page");
    dispatcher.Broadcast("c");
    EXPECT_EQ(Take(), "other");
}

TEST_F(EventDispatcherTest, RemoveListenerNeedsTheRightNameAndId) {
    Object owner;
    auto id = Record("a", owner, "a");
    EXPECT_NE(id, 0u);
    EXPECT_FALSE(dispatcher.RemoveListener("b", id));
    // Just one listener has been added, so id + 1 belongs to none. The failed attempts must leave
    // the real one in place for the removal that follows.
    EXPECT_FALSE(dispatcher.RemoveListener("a", id + 1));
    EXPECT_TRUE(dispatcher.RemoveListener("a", id));
    EXPECT_FALSE(dispatcher.RemoveListener("a", id));
    dispatcher.Broadcast("a");
    EXPECT_EQ(Take(), "");
}

}  // namespace
