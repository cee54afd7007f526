/*
 * Pins down where game::Singleton keeps its managers and how long they last. Instance takes a
 * component that already stands in the world, or else adds one to a single shared object in the
 * persistent scene. Two manager classes are used so that state kept per class can be told from the
 * shared holder. A destroyed manager stays null until a new app context is made, and without a
 * context Instance logs an error and returns null.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "framework/managers/Singleton.h"
#include "framework/StartUpFixture.h"
#include "support/LogCapture.h"

namespace {

struct ManagerA : game::Singleton<ManagerA> {
    static constexpr std::string_view kTypeName = "TestManagerA";
};
struct ManagerB : game::Singleton<ManagerB> {
    static constexpr std::string_view kTypeName = "TestManagerB";
};

using SingletonTest = startup_test::StartUpFixture;

int CountNamed(engine::World& world, std::string_view name) {
    int count = 0;
    auto scenes = world.Scenes();
    // The shared holder lives in the persistent scene, so that scene is searched along with the
    // listed ones.
    scenes.push_back(world.persistentScene());
    for (auto id : scenes)
        for (auto& root : world.RootObjects(id))
            root->VisitHierarchy(true, [&](const engine::GameObject& go) {
                // Destroyed objects do not count.
                if (go.IsAlive() && go.name() == name) ++count;
                return true;
            });
    return count;
}

TEST_F(SingletonTest, ManagersShareOnePersistentHolder) {
    ManagerA* a = ManagerA::Instance();
    ManagerB* b = ManagerB::Instance();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(&a->gameObject(), &b->gameObject());
    EXPECT_EQ(a->gameObject().name(), game::kSingletonObjectName);
    EXPECT_EQ(a->gameObject().scene(), world().persistentScene());
    // One holder, although two managers were asked for.
    EXPECT_EQ(CountNamed(world(), game::kSingletonObjectName), 1);
    EXPECT_EQ(ManagerA::Instance(), a);
    EXPECT_TRUE(ManagerA::Exists());

    // The holder survives the scene it was asked for in.
    world().DestroyScene(scene);
    Step();
    EXPECT_EQ(ManagerA::Instance(), a);
    EXPECT_EQ(ManagerB::Instance(), b);
}

TEST_F(SingletonTest, AHandPlacedManagerIsUsedWhereItStands) {
    auto placed = engine::GameObject::Create("Managers");
    auto child = engine::GameObject::Create("Audio", &placed->transform());
    auto manager = child->AddComponent<ManagerA>();
    // Exists does not search; the placed component becomes known only through the Instance call
    // that follows.
    EXPECT_FALSE(ManagerA::Exists());  // not looked for yet
    EXPECT_EQ(ManagerA::Instance(), manager.get());
    EXPECT_EQ(CountNamed(world(), game::kSingletonObjectName), 0);
    // A manager of another class still goes to the shared holder.
    ASSERT_NE(ManagerB::Instance(), nullptr);
    EXPECT_EQ(ManagerB::Instance()->gameObject().name(), game::kSingletonObjectName);
}

TEST_F(SingletonTest, AfterItsDestructionAManagerIsNoneAndNotMadeAgain) {
    ManagerA* a = ManagerA::Instance();
    ManagerB* b = ManagerB::Instance();
    ASSERT_NE(a, nullptr);
    // Destroys the component only. The holder stays, and ManagerB with it.
    engine::Destroy(engine::Ref<ManagerA>(a));
    Step();
    EXPECT_EQ(ManagerA::Instance(), nullptr);
    EXPECT_FALSE(ManagerA::Exists());
    EXPECT_EQ(CountNamed(world(), game::kSingletonObjectName), 1);
    // The Instance call above must not have put a new component on the holder that is left.
    EXPECT_FALSE(world().Find(game::kSingletonObjectName)->GetComponent<ManagerA>());
    // Quitting is per class.
    EXPECT_EQ(ManagerB::Instance(), b);
}

TEST_F(SingletonTest, ANewAppContextStartsClean) {
    ManagerA* a = ManagerA::Instance();
    ASSERT_NE(a, nullptr);
    // This time the whole holder goes, taking the manager with it.
    engine::Destroy(world().Find(game::kSingletonObjectName));
    Step();
    ASSERT_EQ(ManagerA::Instance(), nullptr);

    RestartContext();
    // The new context makes no holder by itself; the first Instance call does.
    EXPECT_EQ(CountNamed(world(), game::kSingletonObjectName), 0);
    EXPECT_FALSE(ManagerA::Exists());
    ManagerA* again = ManagerA::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->gameObject().scene(), world().persistentScene());
}

TEST_F(SingletonTest, NoManagerWithoutAnAppContext) {
    context.reset();
    {
        // The block limits the expected error to the Instance call; Exists is asked after it has
        // closed.
        testing_support::ExpectLog noContext(engine::LogLevel::Error, "[Singleton.Instance] no app context");
        EXPECT_EQ(ManagerA::Instance(), nullptr);
    }
    EXPECT_FALSE(ManagerA::Exists());
    // Gives the fixture a context again before it is torn down.
    MakeContext();
}

}  // namespace
