#pragma once
// The address opener's stand-in for tests: installed for its lifetime, it records every address
// handed to the launcher (only those that passed the check reach it) and answers `result`.
#include <string>
#include <vector>

#include "engine/core/ScopedCurrent.h"
#include "engine/platform/UrlOpener.h"

namespace testing_support {

class RecordingUrlLauncher final : public engine::UrlLauncher {
public:
    RecordingUrlLauncher() : installed_(this) {}

    bool Launch(const std::string& address) override {
        addresses.push_back(address);
        return result;
    }

    std::vector<std::string> addresses;
    bool result = true;

private:
    engine::ScopedCurrent<engine::UrlLauncher> installed_;
};

}  // namespace testing_support
