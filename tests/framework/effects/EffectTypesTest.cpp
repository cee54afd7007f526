// The effect components by name: registration, template loading through their property tables
// and cloning with their settings.
#include "framework/effects/EffectTypes.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/app/AppContext.h"
#include "engine/assets/Template.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/GameObject.h"
#include "engine/json/JsonText.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "framework/effects/FadeMateralAlpha.h"
#include "framework/effects/ScreenSpriteMask.h"
#include "framework/effects/ShakeCamera.h"
#include "support/AppFixture.h"
#include "support/LogCapture.h"

namespace {

// An app context whose registry holds the engine's types and the effect components only.
class EffectTypesTest : public testing_support::AppFixture {
protected:
    // Static because its result is passed to the base constructor, when this class's members do
    // not exist yet. For the same reason the context is deferred: the registry it needs is a
    // member constructed only after the base.
    static testing_support::AppSetup Settings() {
        testing_support::AppSetup setup;
        setup.bundles = testing_support::AppSetup::Bundles::Empty;
        setup.scene = "Level";
        setup.deferContext = true;  // the registry is filled first
        setup.folderPrefix = "joinery-fx";
        return setup;
    }
    // Fills the registry completely before handing over its address, and makes the context last,
    // so the context starts with all of the types known.
    EffectTypesTest() : AppFixture(Settings()) {
        engine::RegisterCoreTypes(registry);
        engine::RegisterRenderTypes(registry);
        engine::ui::RegisterUiTypes(registry);
        game::RegisterEffectTypes(registry);
        setup.registry = &registry;
        MakeContext();
    }
    // Members of this class are destroyed before those of the base, so the registry would go
    // before the context that points to it. Resetting the context here reverses that order.
    ~EffectTypesTest() override { context.reset(); }

    engine::Registry registry;
};

// Templates name the effect components by class name: each name makes its own component (the
// class registered under it reports the same name back), and a name not registered, or spelled
// in another case, is refused with an error line and leaves the object without it.
TEST_F(EffectTypesTest, EachEffectNameMakesItsComponentInATemplate) {
    for (const char* name :
         {"AutoMiddleAnchor", "AutoMiddleSize", "AutoUICameraSize", "BellWind", "BlurSizeChange", "Delay",
          "FadeMateralAlpha", "GravityAnimation", "ImageFitterText", "ImagePropetyDissolve", "ImagePropetyLine",
          "ImagePropetyMask", "ImageUVOffset", "ParticleAutoDisable", "ParticleAutoRelease", "ParticleSystemStop",
          "ScreenSpriteMask", "SetRenderTarget", "ShakeCamera", "TestFPS", "TextSizeFilter", "TransfromSoft",
          "UIButtonDebug", "UIParticleScale", "VerticalText"}) {
        SCOPED_TRACE(name);
        // Inactive, so that no component wakes without the scene it expects.
        const std::string json = fmt::format(R"({{"name": "Fx", "active": false, "components": [{{"type": "{}"}}]}})", name);
        // Parses and instantiates in one go. The references in this template are none, so no asset
        // lookup is passed.
        auto made = engine::Template::FromJson(*engine::ParseJson(json, "test"), "test:Fx")->Instantiate();
        ASSERT_TRUE(made);
        const engine::Component* found = nullptr;
        for (const auto& c : made->components())
            if (c->TypeName() == name) found = c.get();
        ASSERT_NE(found, nullptr);
        // Looks the type up from the instance, the opposite way to the creation by name. A name
        // registered for the wrong class would still create something, but would not come back as
        // the same name.
        const engine::ComponentType* type = registry.TypeOf(*found);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->name, name);
        engine::DestroyImmediate(made);
    }
    // The last two differ from registered names only in case, so a lookup that ignored case would
    // be caught here.
    for (const char* unknown : {"NoSuchEffect", "shakeCamera", "TestFps"}) {
        SCOPED_TRACE(unknown);
        const std::string json = fmt::format(R"({{"name": "Fx", "components": [{{"type": "{}"}}]}})", unknown);
        // Made inside the loop and before the template is built, so each name has to cause its own
        // error line.
        testing_support::ExpectLog refused(engine::LogLevel::Error,
                                           fmt::format("unknown component type \"{}\"; skipped", unknown));
        auto made = engine::Template::FromJson(*engine::ParseJson(json, "test"), "test:Fx")->Instantiate();
        ASSERT_TRUE(made);
        EXPECT_EQ(made->components().size(), 1u);  // the transform alone
        engine::DestroyImmediate(made);
    }
    // The vertical label carries every setting of a text widget.
    const auto* vertical = registry.FindComponent("VerticalText");
    // A VerticalText must offer these four through its own type entry, or templates could not set
    // them on it.
    for (const char* prop : {"text", "fontSize", "alignment", "color"}) EXPECT_NE(vertical->FindProperty(prop), nullptr) << prop;
}

TEST_F(EffectTypesTest, TemplatesSetTheComponentsSettingsAndReferences) {
    auto day0 = std::make_shared<engine::Texture2D>(1, 1);
    auto day3 = std::make_shared<engine::Texture2D>(2, 2);
    // The transparent comparator lets find() take the string_view of a reference without building
    // a string first.
    std::map<std::string, std::shared_ptr<engine::Object>, std::less<>> assets{{"scene:bg/day0", day0},
                                                                               {"scene:bg/day3", day3}};
    // Returns null for an unknown reference and ignores its second argument. It captures the map
    // by reference, so it must not be used beyond this test.
    engine::AssetLookup lookup = [&](std::string_view ref, std::string_view) -> std::shared_ptr<engine::Object> {
        auto it = assets.find(ref);
        return it == assets.end() ? nullptr : it->second;
    };
    // The camera path is relative to the object that holds the component: up from Shaker to Stage,
    // down to Cam, then its Transform. The texture list is filled by index and leaves 1 and 2 out
    // on purpose.
    const char* json = R"({
      "name": "Stage",
      "children": [
        {"name": "Cam", "transform": {"position": [0, 1, -2]}},
        {"name": "Shaker", "components": [
          {"type": "ShakeCamera", "props": {"camTransform": "../Cam:Transform", "shakeAmount": 0.5, "decreaseFactor": 3}}]},
        {"name": "Background", "components": [
          {"type": "FadeMateralAlpha", "props": {"dayTex[0]": "scene:bg/day0", "dayTex[3]": "scene:bg/day3"}}]},
        {"name": "Mask", "components": [
          {"type": "ScreenSpriteMask", "props": {"textureSize": 64, "depthBuffer": 16, "screenSpace": true}}]}
      ]})";
    auto prefab = engine::Template::FromJson(*engine::ParseJson(json, "test"), "test:Stage", lookup);
    ASSERT_NE(prefab, nullptr);
    // The check on the template's own JSON must return an empty list of complaints, so the
    // property names used above are accepted as well as applied.
    EXPECT_TRUE(engine::CheckTemplate(prefab->json()).empty());
    auto stage = prefab->Instantiate();
    ASSERT_TRUE(stage);

    auto shaker = stage->transform().Find("Shaker")->gameObject().GetComponent<game::ShakeCamera>();
    ASSERT_TRUE(shaker);
    EXPECT_FLOAT_EQ(shaker->shakeAmount, 0.5f);
    EXPECT_FLOAT_EQ(shaker->decreaseFactor, 3.f);
    ASSERT_TRUE(shaker->camTransform);
    EXPECT_EQ(shaker->camTransform->gameObject().name(), "Cam");
    // This is Cam's position, while Shaker has none set. The reference must therefore be resolved
    // before ShakeCamera takes its rest position.
    EXPECT_EQ(shaker->originalPos, engine::Vector3(0, 1, -2));

    auto background = stage->transform().Find("Background")->gameObject().GetComponent<game::FadeMateralAlpha>();
    ASSERT_TRUE(background);
    // Fatal, because the lines below index up to 3. The slots left out of the template exist and
    // hold null, so a picture keeps the index it was given.
    ASSERT_EQ(background->dayTex.size(), 4u);
    EXPECT_EQ(background->dayTex[0], day0);
    EXPECT_EQ(background->dayTex[1], nullptr);
    EXPECT_EQ(background->dayTex[3], day3);

    auto mask = stage->transform().Find("Mask")->gameObject().GetComponent<game::ScreenSpriteMask>();
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->textureSize, 64);
    // The template gives the plain number 16, which has to arrive as the matching enum value.
    EXPECT_EQ(mask->depthBuffer, game::ScreenSpriteMask::Depth::Depth16Bit);
    EXPECT_TRUE(mask->screenSpace);

    // A clone keeps the settings and follows its own copy of the referenced object.
    auto copy = engine::Instantiate(*stage);
    ASSERT_TRUE(copy);
    auto copiedShaker = copy->transform().Find("Shaker")->gameObject().GetComponent<game::ShakeCamera>();
    ASSERT_TRUE(copiedShaker && copiedShaker->camTransform);
    // Copying the reference unchanged would leave the clone shaking the original's Cam. It must
    // point to the Cam inside the copy instead.
    EXPECT_TRUE(copiedShaker->camTransform->IsChildOf(copy->transform()));
    auto copiedBackground = copy->transform().Find("Background")->gameObject().GetComponent<game::FadeMateralAlpha>();
    // Compares the texture pointers slot by slot, including the null ones: assets are shared
    // between original and clone, unlike references to objects within the tree.
    EXPECT_EQ(copiedBackground->dayTex, background->dayTex);
}

}  // namespace
