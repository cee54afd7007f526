/*
 * Gives the asset tests components to fill from files, a log of lifecycle events and a ready
 * bundle manager. SetUp builds the world, writes the pictures into the temporary root and opens
 * the manager over both roots; TearDown undoes this in reverse. TestRecorder instances append to
 * the shared Events() list, which SetUp empties so that a test reads only its own events.
 * CountTree lets a test, or a recorder during Awake, check how much of an object tree exists.
 */
#pragma once
// A world with one active scene, a registry of the core types and the components below made
// current, and a bundle manager over two roots: a temporary "generated" folder first (the
// pictures the tests need are written there, as the build's tools write theirs) and the
// committed bundles under tests/fixtures/bundles second.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/BundleManager.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace assets_test {

using testing_support::Events;
using testing_support::TakeEvents;

// Counts the transform itself and everything below it, so a lone object gives 1. A root with two
// children, one of which has a child of its own, gives 1 + 1 + 2 = 4.
inline int CountTree(const engine::Transform& t) {
    int n = 1;
    for (auto& child : t.children()) n += CountTree(child->transform());
    return n;
}

// TestLabel and TestPanel refer to each other, so one of them has to be declared ahead.
class TestPanel;

class TestLabel : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "TestLabel";
    std::string text = "unset";
    engine::Ref<TestPanel> panel;
    // Defined after TestPanel, so that the class its reference points to is complete by then.
    static void Describe(engine::Properties<TestLabel>& p);
};

class TestPanel : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "TestPanel";
    // Starts at -1 rather than 0, so a field that was never filled can be told from one filled
    // with zero.
    int count = -1;
    float speed = -1;
    std::string title = "default";
    bool flag = false;
    engine::Vector3 offset{0, 0, 0};
    engine::Color tint = engine::Color::White();
    engine::Ref<engine::GameObject> header;
    engine::Ref<TestLabel> titleLabel;
    engine::Ref<engine::Transform> body;
    std::vector<engine::Ref<TestLabel>> labels;
    std::shared_ptr<engine::Sprite> icon;
    std::shared_ptr<engine::Material> material;

    // Ties each key to its member. The key is what counts for lookups by name and need not match
    // the member: titleLabel goes by "title_label".
    static void Describe(engine::Properties<TestPanel>& p) {
        p.Int("count", &TestPanel::count)
            .Float("speed", &TestPanel::speed)
            .String("title", &TestPanel::title)
            .Bool("flag", &TestPanel::flag)
            .Vec3("offset", &TestPanel::offset)
            .Colour("tint", &TestPanel::tint)
            .Ref("header", &TestPanel::header)
            .Ref("title_label", &TestPanel::titleLabel)
            .Ref("body", &TestPanel::body)
            .RefList("labels", &TestPanel::labels)
            .Asset("icon", &TestPanel::icon)
            .Asset("material", &TestPanel::material);
    }
};

inline void TestLabel::Describe(engine::Properties<TestLabel>& p) {
    p.String("text", &TestLabel::text).Ref("panel", &TestLabel::panel);
}

// Notes "label:Event"; at Awake also how many objects its tree holds and whether its peer
// reference was already filled.
class TestRecorder : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "TestRecorder";
    std::string label;
    engine::Ref<engine::GameObject> peer;
    int treeAtAwake = 0;
    bool peerAtAwake = false;

    static void Describe(engine::Properties<TestRecorder>& p) {
        p.String("label", &TestRecorder::label).Ref("peer", &TestRecorder::peer);
    }

protected:
    void Awake() override {
        // Counts from the root and not from this object, so even a deep child records the size of
        // the whole tree as it stood when its Awake ran.
        treeAtAwake = CountTree(transform().root());
        peerAtAwake = static_cast<bool>(peer);
        Note("Awake");
    }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    // An empty label falls back to the object's name, so a recorder nobody labelled still leaves a
    // readable entry such as "Panel:Awake".
    void Note(std::string_view event) {
        Events().push_back((label.empty() ? gameObject().name() : label) + ":" + std::string(event));
    }
};

// CTest sets JOINERY_SOURCE_DIR; run by hand, the binary needs it in the environment.
inline std::string SourceDir() {
    // getenv gives null for an unset variable, which must not reach the std::string constructor.
    // The empty text returned instead is what SetUp tests for.
    const char* dir = std::getenv("JOINERY_SOURCE_DIR");
    return dir ? dir : "";
}
inline std::string DataBundles() { return SourceDir() + "/tests/fixtures/bundles"; }

// A picture whose pixel (x, y) is (x * 40, y * 40, 200, 255), so a test can tell the rows apart.
inline std::vector<std::uint8_t> TestPng(int w, int h) {
    // Channels are cut to eight bits, so a picture wider than 7 repeats low values: at x = 7 the
    // red is 280 - 256 = 24. Tests that compare pixels should allow for this.
    engine::Texture2D t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t.SetPixel32(
                x, y,
                engine::Color32{static_cast<unsigned char>(x * 40), static_cast<unsigned char>(y * 40), 200, 255});
    return t.EncodeToPNG();
}

class AssetsFixture : public testing_support::RegistryWorldFixture {
protected:
    void SetUp() override {
        // A fatal assertion leaves SetUp here, and gtest then skips the test body.
        ASSERT_FALSE(SourceDir().empty()) << "JOINERY_SOURCE_DIR is not set";
        RegistryWorldFixture::SetUp();
        scene = world->CreateScene("Test");

        generatedDir = std::make_unique<testing_support::TempDir>("joinery-assets");
        // WriteFile joins its paths to this, so it has to be set before the first picture is
        // written.
        generated = generatedDir->str();
        WriteFile("test/art/textures/wood.png", TestPng(8, 4));
        WriteFile("test/art/sprites/btn.png", TestPng(4, 3));
        WriteFile("test/art/atlases/icons.png", TestPng(4, 2));
        WriteFile("broken/files/sprites/btn.png", TestPng(4, 3));
        bundles = std::make_unique<engine::BundleManager>(std::vector<std::string>{generated, DataBundles()});
        Events().clear();
    }

    void TearDown() override {
        // The manager goes while the world and the folder it reads from still exist; the folder
        // goes last.
        bundles.reset();
        RegistryWorldFixture::TearDown();
        generatedDir.reset();
    }
    void RegisterFixtureTypes(engine::Registry& r) override {
        r.RegisterComponent<TestPanel>();
        r.RegisterComponent<TestLabel>();
        r.RegisterComponent<TestRecorder>();
    }

    // Writes a file under the generated root, making its folders.
    void WriteFile(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
        const std::filesystem::path path = std::filesystem::path(generated) / relative;
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps line ends and picture bytes exactly as given on every platform.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void WriteFile(const std::string& relative, const std::string& text) {
        WriteFile(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    engine::SceneId scene = 0;
    std::unique_ptr<testing_support::TempDir> generatedDir;
    std::string generated;
    // Declared after generatedDir, so it is also destroyed before it when the members go.
    std::unique_ptr<engine::BundleManager> bundles;
};

}  // namespace assets_test
