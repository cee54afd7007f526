/*
 * Implements the handles through which callers steer tweens and build sequences. A handle holds
 * only a weak pool reference, an index and a generation, so every call first resolves these to a
 * slot and quietly does nothing, or returns zero or false, when the tween is gone. Sequence
 * building writes start times and parent links into the slots and keeps the total duration
 * current. Once a tween is nested or started, the settings that its timeline depends on are
 * locked, and playback control goes through the outermost sequence.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log/Log.h"
#include "engine/tween/TweenPool.h"

namespace engine {

namespace detail {

// The caller's `keep` holds the pool alive while the returned slot is in use. It is null only
// together with a null result, so a found slot means `keep` may be dereferenced.
TweenSlot* TweenHandle::Resolve(std::shared_ptr<TweenPool>& keep) const {
    keep = pool_.lock();
    return keep ? keep->Find(index_, generation_) : nullptr;
}

// For calls that control playback. A stale handle gives nullptr silently, a nested tween gives it
// with an error.
TweenSlot* TweenHandle::ResolveRoot(std::shared_ptr<TweenPool>& keep, const char* method) const {
    TweenSlot* t = Resolve(keep);
    if (t && t->parent != kNoSlot) {
        Logf(LogLevel::Error, "[Tween.{}] the tween belongs to a sequence; control the sequence instead", method);
        return nullptr;
    }
    return t;
}

bool TweenHandle::IsActive() const {
    std::shared_ptr<TweenPool> keep;
    return Resolve(keep) && keep->AliveChain(index_);
}

bool TweenHandle::IsPlaying() const {
    std::shared_ptr<TweenPool> keep;
    const TweenSlot* t = Resolve(keep);
    if (!t || !keep->AliveChain(index_)) return false;
    // Playing or paused is read from the root, since a nested tween cannot be paused by itself.
    // The tween's own `complete` is checked as well, because a child may finish while its sequence
    // runs on.
    const TweenSlot& root = keep->slots[keep->RootOf(index_)];
    return root.playing && !root.complete && !t->complete;
}

bool TweenHandle::IsComplete() const {
    std::shared_ptr<TweenPool> keep;
    const TweenSlot* t = Resolve(keep);
    return t && t->complete;
}

float TweenHandle::Elapsed(bool includeLoops) const {
    std::shared_ptr<TweenPool> keep;
    const TweenSlot* t = Resolve(keep);
    if (!t) return 0;
    if (includeLoops) return static_cast<float>(t->elapsed);
    // Also keeps a zero duration away from fmod.
    if (t->duration <= 0) return 0;
    // At the very end fmod would fall back to 0. With duration 2 and a full duration of 6, elapsed
    // 5 gives 1 but elapsed 6 gives 2.
    if (t->loops > 0 && t->elapsed >= TweenPool::FullDuration(*t)) return static_cast<float>(t->duration);
    return static_cast<float>(std::fmod(t->elapsed, t->duration));
}

float TweenHandle::Duration(bool includeLoops) const {
    std::shared_ptr<TweenPool> keep;
    const TweenSlot* t = Resolve(keep);
    if (!t) return 0;
    if (!includeLoops) return static_cast<float>(t->duration);
    return t->loops < 0 ? std::numeric_limits<float>::infinity() : static_cast<float>(TweenPool::FullDuration(*t));
}

void TweenHandle::Kill(bool complete) const {
    std::shared_ptr<TweenPool> keep;
    if (ResolveRoot(keep, "Kill")) keep->KillWithCompletion(index_, complete);
}

void TweenHandle::DoSetEase(Ease ease) const {
    std::shared_ptr<TweenPool> keep;
    if (TweenSlot* t = Resolve(keep)) t->ease = ease;
}

void TweenHandle::DoSetDelay(float seconds) const {
    std::shared_ptr<TweenPool> keep;
    TweenSlot* t = Resolve(keep);
    if (!t) return;
    // Place has already moved the delay into the item's start time, so a new one would not shift
    // it.
    if (t->parent != kNoSlot) {
        LogError("[Tween.SetDelay] the tween is in a sequence already; place it with Insert instead");
        return;
    }
    if (t->started) {
        LogWarning("[Tween.SetDelay] the tween has already started; the delay is ignored");
        return;
    }
    t->delay = std::max(0.f, seconds);
}

void TweenHandle::DoSetLoops(int loops, LoopType type) const {
    std::shared_ptr<TweenPool> keep;
    TweenSlot* t = Resolve(keep);
    if (!t) return;
    // The sequence's duration was worked out from the loop count when the tween was placed.
    if (t->parent != kNoSlot) {
        LogError("[Tween.SetLoops] the tween is in a sequence already; set its loops before adding it");
        return;
    }
    // Any negative count means endless and is stored as -1; 0 is raised to 1.
    t->loops = loops < 0 ? -1 : std::max(1, loops);
    t->loopType = type;
}

void TweenHandle::DoSetId(std::string id) const {
    std::shared_ptr<TweenPool> keep;
    if (TweenSlot* t = Resolve(keep)) t->id = std::move(id);
}

void TweenHandle::DoSetTarget(Ref<Object> target) const {
    std::shared_ptr<TweenPool> keep;
    if (TweenSlot* t = Resolve(keep)) t->target = std::move(target);
}

void TweenHandle::DoSetRelative(bool relative) const {
    std::shared_ptr<TweenPool> keep;
    TweenSlot* t = Resolve(keep);
    if (!t) return;
    if (t->started) {
        LogWarning("[Tween.SetRelative] the tween has already started; ignored");
        return;
    }
    t->relative = relative;
}

void TweenHandle::DoSetUpdate(bool ignoreTimeScale) const {
    std::shared_ptr<TweenPool> keep;
    if (TweenSlot* t = Resolve(keep)) t->ignoreTimeScale = ignoreTimeScale;
}

void TweenHandle::DoSetAutoKill(bool autoKill) const {
    std::shared_ptr<TweenPool> keep;
    if (TweenSlot* t = Resolve(keep)) t->autoKill = autoKill;
}

void TweenHandle::DoSetCallback(int which, std::function<void()> fn) const {
    std::shared_ptr<TweenPool> keep;
    TweenSlot* t = Resolve(keep);
    if (!t) return;
    // An empty function is stored as null, which removes a callback set earlier.
    Callback callback = fn ? std::make_shared<const std::function<void()>>(std::move(fn)) : nullptr;
    switch (which) {
        case 0: t->onStart = std::move(callback); break;
        case 1: t->onUpdate = std::move(callback); break;
        case 2: t->onComplete = std::move(callback); break;
        default: t->onKill = std::move(callback); break;
    }
}

void TweenHandle::DoPause() const {
    std::shared_ptr<TweenPool> keep;
    if (TweenSlot* t = ResolveRoot(keep, "Pause")) t->playing = false;
}

void TweenHandle::DoPlay() const {
    std::shared_ptr<TweenPool> keep;
    if (TweenSlot* t = ResolveRoot(keep, "Play")) t->playing = true;
}

void TweenHandle::DoRestart() const {
    std::shared_ptr<TweenPool> keep;
    if (ResolveRoot(keep, "Restart")) keep->Restart(index_);
}

void TweenHandle::DoComplete() const {
    std::shared_ptr<TweenPool> keep;
    if (ResolveRoot(keep, "Complete")) keep->CompleteRoot(index_);
}

}  // namespace detail

// Sequence -----------------------------------------------------------------------------------------

namespace {

enum class Placement { Append, Join, Insert };

// The sequence being built, or nullptr (with a log line) once it can no longer change.
detail::TweenSlot* Editable(detail::TweenSlot* s, const char* method) {
    if (!s) return nullptr;
    // A nested sequence is closed as well, because its parent has already reserved time for its
    // present length.
    if (s->started || s->parent != detail::kNoSlot) {
        Logf(LogLevel::Error, "[Sequence.{}] the sequence has started or is nested in another; not changed", method);
        return nullptr;
    }
    return s;
}

double NonNegative(float seconds, const char* method) {
    // NaN fails this comparison and also ends up as 0.
    if (seconds >= 0) return seconds;
    Logf(LogLevel::Warning, "[Sequence.{}] negative time {}; using 0", method, seconds);
    return 0;
}

}  // namespace

// Every refusal comes before the first write, so a rejected tween and the sequence both stay as
// they were.
Sequence& Sequence::Place(double at, const Tween& tween, const char* method) {
    std::shared_ptr<detail::TweenPool> keep;
    detail::TweenSlot* s = Editable(Resolve(keep), method);
    if (!s) return *this;
    std::shared_ptr<detail::TweenPool> other = tween.pool_.lock();
    // An index means something only within its own pool, so a tween from another pool is turned
    // away.
    detail::TweenSlot* c = other == keep ? keep->Find(tween.index_, tween.generation_) : nullptr;
    if (!c) {
        Logf(LogLevel::Error, "[Sequence.{}] the tween is not active in this sequence's manager", method);
        return *this;
    }
    // Longer cycles are stopped by Editable: a sequence already inside another accepts no new
    // items.
    if (tween.index_ == index_) {
        Logf(LogLevel::Error, "[Sequence.{}] a sequence cannot contain itself", method);
        return *this;
    }
    if (c->started || c->parent != detail::kNoSlot) {
        Logf(LogLevel::Error, "[Sequence.{}] the tween has started or is in a sequence already", method);
        return *this;
    }
    // Endless loops would leave the sequence without a finite duration.
    if (c->loops < 0) {
        Logf(LogLevel::Warning, "[Sequence.{}] infinite loops inside a sequence play once", method);
        c->loops = 1;
    }
    // Stored before the delay is added, so a later Join lines up with the slot and not with the
    // delayed start. With duration 2, appending a tween of length 1 and delay 0.5 sets lastInsert
    // to 2, the start to 2.5 and the duration to 3.5.
    s->lastInsert = at;
    at += c->delay;  // the nested tween's delay becomes time on the timeline
    c->delay = 0;
    c->delayElapsed = 0;
    c->parent = index_;
    keep->dirty = true;  // leaves the root list at the next compaction
    s->items.push_back({at, tween.index_, {}});
    // An inserted tween may end inside the existing timeline, which must not shrink.
    s->duration = std::max(s->duration, at + detail::TweenPool::FullDuration(*c));
    return *this;
}

Sequence& Sequence::Append(const Tween& tween) {
    std::shared_ptr<detail::TweenPool> keep;
    const detail::TweenSlot* s = Resolve(keep);
    return s ? Place(s->duration, tween, "Append") : *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    std::shared_ptr<detail::TweenPool> keep;
    const detail::TweenSlot* s = Resolve(keep);
    return s ? Place(s->lastInsert, tween, "Join") : *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
    return Place(NonNegative(atSeconds, "Insert"), tween, "Insert");
}

Sequence& Sequence::AppendInterval(float seconds) {
    std::shared_ptr<detail::TweenPool> keep;
    if (detail::TweenSlot* s = Editable(Resolve(keep), "AppendInterval")) {
        // A Join after the interval therefore starts where the interval begins, not where it ends.
        s->lastInsert = s->duration;
        s->duration += NonNegative(seconds, "AppendInterval");
    }
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    std::shared_ptr<detail::TweenPool> keep;
    if (detail::TweenSlot* s = Editable(Resolve(keep), "PrependInterval")) {
        const double shift = NonNegative(seconds, "PrependInterval");
        // Callbacks are items too and move along. lastInsert shifts with them so that Join still
        // matches the same item.
        for (detail::SequenceItem& item : s->items) item.at += shift;
        s->lastInsert += shift;
        s->duration += shift;
    }
    return *this;
}

Sequence& Sequence::PlaceCallback(double at, std::function<void()> callback, const char* method) {
    std::shared_ptr<detail::TweenPool> keep;
    detail::TweenSlot* s = Editable(Resolve(keep), method);
    if (!s) return *this;
    if (!callback) {
        Logf(LogLevel::Error, "[Sequence.{}] empty callback; not added", method);
        return *this;
    }
    // Negative times are reserved for AppendCallback, which passes -1.
    if (at < 0) at = s->duration;  // appended
    // kNoSlot in place of a tween index marks the item as a callback.
    s->items.push_back({at, detail::kNoSlot, std::move(callback)});
    s->lastInsert = at;
    s->duration = std::max(s->duration, at);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    return PlaceCallback(-1, std::move(callback), "AppendCallback");
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
    // Clamping first keeps a caller's negative time from being taken as an append.
    return PlaceCallback(NonNegative(atSeconds, "InsertCallback"), std::move(callback), "InsertCallback");
}

}  // namespace engine
