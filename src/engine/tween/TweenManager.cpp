/*
 * Turns the manager's calls into work on the slots of a shared TweenPool. Creating a tween fills a
 * new slot and appends its index to the pool's list of roots; the handle returned carries that
 * index with the slot's generation. Frame updates, kills and completions are passed on to the
 * pool, which does the playing. Requests to kill, complete, pause or play go through one walk over
 * the roots that takes a match and an action. Calls that can run callbacks first copy the shared
 * pointer to the pool, so the walk still has its slots if a callback destroys the manager.
 */
#include "engine/tween/TweenManager.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/loop/PlayerLoop.h"
#include "engine/tween/TweenPool.h"

namespace engine {

namespace {

// Not owned. The manager it points to clears it on destruction, so Current() does not hand out a
// dangling pointer.
TweenManager* current = nullptr;

// NaN fails the >= test as well, so it becomes 0 with a warning just as -2 does.
float Duration(float seconds, const char* method) {
    if (seconds >= 0) return seconds;
    Logf(LogLevel::Warning, "[TweenManager.{}] negative duration {}; using 0", method, seconds);
    return 0;
}

}  // namespace

TweenManager::TweenManager() : pool_(std::make_shared<detail::TweenPool>()) {}

TweenManager::~TweenManager() {
    if (current == this) current = nullptr;
    // The pool may outlive this manager when an Update further up the stack holds it, so the
    // tweens are marked killed instead of being left to the pool's destructor. Passing false runs
    // no callbacks, so nothing appends to the roots during this loop.
    for (std::uint32_t index : pool_->roots)
        if (pool_->IsLiveRoot(pool_->slots[index])) pool_->KillRoot(index, false);
}

TweenManager* TweenManager::Current() { return current; }
void TweenManager::SetCurrent(TweenManager* manager) { current = manager; }

// The entry points that can run callbacks hold the pool themselves: a callback may destroy this
// manager (the app context going away), after which the walk finds every tween killed and stops.
void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
    const std::shared_ptr<detail::TweenPool> pool = pool_;
    pool->Update(deltaTime, unscaledDeltaTime);
}

void TweenManager::AttachTo(PlayerLoop& loop) {
    // The lambda captures this manager and the loop without owning either. Tying the system to
    // lifetime_, a member that dies with the manager, ends it in time.
    loop.AddSystem(LoopPhase::Update, LoopOwner(lifetime_), [this, &loop] {
        Update(loop.time().deltaTime, loop.time().unscaledDeltaTime);
    });
}

// Creation -----------------------------------------------------------------------------------------

namespace {

// The index goes into the handle, while the reference lets the creator fill in the remaining
// fields.
struct Created {
    std::uint32_t index;
    detail::TweenSlot& slot;
};

// Each tween begins as a root, and nothing is played here. Appending during an update is fine,
// because Update counted the roots before its walk. A tween that has gained a parent is dropped
// from the list by Compact.
Created NewSlot(detail::TweenPool& pool, TweenOwner owner, double duration) {
    const std::uint32_t index = pool.Allocate();
    detail::TweenSlot& t = pool.slots[index];
    t.owner = std::move(owner);
    t.duration = duration;
    pool.roots.push_back(index);
    return {index, t};
}

// The slot of a new getter/setter tween, or kNoSlot (with a log line) when an accessor is missing.
template <class T>
std::uint32_t NewValueTween(detail::TweenPool& pool, TweenOwner owner, std::function<T()> getter,
                            std::function<void(T)> setter, const T& endValue, float duration) {
    // Checked before a slot is taken, so a refused tween leaves nothing behind in the pool.
    if (!getter || !setter) {
        LogError("[TweenManager.To] the getter and the setter are both required");
        return detail::kNoSlot;
    }
    Created c = NewSlot(pool, std::move(owner), Duration(duration, "To"));
    if constexpr (std::is_same_v<T, Quaternion>) {
        c.slot.interp = detail::Interp::Slerp;
    } else {
        c.slot.interp = detail::Interp::Lerp;
        // Startup and ApplyLeaf loop over this many components of the packed value: 2 for a
        // Vector2, and 4 for a Color, which is the case left over. Slerp handles the quaternion as
        // a whole and needs no count.
        c.slot.components = std::is_same_v<T, float>     ? 1
                            : std::is_same_v<T, Vector2> ? 2
                            : std::is_same_v<T, Vector3> ? 3
                                                         : 4;
    }
    c.slot.endValue = detail::Pack(endValue);
    // The type stored here later decides how Read packs the getter's result and how Write unpacks
    // the value for the setter.
    c.slot.access = detail::Access<T>{std::move(getter), std::move(setter)};
    return c.index;
}

}  // namespace

Tween TweenManager::MakeHandle(std::uint32_t index) const {
    // The empty handle lets callers go on chaining setters after a refused creation, with no
    // effect.
    if (index == detail::kNoSlot) return {};
    // Free raises the slot's generation, so this handle stops matching once the slot is reused for
    // another tween.
    return Tween(pool_, index, pool_->slots[index].generation);
}

Tween TweenManager::To(TweenOwner owner, std::function<float()> getter, std::function<void(float)> setter,
                       float endValue, float duration) {
    return MakeHandle(NewValueTween<float>(*pool_, std::move(owner), std::move(getter), std::move(setter), endValue,
                                           duration));
}

Tween TweenManager::To(TweenOwner owner, std::function<Vector2()> getter, std::function<void(Vector2)> setter,
                       const Vector2& endValue, float duration) {
    return MakeHandle(NewValueTween<Vector2>(*pool_, std::move(owner), std::move(getter), std::move(setter),
                                             endValue, duration));
}

Tween TweenManager::To(TweenOwner owner, std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                       const Vector3& endValue, float duration) {
    return MakeHandle(NewValueTween<Vector3>(*pool_, std::move(owner), std::move(getter), std::move(setter),
                                             endValue, duration));
}

Tween TweenManager::To(TweenOwner owner, std::function<Color()> getter, std::function<void(Color)> setter,
                       const Color& endValue, float duration) {
    return MakeHandle(NewValueTween<Color>(*pool_, std::move(owner), std::move(getter), std::move(setter), endValue,
                                           duration));
}

Tween TweenManager::To(TweenOwner owner, std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
                       const Quaternion& endValue, float duration) {
    return MakeHandle(NewValueTween<Quaternion>(*pool_, std::move(owner), std::move(getter), std::move(setter),
                                                endValue, duration));
}

Tween TweenManager::ToTransform(Transform& transform, TransformProperty property, const Vector3& endValue,
                                float duration, RotateMode mode) {
    detail::Interp interp = detail::Interp::Lerp;
    if (property == TransformProperty::Rotation || property == TransformProperty::LocalRotation) {
        // Going from 0 to 350 degrees about one axis, Fast turns 10 degrees backwards, while
        // FastBeyond360 runs through all 350 forwards. For positions and scale the mode is
        // ignored.
        interp = mode == RotateMode::Fast            ? detail::Interp::SlerpEuler
                 : mode == RotateMode::FastBeyond360 ? detail::Interp::Euler
                                                     : detail::Interp::AxisAdd;
    }
    Created c = NewSlot(*pool_, TweenOwner(transform), Duration(duration, "ToTransform"));
    // Sends Read and Write to the transform's property instead of to a getter and setter.
    c.slot.onTransform = true;
    c.slot.property = property;
    c.slot.transform = Ref<Transform>(transform);
    // KillByTarget compares target, while Read and Write use transform. Alive checks both, so the
    // death of either ends the tween.
    c.slot.target = Ref<Object>(transform);
    c.slot.interp = interp;
    c.slot.components = 3;
    c.slot.endValue = detail::Pack(endValue);
    return MakeHandle(c.index);
}

Tween TweenManager::ToTransform(Transform& transform, TransformProperty property, const Quaternion& endValue,
                                float duration) {
    // Slerp needs a current value that is itself a rotation, which a position or scale cannot
    // supply. The refusal comes before a slot is taken.
    if (property != TransformProperty::Rotation && property != TransformProperty::LocalRotation) {
        LogError("[TweenManager.ToTransform] a quaternion end value needs a rotation property");
        return {};
    }
    Created c = NewSlot(*pool_, TweenOwner(transform), Duration(duration, "ToTransform"));
    c.slot.onTransform = true;
    c.slot.property = property;
    c.slot.transform = Ref<Transform>(transform);
    c.slot.target = Ref<Object>(transform);
    c.slot.interp = detail::Interp::Slerp;
    c.slot.endValue = detail::Pack(endValue);
    return MakeHandle(c.index);
}

Sequence TweenManager::CreateSequence(TweenOwner owner) {
    Created c = NewSlot(*pool_, std::move(owner), 0);
    c.slot.isSequence = true;
    // A sequence's place on its timeline is the eased fraction times its length. Linear keeps that
    // equal to the time played; another ease would speed up and slow down everything nested in it.
    c.slot.ease = Ease::Linear;
    return Sequence(pool_, c.index, c.slot.generation);
}

// Control ------------------------------------------------------------------------------------------

namespace {

// Acts on each live top-level tween that matches, in creation order. Tweens created by the
// callbacks it sets off are not visited.
template <class Match, class Act>
int ForEachRoot(detail::TweenPool& pool, Match&& match, Act&& act) {
    int count = 0;
    // The count is fixed before any callback runs. The list is read by index because a callback
    // that creates a tween appends to it, which may move its storage and would invalidate an
    // iterator.
    const std::size_t n = pool.roots.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t index = pool.roots[i];
        const detail::TweenSlot& t = pool.slots[index];
        // Tested at the moment of the visit, since acting on an earlier tween may have killed or
        // changed this one.
        if (!pool.IsLiveRoot(t) || !match(t)) continue;
        if (act(index)) ++count;
    }
    return count;
}

}  // namespace

int TweenManager::Kill(std::string_view id, bool complete) {
    const std::shared_ptr<detail::TweenPool> pool = pool_;
    return ForEachRoot(*pool, [&](const detail::TweenSlot& t) { return t.id == id; },
                       [&](std::uint32_t i) {
                           pool->KillWithCompletion(i, complete);
                           return true;
                       });
}

int TweenManager::KillByTarget(const Ref<Object>& target, bool complete) {
    // An empty Ref could otherwise compare equal to the unset target of unrelated tweens and kill
    // them.
    if (!target.identity()) return 0;
    const std::shared_ptr<detail::TweenPool> pool = pool_;
    return ForEachRoot(*pool, [&](const detail::TweenSlot& t) { return t.target == target; },
                       [&](std::uint32_t i) {
                           pool->KillWithCompletion(i, complete);
                           return true;
                       });
}

int TweenManager::KillAll(bool complete) {
    const std::shared_ptr<detail::TweenPool> pool = pool_;
    return ForEachRoot(*pool, [](const detail::TweenSlot&) { return true; },
                       [&](std::uint32_t i) {
                           pool->KillWithCompletion(i, complete);
                           return true;
                       });
}

int TweenManager::Complete(std::string_view id) {
    const std::shared_ptr<detail::TweenPool> pool = pool_;
    // CompleteRoot returns false for tweens that are already complete, loop forever or have lost
    // their owner, so those are not counted.
    return ForEachRoot(*pool, [&](const detail::TweenSlot& t) { return t.id == id; },
                       [&](std::uint32_t i) { return pool->CompleteRoot(i); });
}

int TweenManager::Pause(std::string_view id) {
    // Only a flag changes and no callback runs, so a plain reference to the pool is enough here.
    detail::TweenPool& pool = *pool_;
    // Tweens already paused do not match, so the result counts actual changes. Play mirrors this.
    return ForEachRoot(pool, [&](const detail::TweenSlot& t) { return t.id == id && t.playing; },
                       [&](std::uint32_t i) {
                           pool.slots[i].playing = false;
                           return true;
                       });
}

int TweenManager::Play(std::string_view id) {
    detail::TweenPool& pool = *pool_;
    return ForEachRoot(pool, [&](const detail::TweenSlot& t) { return t.id == id && !t.playing; },
                       [&](std::uint32_t i) {
                           pool.slots[i].playing = true;
                           return true;
                       });
}

bool TweenManager::IsTweening(std::string_view id) const {
    for (std::uint32_t index : pool_->roots) {
        const detail::TweenSlot& t = pool_->slots[index];
        // Alive is asked as well because a tween whose owner has died stays unkilled in its slot
        // until an Update or another operation reaches it.
        if (pool_->IsLiveRoot(t) && !t.complete && t.id == id && pool_->Alive(t)) return true;
    }
    return false;
}

int TweenManager::TotalPlaying() const {
    int count = 0;
    for (std::uint32_t index : pool_->roots) {
        const detail::TweenSlot& t = pool_->slots[index];
        if (pool_->IsLiveRoot(t) && t.playing && !t.complete && pool_->Alive(t)) ++count;
    }
    return count;
}

void TweenManager::SetTimeScale(float scale) {
    // Written as a negated >= so that NaN is caught too. A scale of 0 freezes every tween,
    // including those on unscaled time, because Update multiplies both deltas by it.
    if (!(scale >= 0)) {
        LogWarning("[TweenManager.SetTimeScale] the scale must be 0 or more; using 0");
        scale = 0;
    }
    pool_->timeScale = scale;
}

float TweenManager::timeScale() const { return pool_->timeScale; }

}  // namespace engine
