/*
 * Tests the seeded generator and the GUID maker. Equal seeds must replay equal sequences, exact
 * outputs are pinned to std::mt19937, and ranges are checked by sampling. The sampling tests use
 * fixed seeds, so their statistical bounds give the same verdict on each run. GUIDs must not
 * follow the seeded sequence, or a reseed would repeat them.
 */
#include "engine/platform/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "PlatformFixtures.h"

namespace {

using engine::Random;

// Keeps the results of each kind of draw. The defaulted comparison is exact, also for floats, so
// the slightest drift counts as a difference.
struct Draws {
    std::vector<float> values;
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<float> circle;
    bool operator==(const Draws&) const = default;
};

// Mixes the kinds in each round, because they share one generator state: a draw that consumed a
// different number of outputs would shift those after it.
Draws DrawMixed(Random& r) {
    Draws d;
    for (int i = 0; i < 50; ++i) {
        d.values.push_back(r.value());
        d.ints.push_back(r.Range(-10, 1000));
        d.floats.push_back(r.Range(-2.f, 2.f));
        auto p = r.insideUnitCircle();
        d.circle.insert(d.circle.end(), {p.x, p.y});
    }
    return d;
}

TEST(RandomTest, SameSeedSameSequence) {
    Random a(1234), b(99);
    // b starts from another seed, so InitState has to replace its state completely.
    b.InitState(1234);
    Draws first = DrawMixed(a);
    EXPECT_EQ(first, DrawMixed(b));
    a.InitState(1234);
    EXPECT_EQ(DrawMixed(a), first);
    Random c(1235);
    EXPECT_NE(DrawMixed(c), first);
}

TEST(RandomTest, SequenceIsPinnedAcrossBuilds) {
    // mt19937's first output for its reference seed is fixed by the standard; our mapping on top
    // of it must not drift either, or recorded seeds replay differently.
    Random r(5489);
    // Dividing by 2^32 - 1 instead of 2^32 makes 1.0 reachable, so value() includes both ends. The
    // division is done in double and narrowed once.
    EXPECT_EQ(r.value(), static_cast<float>(3499211612.0 / 4294967295.0));
    r.InitState(5489);
    std::vector<int> ints;
    for (int i = 0; i < 6; ++i) ints.push_back(r.Range(0, 100));
    r.InitState(5489);
    std::vector<int> expected;
    // A span of 100 never rejects a draw below 2^32 - 96, so each value is the output mod 100.
    std::mt19937 reference(5489);
    for (int i = 0; i < 6; ++i) expected.push_back(static_cast<int>(reference() % 100));
    EXPECT_EQ(ints, expected);
}

TEST(RandomTest, IntRangeExcludesTheMaximum) {
    Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = r.Range(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7);
        seen.insert(v);
    }
    // All four values must turn up in 2000 draws, and the maximum 7 must not.
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
    for (int i = 0; i < 200; ++i) {
        int v = r.Range(-3, -1);
        ASSERT_TRUE(v == -3 || v == -2) << v;
    }
}

TEST(RandomTest, IntRangeEdges) {
    Random r(7);
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(9, 2), 9);  // empty range
    EXPECT_EQ(r.Range(INT_MAX - 1, INT_MAX), INT_MAX - 1);
    bool negative = false, positive = false;
    for (int i = 0; i < 200; ++i) {
        // The span is 4294967295, more than an int holds, so it has to be computed in a wider or
        // unsigned type.
        int v = r.Range(INT_MIN, INT_MAX);  // the widest span must not overflow
        ASSERT_LT(v, INT_MAX);
        (v < 0 ? negative : positive) = true;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, FloatRangesStayInside) {
    Random r(11);
    // Each starts at the opposite end, so the draws themselves have to move them past the bounds
    // checked below.
    float lo = 1, hi = 0;
    for (int i = 0; i < 5000; ++i) {
        float v = r.value();
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        float f = r.Range(2.f, -3.f);  // either order
        ASSERT_GE(f, -3.f);
        ASSERT_LE(f, 2.f);
    }
    EXPECT_LT(lo, 0.01f);
    EXPECT_GT(hi, 0.99f);
    EXPECT_EQ(r.Range(4.f, 4.f), 4.f);
}

TEST(RandomTest, InsideUnitCircleFillsTheDisc) {
    Random r(3);
    int quadrants[4] = {};
    int inner = 0;
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
        auto p = r.insideUnitCircle();
        float len = std::sqrt(p.x * p.x + p.y * p.y);
        // The margin allows for rounding in the squares and the root of a point on the rim.
        ASSERT_LE(len, 1.0001f);
        // The index is 0 to 3: 1 is added for negative x and 2 for negative y.
        ++quadrants[(p.x < 0 ? 1 : 0) + (p.y < 0 ? 2 : 0)];
        if (len < 0.5f) ++inner;
    }
    // An even spread puts about 1000 points in each quadrant; the bound is half of that, 500.
    for (int q : quadrants) EXPECT_GT(q, n / 8);
    // Even over the area: a quarter of the points within half the radius (not half of them).
    EXPECT_NEAR(static_cast<double>(inner) / n, 0.25, 0.05);
}

// Compares addresses, since a new generator on each call would lose any seed set on it.
TEST(RandomTest, DefaultIsOneSharedInstance) { EXPECT_EQ(&Random::Default(), &Random::Default()); }

TEST(GuidTest, FormatIsVersionFourLowercase) {
    std::set<char> variants;
    for (int i = 0; i < 200; ++i) {
        std::string g = Random::NewGuid();
        ASSERT_TRUE(platform_test::MatchesMask(g, "hhhhhhhh-hhhh-4hhh-hhhh-hhhhhhhhhhhh")) << g;
        // Index 19 is the first digit after the third hyphen. Its top two bits are fixed at 10,
        // which leaves 8, 9, a and b.
        ASSERT_TRUE(g[19] == '8' || g[19] == '9' || g[19] == 'a' || g[19] == 'b') << g;
        variants.insert(g[19]);
    }
    // The two lower bits are random, so all four digits should appear among 200 ids.
    EXPECT_EQ(variants.size(), 4u);
}

TEST(GuidTest, UniqueAndIndependentOfTheSeededGenerator) {
    std::set<std::string> ids;
    for (int i = 0; i < 2000; ++i) ids.insert(Random::NewGuid());
    EXPECT_EQ(ids.size(), 2000u);
    Random::Default().InitState(1);
    std::string a = Random::NewGuid();
    // Puts Default() back in the state it had before the first id, so ids drawn from it would be
    // equal.
    Random::Default().InitState(1);
    EXPECT_NE(Random::NewGuid(), a);
}

}  // namespace
