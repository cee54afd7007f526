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
#include <string_view>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
public:
    ~Component() override = default;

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
};

}  // namespace engine
