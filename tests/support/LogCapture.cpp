/*
 * Logged lines enter through the sink's Write, which stores each non-Info line and offers it to
 * the live ExpectLog scopes. An Error that none of them matches fails the test, while an unmatched
 * warning is just stored. One mutex guards the scope list, the counts and the stored lines.
 */
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace testing_support {
namespace {
std::mutex gMutex;
std::vector<ExpectLog*> gExpectations;
std::vector<std::string> gLines;

class FailingSink final : public engine::LogSink {
public:
    void Write(engine::LogLevel level, std::string_view line) override {
        if (level == engine::LogLevel::Info) return;
        std::string text(line);
        {
            // Released before AcceptLine, which locks the same non-recursive mutex and would
            // otherwise deadlock.
            std::lock_guard lock(gMutex);
            gLines.push_back(text);
        }
        if (AcceptLine(level, text)) return;
        if (level == engine::LogLevel::Error) ADD_FAILURE() << "unexpected error logged: " << text;
    }
};
}  // namespace

bool AcceptLine(engine::LogLevel level, const std::string& line) {
    std::lock_guard lock(gMutex);
    bool accepted = false;
    // No early exit: with two overlapping scopes, one matching line raises both counts.
    for (auto* e : gExpectations) {
        if (e->level_ == level && line.find(e->fragment_) != std::string::npos) {
            ++e->count_;
            accepted = true;
        }
    }
    return accepted;
}

ExpectLog::ExpectLog(engine::LogLevel level, std::string fragment, int minCount)
    : level_(level), fragment_(std::move(fragment)), minCount_(minCount) {
    std::lock_guard lock(gMutex);
    gExpectations.push_back(this);
}

ExpectLog::~ExpectLog() {
    {
        // Unregistering first means no logging thread can still change count_ when it is read
        // below.
        std::lock_guard lock(gMutex);
        gExpectations.erase(std::remove(gExpectations.begin(), gExpectations.end(), this), gExpectations.end());
    }
    EXPECT_GE(count_, minCount_) << "expected a log line containing \"" << fragment_ << "\"";
}

std::vector<std::string> TakeLines() {
    std::lock_guard lock(gMutex);
    std::vector<std::string> out;
    out.swap(gLines);
    return out;
}

void InstallTestSink() { engine::Logger::Instance().AddSink(std::make_shared<FailingSink>()); }

}  // namespace testing_support
