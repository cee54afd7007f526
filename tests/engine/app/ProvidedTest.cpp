/*
 * Exercises the slot an AppContext keeps for the implementation of an interface. Each test fills
 * the slot for Lists through Provide and reads it back through Provided; a matching Withdraw, the
 * death of the owning GameObject or the end of the context empties it. A context must be alive
 * before the slot is used, which is why both tests put one on the stack.
 */
#include <gtest/gtest.h>

#include "engine/app/AppContext.h"
#include "engine/app/Provided.h"
#include "engine/core/GameObject.h"

namespace {

struct Lists {
    virtual ~Lists() = default;
    int id = 0;
};
struct Impl : Lists {
    explicit Impl(int i) { id = i; }
};

TEST(Provided, OneImplementationPerContextUntilWithdrawnOrItsOwnerDies) {
    engine::AppContext context;
    EXPECT_EQ(engine::Provided<Lists>(), nullptr) << "none until one is provided";

    // Provide is given plain pointers to these stack objects, so ownership stays with the test.
    Impl first(1), second(2);
    engine::Provide<Lists>(&first);
    EXPECT_EQ(engine::Provided<Lists>(), &first);
    engine::Provide<Lists>(&second);
    EXPECT_EQ(engine::Provided<Lists>(), &second) << "a later provider replaces the first";
    engine::Withdraw<Lists>(&first);
    EXPECT_EQ(engine::Provided<Lists>(), &second) << "withdrawing a replaced one leaves the current";
    engine::Withdraw<Lists>(&second);
    EXPECT_EQ(engine::Provided<Lists>(), nullptr);

    context.world().SetActiveScene(context.world().CreateScene("Scene"));
    auto owner = engine::GameObject::Create("Owner");
    engine::Provide<Lists>(&first, *owner);
    EXPECT_EQ(engine::Provided<Lists>(), &first);
    // No world step follows, so the lookup has to notice the destroyed owner at once.
    engine::Destroy(owner);
    EXPECT_EQ(engine::Provided<Lists>(), nullptr) << "a dead owner's implementation is not called";
}

TEST(Provided, BelongsToItsContext) {
    Impl impl(1);
    {
        engine::AppContext context;
        engine::Provide<Lists>(&impl);
        EXPECT_EQ(engine::Provided<Lists>(), &impl);
    }
    engine::AppContext next;
    EXPECT_EQ(engine::Provided<Lists>(), nullptr) << "a new context starts with none";
}

}  // namespace
