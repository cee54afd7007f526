/*
 * Checks that a material keeps each value under its name and kind, reads as neutral where nothing
 * was set, and carries its state over when copied or cloned. The fixture fills one material before
 * each test; the tests read it back, copy it onto a second material or clone it and then change
 * one side. Nothing is drawn: the expectations go through the material's own getters.
 */
#include "engine/render/Material.h"

#include <gtest/gtest.h>

namespace {

using engine::Color;
using engine::Material;
using engine::Texture2D;
using engine::Vector2;

// A material with one property of each kind, a keyword and its own queue.
class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override {
        source.SetName("Wood");
        source.SetFloat("_Glossiness", 0.25f);
        source.SetInt("_Mode", 3);
        source.SetColor("_Color", Color(0.1f, 0.2f, 0.3f, 0.4f));
        source.SetTexture("_MainTex", texture);
        source.SetTextureOffset("_MainTex", {0.5f, 0.f});
        source.SetTextureScale("_MainTex", {2.f, 3.f});
        source.EnableKeyword("_ALPHABLEND_ON");
        source.renderQueue = 3000;
    }
    // Kept by the fixture so that tests can compare pointers: the material, a copy and a clone
    // must all hand back this very object, not an equal one.
    std::shared_ptr<Texture2D> texture = std::make_shared<Texture2D>(4, 4);
    Material source{"Standard"};
};

TEST_F(MaterialTest, PropertiesReadBackByKind) {
    EXPECT_EQ(source.GetFloat("_Glossiness"), 0.25f);
    EXPECT_EQ(source.GetInt("_Mode"), 3);
    EXPECT_EQ(source.GetColor("_Color"), Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(source.GetTexture("_MainTex"), texture);
    EXPECT_EQ(source.GetTextureOffset("_MainTex"), Vector2(0.5f, 0.f));
    EXPECT_EQ(source.GetTextureScale("_MainTex"), Vector2(2.f, 3.f));
    for (const char* name : {"_Glossiness", "_Mode", "_Color", "_MainTex"})
        EXPECT_TRUE(source.HasProperty(name)) << name;
    EXPECT_FALSE(source.HasProperty("_BumpMap"));
    // A name holds its value only under the kind it was set as.
    EXPECT_EQ(source.GetInt("_Glossiness"), 0);
    EXPECT_EQ(source.GetFloat("_Mode"), 0.f);
}

TEST_F(MaterialTest, UnsetPropertiesReadAsNeutral) {
    Material m;
    EXPECT_EQ(m.GetFloat("_X"), 0.f);
    EXPECT_EQ(m.GetInt("_X"), 0);
    EXPECT_EQ(m.GetColor("_X"), Color::Clear());
    EXPECT_EQ(m.GetTexture("_X"), nullptr);
    EXPECT_EQ(m.GetTextureOffset("_X"), Vector2(0, 0));
    // Scale falls back to one while offset falls back to zero, so an unset transform leaves
    // texture coordinates unchanged.
    EXPECT_EQ(m.GetTextureScale("_X"), Vector2(1, 1));
    EXPECT_EQ(m.renderQueue, Material::kGeometryQueue);
    EXPECT_FALSE(m.HasProperty("_X"));
}

TEST_F(MaterialTest, TextureTransformWithoutATexture) {
    Material m;
    // Setting only the scale is enough to create the property, while its texture stays null and
    // its offset stays at zero.
    m.SetTextureScale("_DetailTex", {4.f, 4.f});
    EXPECT_TRUE(m.HasProperty("_DetailTex"));
    EXPECT_EQ(m.GetTexture("_DetailTex"), nullptr);
    EXPECT_EQ(m.GetTextureOffset("_DetailTex"), Vector2(0, 0));
    m.SetTexture("_DetailTex", texture);
    EXPECT_EQ(m.GetTextureScale("_DetailTex"), Vector2(4.f, 4.f));  // setting the texture keeps the transform
}

TEST_F(MaterialTest, Keywords) {
    // SetUp has already enabled this keyword, so a second enable must leave the count at one.
    source.EnableKeyword("_ALPHABLEND_ON");
    EXPECT_EQ(source.keywords().size(), 1u);
    EXPECT_TRUE(source.IsKeywordEnabled("_ALPHABLEND_ON"));
    source.DisableKeyword("_ALPHABLEND_ON");
    source.DisableKeyword("_NEVER_ON");
    EXPECT_FALSE(source.IsKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_TRUE(source.keywords().empty());
}

TEST_F(MaterialTest, CopyPropertiesFromMakesTheValuesEqualButKeepsIdentity) {
    Material target("Unlit/Texture");
    target.SetName("Target");
    // The property and the keyword exist only on the target, which shows that the copy replaces
    // the target's state instead of merging into it: afterwards the property is gone and the
    // keywords equal the source's.
    target.SetFloat("_OnlyInTarget", 1.f);
    target.EnableKeyword("_TARGET_ONLY");
    target.CopyPropertiesFrom(source);

    EXPECT_EQ(target.name(), "Target");
    EXPECT_EQ(target.shaderName, "Unlit/Texture");
    EXPECT_EQ(target.GetFloat("_Glossiness"), 0.25f);
    EXPECT_EQ(target.GetInt("_Mode"), 3);
    EXPECT_EQ(target.GetColor("_Color"), source.GetColor("_Color"));
    EXPECT_EQ(target.GetTexture("_MainTex"), texture);
    EXPECT_EQ(target.GetTextureScale("_MainTex"), Vector2(2.f, 3.f));
    EXPECT_EQ(target.renderQueue, 3000);
    EXPECT_EQ(target.keywords(), source.keywords());
    EXPECT_FALSE(target.HasProperty("_OnlyInTarget"));

    target.CopyPropertiesFrom(target);  // self-copy is harmless
    EXPECT_EQ(target.GetFloat("_Glossiness"), 0.25f);
}

TEST_F(MaterialTest, CloneIsIndependentAndSharesTextures) {
    auto clone = source.Clone();
    EXPECT_EQ(clone->name(), "Wood");
    EXPECT_EQ(clone->shaderName, "Standard");
    EXPECT_NE(clone->InstanceId(), source.InstanceId());
    // Both changes go to the clone, and the source is read back below to show that values and
    // keywords were copied, not shared.
    clone->SetColor("_Color", Color::White());
    clone->DisableKeyword("_ALPHABLEND_ON");
    EXPECT_EQ(source.GetColor("_Color"), Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_TRUE(source.IsKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_EQ(clone->GetTexture("_MainTex"), texture);
}

}  // namespace
