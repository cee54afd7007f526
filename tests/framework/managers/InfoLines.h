#pragma once
// Collects the informational log lines written while it lives (the test sink keeps only
// warnings and errors).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log/Log.h"

namespace manager_test {

class InfoLines {
public:
    InfoLines() : sink_(std::make_shared<Sink>()), handle_(engine::Logger::Instance().AddSink(sink_)) {}
    ~InfoLines() { engine::Logger::Instance().RemoveSink(handle_); }
    InfoLines(const InfoLines&) = delete;
    InfoLines& operator=(const InfoLines&) = delete;
    const std::vector<std::string>& lines() const { return sink_->lines; }

private:
    struct Sink final : engine::LogSink {
        void Write(engine::LogLevel level, std::string_view line) override {
            if (level == engine::LogLevel::Info) lines.emplace_back(line);
        }
        std::vector<std::string> lines;
    };
    std::shared_ptr<Sink> sink_;
    int handle_;
};

}  // namespace manager_test
