/*
 * Tests the process-wide logger together with the sinks it delivers to. Each test adds its own
 * sink, keeps the handle that AddSink returns, logs, and removes the sink by that handle before
 * checking what arrived. The logger outlives the individual tests, so a sink or switch left behind
 * would affect later ones. The last test does the same from several threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/log/Log.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

TEST(Logger, SwitchDropsInfoButNeverWarningsOrErrors) {
    auto ring = std::make_shared<engine::RingSink>(10);
    int handle = engine::Logger::Instance().AddSink(ring);
    // The switch belongs to the shared logger and must be turned on again below, or info lines in
    // later tests would vanish.
    engine::Logger::Instance().SetEnabled(false);
    engine::Log("[T] info");
    {
        testing_support::ExpectLog expect(engine::LogLevel::Warning, "[T] warn");
        engine::LogWarning("[T] warn");
    }
    engine::Logger::Instance().SetEnabled(true);
    engine::Log("[T] info again");
    engine::Logger::Instance().RemoveSink(handle);
    auto entries = ring->Entries();
    // Three lines were logged and two arrive: the info line sent while the switch was off is
    // dropped, not held back until it is on again.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "[T] warn");
    EXPECT_EQ(entries[1].text, "[T] info again");
}

TEST(Logger, RingKeepsOnlyTheNewestLines) {
    auto ring = std::make_shared<engine::RingSink>(3);
    int handle = engine::Logger::Instance().AddSink(ring);
    for (int i = 0; i < 5; ++i) engine::Log(fmt::format("line {}", i));
    engine::Logger::Instance().RemoveSink(handle);
    auto entries = ring->Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.front().text, "line 2");
    EXPECT_EQ(entries.back().text, "line 4");
}

TEST(Logger, FileSinkAppendsEveryLine) {
    testing_support::TempDir dir("joinery-log");
    const std::string path = dir / "log.txt";
    {
        auto file = std::make_shared<engine::FileSink>(path);
        ASSERT_TRUE(file->ok());
        int handle = engine::Logger::Instance().AddSink(file);
        engine::Log("first");
        engine::Log("second");
        // Removing the sink and then leaving the block lets go of both references before the file
        // is opened for reading.
        engine::Logger::Instance().RemoveSink(handle);
    }
    std::ifstream in(path);
    std::string a, b;
    std::getline(in, a);
    std::getline(in, b);
    EXPECT_EQ(a, "I first");
    EXPECT_EQ(b, "I second");
}

// The local server logs from its worker threads while sinks come and go: every line reaches the
// sinks installed for the whole run exactly once, and adding or removing another sink
// meanwhile neither loses lines nor touches a sink that was removed.
TEST(Logger, ThreadsLogWhileSinksComeAndGo) {
    struct Counting final : engine::LogSink {
        // Atomic, so the count is right even if Write is entered by several threads at once.
        std::atomic<int> lines{0};
        void Write(engine::LogLevel, std::string_view) override { ++lines; }
    };
    auto counting = std::make_shared<Counting>();
    auto ring = std::make_shared<engine::RingSink>(50);
    auto& logger = engine::Logger::Instance();
    const int countingHandle = logger.AddSink(counting);
    const int ringHandle = logger.AddSink(ring);

    constexpr int kThreads = 6;
    constexpr int kLines = 400;
    // Holds the threads back until all have been created, so that logging and sink changes really
    // overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> writers;
    // The thread number is captured by value because the loop variable changes while earlier
    // threads are running.
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kLines; ++i) engine::Log(fmt::format("[T.Run] thread {} line {}", t, i));
        });
    std::thread churn([&] {
        while (!go) std::this_thread::yield();
        // Each round removes the sink as soon as it is added, so removal can land while a writer's
        // line is being delivered.
        for (int i = 0; i < 200; ++i) logger.RemoveSink(logger.AddSink(std::make_shared<engine::RingSink>(4)));
    });
    go = true;
    // The writers must finish before the two lasting sinks are removed, or late lines would go
    // uncounted.
    for (auto& w : writers) w.join();
    churn.join();
    logger.RemoveSink(countingHandle);
    logger.RemoveSink(ringHandle);

    // 6 threads times 400 lines is 2400. Exact equality catches a line delivered twice as well as
    // a lost one.
    EXPECT_EQ(counting->lines, kThreads * kLines);
    // Far more lines than the ring's capacity were logged, so it must be exactly full.
    EXPECT_EQ(ring->Entries().size(), 50u);
}

}  // namespace
