// The designer's level list: one item a level, and a click opens a level only when the
// designer's file of it exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "carving/CarvingFixture.h"
#include "carving/UISelectScenePanel.h"
#include "engine/platform/Paths.h"
#include "framework/managers/ResMgr.h"
#include "engine/ui/Text.h"

namespace {

// Instantiates the level list from the shared bundle, lets one step build its items, then clicks
// the third item twice: before and after the level's file is on disk. The path override lasts as
// long as the fixture, so the panel looks for that file where the test writes it.
class SelectScenePanelTest : public carving_test::CarvingFixture {
protected:
    SelectScenePanelTest() { engine::Paths::SetOverride(dataRoot.string()); }
    // The override is static state; left set, it would send later tests' paths into this test's
    // folder.
    ~SelectScenePanelTest() override { engine::Paths::ClearOverride(); }
};

TEST_F(SelectScenePanelTest, ItemsAreNumberedAndAClickNeedsTheDesignersFile) {
    auto* global = game::GlobalMgr::Instance();
    // A leftover cell is planted so that the empty grid after the step proves a clearing.
    global->GetMainGrid().push_back(engine::GameObject::Create("stale"));
    auto panel = context->bundles().Instantiate(game::ResMgr::kShareRuntime, game::kSelectScenePanelName);
    ASSERT_TRUE(panel);
    auto list = panel->GetComponent<game::UISelectScenePanel>();
    ASSERT_TRUE(list && list->content);
    list->dlcType = 1;
    Step();
    EXPECT_TRUE(global->GetMainGrid().empty());  // the grid lists start empty
    ASSERT_EQ(list->content->childCount(), list->levelCount);
    auto third = engine::Ref<engine::GameObject>(&list->content->GetChild(2)->gameObject());
    EXPECT_EQ(third->transform().Find("Text")->gameObject().GetComponent<engine::ui::Text>()->text, "3");

    global->nowLevel = 1;
    list->ClickLevel(*third);
    EXPECT_EQ(global->nowLevel, 1);  // no file, no level
    EXPECT_EQ(global->dlcType, 1);
    const std::filesystem::path file = game::UISelectScenePanel::LevelFilePath(1, 3);
    EXPECT_EQ(file, dataRoot / "DLContent/DLC1/Runtime/Config/LevelConfig/3.json");
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the file exists before the
    // click.
    std::ofstream(file) << "{}";
    list->ClickLevel(*third);
    EXPECT_EQ(global->nowLevel, 3);
    EXPECT_EQ(context->scenes().GetActiveScene().name, game::kLevelSceneName);
}

}  // namespace
