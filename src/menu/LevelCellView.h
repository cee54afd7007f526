#pragma once
// A cell of the main set's chapter list: three chapter items stacked (objects "0", "1", "2"), or,
// at the list's two ends, the front and the end border of the chapter wall.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

namespace game {

class MenuPageMediator;

class LevelCellView : public engine::ui::ListViewCell {
public:
    static constexpr std::string_view kTypeName = "LevelCellView";

    int levelIdx = 0;
    std::vector<engine::Ref<engine::ui::CanvasGroup>> scrollItem;
    std::vector<engine::Ref<engine::ui::Text>> idText, scrollText;
    std::vector<engine::Ref<engine::ui::Image>> scrollImg, mainImg, mainLockImg;
    // Decorations as sprite references ("bundle:path"); one is drawn at random for each item.
    std::vector<std::string> style;
    // True when the item's chapter is open to the player.
    std::array<bool, 3> isLock{false, false, false};
    std::vector<std::string> scrollTitle;
    std::weak_ptr<MenuPageMediator> mediator;

    static void Describe(engine::Properties<LevelCellView>& p);

    void SetData(std::vector<std::string> titles, int first, std::weak_ptr<MenuPageMediator> owner);
    void SetCellEnable(bool enable);
    void OnClick(int item);
    void ScrollButton_OnClick0() { OnClick(0); }
    void ScrollButton_OnClick1() { OnClick(1); }
    void ScrollButton_OnClick2() { OnClick(2); }

protected:
    void Awake() override;
};

}  // namespace game
