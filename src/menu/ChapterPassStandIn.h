#pragma once
// The chapter-complete display's scene ("Scenes/ChapterPassScene") until the display itself is
// built: it names the chapter's furniture piece and closes as the display does, so a chapter's
// final entry can be opened from the menu and left again. It takes the loading panel down, gives
// the back key back with the close bound to it, and in the expansion counts the entry as passed
// at once (the display does that when its camera clip ends, a clip this stand-in does not have).
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace game {

class ChapterPassStandIn : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ChapterPassStandIn";

    engine::Ref<engine::ui::Button> btnBack;
    engine::Ref<engine::ui::Text> textTitle;
    // The piece shown: the chapter number the menu set before loading the scene.
    int cid = 0;

    static void Describe(engine::Properties<ChapterPassStandIn>& p);
    void Start() override;
    // Back to the menu, once.
    void Close();

private:
    bool closed_ = false;
};

}  // namespace game
