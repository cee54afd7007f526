#pragma once
// An app context on temporary config and data folders (no bundles), English as the system
// language, an active scene (the managers live on "[Singleton]") and a fixed local clock, so guids
// made from the time are predictable. MakeContext starts a new run on the same folders (what a
// restart of the game sees).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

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
#include "support/AppFixture.h"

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

class DataFixture : public testing_support::AppFixture {
protected:
    static testing_support::AppSetup Settings() {
        testing_support::AppSetup setup;
        setup.bundles = testing_support::AppSetup::Bundles::Empty;  // no bundles are needed
        setup.dataFolder = true;
        setup.systemLanguage = engine::SystemLanguage::English;
        setup.scene = "Level";
        setup.deferContext = true;  // the clock is fixed first
        setup.folderPrefix = "joinery-data";
        return setup;
    }
    DataFixture() : AppFixture(Settings()) {
        engine::Clock::SetFakeNow(kNow);
        MakeContext();
    }
    ~DataFixture() override {
        context.reset();
        engine::Clock::ClearFake();
    }

    game::DataMgr& files() { return *game::DataMgr::Instance(); }
    std::string dataDir() const { return dataRoot.string(); }
    fs::path dataPath() const { return dataRoot; }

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
};

}  // namespace data_test
