#pragma once
// Components and their lifecycle.
//
// The lifecycle table (driven by GameObject/World through the non-virtual Do* wrappers; tested row
// by row in tests/engine/core):
//
// | event                                         | callbacks, in order                                       |
// |-----------------------------------------------|-----------------------------------------------------------|
// | AddComponent on an object active in hierarchy | Awake, then OnEnable if enabled                           |
// | AddComponent on an inactive object            | nothing yet                                               |
// | object becomes active in hierarchy            | per object, parent before child, components in order:     |
// |                                               | Awake (first time only), then OnEnable if enabled         |
// | object leaves active in hierarchy             | OnDisable for each enabled component, parent before child |
// | SetEnabled(true) while active in hierarchy    | Awake (first time only), OnEnable                         |
// | SetEnabled(false) while active in hierarchy   | OnDisable                                                 |
// | first frame phase after being enabled         | Start (once), before that phase's first callback (every   |
// |                                               | Start of a phase runs before its first Update)            |
// | each frame / fixed step                       | Update; FixedUpdate; LateUpdate (enabled, active only)    |
// | Destroy / DestroyImmediate                    | the whole subtree reads dead at once; then per object,    |
// |                                               | parent before child: OnDisable of each component that was |
// |                                               | enabled and active, then OnDestroy of each awoken one;    |
// |                                               | memory is freed at the end of the frame                   |
// | template instantiation                        | the whole tree and its properties and references exist   |
// |                                               | before the first Awake, then as "becomes active"          |
//
// The world calls a frame phase only on components whose class overrides it (PhasesOf, fixed when
// the component is added); Start is driven for every component all the same (World.h).
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;

// Which frame callbacks a component takes part in, fixed when it is added: the phases its class
// overrides (see PhasesOf), and whether the frame starts it at all (a Transform is never started).
enum PhaseBits : std::uint8_t {
    kFixedUpdatePhase = 1,
    kUpdatePhase = 2,
    kLateUpdatePhase = 4,
    kStartedByFrames = 8,
    kAllPhases = 15,
};

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    std::string_view TypeName() const { return typeName_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Transform;
    friend class World;
    friend struct ComponentAccess;

    // The wrappers keep the flags honest: each callback fires at most as the table says.
    void DoAwake();
    void DoEnable();
    void DoDisable();
    void DoStart();
    void DoDestroy();
    // Reads dead at once and refuses every later callback but the destroy path's own.
    void MarkDestroyed();

    GameObject* gameObject_ = nullptr;
    std::string_view typeName_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool onEnableCalled_ = false;  // OnEnable ran without a matching OnDisable yet
    bool started_ = false;
    bool destroyed_ = false;
    bool onDestroyCalled_ = false;
    // Kept by the world's phase lists: which ones the component belongs to, whether it waits to
    // join them (or to be started), and where it stands in each (1 + its index; 0 while not listed).
    std::uint8_t phases_ = kAllPhases;
    bool enlisting_ = false;
    std::uint32_t phaseSlots_[3] = {0, 0, 0};
};

// Finds the overrides from a class derived from T, where protected ones can be named. `&Probe::F`
// has the type of a member of the class that declares the F that name lookup finds, so it names
// Component's own F exactly when no class from T up overrides it. An F that cannot be named (a
// private override, an overload set) counts as overridden: that costs a visit, never a miss.
template <class T>
struct PhaseProbe : T {
    using Own = void (Component::*)();
    static constexpr bool fixedUpdate = [] {
        if constexpr (requires { &PhaseProbe::FixedUpdate; })
            return !std::is_same_v<decltype(&PhaseProbe::FixedUpdate), Own>;
        else
            return true;
    }();
    static constexpr bool update = [] {
        if constexpr (requires { &PhaseProbe::Update; })
            return !std::is_same_v<decltype(&PhaseProbe::Update), Own>;
        else
            return true;
    }();
    static constexpr bool lateUpdate = [] {
        if constexpr (requires { &PhaseProbe::LateUpdate; })
            return !std::is_same_v<decltype(&PhaseProbe::LateUpdate), Own>;
        else
            return true;
    }();
};

// The frame phases class T overrides; every phase for a class that cannot be derived from (final,
// or with a destructor out of reach).
template <class T>
constexpr std::uint8_t PhasesOf() {
    static_assert(std::is_base_of_v<Component, T>);
    if constexpr (std::is_final_v<T> || !std::is_destructible_v<T>) {
        return kAllPhases;
    } else {
        using P = PhaseProbe<T>;
        return static_cast<std::uint8_t>(kStartedByFrames | (P::fixedUpdate ? kFixedUpdatePhase : 0) |
                                         (P::update ? kUpdatePhase : 0) | (P::lateUpdate ? kLateUpdatePhase : 0));
    }
}

}  // namespace engine
