#pragma once
// A cell of the expansion's chapter list: one chapter as wide as the canvas, with its one level
// and its chapter-complete button.
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Properties.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"

namespace game {

class MenuPageMediator;

class DLCellView : public engine::ui::ListViewCell {
public:
    static constexpr std::string_view kTypeName = "DLCellView";

    bool unlock = false;
    int configIdx = 0;
    engine::Ref<engine::ui::Button> btn_combine, btn_mainView;
    // Where the red circle sits on the cell's big picture, one point per chapter.
    std::vector<std::array<float, 2>> circlePos;
    std::weak_ptr<MenuPageMediator> mediator;

    static void Describe(engine::Properties<DLCellView>& p);

    void SetData(int index, std::weak_ptr<MenuPageMediator> owner);
    void StarClear();
    void SetUnlockState(bool open);
    void OnClick();
    void OnClickCombine();
};

}  // namespace game
