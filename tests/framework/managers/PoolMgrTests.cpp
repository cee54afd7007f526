/*
 * Tests a round-robin pool and the scene-object manager built on it. ObjectPool is first driven
 * with plain integers, so that the order of handing out, wrapping and growth can be read from the
 * values. PoolMgr is then tested with a template: warming or spawning creates its pool, spawning
 * places and activates an instance, and releasing deactivates it and returns it to the pool it
 * came from. The manager finds pools by template and also remembers which pool each handed-out
 * instance belongs to, and several tests check that these two records change independently.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InfoLines.h"
#include "framework/ManagerFixture.h"
#include "engine/core/Transform.h"
#include "framework/managers/ObjectPool.h"
#include "framework/managers/PoolMgr.h"
#include "support/LogCapture.h"

namespace manager_test {
namespace {

using engine::GameObject;
using engine::Ref;
using game::ObjectPool;
using game::PoolMgr;

// ObjectPool over plain numbers: item n is the n-th made ------------------------------------------

struct CountingPool {
    // The factory captures this, so a CountingPool must stay where it was built; a copy would go
    // on counting in the original.
    explicit CountingPool(int size) : pool([this] { return made++; }, size) {}
    // Must stay declared before pool. Members are initialised in declaration order, and the pool's
    // constructor already calls the factory, which reads and raises this counter.
    int made = 0;
    ObjectPool<int> pool;
};

// The cursor moves on before it looks, so a fresh pool of 50 gives 1, 2 and so on to 49, and item
// 0 comes last, after the wrap.
TEST(ObjectPoolTest, HandsOutInTurnStartingAfterTheFirstAndWraps) {
    CountingPool p(50);
    ASSERT_EQ(p.pool.Count(), 50);
    for (int expected = 1; expected < 50; ++expected) ASSERT_EQ(p.pool.GetItem(), expected);
    EXPECT_EQ(p.pool.GetItem(), 0);
    EXPECT_EQ(p.pool.CountUsedItems(), 50);
    // Everything is in use: one more is made.
    EXPECT_EQ(p.pool.GetItem(), 50);
    EXPECT_EQ(p.pool.Count(), 51);
}

// With one item the advance wraps straight back to 0. With none there is nothing to search, so the
// first request makes item 0.
TEST(ObjectPoolTest, APoolOfOneOrNoneHandsOutItsFirstItem) {
    CountingPool one(1);
    EXPECT_EQ(one.pool.GetItem(), 0);
    CountingPool none(0);
    EXPECT_EQ(none.pool.Count(), 0);
    EXPECT_EQ(none.pool.GetItem(), 0);
    EXPECT_EQ(none.pool.Count(), 1);
}

// Releasing does not move the cursor back. After 1 is handed out and released, the search goes on
// to 2, wraps to 0 and only then meets 1 again.
TEST(ObjectPoolTest, AReleasedItemWaitsBehindTheFreeOnesAfterIt) {
    CountingPool p(3);
    EXPECT_EQ(p.pool.GetItem(), 1);
    EXPECT_TRUE(p.pool.ReleaseItem(1));
    EXPECT_EQ(p.pool.GetItem(), 2);
    EXPECT_EQ(p.pool.GetItem(), 0);
    EXPECT_EQ(p.pool.GetItem(), 1);
    EXPECT_EQ(p.pool.Count(), 3);
    // Warm adds to what is there instead of filling up to a total: 3 items and 2 more make 5.
    // Items 0 to 2 are all in use, so the search passes them and finds 3.
    p.pool.Warm(2);
    EXPECT_EQ(p.pool.Count(), 5);
    EXPECT_EQ(p.pool.GetItem(), 3);
}

TEST(ObjectPoolTest, ReleasingWhatItDoesNotHoldWarns) {
    CountingPool p(2);
    int item = p.pool.GetItem();
    EXPECT_TRUE(p.pool.ReleaseItem(item));
    {
        testing_support::ExpectLog warning(engine::LogLevel::Warning,
                                           "This object pool does not contain the item provided: 1");
        // The first release removed the item from the record of used ones, so a second release
        // looks the same as releasing a stranger: a warning and false, with the used count
        // unchanged.
        EXPECT_FALSE(p.pool.ReleaseItem(item));
    }
    {
        testing_support::ExpectLog warning(engine::LogLevel::Warning,
                                           "This object pool does not contain the item provided: 99");
        EXPECT_FALSE(p.pool.ReleaseItem(99));
    }
    EXPECT_EQ(p.pool.CountUsedItems(), 0);
}

// PoolMgr over scene objects --------------------------------------------------------------------

class PoolMgrTest : public ManagerFixture {
protected:
    PoolMgrTest() {
        chip = MakeTemplate(R"({"name": "eff_xiaochu", "transform": {"position": [0, 2, 0]}})",
                            "share/runtime:eff_xiaochu");
        rootObject = GameObject::Create("PoolObjects");
        // The root is moved off the origin so that a shift by the parent would show: an instance
        // carried along with it would stand at (1, 2, 0) instead of the template's (0, 2, 0).
        rootObject->transform().SetPosition({1, 0, 0});
        pools().root = &rootObject->transform();
    }
    PoolMgr& pools() { return *PoolMgr::Instance(); }
    // Dereferences the lookup unchecked, so call it only while the template has a pool, that is
    // after WarmPool or SpawnObject and not right after CollectObject(chip).
    const PoolMgr::Pool& pool() { return *pools().FindPool(chip); }
    // Indexes by the order in which instances were made, not by the order of handing out. The
    // index must be below Count().
    Ref<GameObject> Item(int index) { return pool().items()[static_cast<std::size_t>(index)]->Item(); }

    std::shared_ptr<engine::Template> chip;
    Ref<GameObject> rootObject;
};

TEST_F(PoolMgrTest, WarmingMakesInstancesUnderTheRootWhereTheTemplatePlacedThem) {
    ASSERT_TRUE(pools().WarmPool(chip, 50));
    EXPECT_EQ(pool().Count(), 50);
    EXPECT_EQ(pool().CountUsedItems(), 0);
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        Ref<GameObject> item = Item(i);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->transform().parent(), &rootObject->transform());
        EXPECT_EQ(item->transform().position(), engine::Vector3(0, 2, 0));
        EXPECT_TRUE(item->activeSelf());  // the pool does not deactivate what it makes
    }
}

TEST_F(PoolMgrTest, SpawnHandsOutTheSecondInstanceFirstPlacedAndActive) {
    pools().WarmPool(chip, 50);
    // Warmed instances are already active, so one is switched off first; otherwise the activeSelf
    // check below could not show that spawning activates.
    Item(1)->SetActive(false);
    engine::Quaternion turn = engine::math::Euler({0, 90, 0});
    Ref<GameObject> chipA = pools().SpawnObject(chip, {3, 4, 5}, turn);
    EXPECT_EQ(chipA, Item(1));
    EXPECT_TRUE(chipA->activeSelf());
    EXPECT_NEAR(glm::distance(chipA->transform().position(), engine::Vector3(3, 4, 5)), 0.f, 1e-5f);
    // A quaternion and its negation describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(chipA->transform().rotation(), turn)), 1.f, 1e-5f);
    EXPECT_EQ(chipA->transform().parent(), &rootObject->transform());
    EXPECT_EQ(pools().SpawnObject(chip), Item(2));
    EXPECT_EQ(pool().CountUsedItems(), 2);
}

TEST_F(PoolMgrTest, SpawningFromATemplateWithoutPoolMakesAPoolOfOne) {
    Ref<GameObject> chipA = pools().SpawnObject(chip);
    ASSERT_NE(pools().FindPool(chip), nullptr);
    EXPECT_EQ(pool().Count(), 1);
    EXPECT_EQ(chipA, Item(0));
    // Spawning without a position puts the instance at the origin and does not keep the template's
    // (0, 2, 0).
    EXPECT_EQ(chipA->transform().position(), engine::Vector3(0, 0, 0));
}

TEST_F(PoolMgrTest, ABurstBeyondThePoolGrowsItByOneUnderTheRoot) {
    pools().WarmPool(chip, 2);
    pools().SpawnObject(chip);
    pools().SpawnObject(chip);
    // Both warmed instances are out by now, so this request makes a third, which is appended at
    // index 2.
    Ref<GameObject> extra = pools().SpawnObject(chip);
    EXPECT_EQ(pool().Count(), 3);
    EXPECT_EQ(extra, Item(2));
    EXPECT_EQ(extra->transform().parent(), &rootObject->transform());
}

TEST_F(PoolMgrTest, ReleasedInstancesAreInactiveAndReused) {
    pools().WarmPool(chip, 2);
    Ref<GameObject> first = pools().SpawnObject(chip);
    Ref<GameObject> second = pools().SpawnObject(chip);
    first->transform().SetLocalScale({2, 2, 2});
    pools().ReleaseObject(first);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(first->transform().localScale(), engine::Vector3(2, 2, 2));  // kept as it was
    EXPECT_EQ(pool().CountUsedItems(), 1);
    // The two spawns took index 1 and then index 0, so the cursor stands at 0. The next step
    // reaches index 1, which is the released instance, and the pool does not grow.
    Ref<GameObject> again = pools().SpawnObject(chip);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->activeSelf());
    EXPECT_EQ(pool().Count(), 2);
    (void)second;
}

TEST_F(PoolMgrTest, ReleasingTwiceOrSomethingForeignOnlyDeactivatesAndWarns) {
    Ref<GameObject> chipA = pools().SpawnObject(chip);
    pools().ReleaseObject(chipA);
    // Switched on again so that the second release has something to switch off. This shows that
    // the object is deactivated even when no pool claims it.
    chipA->SetActive(true);
    {
        testing_support::ExpectLog warning(engine::LogLevel::Warning, "No pool contains the object: " + chipA->name());
        pools().ReleaseObject(chipA);
    }
    EXPECT_FALSE(chipA->activeSelf());
    Ref<GameObject> stranger = GameObject::Create("Stranger");
    {
        testing_support::ExpectLog warning(engine::LogLevel::Warning, "No pool contains the object: Stranger");
        pools().ReleaseObject(stranger);
    }
    EXPECT_FALSE(stranger->activeSelf());
}

TEST_F(PoolMgrTest, WarmingTwiceIsAnErrorThatKeepsThePool) {
    pools().WarmPool(chip, 3);
    pools().SpawnObject(chip);
    {
        testing_support::ExpectLog error(engine::LogLevel::Error,
                                         "Pool for prefab eff_xiaochu has already been created");
        // The refused call must neither add its 10 instances nor reset the pool, so the count of 3
        // and the one instance in use are checked afterwards.
        EXPECT_FALSE(pools().WarmPool(chip, 10));
    }
    EXPECT_EQ(pool().Count(), 3);
    EXPECT_EQ(pool().CountUsedItems(), 1);
}

TEST_F(PoolMgrTest, AfterCollectingATemplateItsHandedOutInstancesCanStillBeReleased) {
    pools().WarmPool(chip, 2);
    Ref<GameObject> old = pools().SpawnObject(chip);
    pools().CollectObject(chip);
    EXPECT_EQ(pools().FindPool(chip), nullptr);
    EXPECT_TRUE(old);  // collecting destroys nothing
    EXPECT_TRUE(pools().WarmPool(chip, 1));
    EXPECT_EQ(pool().Count(), 1);
    // Collecting the template removes only the lookup by template. The instance is still tied to
    // its former pool, so it goes back there, and the new pool of one stays at zero used.
    pools().ReleaseObject(old);  // to the old pool, without a warning
    EXPECT_FALSE(old->activeSelf());
    EXPECT_EQ(pool().CountUsedItems(), 0);
}

TEST_F(PoolMgrTest, CollectingAnInstanceForgetsThatItWasHandedOut) {
    Ref<GameObject> chipA = pools().SpawnObject(chip);
    // Given an instance instead of a template, CollectObject drops the record of where it came
    // from, so the release that follows finds no pool and warns.
    pools().CollectObject(chipA);
    testing_support::ExpectLog warning(engine::LogLevel::Warning, "No pool contains the object: ");
    pools().ReleaseObject(chipA);
}

TEST_F(PoolMgrTest, AnInstanceThatDiedIsNeverHandedOutAgain) {
    pools().WarmPool(chip, 3);
    // The dead instance keeps its slot. The search skips index 1 and gives 2, then 0. With no live
    // free instance left, a fresh one is made, and the count becomes 4 with the dead slot
    // included.
    engine::Destroy(Item(1));
    Ref<GameObject> chipA = pools().SpawnObject(chip);
    EXPECT_EQ(chipA, Item(2));
    EXPECT_EQ(pools().SpawnObject(chip), Item(0));
    Ref<GameObject> fresh = pools().SpawnObject(chip);
    EXPECT_TRUE(fresh);
    EXPECT_EQ(pool().Count(), 4);
}

TEST_F(PoolMgrTest, LogsTheStatusOnceAfterAFrameThatChangedIt) {
    pools().logStatus = true;
    pools().WarmPool(chip, 4);
    pools().SpawnObject(chip);
    // Attached after warming and spawning, so that only what the frames write is collected. The
    // first Step reports the change, and the second has nothing new to report.
    InfoLines info;
    Step();
    ASSERT_EQ(info.lines().size(), 1u);
    EXPECT_EQ(info.lines()[0], "[PoolMgr.PrintStatus] Object Pool for Prefab: eff_xiaochu In Use: 1 Total 4");
    Step();
    EXPECT_EQ(info.lines().size(), 1u);
}

TEST_F(PoolMgrTest, UntypedReleaseRefusesAnotherClass) {
    ObjectPool<Ref<GameObject>> objects([] { return GameObject::Create("Item"); }, 2);
    Ref<GameObject> item = objects.GetItem();
    // A transform is an engine::Object but not a GameObject, so the untyped overload has to refuse
    // it with an error. The pooled item itself, passed through the same base type, is accepted.
    Ref<engine::Object> transform(&item->transform());
    {
        testing_support::ExpectLog error(engine::LogLevel::Error, "[ObjectPool.ReleaseItem]");
        EXPECT_FALSE(objects.ReleaseItem(transform));
    }
    EXPECT_TRUE(objects.ReleaseItem(Ref<engine::Object>(item)));
    EXPECT_EQ(objects.CountUsedItems(), 0);
}

}  // namespace
}  // namespace manager_test
