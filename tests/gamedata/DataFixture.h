#pragma once
// An app context on temporary config and data folders, with an active scene (the managers live
// on "[Singleton]") and a fixed local clock, so guids made from the time are predictable.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/ByteScrambler.h"
#include "data/DataMgr.h"
#include "engine/app/AppContext.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Paths.h"
#include "engine/text/Utf7.h"

namespace data_test {

namespace fs = std::filesystem;

// Makes every file write past `bytes` fail (as a full disk does) while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    sighandler_t previousHandler_;
};

class DataFixture : public ::testing::Test {
protected:
    DataFixture() {
        static int serial = 0;
        root = fs::temp_directory_path() / ("joinery_data_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        fs::create_directories(root / "config");
        fs::create_directories(root / "data");
        engine::Paths::SetOverride((root / "data").string());
        engine::Clock::SetFakeNow(kNow);
        engine::Application::SetSystemLanguageOverride(engine::SystemLanguage::English);
        MakeContext();
    }
    ~DataFixture() override {
        context.reset();
        engine::Application::SetSystemLanguageOverride(std::nullopt);
        engine::Clock::ClearFake();
        engine::Paths::ClearOverride();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // A new run on the same folders (what a restart of the game sees).
    void MakeContext() {
        context.reset();
        engine::AppOptions options;
        options.configDir = (root / "config").string();
        options.assetRoots = {(root / "config").string()};  // no bundles are needed
        context = std::make_unique<engine::AppContext>(options);
        auto scene = context->world().CreateScene("Level");
        context->world().SetActiveScene(scene);
    }

    game::DataMgr& files() { return *game::DataMgr::Instance(); }
    std::string dataDir() const { return (root / "data").string(); }
    fs::path dataPath() const { return root / "data"; }

    // A file as the game writes its scrambled text files.
    static void WriteScrambled(const fs::path& path, const std::string& json,
                               game::DataMgr::TextEncoding encoding = game::DataMgr::TextEncoding::Utf7) {
        fs::create_directories(path.parent_path());
        auto bytes = game::DataMgr::EncodeFileText(json, encoding);
        ASSERT_TRUE(engine::AtomicWriteFile(path.string(), bytes));
    }
    static std::string ReadScrambled(const fs::path& path,
                                     game::DataMgr::TextEncoding encoding = game::DataMgr::TextEncoding::Utf7) {
        auto bytes = engine::ReadFile(path.string());
        if (!bytes) return {};
        std::string error;
        return game::DataMgr::DecodeFileText(*bytes, encoding, error).value_or("");
    }

    // Every regular file under the data folder, relative to it.
    std::vector<std::string> AllFiles() const {
        std::vector<std::string> out;
        for (auto& entry : fs::recursive_directory_iterator(dataPath()))
            if (entry.is_regular_file()) out.push_back(fs::relative(entry.path(), dataPath()).string());
        std::sort(out.begin(), out.end());
        return out;
    }

    static constexpr engine::DateTime kNow{2024, 3, 5, 14, 7, 9, 0};
    fs::path root;
    std::unique_ptr<engine::AppContext> context;
};

}  // namespace data_test
