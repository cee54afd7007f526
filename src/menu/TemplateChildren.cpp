/*
 * Looks up a child of a template by path and logs one warning per absent child, with the keys
 * already reported held in a set that belongs to the current app context.
 */
#include "menu/TemplateChildren.h"

#include <set>
#include <string>

#include "engine/app/AppContext.h"
#include "engine/log/Log.h"

namespace game {

namespace {

// What has been reported in this app context: a restarted game reports again.
struct MissingChildReports {
    std::set<std::string, std::less<>> seen;
};

}  // namespace

bool FirstReport(std::string_view key) {
    auto* context = engine::AppContext::Current();
    // Without a current context nothing is remembered, so every call then answers true.
    return !context || context->Service<MissingChildReports>().seen.insert(std::string(key)).second;
}

void ReportMissingChild(std::string_view templateName, std::string_view path, std::string_view component) {
    // The line breaks keep the parts apart: "ab" with "c" and "a" with "bc" give different keys.
    if (!FirstReport(std::string(templateName) + '\n' + std::string(path) + '\n' + std::string(component))) return;
    std::string what = "\"" + std::string(path) + "\"";
    if (!component.empty()) what += " with a " + std::string(component);
    engine::LogWarning("[TemplateChildren] the template \"" + std::string(templateName) + "\" has no " + what +
                       "; the step that needs it is skipped");
}

engine::Transform* FindNamed(const engine::GameObject& root, std::string_view path, std::string_view templateName) {
    if (path.empty()) return &root.transform();
    engine::Transform* at = root.transform().Find(path);
    if (!at) ReportMissingChild(templateName, path, {});
    return at;
}

}  // namespace game
