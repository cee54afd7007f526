#pragma once
// The engine's log: three levels, any number of sinks, one global switch. The game logs from the
// main thread only, but the local server's handlers log from the HTTP library's worker threads,
// so the logger and the sinks here may be called from any thread: the list of sinks is guarded
// by a lock taken only to copy it (uncontended in the game), and each sink guards what it keeps.
// A sink of one's own must be as safe as these when threads log.
// Lines conventionally begin with "[Class.Method]" so a reader can find their origin.
#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

std::string_view LogLevelName(LogLevel level);

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

// Writes "I/W/E line" to standard error (one write per line, so lines of two threads never mix).
class StderrSink final : public LogSink {
public:
    void Write(LogLevel level, std::string_view line) override;
};

// Appends to a file; opened once, flushed after every line so a crash keeps the tail.
class FileSink final : public LogSink {
public:
    explicit FileSink(const std::string& path);
    ~FileSink() override;
    bool ok() const { return file_ != nullptr; }
    void Write(LogLevel level, std::string_view line) override;

private:
    std::FILE* file_ = nullptr;
};

// Keeps the last `capacity` lines for the in-game log viewer.
class RingSink final : public LogSink {
public:
    struct Entry {
        LogLevel level;
        std::string text;
    };
    explicit RingSink(std::size_t capacity = 500) : capacity_(capacity) {}
    void Write(LogLevel level, std::string_view line) override;
    std::vector<Entry> Entries() const;
    void Clear();

private:
    std::size_t capacity_;
    mutable std::mutex mutex_;
    std::deque<Entry> entries_;
};

class Logger {
public:
    // The handle of the standard-error sink every logger starts with, for a program that wants
    // its lines elsewhere only (RemoveSink(kStderrSink)).
    static constexpr int kStderrSink = 0;

    static Logger& Instance();

    // Informational lines are dropped while logging is switched off; warnings and errors never are.
    void SetEnabled(bool on) { enabled_.store(on, std::memory_order_relaxed); }
    bool enabled() const { return enabled_.load(std::memory_order_relaxed); }

    // Returns a handle; the sink stays installed until RemoveSink(handle).
    int AddSink(std::shared_ptr<LogSink> sink);
    void RemoveSink(int handle);
    void Write(LogLevel level, std::string_view line);

private:
    Logger();
    std::atomic<bool> enabled_{true};
    std::mutex mutex_;  // guards the sinks and the handles, never held while a sink writes
    int nextHandle_ = 1;
    std::vector<std::pair<int, std::shared_ptr<LogSink>>> sinks_;
};

void Log(std::string_view line);
void LogWarning(std::string_view line);
void LogError(std::string_view line);

// fmt-style convenience; the format string is always a literal in our code, never content text.
template <class... Args>
void Logf(LogLevel level, fmt::format_string<Args...> f, Args&&... args) {
    Logger::Instance().Write(level, fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace engine
