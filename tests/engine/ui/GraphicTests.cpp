// What graphics draw: colours through canvas groups and animation targets, native sizes.
#include "UiFixture.h"
#include "engine/anim/IColorTarget.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RawImage.h"

namespace ui_test {
namespace {

using engine::Rect;
using engine::ui::CanvasGroup;

using GraphicTest = UiFixture;

// An image inside two nested groups: what it draws and whether its widgets may be used.
TEST_F(GraphicTest, CanvasGroupSettingsCombineDownTheTreeUntilOneIgnoresItsParents) {
    struct Case {
        const char* name;
        bool innerIgnoresParents;
        bool innerEnabled;
        float alpha;
        bool interactable, blocks;
    };
    const std::vector<Case> cases = {
        {"both apply", false, true, 0.25f, false, false},
        {"the inner one stands alone", true, true, 0.5f, true, true},
        {"a disabled group counts for nothing", false, false, 0.5f, false, false},
    };
    auto outer = MakeRect("outer", Rect(0, 0, 500, 500));
    auto outerGroup = outer->AddComponent<CanvasGroup>();
    outerGroup->alpha = 0.5f;
    outerGroup->interactable = false;
    outerGroup->blocksRaycasts = false;
    auto inner = MakeRect("inner", RectOf(outer), Rect(0, 0, 100, 100));
    auto innerGroup = inner->AddComponent<CanvasGroup>();
    innerGroup->alpha = 0.5f;
    auto image = MakeRect("image", RectOf(inner), Rect(0, 0, 10, 10))->AddComponent<engine::ui::Image>();
    image->color = {1, 1, 1, 0.8f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        innerGroup->ignoreParentGroups = c.innerIgnoresParents;
        innerGroup->SetEnabled(c.innerEnabled);
        EXPECT_NEAR(CanvasGroup::EffectiveAlpha(image->gameObject()), c.alpha, 1e-6f);
        EXPECT_NEAR(image->EffectiveAlpha(), 0.8f * c.alpha, 1e-6f);
        EXPECT_EQ(CanvasGroup::GroupsAllowInteraction(image->gameObject()), c.interactable);
        EXPECT_EQ(CanvasGroup::GroupsBlockRaycasts(image->gameObject()), c.blocks);
    }
}

TEST_F(GraphicTest, AnimationsDriveColoursAndGroupAlphaThroughTheColourTarget) {
    auto go = MakeRect("faded", Rect(0, 0, 100, 100));
    auto image = go->AddComponent<engine::ui::Image>();
    auto group = go->AddComponent<CanvasGroup>();
    // What an animation clip does: the first colour target of the wanted type.
    auto* imageTarget = dynamic_cast<engine::IColorTarget*>(image.get());
    auto* groupTarget = dynamic_cast<engine::IColorTarget*>(group.get());
    ASSERT_NE(imageTarget, nullptr);
    ASSERT_NE(groupTarget, nullptr);
    imageTarget->SetColor({1, 0, 0, 1});
    groupTarget->SetColor({1, 1, 1, 0.25f});
    EXPECT_EQ(image->color, engine::Color(1, 0, 0, 1));
    EXPECT_EQ(group->alpha, 0.25f);
    EXPECT_EQ(image->EffectiveColor(), engine::Color(1, 0, 0, 0.25f));
}

TEST_F(GraphicTest, NativeSizesComeFromTheSpriteOrTheShownPartOfTheTexture) {
    auto texture = std::make_shared<engine::Texture2D>(128, 64);
    // 200 pixels per unit against the canvas's 100: each sprite pixel is half a canvas unit.
    auto sprite = engine::Sprite::Create(texture, Rect(0, 0, 128, 64), {0.5f, 0.5f}, 200.f, {10, 4, 6, 12});
    auto imageObject = MakeRect("image", Rect(0, 0, 10, 10));
    RectOf(imageObject).SetAnchors({0, 0}, {1, 0});  // stretched: the native size sets both anchors alike
    auto image = imageObject->AddComponent<engine::ui::Image>();
    image->SetSprite(sprite);
    image->SetNativeSize();
    EXPECT_EQ(RectOf(imageObject).anchorMax(), RectOf(imageObject).anchorMin());
    EXPECT_EQ(RectOf(imageObject).rect().size(), Vector2(64, 32));
    EXPECT_EQ(engine::ui::LayoutUtility::GetPreferredWidth(RectOf(imageObject)), 64.f);
    // Sliced, only the borders have a size of their own.
    image->type = engine::ui::Image::Type::Sliced;
    EXPECT_EQ(engine::ui::LayoutUtility::GetPreferredWidth(RectOf(imageObject)), 8.f);
    EXPECT_EQ(engine::ui::LayoutUtility::GetPreferredHeight(RectOf(imageObject)), 8.f);

    auto raw = MakeRect("raw", Rect(0, 0, 10, 10))->AddComponent<engine::ui::RawImage>();
    raw->SetTexture(texture);
    raw->uvRect = Rect(0.25f, 0, 0.5f, 1);
    raw->SetNativeSize();
    EXPECT_EQ(raw->rectTransform().rect().size(), Vector2(64, 64));
}

}  // namespace
}  // namespace ui_test
