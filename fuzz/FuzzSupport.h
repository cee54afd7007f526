#pragma once
// What every fuzz target shares: a quiet log, the input as text, and the check that turns a
// broken promise of the code into a crash the fuzzer keeps.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/log/Log.h"

namespace fuzz {

// Bad input is meant to cost a log line, and thousands of them a second would bury the fuzzer's
// own report. JOINERY_FUZZ_LOG=1 keeps them, for reading what one input did.
inline void QuietLog() {
    if (const char* keep = std::getenv("JOINERY_FUZZ_LOG"); keep && *keep == '1') return;
    engine::Logger::Instance().SetEnabled(false);
    engine::Logger::Instance().RemoveSink(engine::Logger::kStderrSink);
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A property the code promises for every input (a record reads back as it was written, say).
// Aborting makes the fuzzer keep the input as a crash.
inline void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace fuzz
