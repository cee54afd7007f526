// Bundles: names, listings, each asset kind, caching, unloading, overlay roots, async loads.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "AssetsFixture.h"
#include "engine/assets/AssetRef.h"
#include "engine/assets/Atlas.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/render/Mesh.h"
#include "support/LogCapture.h"

using namespace engine;
using assets_test::AssetsFixture;
using testing_support::ExpectLog;

namespace {

TEST(AssetNameTest, RefusesNamesThatCouldLeaveTheBundleFolder) {
    struct Case {
        std::string name;
        bool valid;
    };
    // The last name is built with an explicit length. Without it the constructor would stop at the
    // zero byte and the row would test plain "a".
    const std::vector<Case> cases = {
        {"share/runtime", true},
        {"dlc0/craft/12", true},
        {"UIDialogPanel", true},
        {"a.b/..c/d..", true},  // dots inside a segment are only dots
        {"", false},
        {"/etc/passwd", false},
        {"..", false},
        {".", false},
        {"a/../b", false},
        {"a/./b", false},
        {"share/../../etc", false},
        {"a//b", false},
        {"a/", false},
        {"a\\b", false},
        {"..\\x", false},
        {"c:/x", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        // One of the names holds a zero byte, so the trace shows a printable form of it.
        SCOPED_TRACE(PrintableName(c.name));
        EXPECT_EQ(IsValidAssetName(c.name), c.valid);
    }
}

TEST(AssetNameTest, ReferencesSplitAtTheFirstColonAndCheckBothSides) {
    auto ref = AssetRef::Parse("dlc0/craft/12:ui/btn");
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->bundle, "dlc0/craft/12");
    EXPECT_EQ(ref->path, "ui/btn");
    // "a:b:c" splits into "a" and "b:c", and the second half fails because a colon is not allowed
    // inside a name. "../x:y" fails on its bundle side and "a:/abs" on its path side.
    for (std::string_view bad : {"nocolon", ":path", "bundle:", "../x:y", "a:b:c", "a:/abs"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(AssetRef::Parse(bad));
    }
}

class BundleTest : public AssetsFixture {};

TEST_F(BundleTest, InvalidBundleNamesAreRefusedWithoutTouchingTheDisk) {
    // "test//ui", "test/ui/" and "../test/ui" all come close to the real bundle test/ui. They must
    // be refused as names, not tidied up into a path that exists.
    for (std::string name : {std::string(".."), std::string("../test/ui"), std::string("/tmp"), std::string("test//ui"),
                             std::string("test\\ui"), std::string(""), std::string("test/ui/"),
                             std::string("test\0ui", 7)}) {
        SCOPED_TRACE(PrintableName(name));
        ExpectLog guard(LogLevel::Error, "[BundleManager.Load] invalid bundle name");
        EXPECT_EQ(bundles->Load(name), nullptr);
        EXPECT_FALSE(bundles->Exists(name));
    }
}

TEST_F(BundleTest, MissingBundleIsAnErrorLineAndNull) {
    ExpectLog guard(LogLevel::Error, "[BundleManager.Load] no bundle \"no/such\"");
    EXPECT_EQ(bundles->Load("no/such"), nullptr);
    // A failed load leaves no entry behind, so a later query does not find an empty bundle.
    EXPECT_EQ(bundles->GetLoaded("no/such"), nullptr);
}

TEST_F(BundleTest, DamagedListingsAreRefused) {
    struct Case {
        const char* bundle;
        const char* line;
    };
    // Damage to the listing as a whole refuses the bundle, unlike a single bad entry, which is
    // only left out. The refused bundle must not count as loaded either.
    for (const Case& c : {Case{"broken/json", "invalid JSON"}, Case{"broken/name", "names itself"}}) {
        SCOPED_TRACE(c.bundle);
        ExpectLog guard(LogLevel::Error, c.line);
        EXPECT_EQ(bundles->Load(c.bundle), nullptr);
        EXPECT_EQ(bundles->GetLoaded(c.bundle), nullptr);
    }
}

TEST_F(BundleTest, BadEntriesAreLeftOutAndTheRestLoads) {
    std::shared_ptr<Bundle> bundle;
    {
        // One Load has to report all five faults, so the guards share a scope. The block ends
        // before the good asset is read, which should need no guard.
        ExpectLog escape(LogLevel::Error, "invalid \"path\"");
        ExpectLog kind(LogLevel::Error, "\"weird\" has an unknown \"kind\"");
        ExpectLog file(LogLevel::Error, "\"outside\" has an invalid \"file\"");
        ExpectLog twice(LogLevel::Error, "\"good\" is listed twice");
        ExpectLog notObject(LogLevel::Error, "not an object");
        bundle = bundles->Load("broken/entries");
    }
    ASSERT_NE(bundle, nullptr);
    // The name listed twice still appears once: the repeat is reported, but it does not take the
    // first mention away with it.
    EXPECT_EQ(bundle->GetAllAssetNames(), std::vector<std::string>{"good"});
    auto text = bundle->LoadAsset<TextAsset>("good");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "good\n");
}

TEST_F(BundleTest, ListsItsAssetsAndLoadsEachOnceOnFirstUse) {
    auto bundle = bundles->Load("test/art");
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->name(), "test/art");
    // A second Load hands back the same instance, so all callers share one cache of assets.
    EXPECT_EQ(bundles->Load("test/art"), bundle);
    EXPECT_EQ(bundles->GetLoaded("test/art"), bundle);
    // Names come back in listing order, and "absent" is among them although its file does not
    // exist.
    EXPECT_EQ(bundle->GetAllAssetNames(),
              (std::vector<std::string>{"wood", "btnTexture", "btn", "whole", "icons", "absent"}));
    EXPECT_TRUE(bundle->Contains("btn"));
    EXPECT_FALSE(bundle->Contains("btn2"));
    EXPECT_EQ(bundle->KindOf("icons"), "Atlas");
    // An unknown name gives an empty kind rather than an error.
    EXPECT_EQ(bundle->KindOf("nope"), "");

    // "absent" lists a file nobody wrote; nothing complained while the bundle loaded, because
    // nothing was read yet.
    auto wood = bundle->LoadAsset<Texture2D>("wood");
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(bundle->LoadAsset<Texture2D>("wood"), wood);
    // The untyped call goes through the same cache, so it gives the very object the typed call
    // made.
    EXPECT_EQ(bundle->LoadAsset("wood"), std::static_pointer_cast<Object>(wood));
    {
        ExpectLog guard(LogLevel::Error, "file nowhere/absent.txt not found");
        EXPECT_EQ(bundle->LoadAsset<TextAsset>("absent"), nullptr);
    }
}

TEST_F(BundleTest, MissingAssetWrongKindAndBadPathAreErrorLines) {
    auto bundle = bundles->Load("test/art");
    ASSERT_NE(bundle, nullptr);
    {
        ExpectLog guard(LogLevel::Error, "[Bundle.LoadAsset] no asset \"nope\" in bundle \"test/art\"");
        EXPECT_EQ(bundle->LoadAsset<Sprite>("nope"), nullptr);
    }
    {
        // The asset exists here, so the message names both kinds. The typed load checks the kind
        // instead of casting blindly.
        ExpectLog guard(LogLevel::Error, "test/art:wood is a Texture2D, not a Sprite");
        EXPECT_EQ(bundle->LoadAsset<Sprite>("wood"), nullptr);
    }
    {
        // A malformed path gets its own message, distinct from that of a well-formed path that is
        // not listed.
        ExpectLog guard(LogLevel::Error, "invalid asset path \"../wood\"");
        EXPECT_EQ(bundle->LoadAsset<Texture2D>("../wood"), nullptr);
    }
    {
        // The manager splits "test/art:nope" and passes the path on to the bundle, so the caller
        // sees the bundle's own line.
        ExpectLog guard(LogLevel::Error, "no asset \"nope\" in bundle \"test/art\"");
        EXPECT_EQ(bundles->LoadAsset<Sprite>("test/art:nope"), nullptr);
    }
}

TEST_F(BundleTest, DamagedAssetFilesGiveNull) {
    // The bundle itself loads, because its listing is in order and the files it names are not
    // opened yet. Each fault comes to light only when its asset is asked for.
    auto bundle = bundles->Load("broken/files");
    ASSERT_NE(bundle, nullptr);
    struct Case {
        const char* path;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"badTemplate", "invalid JSON in templates/bad.json"},
        {"listTemplate", "a template must be a JSON object"},
        {"badMaterial", "float \"_Glossiness\" is not a number"},
        {"noShader", "\"shader\" must be a string"},
        {"notPicture", "is not a PNG or JPEG picture"},
        {"badSprite", "\"rect\" has the wrong shape"},
        {"outsideSprite", "not a sprite of sprites/btn.png"},
        {"noSprites", "an atlas needs a \"sprites\" list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The row's own line is required. The second guard has a count of 0, so its line may also
        // be missing, as it is for rows such as "noShader" that make no sprite.
        ExpectLog guard(LogLevel::Error, c.line);
        // The sprite maker adds its own line.
        ExpectLog sprite(LogLevel::Error, "[Sprite.Create]", 0);
        EXPECT_EQ(bundle->LoadAsset(c.path), nullptr);
    }
}

TEST_F(BundleTest, TextAssetKeepsTextAndBytes) {
    auto text = bundles->LoadAsset<TextAsset>("test/ui:numbers");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->name(), "numbers");
    EXPECT_EQ(text->text(), "{\"one\": 1, \"two\": 2}\n");
    // Asserted rather than expected, since the next line reads the first byte.
    ASSERT_EQ(text->bytes().size(), text->text().size());
    EXPECT_EQ(text->bytes()[0], '{');
}

TEST_F(BundleTest, SpritesShareTheDecodedTextureOfTheirFile) {
    auto bundle = bundles->Load("test/art");
    ASSERT_NE(bundle, nullptr);
    auto btn = bundle->LoadAsset<Sprite>("btn");
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->name(), "btn");
    // Columns 1 and 2 of a picture 4 wide and 3 high, over its full height.
    EXPECT_EQ(btn->rect(), Rect(1, 0, 2, 3));
    EXPECT_EQ(btn->pivot(), Vector2(0, 1));
    EXPECT_EQ(btn->border(), Vector4(1, 0, 1, 0));
    EXPECT_EQ(btn->pixelsPerUnit(), 50.f);
    // The file's rows were turned over on decoding: (x, y) counts from the bottom-left.
    ASSERT_NE(btn->texture(), nullptr);
    EXPECT_EQ(btn->texture()->width(), 4);
    // The picture has three rows, so y = 2 is the top one and comes first in the file. Its pixel
    // at x = 3 is (3 * 40, 2 * 40) = (120, 80); without the turn, y = 2 would hold the file's last
    // row, with a green of 0.
    EXPECT_EQ(btn->texture()->GetPixel32(3, 2), (Color32{120, 80, 200, 255}));

    auto whole = bundle->LoadAsset<Sprite>("whole");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->rect(), Rect(0, 0, 4, 3));
    EXPECT_EQ(whole->pivot(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(whole->pixelsPerUnit(), 100.f);
    // These compare pointers, not pictures: two sprites and a plain texture entry naming one file
    // must end up with a single decoded texture.
    EXPECT_EQ(whole->texture(), btn->texture());
    EXPECT_EQ(bundle->LoadAsset<Texture2D>("btnTexture"), btn->texture());
}

TEST_F(BundleTest, AtlasGivesItsSpritesByName) {
    auto atlas = bundles->LoadAsset<Atlas>("test/art:icons");
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->spriteCount(), 2);
    auto star = atlas->GetSprite("star");
    auto moon = atlas->GetSprite("moon");
    ASSERT_NE(star, nullptr);
    ASSERT_NE(moon, nullptr);
    // An unknown sprite name is answered with null, so callers have to check the result.
    EXPECT_EQ(atlas->GetSprite("sun"), nullptr);
    EXPECT_EQ(star->name(), "star");
    // The right half of the 4 by 2 picture the fixture wrote for this atlas.
    EXPECT_EQ(moon->rect(), Rect(2, 0, 2, 2));
    EXPECT_EQ(moon->pivot(), Vector2(0, 0));
    EXPECT_EQ(star->pixelsPerUnit(), 32.f);  // the atlas's own
    EXPECT_EQ(star->texture(), atlas->texture());
    EXPECT_EQ(moon->texture(), atlas->texture());
}

TEST_F(BundleTest, MaterialReadsItsValuesAndTexturesFromOtherBundles) {
    // Nothing has loaded test/art at this point. Loading the material is enough to bring in the
    // textures it names there.
    auto wood = bundles->LoadAsset<Material>("test/ui:wood");
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(wood->name(), "wood");
    EXPECT_EQ(wood->shaderName, "Standard");
    EXPECT_EQ(wood->renderQueue, 2450);
    EXPECT_EQ(wood->GetFloat("_Glossiness"), 0.25f);
    EXPECT_EQ(wood->GetInt("_Mode"), 1);
    EXPECT_EQ(wood->GetColor("_Color"), Color(0.5f, 0.25f, 0, 1));
    EXPECT_EQ(wood->GetColor("_EmissionColor"), Color(0, 1, 0, 1));
    EXPECT_TRUE(wood->IsKeywordEnabled("_EMISSION"));
    auto texture = bundles->LoadAsset<Texture2D>("test/art:wood");
    ASSERT_NE(texture, nullptr);
    // The same instance that test/art hands out, which shows the material's reference went through
    // that bundle's cache and did not decode a second copy.
    EXPECT_EQ(wood->GetTexture("_MainTex"), texture);
    EXPECT_EQ(wood->GetTexture("_DetailTex"), texture);
    EXPECT_EQ(wood->GetTextureOffset("_DetailTex"), Vector2(0.5f, 0));
    EXPECT_EQ(wood->GetTextureScale("_DetailTex"), Vector2(2, 3));
    EXPECT_EQ(wood->GetTextureScale("_MainTex"), Vector2(1, 1));
}

// A material's integer fields: each row writes one value into one field of its own material. A
// number the field cannot hold refuses the material, as a string there does.
TEST_F(BundleTest, MaterialIntegersTakeWhatFitsAndRefuseTheRest) {
    // Values are kept as JSON source text, so a row can hold numbers no int could store and, with
    // inner quotes, a string.
    struct Case {
        const char* field;  // "renderQueue", or an entry of "ints"
        const char* value;
        bool ok;
        int expected;
    };
    // 2147483647 is the largest 32-bit int and the next number up is refused. A fraction of zero
    // is accepted, so 2450.0 reads as 2450, while 2450.5 is refused rather than rounded. The huge
    // values matter because converting a double outside the target's range is undefined in C++, so
    // the range has to be checked before the conversion.
    const Case cases[] = {
        {"renderQueue", "3000", true, 3000},
        {"renderQueue", "-1", true, -1},
        {"renderQueue", "2450.0", true, 2450},
        {"renderQueue", "2147483647", true, 2147483647},
        {"renderQueue", "2147483648", false, 0},
        {"renderQueue", "2450.5", false, 0},
        {"renderQueue", "1e20", false, 0},
        {"renderQueue", "1e300", false, 0},
        {"renderQueue", "-1e300", false, 0},
        {"renderQueue", "\"3000\"", false, 0},
        {"_Mode", "2", true, 2},
        {"_Mode", "2.0", true, 2},
        {"_Mode", "0.5", false, 0},
        {"_Mode", "-1e300", false, 0},
        {"_Mode", "18446744073709551615", false, 0},
    };
    // Grows by one entry per row and is written out only after the loop, once every material has
    // its place in it.
    std::string listing = R"({"name": "test/numbers", "assets": [)";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const bool queue = std::string_view(c.field) == "renderQueue";
        // Doubled braces are how fmt writes a literal one. Row 0 becomes {"shader": "Standard",
        // "renderQueue": 3000}, and row 10 becomes {"shader": "Standard", "ints": {"_Mode": 2}}.
        WriteFile(fmt::format("test/numbers/m{}.json", i),
                  queue ? fmt::format(R"({{"shader": "Standard", "renderQueue": {}}})", c.value)
                        : fmt::format(R"({{"shader": "Standard", "ints": {{"{}": {}}}}})", c.field, c.value));
        // The comma goes in front of each entry except the first, as JSON allows none after the
        // last.
        listing += fmt::format(R"({}{{"path": "m{}", "kind": "Material", "file": "m{}.json"}})", i ? ", " : "", i, i);
    }
    WriteFile("test/numbers/bundle.json", listing + "]}");
    auto bundle = bundles->Load("test/numbers");
    ASSERT_NE(bundle, nullptr);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        const bool queue = std::string_view(c.field) == "renderQueue";
        // Built only for rows that should fail, because an accepted value has no line to wait for.
        // It lives until the end of the pass and so covers the load below.
        std::optional<ExpectLog> refused;
        if (!c.ok)
            refused.emplace(LogLevel::Error, queue ? std::string("\"renderQueue\" must be an integer")
                                                   : fmt::format("int \"{}\" is not an integer", c.field));
        auto material = bundle->LoadAsset<Material>(fmt::format("m{}", i));
        // Stops the test if the outcome is wrong, before a null material could be read below.
        ASSERT_EQ(material != nullptr, c.ok);
        if (c.ok) {
            EXPECT_EQ(queue ? material->renderQueue : material->GetInt(c.field), c.expected);
        }
    }
}

TEST_F(BundleTest, LoadAllAssetsGivesEveryAssetOfTheKind) {
    auto bundle = bundles->Load("test/art");
    ASSERT_NE(bundle, nullptr);
    auto sprites = bundle->LoadAllAssets<Sprite>();
    ASSERT_EQ(sprites.size(), 2u);
    // The results follow the listing, and they are the cached instances rather than fresh ones.
    EXPECT_EQ(sprites[0], bundle->LoadAsset<Sprite>("btn"));
    EXPECT_EQ(sprites[1], bundle->LoadAsset<Sprite>("whole"));
    // "wood" and "btnTexture". The picture behind the atlas is not an entry of kind Texture2D, so
    // it does not count.
    EXPECT_EQ(bundle->LoadAllAssets<Texture2D>().size(), 2u);
    EXPECT_TRUE(bundle->LoadAllAssets<Template>().empty());
}

// Unloading one bundle drops its own references only: what someone holds lives on, what only
// the bundle held goes, other bundles keep their caches, and a reload makes new instances.
TEST_F(BundleTest, UnloadDropsOnlyThatBundlesReferences) {
    auto art = bundles->Load("test/art");
    auto ui = bundles->Load("test/ui");
    ASSERT_NE(art, nullptr);
    ASSERT_NE(ui, nullptr);
    std::shared_ptr<Sprite> held = art->LoadAsset<Sprite>("btn");
    // Weak pointers watch an asset without keeping it alive, so expired() tells whether anyone
    // else still holds it.
    std::weak_ptr<Atlas> icons = art->LoadAsset<Atlas>("icons");
    std::weak_ptr<Texture2D> wood = art->LoadAsset<Texture2D>("wood");
    auto material = ui->LoadAsset<Material>("wood");  // holds test/art:wood itself
    auto numbers = ui->LoadAsset<TextAsset>("numbers");
    ASSERT_NE(held, nullptr);
    ASSERT_FALSE(icons.expired());
    ASSERT_NE(material, nullptr);

    // With true the bundle lets go of its assets at once, even though art still points to the
    // bundle. That is why the atlas, which nobody else holds, is gone below.
    EXPECT_TRUE(bundles->Unload("test/art", true));
    EXPECT_TRUE(art->unloaded());
    EXPECT_EQ(bundles->GetLoaded("test/art"), nullptr);
    EXPECT_TRUE(icons.expired());
    ASSERT_FALSE(wood.expired());  // the material still holds it
    EXPECT_EQ(material->GetTexture("_MainTex"), wood.lock());
    // The sprite owns a share of its texture, so it stays drawable after the bundle has dropped
    // both.
    EXPECT_NE(held->texture(), nullptr);
    EXPECT_EQ(bundles->GetLoaded("test/ui"), ui);
    EXPECT_EQ(ui->LoadAsset<TextAsset>("numbers"), numbers);
    {
        // An old handle refuses to load anything more; it does not quietly open the bundle again.
        ExpectLog guard(LogLevel::Error, "bundle \"test/art\" was unloaded");
        EXPECT_EQ(art->LoadAsset<Sprite>("btn"), nullptr);
    }

    auto again = bundles->Load("test/art");
    ASSERT_NE(again, nullptr);
    // art and held are still alive, so their addresses cannot have been reused and a differing
    // pointer really means a new object.
    EXPECT_NE(again, art);
    auto fresh = again->LoadAsset<Sprite>("btn");
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, held);

    // Both handles must go first. Unload with false leaves the cache with the bundle, so the
    // bundle dies only when the manager lets go as its last holder. It then releases the material,
    // and the material releases the wood texture.
    material.reset();
    ui.reset();
    EXPECT_TRUE(bundles->Unload("test/ui", false));
    EXPECT_TRUE(wood.expired());
}

TEST_F(BundleTest, UnloadWithoutObjectsKeepsTheCacheUntilTheLastHolderGoes) {
    auto art = bundles->Load("test/art");
    ASSERT_NE(art, nullptr);
    std::weak_ptr<Texture2D> wood = art->LoadAsset<Texture2D>("wood");
    EXPECT_TRUE(bundles->Unload("test/art", false));
    // The manager has forgotten the bundle, but art keeps it alive together with its cache.
    EXPECT_FALSE(wood.expired());
    art.reset();
    EXPECT_TRUE(wood.expired());
    // The first Unload already removed it from the manager, so a second one warns and returns
    // false.
    ExpectLog guard(LogLevel::Warning, "bundle \"test/art\" is not loaded");
    EXPECT_FALSE(bundles->Unload("test/art", false));
}

TEST_F(BundleTest, UnloadAllForgetsEveryBundle) {
    auto art = bundles->Load("test/art");
    auto ui = bundles->Load("test/ui");
    std::weak_ptr<TextAsset> numbers = ui->LoadAsset<TextAsset>("numbers");
    // The handles art and ui do not protect the assets: with true, every bundle drops its cache
    // whoever still points to it.
    bundles->UnloadAll(true);
    EXPECT_EQ(bundles->GetLoaded("test/art"), nullptr);
    EXPECT_EQ(bundles->GetLoaded("test/ui"), nullptr);
    EXPECT_TRUE(art->unloaded());
    EXPECT_TRUE(ui->unloaded());
    EXPECT_TRUE(numbers.expired());
}

// The generated root comes first: its listing adds assets and wins a path both list, and a
// file is looked for beside the listing that names it before the other roots.
TEST_F(BundleTest, BundlesAreOverlaidFromEarlierRoots) {
    // This listing carries no "name" and is still accepted. It is written after the manager was
    // built, which works because listings are read at Load.
    WriteFile("test/ui/bundle.json",
              std::string(R"({"assets": [{"path": "numbers", "kind": "TextAsset", "file": "tables/numbers.json"},
                                          {"path": "generated/note", "kind": "TextAsset", "file": "note.txt"}]})"));
    WriteFile("test/ui/tables/numbers.json", std::string("{\"one\": 11}"));
    WriteFile("test/ui/note.txt", std::string("made by a tool"));
    auto ui = bundles->Load("test/ui");
    ASSERT_NE(ui, nullptr);
    // Entries of the earlier root lead, followed by those only the later root lists. "numbers" is
    // in both and appears once, in its earlier place.
    EXPECT_EQ(ui->GetAllAssetNames(),
              (std::vector<std::string>{"numbers", "generated/note", "Panel", "Lifecycle", "wood"}));
    // The committed table has "one": 1 and a second key, so 11 can only come from the generated
    // file.
    EXPECT_EQ(ui->LoadAsset<TextAsset>("numbers")->text(), "{\"one\": 11}");
    EXPECT_EQ(ui->LoadAsset<TextAsset>("generated/note")->text(), "made by a tool");
    // Entries of the committed listing still read their committed files.
    EXPECT_NE(ui->LoadAsset<Material>("wood"), nullptr);

    // And the committed test/art listing reads the pictures the fixture wrote under the
    // generated root.
    EXPECT_NE(bundles->LoadAsset<Texture2D>("test/art:wood"), nullptr);
}

TEST_F(BundleTest, LoadAsyncFinishesInTheNextStep) {
    auto op = bundles->LoadAsync("test/ui");
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->isDone());
    // Asking for a load does not do it on the spot: the bundle appears only when Step runs, which
    // leaves time to attach a callback.
    EXPECT_EQ(bundles->GetLoaded("test/ui"), nullptr);
    int completions = 0;
    op->OnCompleted([&](AsyncOperation&) { ++completions; });
    // Asked for while the first request is still waiting; both must end with the same bundle.
    auto second = bundles->LoadAsync("test/ui");
    bundles->Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(op->progress(), 1.f);
    EXPECT_EQ(completions, 1);
    ASSERT_NE(op->bundle(), nullptr);
    EXPECT_EQ(op->bundle(), bundles->GetLoaded("test/ui"));
    EXPECT_EQ(second->bundle(), op->bundle());
    // A further step must not run the callback of a finished operation again.
    bundles->Step();
    EXPECT_EQ(completions, 1);
}

TEST_F(BundleTest, LoadAsyncOfAMissingOrInvalidBundleFailsAtOnce) {
    for (std::string_view name : {"no/such", "../test/ui"}) {
        SCOPED_TRACE(name);
        ExpectLog guard(LogLevel::Error, "[BundleManager.LoadAsync]");
        auto op = bundles->LoadAsync(name);
        // No Step has run, so the failure is settled inside the call. The caller still gets an
        // operation to look at, not null, and its bundle is null.
        EXPECT_TRUE(op->isDone());
        EXPECT_TRUE(op->failed());
        EXPECT_EQ(op->bundle(), nullptr);
    }
}

TEST_F(BundleTest, LoadAsyncCompletionMayStartAnotherLoad) {
    std::shared_ptr<BundleLoadOperation> next;
    auto op = bundles->LoadAsync("test/ui");
    // This callback runs while Step is working through its requests, so the manager has to cope
    // with a new one arriving in the middle.
    op->OnCompleted([&](AsyncOperation&) { next = bundles->LoadAsync("test/art"); });
    bundles->Step();
    ASSERT_NE(next, nullptr);
    // The new request waits for the following Step instead of being finished in the one that
    // started it.
    EXPECT_FALSE(next->isDone());
    bundles->Step();
    EXPECT_TRUE(next->isDone());
    EXPECT_NE(next->bundle(), nullptr);
}

TEST_F(BundleTest, LookupOutlivingTheManagerFindsNothing) {
    // Can be stored apart from the manager and called later, so it must be able to tell that the
    // manager no longer exists.
    AssetLookup lookup = bundles->Lookup();
    EXPECT_NE(lookup("test/ui:numbers", "TextAsset"), nullptr);
    bundles.reset();
    ExpectLog guard(LogLevel::Warning, "the bundle manager is gone");
    EXPECT_EQ(lookup("test/ui:numbers", "TextAsset"), nullptr);
}

TEST_F(BundleTest, HasAssetProbesQuietly) {
    EXPECT_TRUE(bundles->HasAsset("test/art:btn", "Sprite"));
    EXPECT_TRUE(bundles->HasAsset("test/art:btn"));
    // The kind has to match the entry itself: "btn" is a Sprite, and having a texture behind it
    // does not make it a Texture2D.
    EXPECT_FALSE(bundles->HasAsset("test/art:btn", "Texture2D"));
    EXPECT_FALSE(bundles->HasAsset("test/art:nope"));
    // A missing bundle and a text without a colon both give plain false, so a caller can probe
    // without checking the reference first.
    EXPECT_FALSE(bundles->HasAsset("no/such:thing"));
    EXPECT_FALSE(bundles->HasAsset("not a reference"));
}

}  // namespace

namespace assets_test {

TEST_F(BundleTest, AFolderEntryListsEveryFileBelowItInNameOrder) {
    WriteFile("test/folders/bundle.json", std::string(R"({"name": "test/folders", "assets": [
        {"kind": "TextAsset", "folder": "tables", "ext": ".json"},
        {"kind": "TextAsset", "path": "readme", "file": "readme.txt"}]})"));
    // Written as b before a, so the order of creation cannot pass for the sorted order expected
    // below.
    WriteFile("test/folders/tables/b.json", std::string("{\"b\":2}"));
    WriteFile("test/folders/tables/a.json", std::string("{\"a\":1}"));
    WriteFile("test/folders/tables/deep/c.json", std::string("{\"c\":3}"));
    WriteFile("test/folders/tables/notes.txt", std::string("not a table"));
    WriteFile("test/folders/readme.txt", std::string("hello"));
    auto bundle = bundles->Load("test/folders");
    ASSERT_TRUE(bundle);
    // Names are paths below the folder with the ending removed: tables/deep/c.json becomes
    // "deep/c". notes.txt does not end in .json and stays out, and the folder's files take the
    // place of their entry, ahead of "readme".
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"a", "b", "deep/c", "readme"}));
    auto c = bundle->LoadAsset<engine::TextAsset>("deep/c");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->text(), "{\"c\":3}");
}

TEST_F(BundleTest, AFolderEntryCannotLeaveTheBundle) {
    // "../ui" would reach the neighbouring bundle test/ui, which does exist, so the entry has to
    // be refused for its form and not because nothing is found there.
    WriteFile("test/escape/bundle.json", std::string(R"({"name": "test/escape", "assets": [
        {"kind": "TextAsset", "folder": "../ui"}, {"kind": "TextAsset", "path": "ok", "file": "ok.txt"}]})"));
    WriteFile("test/escape/ok.txt", std::string("fine"));
    testing_support::ExpectLog guard(engine::LogLevel::Error, "invalid \"folder\"");
    auto bundle = bundles->Load("test/escape");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->GetAllAssetNames(), std::vector<std::string>{"ok"});
}

TEST_F(BundleTest, AFolderEntryWhoseEndingIsNoTextIsSkipped) {
    WriteFile("test/badext/bundle.json", std::string(R"({"name": "test/badext", "assets": [
        {"kind": "TextAsset", "folder": "tables", "ext": 7}, {"kind": "TextAsset", "path": "ok", "file": "ok.txt"}]})"));
    // A matching file is there to be found, so an empty result shows the entry was skipped and not
    // listed without a filter.
    WriteFile("test/badext/tables/a.json", std::string("{}"));
    WriteFile("test/badext/ok.txt", std::string("fine"));
    testing_support::ExpectLog guard(engine::LogLevel::Error, "\"ext\" is not a text");
    auto bundle = bundles->Load("test/badext");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->GetAllAssetNames(), std::vector<std::string>{"ok"});
}

TEST_F(BundleTest, AListingNestedTooDeepIsRefused) {
    // 300 arrays inside the outer object make 301 levels. The brackets are balanced and the other
    // keys are valid, so depth is the only ground for refusal.
    std::string deep = R"({"name": "test/deep", "assets": [], "x": )" + std::string(300, '[') + std::string(300, ']') + "}";
    WriteFile("test/deep/bundle.json", deep);
    testing_support::ExpectLog guard(engine::LogLevel::Error, "nested deeper than 256 levels");
    EXPECT_FALSE(bundles->Load("test/deep"));
}

}  // namespace assets_test

// A mesh file: flat lists of vertices, normals, texture coordinates and triangles; a file whose
// lists do not fit together is refused, never half read.
TEST_F(BundleTest, MeshesLoadFromFlatListsAndBrokenOnesAreRefused) {
    struct Case {
        const char* name;
        const char* text;
        const char* why;  // "" for a mesh that loads
    };
    // "bare" shows that normals and texture coordinates may be left out. "ragged" has 5 numbers,
    // which do not divide into threes; "fewnormals" has one normal for 3 vertices; "outside" uses
    // index 5 where only 0 to 2 exist; "partial" has 2 indices, one short of a triangle.
    const Case cases[] = {
        {"quad", R"({"vertices": [0,0,0, 0,1,0, 1,1,0, 1,0,0], "normals": [0,0,-1, 0,0,-1, 0,0,-1, 0,0,-1],
                     "uv": [0,0, 0,1, 1,1, 1,0], "triangles": [0,1,2, 0,2,3]})", ""},
        {"bare", R"({"vertices": [0,0,0, 0,1,0, 1,1,0], "triangles": [0,1,2]})", ""},
        {"ragged", R"({"vertices": [0,0,0, 0,1]})", "\"vertices\" must be a list of x, y, z numbers"},
        {"fewnormals", R"({"vertices": [0,0,0, 0,1,0, 1,1,0], "normals": [0,0,1]})", "one entry per vertex"},
        {"wordy", R"({"vertices": [0,0,"x"]})", "\"vertices\""},
        {"outside", R"({"vertices": [0,0,0, 0,1,0, 1,1,0], "triangles": [0,1,5]})", "whole triangles"},
        {"partial", R"({"vertices": [0,0,0, 0,1,0, 1,1,0], "triangles": [0,1]})", "whole triangles"},
        {"list", R"([1, 2, 3])", "a mesh must be a JSON object"},
    };
    std::string listing = R"({"name": "test/meshes", "assets": [)";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        WriteFile(fmt::format("test/meshes/{}.json", cases[i].name), cases[i].text);
        listing += fmt::format(R"({}{{"path": "{}", "kind": "Mesh", "file": "{}.json"}})", i ? ", " : "", cases[i].name, cases[i].name);
    }
    WriteFile("test/meshes/bundle.json", listing + "]}");
    auto bundle = bundles->Load("test/meshes");
    ASSERT_NE(bundle, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ExpectLog> refused;
        // An empty text starts with its zero terminator, so *c.why is false exactly for the rows
        // that should load.
        if (*c.why) refused.emplace(LogLevel::Error, c.why);
        auto mesh = bundle->LoadAsset<engine::Mesh>(c.name);
        ASSERT_EQ(mesh != nullptr, !*c.why);
        if (mesh) {
            // Three indices per triangle: the quad with 4 vertices has 2 triangles and 6 indices,
            // the bare mesh has 1 and 3.
            EXPECT_EQ(mesh->triangles().size(), 3u * (mesh->vertexCount() == 4 ? 2 : 1));
        }
    }
    auto quad = bundle->LoadAsset<engine::Mesh>("quad");
    // Entry 2 is made of numbers 6 to 8 of the flat list, while a texture coordinate takes two
    // numbers, so entry 2 there is numbers 4 and 5.
    EXPECT_EQ(quad->normals()[2], engine::Vector3(0, 0, -1));
    EXPECT_EQ(quad->uv()[2], engine::Vector2(1, 1));
    // Every vertex has z = 0, so the box around them has no depth.
    EXPECT_EQ(quad->bounds().size(), engine::Vector3(1, 1, 0));
}
