#pragma once
// Named children of the menu's content templates. The chapter list, its cells and the chapter
// map reach into templates of the content sets' bundles by fixed paths; a template that lacks one
// should say so once, not at every refill of a recycled cell, and the step that needed the child
// is skipped.
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace game {

// True the first time `key` is asked about in this app context (a restarted game asks afresh):
// what the menu reports once about its content.
bool FirstReport(std::string_view key);

// The warning FindNamed gives, once per template, path and component ("" for the object itself).
void ReportMissingChild(std::string_view templateName, std::string_view path, std::string_view component);

// The child at `path` under `root` (the root itself for an empty path); null when it is missing,
// with one warning per template name and path for the life of the app context.
engine::Transform* FindNamed(const engine::GameObject& root, std::string_view path, std::string_view templateName);

inline engine::Ref<engine::GameObject> FindNamedObject(const engine::GameObject& root, std::string_view path,
                                                       std::string_view templateName) {
    engine::Transform* at = FindNamed(root, path, templateName);
    return at ? engine::Ref<engine::GameObject>(&at->gameObject()) : engine::Ref<engine::GameObject>();
}

// The component T of that child; a child that exists without one counts as missing too.
template <class T>
engine::Ref<T> FindNamed(const engine::GameObject& root, std::string_view path, std::string_view templateName) {
    engine::Transform* at = FindNamed(root, path, templateName);
    if (!at) return {};
    engine::Ref<T> component = at->gameObject().template GetComponent<T>();
    if (!component) ReportMissingChild(templateName, path, T::kTypeName);
    return component;
}

}  // namespace game
