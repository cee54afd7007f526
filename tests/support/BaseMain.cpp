/*
 * Installs the failing log sink before gtest runs any test.
 */
#include <gtest/gtest.h>

#include "support/LogCapture.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::InstallTestSink();
    return RUN_ALL_TESTS();
}
