#pragma once
// A data fixture whose app context reads bundles: the small test bundles of
// fixtures/bundles (share/runtime with a short text table and every shared table, dlc0/runtime
// and dlc1/runtime), optionally under a scratch root of bundles written by the test itself,
// which is searched first (its listings win the paths both list).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/json/Json.h"
#include "DataFixture.h"

namespace data_test {

class TablesFixture : public DataFixture {
public:
    static fs::path SourceDir() {
        if (const char* source = std::getenv("JOINERY_SOURCE_DIR")) return source;
        return fs::path(__FILE__).parent_path().parent_path().parent_path();
    }

protected:
    TablesFixture() { UseBundles({FixtureBundles()}); }

    static std::string FixtureBundles() { return (SourceDir() / "tests/data/fixtures/bundles").string(); }
    static std::string PackagedAssets() { return (SourceDir() / "assets").string(); }
    std::string ScratchBundles() const { return bundleRoot.string(); }

    // A new run (the records start from their defaults) reading bundles from these roots.
    void UseBundles(std::vector<std::string> roots) {
        setup.roots = std::move(roots);
        MakeContext();
    }
    // The scratch bundles first, the test bundles behind them.
    void UseScratchOverFixtures() { UseBundles({ScratchBundles(), FixtureBundles()}); }

    // Writes a file under the scratch root ("dlc1/runtime/bundle.json").
    void WriteScratch(const std::string& relative, const std::string& text) const {
        fs::path path = bundleRoot / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // A listing that names each table of `paths` by its own file under "tables/".
    void WriteScratchListing(const std::string& bundle, const std::vector<std::string>& paths) const {
        engine::Json assets = engine::Json::array();
        for (const auto& path : paths)
            assets.push_back({{"path", path}, {"kind", "TextAsset"}, {"file", "tables/" + path + ".json"}});
        WriteScratch(bundle + "/bundle.json", engine::Json{{"name", bundle}, {"assets", assets}}.dump());
    }
};

}  // namespace data_test
