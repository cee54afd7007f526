// The shipped levels built headless.
#include <gtest/gtest.h>

#include "carving/CarvingFixture.h"

namespace {

using carving_test::CarvingFixture;

TEST_F(CarvingFixture, FirstLevelBuilds) {
    auto page = PlayLevel(0, 101);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->built());
}

}  // namespace
