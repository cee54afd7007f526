#include <gtest/gtest.h>

#include "app/RegisterAll.h"
#include "engine/core/Registry.h"
#include "support/LogCapture.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::InstallTestSink();
    // The one registry every test shares, filled exactly as the app fills it.
    static engine::Registry registry;
    game::RegisterAll(registry);
    engine::Registry::SetCurrent(&registry);
    return RUN_ALL_TESTS();
}
