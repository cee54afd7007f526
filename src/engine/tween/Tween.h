#pragma once
// Handles to tweens. A tween lives in its TweenManager; a handle names it and stays safe to keep
// after the tween is gone (killed, completed and auto-killed, or its manager destroyed): every
// call on a dead handle does nothing and every query answers "not active".
//
// Time: a tween waits its delay, then starts (start values are read from the getter at that
// moment, so a relative tween moves from wherever the value is when it starts), then plays
// duration × loops seconds. Callbacks: OnStart once when it first starts, OnUpdate after every
// step that moved it, OnComplete when the last loop ends (or on Complete()), OnKill when it is
// killed for any reason but a dead owner or target — those drop it without calling anything.
//
// A tween inside a sequence belongs to that sequence: its own delay becomes time on the
// sequence's timeline, it is controlled (paused, killed, completed) through the sequence only,
// and its id is not seen by the manager's id queries.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/loop/LoopOwner.h"
#include "engine/tween/Ease.h"

namespace engine {

enum class LoopType {
    Restart,      // each loop plays from the start again
    Yoyo,         // every second loop plays backwards
    Incremental,  // each loop continues from where the last one ended (sequences: as Restart)
};

enum class RotateMode {
    Fast,           // the shortest way to the target rotation
    FastBeyond360,  // Euler angles interpolated as given, so 720 turns twice
    LocalAxisAdd,   // adds the given Euler degrees about the object's own axes
};

enum class TransformProperty { Position, LocalPosition, LocalScale, Rotation, LocalRotation };

// The object a tween's callbacks and accessors belong to: an Object, a Ref or an OwnerToken.
using TweenOwner = LoopOwner;

class Tween;
class Sequence;
class TweenManager;

namespace detail {
struct TweenPool;
struct TweenSlot;
inline constexpr std::uint32_t kNoSlot = 0xffffffffu;

class TweenHandle {
public:
    // Neither killed nor gone, and its owner and target live (a completed tween kept with
    // SetAutoKill(false) is still active).
    bool IsActive() const;
    // Active, not paused and not complete (waiting its delay counts as playing).
    bool IsPlaying() const;
    bool IsComplete() const;
    // Seconds played since the delay ended; without loops, within the current loop.
    float Elapsed(bool includeLoops = true) const;
    // One loop, or all of them (infinite for infinite loops).
    float Duration(bool includeLoops = true) const;
    // With complete: jumps to the end values and fires OnComplete first.
    void Kill(bool complete = false) const;

protected:
    TweenHandle() = default;
    TweenHandle(std::weak_ptr<TweenPool> pool, std::uint32_t index, std::uint32_t generation)
        : pool_(std::move(pool)), index_(index), generation_(generation) {}

    void DoSetEase(Ease ease) const;
    void DoSetDelay(float seconds) const;
    void DoSetLoops(int loops, LoopType type) const;
    void DoSetId(std::string id) const;
    void DoSetTarget(Ref<Object> target) const;
    void DoSetRelative(bool relative) const;
    void DoSetUpdate(bool ignoreTimeScale) const;
    void DoSetAutoKill(bool autoKill) const;
    void DoSetCallback(int which, std::function<void()> fn) const;
    void DoPause() const;
    void DoPlay() const;
    void DoRestart() const;
    void DoComplete() const;
    // The live slot, with the pool kept alive for the call (a callback may destroy the manager).
    TweenSlot* Resolve(std::shared_ptr<TweenPool>& keep) const;
    // Resolve, refusing (with a log line) a tween that belongs to a sequence.
    TweenSlot* ResolveRoot(std::shared_ptr<TweenPool>& keep, const char* method) const;

    std::weak_ptr<TweenPool> pool_;
    std::uint32_t index_ = kNoSlot;
    std::uint32_t generation_ = 0;

private:
    friend class engine::Sequence;
    friend class engine::TweenManager;
};

// The chaining setters, returning the handle's own type so that a sequence stays a sequence.
template <class Self>
class TweenApi : public TweenHandle {
public:
    Self& SetEase(Ease ease) {
        DoSetEase(ease);
        return Me();
    }
    // Only before the tween starts.
    Self& SetDelay(float seconds) {
        DoSetDelay(seconds);
        return Me();
    }
    // -1 loops forever; 0 counts as 1.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        DoSetLoops(loops, type);
        return Me();
    }
    Self& SetId(std::string id) {
        DoSetId(std::move(id));
        return Me();
    }
    // The weak target KillByTarget finds; once it is dead the tween dies without callbacks.
    Self& SetTarget(Ref<Object> target) {
        DoSetTarget(std::move(target));
        return Me();
    }
    // The end value becomes start + value; only before the tween starts.
    Self& SetRelative(bool relative = true) {
        DoSetRelative(relative);
        return Me();
    }
    // Plays on unscaled time (still scaled by the manager's own time scale).
    Self& SetUpdate(bool ignoreTimeScale) {
        DoSetUpdate(ignoreTimeScale);
        return Me();
    }
    // Off: the tween stays after completing, so it can be restarted.
    Self& SetAutoKill(bool autoKill = true) {
        DoSetAutoKill(autoKill);
        return Me();
    }
    Self& OnStart(std::function<void()> fn) {
        DoSetCallback(0, std::move(fn));
        return Me();
    }
    Self& OnUpdate(std::function<void()> fn) {
        DoSetCallback(1, std::move(fn));
        return Me();
    }
    Self& OnComplete(std::function<void()> fn) {
        DoSetCallback(2, std::move(fn));
        return Me();
    }
    Self& OnKill(std::function<void()> fn) {
        DoSetCallback(3, std::move(fn));
        return Me();
    }

    Self& Pause() {
        DoPause();
        return Me();
    }
    Self& Play() {
        DoPlay();
        return Me();
    }
    // Back to the start values and plays again, delay included (OnStart does not fire again).
    Self& Restart() {
        DoRestart();
        return Me();
    }
    // Jumps to the end values and fires OnComplete (callbacks placed inside a sequence and those
    // of its nested tweens are skipped). No effect on infinite loops.
    Self& Complete() {
        DoComplete();
        return Me();
    }

protected:
    TweenApi() = default;
    using TweenHandle::TweenHandle;

private:
    Self& Me() { return static_cast<Self&>(*this); }
};

}  // namespace detail

class Tween : public detail::TweenApi<Tween> {
public:
    Tween() = default;

private:
    friend class Sequence;
    friend class TweenManager;
    using TweenApi::TweenApi;
};

// A timeline of tweens and callbacks. Append adds a group after everything so far, Join adds to
// the last group (the same start time as the last thing added), Insert places at a time. The
// timeline is built before the sequence starts; nested tweens must not have started either.
class Sequence : public detail::TweenApi<Sequence> {
public:
    Sequence() = default;

    Sequence& Append(const Tween& tween);
    Sequence& Join(const Tween& tween);
    Sequence& Insert(float atSeconds, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    // Shifts everything placed so far later by `seconds`.
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);

    // A sequence nests in another like any tween.
    operator Tween() const { return Tween(pool_, index_, generation_); }

private:
    friend class TweenManager;
    using TweenApi::TweenApi;
    Sequence& Place(double at, const Tween& tween, const char* method);
    Sequence& PlaceCallback(double at, std::function<void()> callback, const char* method);  // at < 0: append
};

}  // namespace engine
