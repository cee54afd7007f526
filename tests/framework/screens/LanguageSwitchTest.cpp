// The components that adapt a screen to the interface language: registering with the menu's
// proxy when they start, what each shows for the current language, and the refresh after a
// language change that skips destroyed components.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/GameStartFixture.h"
#include "engine/app/Provided.h"
#include "engine/mvc/Proxy.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/screens/LanguageSwitch.h"

namespace startup_flow {
namespace {

using engine::GameObject;
using engine::Ref;

// The menu's proxy as the language-switch components see it.
class HostProxy : public engine::mvc::Proxy, public game::LanguageSwitchLists {
public:
    HostProxy() : Proxy("MenuProxy") {}
    // Publishing in OnRegister ties the lists to registration: a component that starts before
    // RegisterProxy has run finds no lists to join, which the first test below depends on.
    void OnRegister() override { engine::Provide<game::LanguageSwitchLists>(this); }
    void OnRemove() override { engine::Withdraw<game::LanguageSwitchLists>(this); }
};

class LanguageSwitchTest : public GameStartFixture {
protected:
    // English is the language each test starts in. The expectations after the first Step rest on
    // that, and later languages are set explicitly.
    LanguageSwitchTest() {
        // A bundle of two materials for the image-material switch.
        const auto dir = temp.path() / "extra" / "test/lang";
        // An ofstream does not create missing directories. Without this call the three writes
        // below would fail silently and the bundle would be absent.
        std::filesystem::create_directories(dir);
        // The asset paths en and zh are the part the tests write after the colon, as in
        // test/lang:en. Each unnamed stream is flushed and closed at the end of its statement.
        std::ofstream(dir / "bundle.json") << R"({"name": "test/lang", "assets": [
            {"path": "en", "kind": "Material", "file": "en.json"}, {"path": "zh", "kind": "Material", "file": "zh.json"}]})";
        std::ofstream(dir / "en.json") << R"({"name": "en", "shader": "UI"})";
        std::ofstream(dir / "zh.json") << R"({"name": "zh", "shader": "UI"})";
        // The root directory is handed over after its files are complete, so the context finds the
        // finished bundle whenever it reads it.
        MakeContext({(temp.path() / "extra").string()});
        context->world().SetActiveScene(context->world().CreateScene("Scenes/MenuScene"));
    }
    // Call this before the first Step of a test, so that the lists exist when the components
    // start. The returned pointer lets a test read the lists and refresh them.
    std::shared_ptr<HostProxy> RegisterHost() {
        auto host = std::make_shared<HostProxy>();
        context->facade().RegisterProxy(host);
        return host;
    }
    static Ref<GameObject> Object(const char* name, bool active = true) {
        auto go = GameObject::Create(name);
        go->SetActive(active);
        return go;
    }
    // Reads each object's own flag in the order given, so one comparison covers a whole set and a
    // failure prints every flag.
    static std::vector<bool> Active(const std::vector<Ref<GameObject>>& objects) {
        std::vector<bool> out;
        for (auto& o : objects) out.push_back(o->activeSelf());
        return out;
    }
};

TEST_F(LanguageSwitchTest, WithoutTheMenuProxyNothingRegistersAndNothingChanges) {
    // The starting flags are the reverse of what the switch would set for English, {false, true},
    // so unchanged flags prove that it did nothing.
    auto a = Object("A", true), b = Object("B", false);
    auto holder = GameObject::Create("Switch");
    auto sw = holder->AddComponent<game::AutoObjectChange>();
    sw->languages = {"Chinese", "English"};
    sw->objects = {a, b};
    Step();
    EXPECT_EQ(Active({a, b}), (std::vector<bool>{true, false}));
    auto late = RegisterHost();
    // This step gives the already started component a chance to join late, which it must not take.
    Step();
    EXPECT_TRUE(late->AObjectChange.empty()) << "a component registers only when it starts";
}

TEST_F(LanguageSwitchTest, ObjectGroupsShowTheLastGroupOfTheCurrentLanguage) {
    auto host = RegisterHost();
    std::vector<Ref<GameObject>> objects{Object("A"), Object("B"), Object("C"), Object("D", false)};
    auto holder = GameObject::Create("Groups");
    auto sw = holder->AddComponent<game::AutoObjectsChange>();
    sw->languages = {"English", "Chinese", "English"};
    // The counts cut the flat object list into consecutive groups: A and B for the first English
    // entry, C for Chinese, D for the second English entry. D starts hidden, so the expected flags
    // need both hiding and showing.
    sw->counts = {2, 1, 1};
    sw->objects = objects;
    Step();
    ASSERT_EQ(host->AObjectsChange.size(), 1u);
    EXPECT_EQ(Active(objects), (std::vector<bool>{false, false, false, true}));
    // The query and the display differ when a language has two groups: this returns A and B, the
    // first group, although D from the last group is the one on show.
    auto first = sw->GetActiveObjects();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (std::vector<Ref<GameObject>>{objects[0], objects[1]})) << "the first group of the language";

    game::GameSettingData::SetLanguage("Chinese");  // simplified Chinese
    // No step follows, so the flags have to change inside the refresh call itself.
    host->RefreshLanguageSwitches();
    EXPECT_EQ(Active(objects), (std::vector<bool>{false, false, true, false}));

    // Korean has no group here. C is still on show from the Chinese refresh and has to be hidden,
    // and the query has nothing to return.
    game::GameSettingData::SetLanguage("Korean");
    host->RefreshLanguageSwitches();
    EXPECT_EQ(Active(objects), (std::vector<bool>{false, false, false, false})) << "no group: every object hidden";
    EXPECT_FALSE(sw->GetActiveObjects());
}

TEST_F(LanguageSwitchTest, SingleObjectsAreActiveExactlyForTheirLanguage) {
    auto host = RegisterHost();
    // Each flag starts as the opposite of its English result, so none of the three can pass by
    // being left alone.
    std::vector<Ref<GameObject>> objects{Object("Zh", true), Object("En", false), Object("Ja", true)};
    auto sw = GameObject::Create("Single")->AddComponent<game::AutoObjectChange>();
    sw->languages = {"ChineseSimplified", "English", "Japanese"};
    sw->objects = objects;
    Step();
    EXPECT_EQ(Active(objects), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(sw->GetActiveObject(), objects[1]);
    game::GameSettingData::SetLanguage("ChineseSimplified");
    host->RefreshLanguageSwitches();
    EXPECT_EQ(Active(objects), (std::vector<bool>{true, false, false}));
    // Languages are matched exactly, with no fallback between the Chinese variants. Zh is active
    // from the refresh before and must go.
    game::GameSettingData::SetLanguage("Chinese");
    host->RefreshLanguageSwitches();
    EXPECT_EQ(Active(objects), (std::vector<bool>{false, false, false})) << "Chinese (6) is not ChineseSimplified (40)";
}

TEST_F(LanguageSwitchTest, ImagesTakeTheCurrentLanguagesPictureAndMaterial) {
    auto host = RegisterHost();
    auto go = GameObject::Create("Title");
    auto image = go->AddComponent<engine::ui::Image>();
    auto pictures = go->AddComponent<game::AutoImageChange>();
    // English appears twice, at indices 1 and 2, so the star or the coin could be taken. The
    // picture switch takes the earlier one.
    pictures->languages = {"Chinese", "English", "English"};
    pictures->sprites = {"share/runtime:ui/icon_lock", "share/runtime:ui/icon_star", "share/runtime:ui/icon_coin"};
    auto materials = go->AddComponent<game::AutoImageMatChange>();
    materials->languages = {"English", "Chinese", "English"};
    // The first English entry names the zh material on purpose: a switch that stopped at its first
    // match would leave zh, while applying indices 0 and then 2 ends on en.
    materials->materials = {"test/lang:zh", "test/lang:zh", "test/lang:en"};
    Step();
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite, context->bundles().LoadAsset<engine::Sprite>("share/runtime:ui/icon_star"))
        << "the first entry of the language";
    // The switch also resizes the rectangle to the new picture, so pictures of different sizes are
    // not stretched into the old one.
    EXPECT_EQ(image->rectTransform().sizeDelta(), image->nativeSize());
    ASSERT_TRUE(image->material);
    EXPECT_EQ(image->material->name(), "en") << "each entry of the language in turn: the last stays";

    // A language without an entry leaves the image as it was, unlike the object groups above,
    // which hide everything.
    game::GameSettingData::SetLanguage("Korean");
    const auto shown = image->sprite;
    host->RefreshLanguageSwitches();
    EXPECT_EQ(image->sprite, shown) << "no entry: the picture stays";
    EXPECT_EQ(image->material->name(), "en");
    // Still one entry in each list: a refresh does not register the components again.
    EXPECT_EQ(host->AImageChange.size(), 1u);
    EXPECT_EQ(host->AImageMatChange.size(), 1u);
}

TEST_F(LanguageSwitchTest, FontsKeepTheirFaceAndRefreshSkipsDestroyedComponents) {
    auto host = RegisterHost();
    auto label = GameObject::Create("Label");
    auto text = label->AddComponent<engine::ui::Text>();
    // Set before the component starts, because the font root checked below holds the name the
    // label has at that time.
    text->font = "Default";
    auto fonts = label->AddComponent<game::AutoFontsChange>();
    auto objects = GameObject::Create("Objects")->AddComponent<game::AutoObjectChange>();
    // A separate object, not a child of the switch's object, so it survives when that one is
    // destroyed and its flag can still be read.
    auto shown = Object("Shown");
    objects->languages = {"English"};
    objects->objects = {shown};
    Step();
    ASSERT_EQ(host->AFontChange.size(), 1u);
    EXPECT_EQ(fonts->textCmp, text);
    ASSERT_TRUE(fonts->fontRoot);
    EXPECT_EQ(fonts->fontRoot->Chinese, "Default");
    EXPECT_EQ(fonts->fontRoot->EnglishTitle, "Default");

    engine::Destroy(&objects->gameObject());
    // Lets the destruction take effect before the refresh walks the lists.
    Step();
    // A live switch would hide the English object for Japanese, so its staying active shows that
    // the destroyed one was passed over.
    game::GameSettingData::SetLanguage("Japanese");
    host->RefreshLanguageSwitches();
    EXPECT_TRUE(shown->activeSelf()) << "a destroyed switch stays listed and is skipped";
    EXPECT_EQ(host->AObjectChange.size(), 1u);
    EXPECT_EQ(text->font, "Default");
}

}  // namespace
}  // namespace startup_flow
