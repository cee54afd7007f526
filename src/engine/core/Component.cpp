#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

Transform& Component::transform() const { return gameObject_->transform(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (destroyed_ || !gameObject_ || !gameObject_->activeInHierarchy()) return;
    if (enabled) {
        Ref<Component> self(this);
        DoAwake();
        if (self) DoEnable();
    } else {
        DoDisable();
    }
}

void Component::DoAwake() {
    if (awoken_ || destroyed_ || !gameObject_->activeInHierarchy()) return;
    awoken_ = true;
    Awake();
}

void Component::DoEnable() {
    if (onEnableCalled_ || !awoken_ || !enabled_ || destroyed_ || !gameObject_->activeInHierarchy()) return;
    onEnableCalled_ = true;
    OnEnable();
}

void Component::DoDisable() {
    if (!onEnableCalled_) return;
    onEnableCalled_ = false;
    OnDisable();
}

void Component::DoStart() {
    if (started_ || destroyed_) return;
    started_ = true;
    Start();
}

void Component::DoDestroy() {
    if (!awoken_ || onDestroyCalled_) return;
    onDestroyCalled_ = true;
    OnDestroy();
}

void Component::MarkDestroyed() {
    destroyed_ = true;
    MarkDead();
}

}  // namespace engine
