// The guard that makes an object current for a scope: what comes back when guards end in order,
// out of order, early, and after a raw SetCurrent in between.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/ScopedCurrent.h"
#include "engine/core/World.h"

namespace {

using engine::ScopedCurrent;

struct Slot {
    std::string name;
    static Slot* Current() { return current; }
    static void SetCurrent(Slot* slot) { current = slot; }
    inline static Slot* current = nullptr;
};

std::string CurrentName() { return Slot::current ? Slot::current->name : "none"; }

class ScopedCurrentTest : public ::testing::Test {
protected:
    void SetUp() override { Slot::current = &outer; }
    void TearDown() override { Slot::current = nullptr; }
    Slot outer{"outer"}, a{"a"}, b{"b"}, c{"c"};
};

TEST_F(ScopedCurrentTest, NestedGuardsPutBackWhatWasCurrentBeforeEach) {
    {
        ScopedCurrent<Slot> first(&a);
        EXPECT_EQ(CurrentName(), "a");
        {
            ScopedCurrent<Slot> second(&b);
            EXPECT_EQ(CurrentName(), "b");
            ScopedCurrent<Slot> none(nullptr);
            EXPECT_EQ(CurrentName(), "none");
        }
        EXPECT_EQ(CurrentName(), "a");
    }
    EXPECT_EQ(CurrentName(), "outer");
}

// Each row ends three guards (made a, b, c) in its own order; after each end, what is current.
TEST_F(ScopedCurrentTest, GuardsEndingOutOfOrderNeverBringBackAnEndedOne) {
    struct Row {
        const char* order;
        const char* after;  // current after each end, space-separated
    };
    const Row rows[] = {
        {"cba", "b a outer"},
        {"abc", "c c outer"},
        {"bac", "c c outer"},
        {"bca", "c a outer"},
        {"acb", "c b outer"},
        {"cab", "b b outer"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.order);
        std::optional<ScopedCurrent<Slot>> guards[3];
        guards[0].emplace(&a);
        guards[1].emplace(&b);
        guards[2].emplace(&c);
        std::string seen;
        for (const char* g = row.order; *g; ++g) {
            guards[*g - 'a'].reset();
            seen += (seen.empty() ? "" : " ") + CurrentName();
        }
        EXPECT_EQ(seen, row.after);
    }
}

TEST_F(ScopedCurrentTest, RestoreEndsTheGuardOnce) {
    ScopedCurrent<Slot> first(&a);
    first.Restore();
    EXPECT_EQ(CurrentName(), "outer");
    {
        ScopedCurrent<Slot> second(&b);
        first.Restore();  // already ended: leaves the newer guard's object alone
        EXPECT_EQ(CurrentName(), "b");
    }
    EXPECT_EQ(CurrentName(), "outer");
}

TEST_F(ScopedCurrentTest, WhatWasSetInsideTheScopeIsUndoneAtItsEnd) {
    {
        ScopedCurrent<Slot> guard(&a);
        Slot::SetCurrent(&b);
    }
    EXPECT_EQ(CurrentName(), "outer");
}

TEST_F(ScopedCurrentTest, WorldsAreMadeCurrentTheSameWay) {
    engine::World* before = engine::World::Current();
    {
        engine::World world;
        ScopedCurrent<engine::World> current(&world);
        EXPECT_EQ(engine::World::Current(), &world);
    }
    EXPECT_EQ(engine::World::Current(), before);
}

}  // namespace
