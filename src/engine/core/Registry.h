#pragma once
// The one registry of named types: components (with their property tables), and factories for
// mediators, proxies and commands. Names share one space; registering a name twice is refused.
// Filled by explicit Register...(registry) calls from RegisterAll(), never by static initialisers.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/core/StateSlots.h"
#include "engine/log/Log.h"

namespace engine {

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::uint8_t phases = kAllPhases;  // PhasesOf the class
    std::vector<PropertyInfo> properties;
    const PropertyInfo* FindProperty(std::string_view name) const;
};

template <class T>
concept Describable = requires(Properties<T>& p) { T::Describe(p); };

class Registry {
public:
    // The registry of the live app context (set and cleared by it).
    static Registry* Current();
    static void SetCurrent(Registry* registry);

    template <class T>
    bool RegisterComponent() {
        ComponentType type;
        type.name = std::string(T::kTypeName);
        type.type = typeid(T);
        type.phases = PhasesOf<T>();
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            type.create = [] { return std::unique_ptr<Component>(new T()); };
        if constexpr (Describable<T>) {
            Properties<T> p;
            T::Describe(p);
            type.properties = std::move(p.list());
        }
        return AddComponentType(std::move(type));
    }

    const ComponentType* FindComponent(std::string_view name) const;
    const ComponentType* FindComponent(std::type_index type) const;
    // The registered type of a live component (by its dynamic type).
    const ComponentType* TypeOf(const Component& c) const;

    // Factories of other kinds: Base is the class made, Args the constructor's arguments.
    template <class Base, class... Args>
    using Factory = std::function<std::shared_ptr<Base>(Args...)>;

    // `make` is not deduced, so a lambda can be passed: RegisterFactory<Base, Args...>(name, lambda).
    template <class Base, class... Args>
    bool RegisterFactory(std::string_view name, std::type_identity_t<Factory<Base, Args...>> make) {
        if (!ClaimName(name)) return false;
        factories_[std::string(name)] = FactoryEntry{typeid(Factory<Base, Args...>), std::any(std::move(make))};
        return true;
    }
    template <class Base, class... Args>
    std::shared_ptr<Base> Create(std::string_view name, Args... args) const {
        auto it = factories_.find(std::string(name));
        if (it == factories_.end()) {
            LogError(fmt::format("[Registry.Create] no type named \"{}\"", name));
            return nullptr;
        }
        if (it->second.signature != typeid(Factory<Base, Args...>)) {
            LogError(fmt::format("[Registry.Create] \"{}\" is not of the requested kind", name));
            return nullptr;
        }
        return std::any_cast<const Factory<Base, Args...>&>(it->second.make)(std::move(args)...);
    }
    bool Has(std::string_view name) const;
    std::vector<std::string> ComponentNames() const;

    // What a module or layer above core keeps beside the types it registers (the asset layer's
    // template key readers and asset kinds, the game's screens by panel name; see StateSlots):
    // one of each class per registry, made on first use, kept as long as the registry. FindState
    // is null while none has been made.
    template <class T>
    T& State() {
        return states_.Get<T>();
    }
    template <class T>
    const T* FindState() const {
        return states_.Find<T>();
    }

private:
    struct FactoryEntry {
        std::type_index signature = typeid(void);
        std::any make;
    };
    bool ClaimName(std::string_view name);
    bool AddComponentType(ComponentType type);

    std::vector<std::unique_ptr<ComponentType>> componentTypes_;
    std::unordered_map<std::string, const ComponentType*> byName_;
    std::unordered_map<std::type_index, const ComponentType*> byType_;
    std::map<std::string, FactoryEntry> factories_;
    std::vector<std::string> names_;
    StateSlots states_;
};

}  // namespace engine
