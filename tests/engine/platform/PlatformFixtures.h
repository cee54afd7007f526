#pragma once
// Small helpers for the platform tests: the shared temporary folder, an environment variable set
// (or unset) for one scope, and a shape check for generated ids.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/TempDir.h"

namespace platform_test {

using testing_support::TempDir;

class ScopedEnv {
public:
    // nullopt unsets the variable for the scope.
    ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        if (value) ::setenv(name_.c_str(), value->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Whether `text` has the shape of `mask`, where 'h' stands for a lowercase hex digit, 'd' for a
// run of one or more decimal digits and any other character for itself. (std::regex trips a
// false uninitialised-use warning of g++ 12 in the sanitizer build.)
inline bool MatchesMask(std::string_view text, std::string_view mask) {
    std::size_t i = 0;
    for (char m : mask) {
        if (m == 'h') {
            if (i >= text.size() || !((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f')))
                return false;
            ++i;
        } else if (m == 'd') {
            std::size_t start = i;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
            if (i == start) return false;
        } else {
            if (i >= text.size() || text[i] != m) return false;
            ++i;
        }
    }
    return i == text.size();
}

}  // namespace platform_test
