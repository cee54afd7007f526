/*
 * Keeps one table of component types and one of named factories, with names_ as the name space
 * both draw on. ClaimName is the gate: it refuses an empty or used name, and records an accepted
 * one at once. AddComponentType then stores the description in componentTypes_, which owns it, and
 * indexes it by name and by class for the FindComponent lookups.
 */
#include "engine/core/Registry.h"

#include <algorithm>

#include "engine/core/Component.h"

namespace engine {

namespace {
Registry* gCurrent = nullptr;
}

// The result points into the properties vector, so it holds only while that vector is unchanged.
const PropertyInfo* ComponentType::FindProperty(std::string_view propertyName) const {
    for (const auto& p : properties)
        if (p.name == propertyName) return &p;
    return nullptr;
}

Registry* Registry::Current() { return gCurrent; }
void Registry::SetCurrent(Registry* registry) { gCurrent = registry; }

bool Registry::ClaimName(std::string_view name) {
    if (name.empty()) {
        LogError("[Registry.Register] a type needs a name");
        return false;
    }
    if (Has(name)) {
        LogError(fmt::format("[Registry.Register] duplicate name \"{}\" refused", name));
        return false;
    }
    names_.emplace_back(name);
    return true;
}

bool Registry::AddComponentType(ComponentType type) {
    // Tested before ClaimName, which would otherwise leave the name taken by a type that was then
    // refused.
    if (byType_.count(type.type)) {
        LogError(fmt::format("[Registry.Register] the class of \"{}\" is already registered as \"{}\"", type.name,
                             byType_.at(type.type)->name));
        return false;
    }
    if (!ClaimName(type.name)) return false;
    auto owned = std::make_unique<ComponentType>(std::move(type));
    // The heap object stays put when componentTypes_ grows, so both maps can keep this plain
    // pointer.
    const ComponentType* raw = owned.get();
    componentTypes_.push_back(std::move(owned));
    byName_.emplace(raw->name, raw);
    byType_.emplace(raw->type, raw);
    return true;
}

const ComponentType* Registry::FindComponent(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* Registry::FindComponent(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const ComponentType* Registry::TypeOf(const Component& c) const { return FindComponent(std::type_index(typeid(c))); }

bool Registry::Has(std::string_view name) const {
    return std::find(names_.begin(), names_.end(), name) != names_.end();
}

std::vector<std::string> Registry::ComponentNames() const {
    std::vector<std::string> out;
    out.reserve(componentTypes_.size());
    for (const auto& t : componentTypes_) out.push_back(t->name);
    return out;
}

}  // namespace engine
