/*
 * Fills a scroll list with one numbered item per level and, on a click, reads the number back from
 * the item's label and loads the designer scene. Start needs the app context and the content
 * parent and makes nothing without them. The label text is the only link between an item and its
 * level, since the click handler carries just the item. ClickLevel passes the choice on through
 * GlobalMgr, so it writes the level there before it asks for the scene.
 */
#include "carving/UISelectScenePanel.h"

#include <filesystem>

#include <fmt/format.h>

#include "carving/CarvingNames.h"
#include "engine/app/AppContext.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneManager.h"
#include "engine/text/NumberText.h"
#include "engine/ui/Text.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/managers/ResMgr.h"
#include "framework/util/MethodExtendWidget.h"

namespace game {

std::string UISelectScenePanel::LevelFilePath(int dlcType, int level) {
    return fmt::format("{}/DLContent/DLC{}/Runtime/Config/LevelConfig/{}.json", engine::Paths::DataDir(), dlcType, level);
}

void UISelectScenePanel::Start() {
    if (auto* global = GlobalMgr::Instance()) global->ZeroData();
    auto* context = engine::AppContext::Current();
    if (!context || !content) return;
    // Labels count from 1 while i counts from 0: a levelCount of 3 gives "1", "2", "3", and 0
    // leaves the list empty.
    for (int i = 0; i < levelCount; ++i) {
        auto item = context->bundles().Instantiate(ResMgr::kShareRuntime, kLevelItemTemplate, content.get());
        if (!item) return;
        item->transform().SetLocalScale({1, 1, 1});
        item->transform().SetLocalPosition({0, 0, 0});
        if (engine::Transform* label = item->transform().Find("Text"))
            if (auto text = label->gameObject().GetComponent<engine::ui::Text>()) text->text = std::to_string(i + 1);
        if (rect) MethodExtend::ForwardDrags(*item, *rect);
        engine::Ref<engine::GameObject> clicked = item;
        engine::Ref<UISelectScenePanel> self(this);
        // The handler runs long after this loop, so it tests both captured references before using
        // them.
        PointerEventListener::Get(*item).SetOnClick(*this, [self, clicked](engine::ui::PointerEventData&) {
            if (self && clicked) self->ClickLevel(*clicked);
        });
    }
}

void UISelectScenePanel::ClickLevel(const engine::GameObject& item) {
    auto* global = GlobalMgr::Instance();
    if (!global) return;
    global->dlcType = dlcType;
    engine::Transform* label = item.transform().Find("Text");
    auto text = label ? label->gameObject().GetComponent<engine::ui::Text>() : engine::Ref<engine::ui::Text>();
    const auto level = text ? engine::ParseInt(text->text) : std::nullopt;
    if (!level) return;
    std::error_code ec;
    // With the error_code overload a failed lookup gives false instead of throwing, so it ends
    // like a missing file and nowLevel keeps its value.
    if (!std::filesystem::is_regular_file(LevelFilePath(dlcType, *level), ec)) return;
    global->nowLevel = *level;
    if (auto* context = engine::AppContext::Current()) context->scenes().LoadScene(kLevelSceneName);
}

}  // namespace game
