// The bundle manager of the game: names compared lower-cased and checked before they reach the
// asset layer, the cache of open bundles, asynchronous opens (joined while one is under way),
// unloading, and the lookups by content path and by atlas.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/AppContext.h"
#include "engine/assets/Atlas.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/managers/ResMgr.h"
#include "support/AppFixture.h"
#include "support/LogCapture.h"

namespace {

using game::ResMgr;

// Counts the log lines that contain a fragment, informational ones included.
class Counter final : public engine::LogSink {
public:
    // Ignores the level, so a count covers messages of every severity.
    void Write(engine::LogLevel, std::string_view line) override { lines.emplace_back(line); }
    // Counts lines, not occurrences: a line that holds the fragment twice still adds one.
    int Count(std::string_view fragment) const {
        int n = 0;
        for (const auto& l : lines) n += l.find(fragment) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;
};

// Bundles written to a temporary root: "share/runtime" and "share/audio" with a text each, the
// content sets' runtimes with their atlases, and "custom/runtime" with a nested asset path.
class ResMgrTest : public testing_support::AppFixture {
protected:
    // Static because it runs while the base class is being constructed, before this object's own
    // members exist.
    static testing_support::AppSetup Settings() {
        testing_support::AppSetup setup;
        setup.bundles = testing_support::AppSetup::Bundles::Empty;
        setup.scene = "Level";
        setup.deferContext = true;  // the bundles are written first
        setup.folderPrefix = "joinery-res";
        return setup;
    }
    // The order matters: the bundles are on disk before MakeContext, and the counter is attached
    // before a test opens its first bundle, so no load message is missed.
    ResMgrTest() : AppFixture(Settings()) {
        WriteBundle("share/runtime", R"([{"path": "analysis", "kind": "TextAsset", "file": "a.json"},
                                         {"path": "Common", "kind": "Atlas", "file": "atlas.png",
                                          "sprites": [{"name": "star", "rect": [0, 0, 2, 2]}]}])");
        WriteBundle("share/audio", R"([{"path": "readme", "kind": "TextAsset", "file": "a.json"}])");
        WriteBundle("custom/runtime", R"([{"path": "Config/TemplateConfig/3", "kind": "TextAsset", "file": "a.json"},
                                          {"path": "other", "kind": "TextAsset", "file": "a.json"}])");
        // Both content sets get the same assets, so only the bundle tells them apart. The star in
        // SubIcon is 1 wide and the one in TitleIcon is 2, which lets a test see from the sprite
        // which atlas it came from.
        for (const char* dlc : {"dlc0/runtime", "dlc1/runtime"})
            WriteBundle(dlc, R"([{"path": "TitleIcon", "kind": "Atlas", "file": "atlas.png",
                                  "sprites": [{"name": "star", "rect": [0, 0, 2, 2]}]},
                                 {"path": "SubIcon", "kind": "Atlas", "file": "atlas.png",
                                  "sprites": [{"name": "star", "rect": [0, 0, 1, 1]}]}])");
        MakeContext();
        counter = std::make_shared<Counter>();
        sink = engine::Logger::Instance().AddSink(counter);
        res = ResMgr::Instance();
    }
    // Detaches the counter by the handle that AddSink returned, then drops the context while this
    // class's members are still alive; they are destroyed only after this body.
    ~ResMgrTest() override {
        engine::Logger::Instance().RemoveSink(sink);
        context.reset();
    }

    // The assets argument must be the text of a JSON array, since it is pasted unescaped into
    // bundle.json. Both a.json and atlas.png are written for every bundle, whether its list names
    // them or not.
    void WriteBundle(const std::string& name, const std::string& assets) {
        const auto dir = bundleRoot / name;
        std::filesystem::create_directories(dir);
        // The stream is a temporary, so the file is flushed and closed at the end of the statement
        // and is complete before anything reads it.
        std::ofstream(dir / "bundle.json") << R"({"name": ")" << name << R"(", "assets": )" << assets << "}";
        std::ofstream(dir / "a.json") << R"({"k": 1})";
        engine::Texture2D picture(2, 2);
        const auto png = picture.EncodeToPNG();
        // Binary mode keeps the PNG bytes unchanged on platforms that translate line ends in text
        // mode.
        std::ofstream(dir / "atlas.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                 static_cast<std::streamsize>(png.size()));
    }
    std::shared_ptr<Counter> counter;
    int sink = 0;
    ResMgr* res = nullptr;
};

TEST_F(ResMgrTest, NamesDifferingOnlyInCaseAreOneBundleOpenedOnce) {
    auto first = res->LoadBundleSync("share/runtime");
    ASSERT_TRUE(first);
    EXPECT_EQ(counter->Count("[RequestBundleSync] Load bundle <color=green>share/runtime</color>(2 items)"), 1);
    // The cache key is the lower-cased name, so this spelling finds the entry made above.
    // ShareRuntime goes through the same cache, which leaves one entry and one load message for
    // three requests.
    auto again = res->LoadBundleSync("Share/Runtime");
    EXPECT_EQ(again, first);
    EXPECT_EQ(res->ShareRuntime(), first);
    EXPECT_EQ(counter->Count("Load bundle"), 1) << "a cached bundle logs nothing";
    EXPECT_EQ(res->loadedBundles.size(), 1u);
    EXPECT_TRUE(res->loadedBundles.count("share/runtime"));
}

TEST_F(ResMgrTest, NamesOutsideTheRuleAreRefusedBeforeTheyReachTheAssetLayer) {
    // Covers parent and current-directory segments, a leading slash, a doubled slash, a backslash,
    // a space, a colon, a percent sign and a letter outside ASCII.
    const char* refused[] = {"../share/runtime", "/share/runtime", "share\\runtime", "share/../runtime", "share runtime",
                             "share:runtime", "share/runtime%00", "share//runtime", "", "./share/runtime", "ündo/runtime"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ResMgr::IsValidBundleName(name));
        {
            testing_support::ExpectLog error(engine::LogLevel::Error, "refused bundle name");
            EXPECT_FALSE(res->LoadBundleSync(name));
        }
        // A refused asynchronous request still calls back, with a null bundle and before
        // LoadBundleAsync returns, so a caller that waits for its answer is not left hanging.
        bool called = false;
        {
            testing_support::ExpectLog error(engine::LogLevel::Error, "refused bundle name");
            res->LoadBundleAsync(name, res->gameObject(), [&](const ResMgr::BundlePtr& bundle) {
                called = true;
                EXPECT_FALSE(bundle);
            });
        }
        EXPECT_TRUE(called) << "the refusal is answered at once";
    }
    EXPECT_TRUE(res->loadedBundles.empty());
    // Upper case passes the check although names are compared in lower case. Dots, dashes and
    // underscores are allowed inside a segment, whereas a segment that is just one or two dots is
    // refused above.
    for (const char* name : {"share/runtime", "dlc0/craft/12", "Custom/Runtime", "a-b_c.d/e"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ResMgr::IsValidBundleName(name));
    }
}

TEST_F(ResMgrTest, AsyncOpenOfAnOpenBundleAnswersBeforeReturning) {
    auto bundle = res->LoadBundleSync("share/runtime");
    ResMgr::BundlePtr got;
    // No Step follows, so the callback must have run inside this call for got to be set.
    res->LoadBundleAsync("SHARE/runtime", res->gameObject(), [&](const ResMgr::BundlePtr& b) { got = b; });
    EXPECT_EQ(got, bundle);
}

TEST_F(ResMgrTest, ConcurrentAsyncOpensOfOneBundleShareOneLoad) {
    std::vector<ResMgr::BundlePtr> answers;
    auto keep = [&](const ResMgr::BundlePtr& b) { answers.push_back(b); };
    res->LoadBundleAsync("custom/runtime", res->gameObject(), keep);
    // Arrives while the first open is still pending and differs from it only in case, so it joins
    // that open. One Step then answers both callbacks with the same bundle, and a single load
    // message is written.
    res->LoadBundleAsync("Custom/Runtime", res->gameObject(), keep);
    EXPECT_TRUE(answers.empty()) << "an open takes a frame";
    Step();
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_EQ(counter->Count("[LoadBundleAsync] Load bundle <color=green>custom/runtime</color>, 2 items, "), 1);
    // The finished asynchronous open also fills the cache that synchronous loads use.
    EXPECT_EQ(res->LoadBundleSync("custom/runtime"), answers[0]);
}

TEST_F(ResMgrTest, AsyncAnswersGoOnlyToLiveOwnersAndAMissingBundleAnswersNothingOpen) {
    auto owner = engine::GameObject::Create("Screen");
    bool called = false;
    res->LoadBundleAsync("share/audio", owner, [&](const ResMgr::BundlePtr&) { called = true; });
    // The owner goes after the request but before the frame that completes it. That cancels only
    // the callback; the bundle still ends up in loadedBundles for later users.
    engine::Destroy(owner);
    Step();
    EXPECT_FALSE(called) << "the screen went before the bundle came";
    EXPECT_TRUE(res->loadedBundles.count("share/audio")) << "the open itself is kept";

    bool answered = false;
    // Starts out holding an open bundle, so that finding it empty below proves the callback was
    // given null and did not merely leave the variable alone.
    ResMgr::BundlePtr missing = res->LoadBundleSync("share/audio");
    {
        testing_support::ExpectLog error(engine::LogLevel::Error, "no bundle \"dlc9/runtime\"");
        res->LoadBundleAsync("dlc9/runtime", res->gameObject(), [&](const ResMgr::BundlePtr& b) {
            answered = true;
            missing = b;
        });
    }
    EXPECT_TRUE(answered) << "a bundle no root has is answered at once";
    EXPECT_FALSE(missing);
    EXPECT_FALSE(res->loadedBundles.count("dlc9/runtime"));
}

TEST_F(ResMgrTest, UnloadForgetsTheBundleAndWarnsForOneNotOpen) {
    auto bundle = res->LoadBundleSync("custom/runtime");
    auto text = bundle->LoadAsset<engine::TextAsset>("other");
    {
        testing_support::ExpectLog warning(engine::LogLevel::Warning, "[UnloadBundle] bundle dlc0/runtime did not loaded!");
        // The name is valid but was never opened here, so the call only warns and leaves the open
        // bundle in place.
        res->UnloadBundle("dlc0/runtime", true);
    }
    EXPECT_EQ(res->loadedBundles.size(), 1u);

    // The name is lower-cased for unloading too. Passing false leaves assets already loaded from
    // the bundle usable, which the text held above confirms.
    res->UnloadBundle("Custom/Runtime", false);
    EXPECT_EQ(counter->Count("[UnloadBundle] Unload bundle <color=red>custom/runtime</color>"), 1);
    EXPECT_TRUE(res->loadedBundles.empty());
    // The asset layer keeps its own record of open bundles, so it has to forget this one as well;
    // otherwise the load below could return the old object.
    EXPECT_FALSE(context->bundles().GetLoaded("custom/runtime"));
    ASSERT_TRUE(text) << "an asset someone holds stays";
    EXPECT_EQ(text->text(), R"({"k": 1})");
    EXPECT_NE(res->LoadBundleSync("custom/runtime"), bundle) << "opened anew";
}

TEST_F(ResMgrTest, ContainsLooksUpContentPathsInOpenBundlesOnly) {
    // The bundle is on disk and lists this asset, but Contains does not open bundles to look, so
    // the answer is false until CustomRuntime has opened it.
    EXPECT_FALSE(res->Contains("Custom/Runtime/Config/TemplateConfig/3")) << "not open yet";
    res->CustomRuntime();
    // The path splits into the bundle custom/runtime and the asset Config/TemplateConfig/3, and
    // both parts match regardless of case.
    EXPECT_TRUE(res->Contains("Custom/Runtime/Config/TemplateConfig/3"));
    EXPECT_TRUE(res->Contains("custom/runtime/config/templateconfig/3"));
    EXPECT_FALSE(res->Contains("Custom/Runtime/Config/TemplateConfig/4"));
    // A bundle name alone leaves no asset part, so it is not found even though the bundle is open.
    EXPECT_FALSE(res->Contains("Custom/Runtime"));
    EXPECT_FALSE(res->Contains("Share/Runtime/other"));
    // Names come back in the spelling and order of the bundle's own list, not lower-cased like
    // bundle names.
    EXPECT_EQ(res->GetAllAssetNames("custom/runtime"), (std::vector<std::string>{"Config/TemplateConfig/3", "other"}));
    EXPECT_EQ(res->LoadAll("custom/runtime").size(), 2u);
    // Nothing in this test has opened share/runtime before, so LoadAll opens it on demand. The
    // type filters the result: the bundle holds a text and an atlas, and only the text is counted.
    EXPECT_EQ(res->LoadAll<engine::TextAsset>("share/runtime").size(), 1u);
}

TEST_F(ResMgrTest, ContentSetBundleFollowsTheContentSetAndAtlasesAreRoutedByTag) {
    auto* global = game::GlobalMgr::Instance();
    EXPECT_EQ(res->DLCRuntime()->name(), "dlc0/runtime");
    // The content set is read at each call, so changing it takes effect at once and needs no
    // reload.
    global->dlcType = 1;
    EXPECT_EQ(res->DLCRuntime()->name(), "dlc1/runtime");
    EXPECT_EQ(ResMgr::DLCRuntimeName(0), "dlc0/runtime");

    // The set is now 1, so this looks in dlc1/runtime. The width of 1 comes from SubIcon's rect;
    // the star in TitleIcon or Common would give 2.
    auto sprite = res->GetSprite("SubIcon", "star");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->rect().width, 1.f) << "the content set's own atlas";

    struct Case {
        const char* tag;
        const char* bundle;
    };
    // Common is found in the shared bundle whatever the content set, while the other two tags
    // follow dlcType.
    for (const Case& c : {Case{"TitleIcon", "dlc1/runtime"}, Case{"SubIcon", "dlc1/runtime"}, Case{"Common", "share/runtime"}}) {
        SCOPED_TRACE(c.tag);
        std::shared_ptr<engine::Atlas> got;
        res->RequestAtlas(c.tag, [&](std::shared_ptr<engine::Atlas> atlas) { got = std::move(atlas); });
        // No frame is stepped, so the atlas must have been delivered within RequestAtlas, even for
        // share/runtime, which this test had not opened by name before.
        ASSERT_TRUE(got);
        // Compares pointers: repeated loads of an asset from an open bundle return the same
        // object, so equality also proves which bundle served the request.
        EXPECT_EQ(got, res->LoadBundleSync(c.bundle)->LoadAsset<engine::Atlas>(c.tag));
    }
}

}  // namespace
