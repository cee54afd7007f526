#pragma once
// The designer's level list: one item per level of a content set; a click on an item opens that
// level in the designer scene when the designer has written its file.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/ui/ScrollRect.h"

namespace game {

class UISelectScenePanel : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "UISelectScenePanel";
    int dlcType = 0;
    int levelCount = 0;
    engine::Ref<engine::ui::ScrollRect> rect;
    engine::Ref<engine::Transform> content;

    // The designer's file of the level, under the data folder.
    static std::string LevelFilePath(int dlcType, int level);
    // Opens the level whose number the item's "Text" shows; nothing when its file is missing.
    void ClickLevel(const engine::GameObject& item);

    static void Describe(engine::Properties<UISelectScenePanel>& p) {
        JOINERY_FIELDS(p, UISelectScenePanel, dlcType, levelCount, rect, content);
    }

protected:
    void Start() override;
};

}  // namespace game
