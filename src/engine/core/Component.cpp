/*
 * Guards the lifecycle callbacks with flags, so GameObject and World may call the Do* wrappers
 * repeatedly without a callback running twice. Each flag is set before its callback, which keeps a
 * nested call from inside it harmless.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() {
    // Every destroy path leaves the phase lists first; this covers a component freed alive (the
    // last of a world going down).
    if ((phaseSlots_[0] | phaseSlots_[1] | phaseSlots_[2]) != 0 && gameObject_) gameObject_->world_->Delist(*this);
}

Transform& Component::transform() const { return gameObject_->transform(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // On an inactive object only the flag changes; ActivateTree acts on it later.
    if (destroyed_ || !gameObject_ || !gameObject_->activeInHierarchy()) return;
    if (enabled) {
        Ref<Component> self(this);
        DoAwake();
        // Awake may have destroyed the component, which empties the Ref.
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
    // Enlisting comes first, so an OnEnable that disables the component again is followed by
    // NoteDisabled in the right order.
    gameObject_->world_->Enlist(*this);
    OnEnable();
}

void Component::DoDisable() {
    // Destroyed is not tested, so a component already marked dead still gets the OnDisable it is
    // owed.
    if (!onEnableCalled_) return;
    onEnableCalled_ = false;
    gameObject_->world_->NoteDisabled(*this);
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
    if (gameObject_) gameObject_->world_->Delist(*this);
}

}  // namespace engine
