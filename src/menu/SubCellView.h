#pragma once
// A level cell of a chapter map's strip: lock, finish flag and stars of one entry.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Properties.h"
#include "engine/ui/ListView.h"

namespace game {

class MenuPageMediator;

class SubCellView : public engine::ui::ListViewCell {
public:
    static constexpr std::string_view kTypeName = "SubCellView";

    std::weak_ptr<MenuPageMediator> mediator;
    // True when the level can be played.
    bool isLock = false;

    static void Describe(engine::Properties<SubCellView>& p);

    void SetData(int entry, std::weak_ptr<MenuPageMediator> owner, int lastMap);
    void OnLevelMapClick();

    // A level title broken into at most two lines: words while the first line stays within 26
    // characters (code points), then the rest unbroken.
    static std::string WrapTitle(std::string_view title);

protected:
    // Binds the cell's button to OnLevelMapClick.
    void Awake() override;
};

}  // namespace game
