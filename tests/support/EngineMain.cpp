#include <gtest/gtest.h>

#include "engine/app/EngineTypes.h"
#include "engine/core/Registry.h"
#include "support/LogCapture.h"

// The engine's tests see only what the engine registers: a test that needs a game type belongs
// with the game's tests.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::InstallTestSink();
    static engine::Registry registry;
    engine::RegisterEngineTypes(registry);
    engine::Registry::SetCurrent(&registry);
    return RUN_ALL_TESTS();
}
