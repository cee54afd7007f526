#pragma once
// The chapter-complete display's scene ("Scenes/ChapterPassScene") until the display itself is
// built: it shows the chapter's furniture piece from the piece's bundle "dlc<set>/collect/<cid>"
// (placed under `tranGroup` a frame after the start, its own camera on, its camera clip "cam"
// played; the title and the tip follow when the clip ends) and closes as the display does, so a
// chapter's final entry can be opened from the menu and left again. It takes the loading panel
// down, gives the back key back with the close bound to it, and in the expansion counts the entry
// as passed at once. A set or chapter without a piece bundle shows the title and tip alone.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace game {

class Collect;

class ChapterPassStandIn : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ChapterPassStandIn";
    static constexpr std::string_view kAnimatorCallbackTween = "AnimatorCallback";

    engine::Ref<engine::ui::Button> btnBack;
    engine::Ref<engine::ui::Text> textTitle;
    engine::Ref<engine::ui::Text> textTip;
    engine::Ref<engine::Transform> tranGroup;
    // The piece shown: the chapter number the menu set before loading the scene.
    int cid = 0;
    // The placed piece, once its template has been loaded.
    engine::Ref<Collect> collect;

    static void Describe(engine::Properties<ChapterPassStandIn>& p);
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // Back to the menu, once.
    void Close();
    // "dlc{set}/collect/{cid}".
    static std::string BundleName(int contentSet, int cid);

private:
    void PlacePiece();
    void ShowTexts();

    bool closed_ = false;
    int frames_ = 0;
    bool placed_ = false;
    std::string bundle_;
};

}  // namespace game
