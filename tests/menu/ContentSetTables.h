#pragma once
// A content set's tables, as the game loads them when the player switches to that set.
#include <gtest/gtest.h>

#include "data/GameConfigs.h"
#include "data/UserData.h"
#include "framework/managers/GlobalMgr.h"

namespace menu_test {

inline void UseContentSet(int set) {
    game::UserData::Get().saveData.dlcType = set;
    game::GlobalMgr::Instance()->dlcType = set;
    ASSERT_TRUE(game::GameConfigs::InitNormalConfig());
    ASSERT_TRUE(game::GameConfigs::InitCraftConfig());
    ASSERT_FALSE(game::GameConfigs::Get().mainConfig.empty());
}

}  // namespace menu_test
