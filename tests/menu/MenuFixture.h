#pragma once
// The menu's proxy registered in a headless game on the scripted transport (NetFixture), over a
// small chapter table of its own:
//
//   chapter 0: levels 101 102 103
//   chapter 1: levels 201 202, chapter-complete entry 299
//   chapter 2: levels 301 302 303, chapter-complete entry 399   (four entries)
//   chapter 3: level 401, chapter-complete entry 499
//
// Every entry has a stage, in table order from 1 (chapter-complete entries too); a new save
// record with both content sets at chapter 0, entry 0; the player logged in as 1000.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/DataMgr.h"
#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "data/SaveData.h"
#include "data/UserData.h"
#include "engine/mvc/Facade.h"
#include "framework/managers/GlobalMgr.h"
#include "menu/MenuProxy.h"
#include "net/NetFixture.h"

namespace menu_test {

using game::ChapterConfig;
using game::CraftData;
using game::GameConfigs;
using game::GlobalData;
using game::GlobalMgr;
using game::MenuProxy;
using game::UserData;

class MenuFixture : public startup_flow::NetFixture {
protected:
    MenuFixture() {
        UserData::ResetSaveData();
        UserData::Get().userId = 1000;
        SetChapters({{101, 102, 103}, {201, 202, 299}, {301, 302, 303, 399}, {401, 499}});
        fake->SetDefault(Ok({{"success", true}}));
        menu = std::make_shared<MenuProxy>();
        context->facade().RegisterProxy(menu);
    }

    // The chapter table, the level list (every id not ending in 99) and the stages (from 1, in
    // table order).
    static void SetChapters(const std::vector<std::vector<int>>& chapters,
                            const std::vector<std::vector<std::string>>& tips = {}) {
        auto& table = GameConfigs::Get().mainConfig;
        table.clear();
        std::vector<int> levels;
        auto& stages = GlobalData::Get().stageIdToId;
        stages.clear();
        int stage = 1;
        for (std::size_t c = 0; c < chapters.size(); ++c) {
            ChapterConfig row;
            row.id = static_cast<int>(c) + 1;
            row.configId = chapters[c];
            if (c < tips.size()) row.tipId = tips[c];
            for (int id : chapters[c]) {
                stages[id] = stage++;
                if (id % 100 != 99) levels.push_back(id);
            }
            table.push_back(std::move(row));
        }
        GlobalData::Get().configArray = levels;
    }

    static CraftData& Main() { return UserData::Get().saveData.craftData[0]; }
    static int Stage(int level) { return GlobalData::Get().stageIdToId.at(level); }
    static int& Stars(int level) { return Main().subTitleStar.at(static_cast<std::size_t>(Stage(level))); }
    static int& MapUnlock(int level) { return Main().subMapUnlock.at(static_cast<std::size_t>(Stage(level))); }
    // The frontier of the main set and the play cursor.
    static void Reached(int chapter, int entry) {
        Main().mainTitleIdx = chapter;
        Main().subTitleIdx = entry;
    }
    static void Playing(int chapter, int entry) {
        UserData::Get().mapId = chapter;
        UserData::Get().subMapId = entry;
        GlobalMgr::Instance()->nowLevel = GameConfigs::Get().mainConfig.at(static_cast<std::size_t>(chapter))
                                              .configId.at(static_cast<std::size_t>(entry));
    }
    // The save file as the next start would read it.
    static std::optional<game::SaveData> SavedRecord() { return game::DataMgr::Instance()->ReadGameData<game::SaveData>(); }

    std::shared_ptr<MenuProxy> menu;
};

}  // namespace menu_test
