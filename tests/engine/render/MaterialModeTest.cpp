/*
 * Tests the render state a material derives from its mode, properties and shader name, and when a
 * renderer copies a shared material. The four modes run through one parameterised test, each
 * compared with its row of expected blend factors, depth writing, keyword and queue. The property
 * tests cover defaults and unusable values, and the last two follow the switch from a shared
 * material to a renderer's own copy.
 */
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "RenderFixture.h"

namespace {

using engine::BlendFactor;
using engine::Material;
using engine::RenderingMode;
using engine::ShaderKind;
using engine::ShaderProperty;

// The full state expected from one mode. A queue of -1 leaves the choice to the shader kind.
struct ModeRow {
    RenderingMode mode;
    BlendFactor src, dst;
    bool zWrite;
    const char* keyword;  // the one keyword on, "" none
    int queue;
    bool transparent;
};

class RenderingModes : public ::testing::TestWithParam<ModeRow> {};

std::string ModeName(const ::testing::TestParamInfo<ModeRow>& info) {
    // Indexed by the mode's numeric value, so the order must follow the enum. The names become
    // part of the test names, which allow no blanks or punctuation.
    static const char* const kNames[] = {"Opaque", "Cutout", "Fade", "Transparent"};
    return kNames[static_cast<int>(info.param.mode)];
}

TEST_P(RenderingModes, SetBlendDepthKeywordsAndQueue) {
    const ModeRow& row = GetParam();
    Material m("Wood");
    // Start from the settings of another mode, so every field must be overwritten.
    SetupMaterialWithBlendMode(m, row.mode == RenderingMode::Fade ? RenderingMode::Cutout : RenderingMode::Fade);
    // Neither starting mode turns this keyword on, so it is set by hand to show that the setup
    // also clears it.
    m.EnableKeyword(ShaderProperty::kAlphaPremultiplyOn);
    SetupMaterialWithBlendMode(m, row.mode);
    EXPECT_EQ(m.srcBlend(), row.src);
    EXPECT_EQ(m.dstBlend(), row.dst);
    // The factors are read a second time as raw integers, so the typed getters and the stored
    // properties must agree.
    EXPECT_EQ(m.GetInt(ShaderProperty::kSrcBlend), static_cast<int>(row.src));
    EXPECT_EQ(m.GetInt(ShaderProperty::kDstBlend), static_cast<int>(row.dst));
    EXPECT_EQ(m.zWrite(), row.zWrite);
    // At most one of the three may be on; Opaque's row names none, so there all must be off.
    for (auto k : {ShaderProperty::kAlphaTestOn, ShaderProperty::kAlphaBlendOn, ShaderProperty::kAlphaPremultiplyOn})
        EXPECT_EQ(m.IsKeywordEnabled(k), k == row.keyword) << k;
    EXPECT_EQ(m.renderQueue, row.queue);
    EXPECT_EQ(m.isTransparentQueue(), row.transparent);
}

INSTANTIATE_TEST_SUITE_P(AllFour, RenderingModes,
                         ::testing::Values(ModeRow{RenderingMode::Opaque, BlendFactor::One, BlendFactor::Zero, true, "", -1, false},
                                           ModeRow{RenderingMode::Cutout, BlendFactor::One, BlendFactor::Zero, true, "_ALPHATEST_ON", 2450, false},
                                           ModeRow{RenderingMode::Fade, BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, false, "_ALPHABLEND_ON", 3000, true},
                                           ModeRow{RenderingMode::Transparent, BlendFactor::One, BlendFactor::OneMinusSrcAlpha, false, "_ALPHAPREMULTIPLY_ON", 3000, true}),
                         ModeName);

TEST(RenderingModeNumbers, OutOfRangeLeavesTheMaterialAlone) {
    Material m("Wood");
    // An arbitrary queue that no mode sets, so a change to it would be noticed.
    m.renderQueue = 1234;
    for (int bad : {-1, 4, 99}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(SetupMaterialWithBlendMode(m, bad));
        EXPECT_EQ(m.renderQueue, 1234);
        // The missing property shows that a bad number is turned down before anything is written.
        EXPECT_FALSE(m.HasProperty(ShaderProperty::kSrcBlend));
    }
    EXPECT_TRUE(SetupMaterialWithBlendMode(m, 3));
    EXPECT_EQ(m.dstBlend(), BlendFactor::OneMinusSrcAlpha);
}

TEST(MaterialQueues, NegativeQueueMeansTheShaderKindsOwn) {
    struct Case {
        const char* shader;
        int queue;
    };
    for (auto c : {Case{"Wood", 2000}, Case{"Wood/Offset", 2000}, Case{"Unlit", 2000}, Case{"Wood/AlphaHide", 3000},
                   Case{"UI", 3000}, Case{"Line", 3000}, Case{"Standard", 2000}}) {
        SCOPED_TRACE(c.shader);
        Material m(c.shader);
        m.renderQueue = -1;
        EXPECT_EQ(m.effectiveRenderQueue(), c.queue);
        m.renderQueue = 3100;
        // A queue of zero or more set on the material wins over the shader kind's, here 3100 over
        // 2000 or 3000.
        EXPECT_EQ(m.effectiveRenderQueue(), 3100);
    }
}

TEST(MaterialBlend, FactorsReadFromIntsOrFloatsWithDefaults) {
    Material m("Unlit");
    // Nothing has been set yet, so these are the defaults: source drawn as it is, depth written,
    // back faces culled.
    EXPECT_EQ(m.srcBlend(), BlendFactor::One);
    EXPECT_EQ(m.dstBlend(), BlendFactor::Zero);
    EXPECT_TRUE(m.zWrite());
    EXPECT_EQ(m.cull(), engine::CullMode::Back);
    m.SetFloat(ShaderProperty::kSrcBlend, 5.f);  // as a material file may give it
    m.SetFloat(ShaderProperty::kZWrite, 0.f);
    m.SetInt(ShaderProperty::kCull, 0);
    EXPECT_EQ(m.srcBlend(), BlendFactor::SrcAlpha);
    EXPECT_FALSE(m.zWrite());
    EXPECT_EQ(m.cull(), engine::CullMode::Off);
    m.SetInt(ShaderProperty::kDstBlend, 42);  // no such factor: the default stands
    EXPECT_EQ(m.dstBlend(), BlendFactor::Zero);
    // 2.5 is not a whole number, and -1 is whole but below the factors. The huge values do not fit
    // an int, and converting such a float is undefined in C++, so the range has to be tested
    // before the cast. Each must end at the default, Zero.
    for (float bad : {2.5f, -1.f, 1e20f, -1e20f, 3.4e38f}) {  // a file's float, not one of the factors
        SCOPED_TRACE(bad);
        Material fromFile("Unlit");
        fromFile.SetFloat(ShaderProperty::kDstBlend, bad);
        EXPECT_EQ(fromFile.dstBlend(), BlendFactor::Zero);
    }
}

TEST(ShaderKinds, NamesRoundTripAndUnknownDrawsUnlit) {
    for (ShaderKind k : {ShaderKind::Wood, ShaderKind::WoodOffset, ShaderKind::WoodAlphaHide, ShaderKind::Unlit, ShaderKind::UI,
                         ShaderKind::UIDissolve, ShaderKind::Line, ShaderKind::Blur}) {
        auto name = engine::ShaderKindName(k);
        SCOPED_TRACE(std::string(name));
        // The lookup returns an optional, so this checks both that the name is found and that it
        // maps back to the same kind.
        EXPECT_EQ(engine::ShaderKindFromName(name), k);
        EXPECT_EQ(Material(std::string(name)).shaderKind(), k);
    }
    Material unknown("Legacy/Diffuse");
    EXPECT_FALSE(unknown.HasKnownShader());
    EXPECT_EQ(unknown.shaderKind(), ShaderKind::Unlit);
    // Names are matched with their case, so the lower-case form finds nothing.
    EXPECT_FALSE(engine::ShaderKindFromName("wood").has_value());
}

using SharedMaterials = render_test::RenderFixture;

TEST_F(SharedMaterials, MaterialClonesOnceSharedMaterialNever) {
    auto shared = std::make_shared<Material>("Wood");
    shared->SetName("Oak");
    auto a = MakeCube("A", {}, 0, shared);
    auto b = MakeCube("B", {}, 0, shared);
    EXPECT_EQ(a->sharedMaterial(), shared);

    // The first call makes the copy and puts it in the renderer's slot; later calls return that
    // copy.
    auto own = a->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->name(), "Oak (Instance)");
    EXPECT_EQ(a->material(), own);        // the same copy every time
    EXPECT_EQ(a->sharedMaterial(), own);  // and it is what the renderer draws with
    // A write to the copy must not reach the shared material, which B still draws with.
    own->SetColor("_Color", engine::Color(1, 0, 0, 1));
    EXPECT_FALSE(shared->HasProperty("_Color"));
    EXPECT_EQ(b->sharedMaterial(), shared);

    // Handing a shared material back gives the copy up: the next material() clones anew.
    a->SetSharedMaterial(shared);
    auto again = a->material();
    EXPECT_NE(again, own);
    EXPECT_NE(again, shared);
}

TEST_F(SharedMaterials, MaterialsClonesEverySlotAndSetMaterialIsTakenAsOwn) {
    auto m1 = std::make_shared<Material>("Wood"), m2 = std::make_shared<Material>("Unlit");
    auto r = MakeCube("A");
    // The empty middle slot checks that null is passed over without a clone and that the third
    // material keeps its index.
    r->SetSharedMaterials({m1, nullptr, m2});
    const auto& own = r->materials();
    ASSERT_EQ(own.size(), 3u);
    EXPECT_NE(own[0], m1);
    EXPECT_EQ(own[1], nullptr);
    EXPECT_NE(own[2], m2);
    EXPECT_EQ(own[2]->shaderName, "Unlit");

    auto mine = std::make_shared<Material>("Unlit");
    // The renderer treats a material set this way as its own already, so material() returns the
    // same object and makes no copy. SetSharedMaterial, by contrast, leads to a new clone on the
    // next call.
    r->SetMaterial(mine);
    EXPECT_EQ(r->material(), mine);
}

}  // namespace
