/*
 * Keeps the record of which classes belong to which panel and checks a click table's buttons
 * against the page's property table. RegisterScreen adds records through ScreenTable::Add and
 * FindScreen reads them back, while ClickTable::Bind calls the two detail functions for its
 * single-button rows.
 */
#include "framework/screens/ScreenKit.h"

#include <typeinfo>

#include <fmt/format.h>

#include "engine/core/Properties.h"
#include "engine/log/Log.h"

namespace game {

bool ScreenTable::Add(ScreenClasses screen) {
    if (const ScreenClasses* earlier = Find(screen.panelName)) {
        engine::LogError(fmt::format("[RegisterScreen] the panel \"{}\" is already the screen of \"{}\"; \"{}\" "
                                     "refused",
                                     screen.panelName, earlier->pageView, screen.pageView));
        return false;
    }
    // Growing the vector can move its elements, so a pointer from Find or FindScreen must not be
    // kept across a later Add.
    screens_.push_back(std::move(screen));
    return true;
}

const ScreenClasses* ScreenTable::Find(std::string_view panelName) const {
    for (const ScreenClasses& screen : screens_)
        if (screen.panelName == panelName) return &screen;
    return nullptr;
}

// Null also comes back when there is no current registry or when it holds no ScreenTable yet.
const ScreenClasses* FindScreen(std::string_view panelName, const engine::Registry* registry) {
    if (!registry) registry = engine::Registry::Current();
    const ScreenTable* table = registry ? registry->FindState<ScreenTable>() : nullptr;
    return table ? table->Find(panelName) : nullptr;
}

namespace detail {

// Buttons are compared by address across the fields of type Button; getRefs yields the references
// a field holds, so a button inside a list counts too.
bool PageListsButton(const engine::Component& page, const engine::ui::Button& button) {
    const engine::Registry* registry = engine::Registry::Current();
    const engine::ComponentType* type = registry ? registry->TypeOf(page) : nullptr;
    if (!type) return true;  // BindUIClick reports an unregistered page view
    for (const engine::PropertyInfo& field : type->properties) {
        if (field.cppType != typeid(engine::ui::Button) || !field.getRefs) continue;
        for (const engine::Ref<engine::Object>& ref : field.getRefs(page))
            if (ref.get() == &button) return true;
    }
    return false;
}

void LogUnlistedButton(const engine::Component& page, const engine::ui::Button& button) {
    engine::LogError(fmt::format("[ClickTable.Bind] \"{}\" is a row's button but no button field of {} lists it; "
                                 "the row never runs",
                                 button.gameObject().name(), page.TypeName()));
}

}  // namespace detail

}  // namespace game
