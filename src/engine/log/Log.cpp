/*
 * Sends log lines to a shared list of sinks: standard error, a file, or a bounded memory buffer.
 * The free functions go through the one Logger, which drops informational lines while switched
 * off, copies the sink list under its lock and then writes to each sink from the copy.
 */
#include "engine/log/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

// The names are string literals, hence null-terminated, which the sinks rely on when they pass
// data() to a plain %s.
std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "I";
        case LogLevel::Warning: return "W";
        case LogLevel::Error: return "E";
    }
    return "?";
}

void StderrSink::Write(LogLevel level, std::string_view line) {
    // The explicit length is needed because a string_view need not end in a null character.
    std::fprintf(stderr, "%s %.*s\n", LogLevelName(level).data(), static_cast<int>(line.size()), line.data());
}

// A failed open leaves file_ null; Write then does nothing, and ok() reports it.
FileSink::FileSink(const std::string& path) { file_ = std::fopen(path.c_str(), "a"); }

FileSink::~FileSink() {
    if (file_) std::fclose(file_);
}

void FileSink::Write(LogLevel level, std::string_view line) {
    if (!file_) return;
    std::fprintf(file_, "%s %.*s\n", LogLevelName(level).data(), static_cast<int>(line.size()), line.data());
    std::fflush(file_);
}

void RingSink::Write(LogLevel level, std::string_view line) {
    // The text is copied before locking, which keeps the allocation for it outside the lock.
    Entry entry{level, std::string(line)};
    std::lock_guard lock(mutex_);
    // Adding before trimming means that at capacity 500 the 501st line pushes out the oldest, and
    // capacity 0 keeps nothing.
    entries_.push_back(std::move(entry));
    while (entries_.size() > capacity_) entries_.pop_front();
}

std::vector<RingSink::Entry> RingSink::Entries() const {
    std::lock_guard lock(mutex_);
    return {entries_.begin(), entries_.end()};
}

void RingSink::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

Logger& Logger::Instance() {
    static Logger logger;
    return logger;
}

Logger::Logger() { sinks_.emplace_back(kStderrSink, std::make_shared<StderrSink>()); }

int Logger::AddSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(mutex_);
    int handle = nextHandle_++;
    // The sink must not be null, since Write calls through each stored pointer unchecked.
    sinks_.emplace_back(handle, std::move(sink));
    return handle;
}

// An unknown handle changes nothing. A Write that has already copied the list may still reach the
// removed sink once more; its shared pointer keeps the sink alive until then.
void Logger::RemoveSink(int handle) {
    std::lock_guard lock(mutex_);
    sinks_.erase(std::remove_if(sinks_.begin(), sinks_.end(), [&](auto& s) { return s.first == handle; }),
                 sinks_.end());
}

void Logger::Write(LogLevel level, std::string_view line) {
    if (level == LogLevel::Info && !enabled()) return;
    // A sink may add or remove sinks while it writes, and another thread may too: the sinks write
    // from a copy, outside the lock.
    std::vector<std::shared_ptr<LogSink>> snapshot;
    {
        std::lock_guard lock(mutex_);
        snapshot.reserve(sinks_.size());
        for (auto& s : sinks_) snapshot.push_back(s.second);
    }
    for (auto& s : snapshot) s->Write(level, line);
}

void Log(std::string_view line) { Logger::Instance().Write(LogLevel::Info, line); }
void LogWarning(std::string_view line) { Logger::Instance().Write(LogLevel::Warning, line); }
void LogError(std::string_view line) { Logger::Instance().Write(LogLevel::Error, line); }

}  // namespace engine
