#pragma once
// Named children of the menu's templates. The sequences of the chapter list and the chapter maps
// reach into cells and boards by path; a template that lacks one of those children must not stop
// the sequence, and must not flood the log once per frame or per cell either: the first miss of a
// path is logged, later ones are silent, and the step that needed the child is skipped.
#include <set>
#include <string>
#include <string_view>

#include "engine/app/AppContext.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"

namespace game::menu_children {

// The paths already reported in this app context.
struct MissingChildren {
    std::set<std::string, std::less<>> reported;
};

// Logs the first miss of `path` (searched under an object named `where`).
inline void ReportMissing(std::string_view where, std::string_view path) {
    engine::AppContext* context = engine::AppContext::Current();
    if (context) {
        auto& seen = context->Service<MissingChildren>().reported;
        if (seen.find(path) != seen.end()) return;
        seen.emplace(path);
    }
    engine::LogWarning("[MenuChildren] \"" + std::string(where) + "\" has no child \"" + std::string(path) +
                       "\"; the step that needs it is skipped");
}

// The child at `path` below `from`, or none (reported once).
inline engine::Transform* FindNamed(const engine::Transform* from, std::string_view path) {
    if (!from) return nullptr;
    engine::Transform* found = from->Find(path);
    if (!found) ReportMissing(from->gameObject().name(), path);
    return found;
}

inline engine::Ref<engine::GameObject> FindNamedObject(const engine::Transform* from, std::string_view path) {
    engine::Transform* found = FindNamed(from, path);
    return found ? engine::Ref<engine::GameObject>(&found->gameObject()) : engine::Ref<engine::GameObject>();
}

template <class T>
engine::Ref<T> FindNamedComponent(const engine::Transform* from, std::string_view path) {
    engine::Transform* found = FindNamed(from, path);
    if (!found) return {};
    engine::Ref<T> component = found->gameObject().template GetComponent<T>();
    if (!component) ReportMissing(from->gameObject().name(), std::string(path) + ":" + std::string(T::kTypeName));
    return component;
}

// Shows or hides the named child; a missing one is skipped.
inline void SetNamedActive(const engine::Transform* from, std::string_view path, bool active) {
    if (engine::Transform* found = FindNamed(from, path)) found->gameObject().SetActive(active);
}

}  // namespace game::menu_children
