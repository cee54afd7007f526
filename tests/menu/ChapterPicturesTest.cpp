// The generated pictures the menu's chapter side draws with, held to the tables the game loads:
// every chapter of the main set has its map with the children the map code finds by name and a
// seal for each of its entries, every chapter of both sets its three icons, and every level its
// three pictures (chapter-complete entries, which have no level cell, none).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/assets/Atlas.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/Template.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "framework/effects/ImagePropety.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/managers/ResMgr.h"
#include "menu/ContentSetTables.h"
#include "support/ScreenFixture.h"

namespace {

using engine::GameObject;
using engine::Transform;
using game::GameConfigs;
using game::GlobalData;

// Both lookups answer null instead of failing, so a missing atlas, child or component is reported
// by the test's own check, next to the name being looked at.
class ChapterPicturesTest : public testing_support::ScreenFixture {
protected:
    // Hands back what the request's callback stored in the local, so the atlas has to arrive
    // before RequestAtlas returns; otherwise the result is null.
    static std::shared_ptr<engine::Atlas> Atlas(const char* tag) {
        std::shared_ptr<engine::Atlas> found;
        game::ResMgr::Instance()->RequestAtlas(tag, [&](std::shared_ptr<engine::Atlas> atlas) { found = std::move(atlas); });
        return found;
    }
    template <class T>
    static T* On(const Transform* root, const std::string& path) {
        // The path is taken from the map's root, as in "Glow/outline". The pointer handed out is a
        // plain one into the found object, so it must not be used after the map is destroyed.
        const Transform* t = root->Find(path);
        return t ? t->gameObject().GetComponent<T>().get() : nullptr;
    }
};

// What a sprite shows: its mean colour over the pixels it draws, and how far from grey the most
// coloured of them is.
struct Look {
    // The means are on the pixels' own 0 to 255 scale and stay 0 when no pixel counts as drawn.
    double r = 0, g = 0, b = 0;
    int drawn = 0, chroma = 0;
};

Look LookOf(const engine::Sprite& sprite) {
    Look look;
    const auto& rect = sprite.rect();
    for (int y = 0; y < static_cast<int>(rect.height); ++y)
        for (int x = 0; x < static_cast<int>(rect.width); ++x) {
            // The sprite is a rectangle within its texture, so x and y are counted from the
            // rectangle's corner; without the offset another part of the texture would be
            // measured.
            const engine::Color32 p = sprite.texture()->GetPixel32(static_cast<int>(rect.x) + x, static_cast<int>(rect.y) + y);
            // Only nearly opaque pixels count, which keeps soft edges and the empty ground out of
            // the mean.
            if (p.a < 250) continue;
            ++look.drawn;
            look.r += p.r, look.g += p.g, look.b += p.b;
            // The spread between a pixel's strongest and weakest channel: (150, 110, 70) gives 80,
            // a pure grey 0. The largest is kept, so one coloured pixel is enough to betray a
            // sprite that should be grey.
            look.chroma = std::max(look.chroma, std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}));
        }
    // Turns the sums into means; the test for zero keeps an empty sprite from dividing by it.
    if (look.drawn) look.r /= look.drawn, look.g /= look.drawn, look.b /= look.drawn;
    return look;
}

// Walks the chapter table and builds each map in turn. ASSERT stands where later lines follow the
// pointer, EXPECT where the remaining checks can still run.
TEST_F(ChapterPicturesTest, EveryMainChapterHasItsMapWithItsNamedPartsAndASealForEachEntry) {
    // The set is chosen before the bundle and the table are fetched, so that both belong to the
    // main set.
    menu_test::UseContentSet(0);
    auto bundle = game::ResMgr::Instance()->DLCRuntime();
    ASSERT_TRUE(bundle);
    const auto& chapters = GameConfigs::Get().mainConfig;
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        // The table counts from 0 and the map names from 1: chapter index 0 has "Map1".
        const std::string name = "Map" + std::to_string(c + 1);
        SCOPED_TRACE(name);
        auto tree = bundle->LoadAsset<engine::Template>(name);
        ASSERT_TRUE(tree);
        // Compared with an empty list rather than by its size, so a failure prints the problems
        // found.
        EXPECT_EQ(engine::CheckTemplate(tree->json(), &context->bundles()), std::vector<std::string>{});
        engine::Ref<GameObject> map = tree->Instantiate();
        ASSERT_TRUE(map);
        const Transform* root = &map->transform();

        auto* picture = On<engine::ui::Image>(root, "Picture");
        ASSERT_TRUE(picture);
        EXPECT_TRUE(picture->sprite);
        // The glow waits, switched off, until the chapter's last entry is reached.
        const Transform* glow = root->Find("Glow");
        ASSERT_TRUE(glow);
        EXPECT_FALSE(glow->gameObject().activeSelf());
        auto* outline = On<engine::ui::Image>(root, "Glow/outline");
        ASSERT_TRUE(outline);
        EXPECT_TRUE(outline->sprite);
        ASSERT_TRUE(outline->material);
        EXPECT_TRUE(outline->material->HasProperty("_Tintcolor"));
        EXPECT_TRUE(On<game::ImagePropetyMask>(root, "Glow/outline"));
        // The piece takes presses: the map turns it into the chapter-complete entry's button.
        auto* mainView = On<engine::ui::Image>(root, "MainView");
        ASSERT_TRUE(mainView);
        EXPECT_TRUE(mainView->sprite);
        EXPECT_TRUE(mainView->raycastTarget);
        // The halo lies round the piece: over all of it and beyond its edges.
        ASSERT_TRUE(mainView->sprite && outline->sprite);
        const auto& piece = *mainView->sprite->texture();
        const auto& halo = *outline->sprite->texture();
        // The loop below reads both textures at the same x and y, which only means something when
        // they are equally large.
        ASSERT_EQ(piece.width(), halo.width());
        ASSERT_EQ(piece.height(), halo.height());
        int pieceDrawn = 0, haloDrawn = 0, uncovered = 0;
        for (int y = 0; y < piece.height(); ++y)
            for (int x = 0; x < piece.width(); ++x) {
                // The piece counts where it is fully opaque, the halo from about half opacity on.
                // A pixel of the piece without halo adds to uncovered, and one such pixel fails
                // the map.
                const bool drawn = piece.GetPixel32(x, y).a == 255, glows = halo.GetPixel32(x, y).a >= 128;
                pieceDrawn += drawn, haloDrawn += glows, uncovered += drawn && !glows;
            }
        EXPECT_GT(pieceDrawn, 0);
        EXPECT_EQ(uncovered, 0);
        // The halo must be more than a quarter larger than the piece: for 1000 drawn pixels it
        // needs at least 1251.
        EXPECT_GT(haloDrawn, pieceDrawn * 5 / 4);

        const Transform* seals = root->Find("Seals");
        ASSERT_TRUE(seals);
        const std::size_t entries = chapters[c].configId.size();
        // An exact count, so a seal left over from a longer chapter fails as well as a missing
        // one.
        EXPECT_EQ(static_cast<std::size_t>(seals->childCount()), entries);
        for (std::size_t j = 0; j < entries; ++j) {
            SCOPED_TRACE(j);
            const std::string seal = "Seals/" + std::to_string(j);
            auto* stamp = On<engine::ui::Image>(root, seal);
            ASSERT_TRUE(stamp);
            EXPECT_TRUE(stamp->sprite);
            auto* explain = On<engine::ui::Text>(root, seal + "/explain");
            ASSERT_TRUE(explain);
            EXPECT_EQ(explain->text, "") << "the map fills it in the player's language";
            // On the map and clear of the seal before it.
            auto* rect = engine::ui::AsRectTransform(root->Find(seal));
            ASSERT_TRUE(rect);
            const engine::Vector2 at = rect->anchoredPosition();
            // The offset of the seal's middle plus half its width stays within 480: a seal 200
            // wide may lie up to 380 to either side.
            EXPECT_LE(std::abs(at.x) + rect->sizeDelta().x / 2, 480.f);
            EXPECT_LE(std::abs(at.y) + rect->sizeDelta().y / 2, 480.f);
            if (j > 0) {
                auto* previous = engine::ui::AsRectTransform(root->Find("Seals/" + std::to_string(j - 1)));
                ASSERT_TRUE(previous);
                const engine::Vector2 d = at - previous->anchoredPosition();
                // The middles of neighbours in the row of entries are at least one seal width
                // apart. For seals 160 wide, a step of (120, 120) passes with about 170, a step of
                // (100, 100) fails with about 141.
                EXPECT_GE(std::hypot(d.x, d.y), rect->sizeDelta().x);
            }
        }
        engine::Destroy(map);
    }
    // The maps follow the table: none for a chapter it does not hold.
    EXPECT_FALSE(bundle->Contains("Map" + std::to_string(chapters.size() + 1)));
}

TEST_F(ChapterPicturesTest, EveryLevelHasItsThreePicturesAndEveryChapterItsThreeIcons) {
    for (int set : {0, 1}) {
        SCOPED_TRACE(set);
        menu_test::UseContentSet(set);
        // Asked for again in each round, after the set is switched, since both sets use the same
        // two atlas names.
        auto subIcon = Atlas("SubIcon");
        auto titleIcon = Atlas("TitleIcon");
        ASSERT_TRUE(subIcon && titleIcon);
        ASSERT_TRUE(GlobalData::Get().configArray);
        const std::vector<int>& levels = *GlobalData::Get().configArray;
        ASSERT_FALSE(levels.empty());
        for (const auto& chapter : GameConfigs::Get().mainConfig)
            for (int id : chapter.configId) {
                SCOPED_TRACE(id);
                const std::string s = "s" + std::to_string(id);
                // An id counts as a level when the set's level records hold it, so the test needs
                // no rule about where in a chapter the other entries stand.
                const bool level = std::find(levels.begin(), levels.end(), id) != levels.end();
                if (!level) {
                    EXPECT_FALSE(subIcon->GetSprite(s)) << "a chapter-complete entry has no level cell";
                    continue;
                }
                auto plain = subIcon->GetSprite(s), starred = subIcon->GetSprite(s + "a"), locked = subIcon->GetSprite(s + "s");
                ASSERT_TRUE(plain && starred && locked);
                const Look p = LookOf(*plain), a = LookOf(*starred), l = LookOf(*locked);
                // 256 * 256 / 20 is 3276 in whole numbers, so a picture needs at least 3277 nearly
                // opaque pixels, a twentieth of a 256 square.
                EXPECT_GT(p.drawn, 256 * 256 / 20) << "the part is drawn";
                EXPECT_GT(p.r, p.b) << "in wood";
                // Warmth is taken as mean red less mean blue: if the plain form has 150 and 80,
                // the starred one must differ by more than 70.
                EXPECT_GT(a.r - a.b, p.r - p.b) << "the starred form is warmer";
                EXPECT_LE(l.chroma, 8) << "the locked form is grey";
                EXPECT_LT(l.r + l.g + l.b, p.r + p.g + p.b) << "and darker";
            }
        for (std::size_t c = 1; c <= GameConfigs::Get().mainConfig.size(); ++c) {
            const std::string n = std::to_string(c);
            SCOPED_TRACE(n);
            auto icon = titleIcon->GetSprite(n), locked = titleIcon->GetSprite(n + "l"), small = titleIcon->GetSprite(n + "_1");
            ASSERT_TRUE(icon && locked && small);
            EXPECT_EQ(locked->rect().width, icon->rect().width);
            // The small icon is only held to be narrower; no fixed size is asked of it.
            EXPECT_LT(small->rect().width, icon->rect().width);
            EXPECT_GT(LookOf(*icon).chroma, 40);
            EXPECT_LE(LookOf(*locked).chroma, 8);
        }
        // One past the last chapter must have no icon, so the atlas keeps to the table's length.
        EXPECT_FALSE(titleIcon->GetSprite(std::to_string(GameConfigs::Get().mainConfig.size() + 1)));
    }
}

}  // namespace
