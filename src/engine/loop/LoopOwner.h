#pragma once
// The owner a loop callback (task, delayed call, system) is tied to. Liveness comes from the
// owner's OwnerToken; the identity is kept beside it so that "everything of this owner" can be
// stopped or cancelled. OwnerToken alone cannot be compared, so an owner given only as a token
// is never matched by StopAllTasks/CancelAll (it still dies with its object).
#include <memory>

#include "engine/core/Object.h"

namespace engine {

class LoopOwner {
public:
    LoopOwner(const Object& owner)
        : token_(owner), identity_(owner.lifeState()), life_(owner.lifeState().get()), hasIdentity_(true) {}
    template <class T>
    LoopOwner(const Ref<T>& owner) : token_(owner) {
        if (owner) {
            const auto& life = static_cast<const Object*>(owner.get())->lifeState();
            identity_ = life;
            life_ = life.get();
            hasIdentity_ = true;
        }
    }
    LoopOwner(OwnerToken token) : token_(std::move(token)) {}

    // Asked for every waiting task each frame, so it avoids the token's lock where it can: while
    // the weak side has not expired the life state is still allocated (main thread only).
    bool alive() const {
        if (hasIdentity_) return !identity_.expired() && life_->alive;
        return token_.alive();
    }
    const OwnerToken& token() const { return token_; }

    // Same object, also after it died (the weak side keeps the identity, never the object).
    bool SameAs(const LoopOwner& other) const {
        return hasIdentity_ && other.hasIdentity_ && !identity_.owner_before(other.identity_) &&
               !other.identity_.owner_before(identity_);
    }

private:
    OwnerToken token_;
    std::weak_ptr<detail::LifeState> identity_;
    const detail::LifeState* life_ = nullptr;
    bool hasIdentity_ = false;
};

}  // namespace engine
