#pragma once
// The scripted solver of the official levels: carves the block of a built carving page into one
// of its plans through the page's own cutting and removal, as a player would. Each half cell the
// plan keeps is cut from its cell and its other half removed, then every cell the plan does not
// keep is removed at once. `step` runs a frame of the game between operations.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "carving/ToolPageMediator.h"
#include "carving/ToolProxy.h"
#include "framework/managers/GlobalMgr.h"

namespace testing_support {

// The names of the block's live cells and pieces.
inline std::set<std::string> LiveCellNames() {
    std::set<std::string> names;
    for (const auto& cell : game::GlobalMgr::Instance()->GetMainGrid())
        if (cell) names.insert(cell->name());
    return names;
}

// "" once the block holds exactly the plan's names, else what went wrong.
inline std::string CarvePlan(game::ToolPageMediator& page, std::size_t index, const std::function<void()>& step) {
    const auto& plan = page.proxy()->configJson->WinDetail.at(index);
    for (const std::string& name : plan.ObjIndex) {
        const std::size_t bar = name.find('_');
        if (bar == std::string::npos) continue;
        if (name.size() != bar + 4) return "more than one cut in the piece " + name;
        const std::string cell = name.substr(0, bar);
        page.ReadyRecordScene();
        page.CutCubeLine(cell, name[bar + 1] - '0', name[bar + 2] - '0');
        if (!LiveCellNames().count(name)) return "the cut did not make " + name;
        page.SetSelectMode({name.substr(0, bar + 3) + (name[bar + 3] == '0' ? "1" : "0")});
        page.SelectCubeRemove(false);
        step();
    }
    const std::set<std::string> keep(plan.ObjIndex.begin(), plan.ObjIndex.end());
    std::vector<std::string> drop;
    for (const std::string& name : LiveCellNames())
        if (!keep.count(name)) drop.push_back(name);
    if (!drop.empty()) {
        page.SetSelectMode(drop);
        page.SelectCubeRemove(false);
    }
    step();
    return LiveCellNames() == keep ? std::string() : std::string("the block does not hold the plan's names");
}

}  // namespace testing_support
