#pragma once
// A folder of the test's own under the system's temporary folder, made unique by mkdtemp (so
// parallel test programs and repeated fixtures never share one) and removed with everything in
// it when the helper goes.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class TempDir {
public:
    // The prefix names the folder for whoever finds one left behind by a crashed test.
    explicit TempDir(std::string_view prefix = "joinery") {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // A child's path (which need not exist), as text: what the code under test is handed.
    std::string operator/(std::string_view name) const { return (path_ / name).string(); }
    // Names of everything in `sub` (relative to this folder), to see that no temporary is left.
    std::vector<std::string> List(std::string_view sub = {}) const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(sub.empty() ? path_ : path_ / sub))
            names.push_back(e.path().filename().string());
        return names;
    }

private:
    std::filesystem::path path_;
};

}  // namespace testing_support
