#include "net/DebugUtil.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/json/Redactor.h"
#include "engine/log/Log.h"
#include "engine/ui/Text.h"

namespace game {
namespace {

// False when the object exists but carries no label to show the text in.
bool ShowIn(std::string_view objectName, const std::string& text) {
    auto* world = engine::World::Current();
    if (!world) return true;
    engine::Ref<engine::GameObject> holder = world->Find(objectName);
    if (!holder) return true;
    auto label = holder->GetComponent<engine::ui::Text>();
    if (!label) return false;
    label->SetText(text);
    return true;
}

}  // namespace

void DebugUtil::ShowMsg(const std::string& text) {
    // The labels are the developer's own screen; the log keeps secrets masked.
    const std::string masked = engine::Redactor().RedactText(text);
    engine::Log("LoginCallback success1 : " + masked);
    if (!ShowIn("showMsgText", text)) engine::Log("showText exception " + masked);
    if (!ShowIn("showMsgText2", text)) engine::Log("show2Text exception " + masked);
}

}  // namespace game
