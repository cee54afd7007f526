#pragma once
// The test main installs a sink that fails the running test on any error line nobody expected.
// A test that provokes an error or warning on purpose says so with an ExpectLog scope, which
// also fails the test if the expected line never came.
#include <string>
#include <vector>

#include "engine/log/Log.h"

namespace testing_support {

class ExpectLog;
bool AcceptLine(engine::LogLevel level, const std::string& line);

class ExpectLog {
public:
    // Every line of `level` containing `fragment` is accepted while this scope lives; at least
    // `minCount` must arrive.
    ExpectLog(engine::LogLevel level, std::string fragment, int minCount = 1);
    ~ExpectLog();
    int count() const { return count_; }

private:
    friend bool AcceptLine(engine::LogLevel level, const std::string& line);
    engine::LogLevel level_;
    std::string fragment_;
    int minCount_;
    int count_ = 0;
};

// Every warning and error seen since the last call (for tests that inspect lines themselves).
std::vector<std::string> TakeLines();

void InstallTestSink();

}  // namespace testing_support
