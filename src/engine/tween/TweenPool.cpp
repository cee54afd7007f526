/*
 * Stores tweens in reusable slots and plays them. Update steps each live root: the delay is used
 * up first, then the start values are read, then Render moves the tween to its new time, either
 * writing an interpolated value or walking a sequence's timeline and rendering its children in
 * turn. Setters and callbacks may kill, complete or restart the tween being played; each of these
 * raises its epoch, and a walk carrying the old epoch returns false all the way up. Killing only
 * marks slots, and Compact frees them at the start and end of Update, outside its walk.
 */
#include "engine/tween/TweenPool.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log/Log.h"

namespace engine::detail {

namespace {

// Bounds the work when a long frame covers a very short sequence. Beyond it RenderSequence jumps
// to the final loop, and callbacks in the skipped loops do not fire.
constexpr long long kMaxLoopsPerStep = 64;

// Counts callbacks on the stack: Update refuses to run inside one.
class CallbackScope {
public:
    // A depth, not a flag, because callbacks nest: one may kill another tween whose OnKill then
    // runs inside it. The destructor restores it on early returns and exceptions too.
    explicit CallbackScope(TweenPool& pool) : pool_(pool) { ++pool_.callbackDepth; }
    ~CallbackScope() { --pool_.callbackDepth; }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

private:
    TweenPool& pool_;
};

Vector3 AsVector3(const Value4& v) { return Unpack<Vector3>(v); }
Quaternion AsQuaternion(const Value4& v) { return Unpack<Quaternion>(v); }

// Loops count from 0, so in a yoyo 0, 2, 4 run forwards and 1, 3, 5 backwards.
bool Forward(const TweenSlot& t, long long loop) { return t.loopType != LoopType::Yoyo || loop % 2 == 0; }

// Where a sequence's loop begins and ends on its timeline (a backward loop runs from the end).
double LoopStart(const TweenSlot& s, long long loop) { return Forward(s, loop) ? 0.0 : s.duration; }
double LoopEnd(const TweenSlot& s, long long loop) { return Forward(s, loop) ? s.duration : 0.0; }

// The loop and the eased position in it for a time since the delay ended. A finished tween sits
// at the end of its last loop; a zero-length one is always there.
double Progress(const TweenSlot& t, double elapsed, long long& loop) {
    const double dur = t.duration;
    // Avoids dividing by zero. A zero-length yoyo of 2 loops is in loop 1, which runs backwards,
    // so it rests at 0, its start value.
    if (dur <= 0) {
        loop = t.loops > 0 ? t.loops - 1 : 0;
        return Forward(t, loop) ? 1.0 : 0.0;
    }
    // Without this the exact end would fall into a loop that does not exist: with 2 s and 3 loops,
    // 6 s gives loop 3 at position 0 instead of loop 2 at position 1.
    if (t.loops > 0 && elapsed >= dur * t.loops) {
        loop = t.loops - 1;
        return Forward(t, loop) ? 1.0 : 0.0;
    }
    const double q = elapsed / dur;
    // For a 2 s yoyo at 3.5 s, q is 1.75: loop 1 at 0.75, which the backward loop turns into 0.25.
    // Mirroring before the ease makes the way back retrace the same curve.
    loop = static_cast<long long>(std::floor(q));
    double linear = q - static_cast<double>(loop);
    if (!Forward(t, loop)) linear = 1.0 - linear;
    // Linear stays in double so that timeline positions land exactly where callbacks are placed.
    return t.ease == Ease::Linear ? linear : EvaluateEase(t.ease, static_cast<float>(linear));
}

}  // namespace

std::uint32_t TweenPool::Allocate() {
    std::uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    // A reused slot was reset by Free and keeps its raised generation, so nothing else needs
    // clearing.
    slots[index].inUse = true;
    return index;
}

TweenSlot* TweenPool::Find(std::uint32_t index, std::uint32_t generation) {
    if (index >= slots.size()) return nullptr;
    TweenSlot& t = slots[index];
    // A killed slot is refused even before it is freed, so handles go dead at the moment of the
    // kill.
    return t.inUse && !t.killed && t.generation == generation ? &t : nullptr;
}

std::uint32_t TweenPool::RootOf(std::uint32_t index) const {
    while (slots[index].parent != kNoSlot) index = slots[index].parent;
    return index;
}

bool TweenPool::Alive(const TweenSlot& t) const {
    if (!t.owner.alive()) return false;
    // identity() separates a reference that was never set, which is no reason to die, from one
    // whose object is gone.
    if (t.target.identity() && !t.target) return false;
    if (t.transform.identity() && !t.transform) return false;
    return true;
}

// For a nested tween the owners of all enclosing sequences count too; if one is dead, no callback
// may run.
bool TweenPool::AliveChain(std::uint32_t index) const {
    for (; index != kNoSlot; index = slots[index].parent)
        if (!Alive(slots[index])) return false;
    return true;
}

double TweenPool::FullDuration(const TweenSlot& t) {
    // Infinity lets callers compare and clamp without a special case: the end is never reached and
    // no time is cut off.
    if (t.loops < 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(t.duration) * t.loops;
}

// Frame --------------------------------------------------------------------------------------------

void TweenPool::Update(float deltaTime, float unscaledDeltaTime) {
    // A nested run would compact the pool and free slots that the outer walk still uses. The depth
    // also covers callbacks fired outside Update, such as those from a Kill.
    if (updating || callbackDepth > 0) {
        LogError("[TweenManager.Update] called from inside a tween update or callback; ignored");
        return;
    }
    Compact();
    updating = true;
    // Negative deltas count as 0, so a frame cannot play tweens backwards.
    const double scaled = std::max(0.f, deltaTime) * static_cast<double>(timeScale);
    const double unscaled = std::max(0.f, unscaledDeltaTime) * static_cast<double>(timeScale);
    // Tweens created during this update sit beyond `count` and first play in the next one.
    const std::size_t count = roots.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t index = roots[i];
        TweenSlot& t = slots[index];
        // An earlier tween's callback in this same walk may have killed it.
        if (!IsLiveRoot(t)) continue;
        if (!Alive(t)) {  // paused and finished ones too, so that they do not linger
            KillRoot(index, false);
            continue;
        }
        if (!t.playing || t.complete) continue;
        Step(index, t.ignoreTimeScale ? unscaled : scaled);
    }
    updating = false;
    Compact();
}

void TweenPool::Step(std::uint32_t root, double dt) {
    TweenSlot& t = slots[root];
    // Taken before any user code runs. If a callback kills, completes or restarts this tween, the
    // epoch no longer matches and the rest of the step is dropped, leaving the state that call
    // set.
    const std::uint32_t epoch = t.epoch;
    if (t.delayElapsed < t.delay) {
        const double waited = t.delayElapsed + dt;
        if (waited < t.delay) {
            t.delayElapsed = static_cast<float>(waited);
            return;
        }
        // Time beyond the delay is played, not lost: with a delay of 1 s, 0.9 s waited and a step
        // of 0.25 s, 0.15 s goes into the tween.
        dt = waited - t.delay;
        t.delayElapsed = t.delay;
    }
    // Happens once in a tween's life. Restart leaves started set, so the first start values are
    // kept and OnStart does not fire again.
    if (!t.started) {
        Startup(t);
        t.started = true;
        t.fresh = true;
        if (!Fire(root, t.onStart, root, epoch)) return;
    }
    // The last step is cut to the tween's length: 0.9 s plus 0.25 s in a 1 s tween gives 1 s.
    const double next = std::min(t.elapsed + dt, FullDuration(t));
    if (!Render(root, next, true, root, epoch)) return;
    if (t.complete && t.autoKill) KillRoot(root, true);
}

// Playing ------------------------------------------------------------------------------------------

bool TweenPool::Render(std::uint32_t index, double elapsed, bool fire, std::uint32_t root, std::uint32_t epoch) {
    TweenSlot& t = slots[index];
    if (!Alive(t)) {
        // A dead owner anywhere inside a sequence drops the whole sequence.
        KillRoot(root, false);
        return false;
    }
    const double from = t.elapsed;
    const bool fresh = t.fresh;
    // Both fields are stored before any user code runs, so a Restart from a setter or callback is
    // not overwritten afterwards.
    t.fresh = false;
    t.elapsed = elapsed;
    if (t.isSequence) {
        if (!RenderSequence(index, from, elapsed, fresh, fire, root, epoch)) return false;
    } else {
        ApplyLeaf(t, elapsed);
        if (Aborted(root, epoch)) return false;  // a setter may do anything
    }
    if (fire && !Fire(index, t.onUpdate, root, epoch)) return false;
    const bool reached = t.loops > 0 && elapsed >= FullDuration(t);
    if (!reached) {
        // Moving back from the end clears the flag, so a nested tween can complete again when it
        // is next played forwards.
        t.complete = false;
        return true;
    }
    if (t.complete) return true;
    t.complete = true;
    return !fire || Fire(index, t.onComplete, root, epoch);
}

// Cuts the move into stretches that each stay within one loop and gives them to Traverse. A 2 s
// Restart sequence going from 1.5 to 4.5 walks 1.5 to 2, then 0 to 2, then 0 to 0.5, with its
// children rewound at each restart.
bool TweenPool::RenderSequence(std::uint32_t index, double from, double to, bool fresh, bool fire,
                               std::uint32_t root, std::uint32_t epoch) {
    TweenSlot& s = slots[index];
    const double dur = s.duration;
    long long loop = 0, toLoop = 0;
    double cur = 0;
    // A fresh sequence begins in loop 0 without asking Progress, which would put a zero-length one
    // in its last loop already. Three Restart loops of length 0 thus still pass a callback at 0
    // three times.
    if (!fresh) cur = Progress(s, from, loop) * dur;
    const double target = Progress(s, to, toLoop) * dur;
    // A later step begins where the previous one ended, and a callback at that point has already
    // fired.
    bool inclusive = fresh;
    // Time runs backwards when this sequence is nested in one that is playing a backward loop.
    const long long dir = toLoop >= loop ? 1 : -1;
    for (;;) {
        const bool last = loop == toLoop;
        const double segmentEnd = last ? target : (dir > 0 ? LoopEnd(s, loop) : LoopStart(s, loop));
        if (!Traverse(index, cur, segmentEnd, inclusive, fire, root, epoch)) return false;
        if (last) return true;
        // Going from loop 0 to 65 leaves 64 after the next one, so each is played; going to 66
        // jumps straight to loop 66.
        long long next = loop + dir;
        // A silent jump need not play the loops in between, nor a step over a great many tiny ones.
        if (dir > 0 && (!fire || toLoop - next > kMaxLoopsPerStep)) next = toLoop;
        if (s.loopType == LoopType::Yoyo) {
            // Continuous at the turn; after a skip the next walk sets every nested tween anyway.
            cur = dir > 0 ? LoopStart(s, next) : LoopEnd(s, next);
            // The walk up to the turn already fired a callback placed exactly there, so it must
            // not fire again on the way back.
            inclusive = false;
        } else if (dir > 0) {
            // Puts the nested tweens back to their start values and marks them fresh, so the new
            // loop plays them again.
            if (!RewindChildren(index)) {
                KillRoot(root, false);
                return false;
            }
            cur = 0;
            inclusive = true;
        } else {
            // Stepping back over a restart: the earlier loop is seen from its end.
            if (!Traverse(index, cur, dur, false, false, root, epoch)) return false;
            cur = dur;
            inclusive = false;
        }
        loop = next;
    }
}

// Walks a sequence's timeline from `from` to `to` (either way): nested tweens are set to their
// local time (started when first reached going forward), callbacks passed on the way fire in
// timeline order. With `inclusive`, a callback exactly at `from` counts as passed.
bool TweenPool::Traverse(std::uint32_t index, double from, double to, bool inclusive, bool fire, std::uint32_t root,
                         std::uint32_t epoch) {
    TweenSlot& s = slots[index];  // the items do not change once the sequence has started
    // Staying in place with inclusive set counts as forward, so items at time 0 start on a first
    // step of zero length.
    const bool forward = to > from || (to == from && inclusive);
    const std::size_t n = s.items.size();
    for (std::size_t k = 0; k < n; ++k) {
        // Going backwards the items are visited in reverse, so where two of them drive one value,
        // the earlier one writes last.
        const SequenceItem& item = s.items[forward ? k : n - 1 - k];
        if (item.child == kNoSlot) {
            // One end of the interval is open so that neighbouring steps do not both fire a
            // callback: one at 1.0 fires in the step from 0.9 to 1.0 and not in the one from 1.0
            // to 1.1.
            const bool passed = forward ? ((from < item.at && item.at <= to) || (inclusive && item.at == from))
                                        : (to <= item.at && item.at < from);
            if (!passed || !fire) continue;
            if (!AliveChain(index)) {
                KillRoot(root, false);
                return false;
            }
            {
                CallbackScope scope(*this);
                item.callback();
            }
            if (Aborted(root, epoch)) return false;
            continue;
        }
        TweenSlot& c = slots[item.child];
        if (!c.started) {
            // Going backwards, a tween that never started has nothing to undo.
            if (!forward || to < item.at) continue;
            if (!Alive(c)) {
                KillRoot(root, false);
                return false;
            }
            // Start values are read only now, so a tween that follows another on the same property
            // continues from where that one left it.
            Startup(c);
            c.started = true;
            c.fresh = true;
            if (fire && !Fire(item.child, c.onStart, root, epoch)) return false;
        }
        // A tween placed at 2 s and lasting 1 s is at 0.4 when the sequence is at 2.4, and stays
        // at 1 when it is at 5.
        const double local = std::clamp(to - item.at, 0.0, FullDuration(c));
        // A fresh tween is played once when reached even at local time 0; one not reached yet
        // already shows its start values and must not cover an earlier tween's.
        if (local == c.elapsed && !(c.fresh && to >= item.at)) continue;
        if (!Render(item.child, local, fire, root, epoch)) return false;
    }
    return true;
}

// Later items first, so that where two nested tweens drive one value the earlier one's start
// value is what remains.
bool TweenPool::RewindChildren(std::uint32_t index) {
    const TweenSlot& s = slots[index];
    for (std::size_t k = s.items.size(); k-- > 0;) {
        const std::uint32_t child = s.items[k].child;
        if (child != kNoSlot && !Rewind(child)) return false;
    }
    return true;
}

bool TweenPool::Rewind(std::uint32_t index) {
    TweenSlot& t = slots[index];
    // No start value has been read yet, so there is nothing to put back.
    if (!t.started) return true;
    if (!Alive(t)) return false;
    if (t.isSequence) {
        if (!RewindChildren(index)) return false;
    } else {
        // Written directly and not through Render, so rewinding fires no OnUpdate.
        ApplyLeaf(t, 0);
    }
    t.elapsed = 0;
    t.complete = false;
    t.fresh = true;
    return true;
}

void TweenPool::Startup(TweenSlot& t) {
    if (t.isSequence) {
        // Traverse relies on time order. The stable sort keeps items placed at the same time in
        // the order they were added, which decides the order of their callbacks.
        std::stable_sort(t.items.begin(), t.items.end(),
                         [](const SequenceItem& a, const SequenceItem& b) { return a.at < b.at; });
        return;
    }
    const Value4 current = Read(t);
    switch (t.interp) {
        case Interp::Lerp:
            t.start = current;
            // A relative tween with end value 2 that finds 3 here ends at 5.
            for (int i = 0; i < t.components; ++i)
                t.end.v[i] = t.relative ? current.v[i] + t.endValue.v[i] : t.endValue.v[i];
            break;
        case Interp::Slerp:
        case Interp::SlerpEuler: {
            const Quaternion from = AsQuaternion(current);
            Quaternion to;
            if (t.interp == Interp::SlerpEuler) {
                const Vector3 euler = AsVector3(t.endValue);
                to = math::Euler(t.relative ? math::ToEuler(from) + euler : euler);
            } else {
                to = AsQuaternion(t.endValue);
                // Multiplying on the right applies the given turn about the object's own axes.
                if (t.relative) to = from * to;
            }
            // The turn from start to end as an angle about an axis, taken the short way round.
            Quaternion delta = glm::normalize(glm::inverse(from) * to);
            // A quaternion and its negative are the same rotation, but a negative w describes the
            // turn of more than 180 degrees: 270 about one axis becomes 90 the other way.
            if (delta.w < 0) delta = -delta;
            const Vector3 xyz(delta.x, delta.y, delta.z);
            const float sinHalf = glm::length(xyz);
            // atan2 stays accurate for tiny turns, where an arccosine of w near 1 loses precision.
            t.angle = 2.f * std::atan2(sinHalf, delta.w);
            // Without a turn there is no axis and the division would be by zero. Any unit axis
            // serves, since the angle is then practically 0.
            t.axis = sinHalf > 1e-7f ? xyz / sinHalf : Vector3(0, 1, 0);
            t.start = Pack(from);
            t.end = Pack(to);
            break;
        }
        case Interp::Euler: {
            const Vector3 from = math::ToEuler(AsQuaternion(current));
            const Vector3 euler = AsVector3(t.endValue);
            t.start = Pack(from);
            // The angles are not reduced to one turn, which is what lets 720 go round twice.
            t.end = Pack(t.relative ? from + euler : euler);
            break;
        }
        case Interp::AxisAdd:
            t.start = current;
            // Here end holds the turn to add, not a final rotation, so the relative flag makes no
            // difference.
            t.end = t.endValue;
            break;
    }
}

void TweenPool::ApplyLeaf(TweenSlot& t, double elapsed) {
    long long loop = 0;
    const double eased = Progress(t, elapsed, loop);
    // Incremental adds whole loops, so the amount passes 1: from 0 to 10, halfway through loop 2
    // it is 2.5 and the value 25.
    const float amount =
        static_cast<float>(t.loopType == LoopType::Incremental ? static_cast<double>(loop) + eased : eased);
    Value4 out;
    switch (t.interp) {
        case Interp::Lerp:
            for (int i = 0; i < t.components; ++i) out.v[i] = t.start.v[i] + (t.end.v[i] - t.start.v[i]) * amount;
            break;
        case Interp::Slerp:
        case Interp::SlerpEuler:
            // Scaling one angle about a fixed axis keeps turning at the same rate when the amount
            // passes 1.
            out = Pack(AsQuaternion(t.start) * glm::angleAxis(t.angle * amount, t.axis));
            break;
        case Interp::Euler: {
            const Vector3 a = AsVector3(t.start), b = AsVector3(t.end);
            out = Pack(math::Euler(a + (b - a) * amount));
            break;
        }
        case Interp::AxisAdd:
            // The degrees are scaled before the rotation is built, so 720 really turns twice; as a
            // finished rotation it would be no turn at all.
            out = Pack(AsQuaternion(t.start) * math::Euler(AsVector3(t.end) * amount));
            break;
    }
    Write(t, out);
}

Value4 TweenPool::Read(const TweenSlot& t) const {
    if (t.onTransform) {
        // Needs a live transform: the paths that lead to Read and Write check Alive first.
        const Transform& tr = *t.transform;
        switch (t.property) {
            case TransformProperty::Position: return Pack(tr.position());
            case TransformProperty::LocalPosition: return Pack(tr.localPosition());
            case TransformProperty::LocalScale: return Pack(tr.localScale());
            case TransformProperty::Rotation: return Pack(tr.rotation());
            case TransformProperty::LocalRotation: return Pack(tr.localRotation());
        }
        return {};
    }
    return std::visit(
        [](const auto& a) -> Value4 {
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::monostate>) return {};
            else return Pack(a.get());
        },
        t.access);
}

void TweenPool::Write(TweenSlot& t, const Value4& value) {
    if (t.onTransform) {
        Transform& tr = *t.transform;
        switch (t.property) {
            case TransformProperty::Position: tr.SetPosition(AsVector3(value)); break;
            case TransformProperty::LocalPosition: tr.SetLocalPosition(AsVector3(value)); break;
            case TransformProperty::LocalScale: tr.SetLocalScale(AsVector3(value)); break;
            case TransformProperty::Rotation: tr.SetRotation(AsQuaternion(value)); break;
            case TransformProperty::LocalRotation: tr.SetLocalRotation(AsQuaternion(value)); break;
        }
        return;
    }
    std::visit(
        [&](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (!std::is_same_v<A, std::monostate>) {
                using T = std::decay_t<decltype(a.get())>;
                // T comes from the getter's return type, so the value is unpacked as the type Read
                // packed.
                a.set(Unpack<T>(value));
            }
        },
        t.access);
}

bool TweenPool::Fire(std::uint32_t index, const Callback& callback, std::uint32_t root, std::uint32_t epoch) {
    if (callback) {
        // Asked again before each callback, because a setter or callback just run may have
        // destroyed an owner.
        if (!AliveChain(index)) {
            KillRoot(root, false);
            return false;
        }
        const Callback keep = callback;  // the callback may replace itself
        CallbackScope scope(*this);
        (*keep)();
    }
    return !Aborted(root, epoch);
}

// Root operations ----------------------------------------------------------------------------------

bool TweenPool::CompleteRoot(std::uint32_t root) {
    TweenSlot& t = slots[root];
    // A tween with infinite loops has no end to jump to.
    if (!IsLiveRoot(t) || t.complete || t.loops < 0) return false;
    if (!Alive(t)) {
        KillRoot(root, false);
        return false;
    }
    const std::uint32_t epoch = ++t.epoch;  // stops a walk of this tween that is on the stack
    t.delayElapsed = t.delay;
    if (!t.started) {
        Startup(t);
        t.started = true;
        t.fresh = true;
    }
    // Silent, so OnUpdate and the callbacks of nested tweens are skipped. Render also marks the
    // tween complete.
    if (!Render(root, FullDuration(t), false, root, epoch)) return false;
    // Fired here because the silent Render did not. If the callback kills or restarts the tween,
    // it still counts as completed, but the auto-kill below is skipped.
    if (!Fire(root, t.onComplete, root, epoch)) return true;
    if (t.autoKill) KillRoot(root, true);
    return true;
}

void TweenPool::KillRoot(std::uint32_t root, bool withCallback) {
    TweenSlot& t = slots[root];
    if (!t.inUse || t.killed) return;
    const bool call = withCallback && t.onKill && AliveChain(root);
    // Marked before OnKill runs, so handles already read dead inside it and a second kill from
    // there returns at the check above.
    MarkKilled(root);
    if (call) {
        const Callback keep = t.onKill;
        CallbackScope scope(*this);
        (*keep)();
    }
}

void TweenPool::KillWithCompletion(std::uint32_t root, bool complete) {
    TweenSlot& t = slots[root];
    if (!IsLiveRoot(t)) return;
    if (!Alive(t)) {
        KillRoot(root, false);
        return;
    }
    // Has no effect on an infinite tween, which is then killed where it stands. A tween restarted
    // by its own OnComplete is killed as well.
    if (complete) CompleteRoot(root);
    KillRoot(root, true);  // nothing left to do if completing auto-killed it
}

void TweenPool::Restart(std::uint32_t root) {
    TweenSlot& t = slots[root];
    if (!IsLiveRoot(t)) return;
    // Ends a walk of this tween further up the stack, which would otherwise move it on from the
    // state set below.
    ++t.epoch;
    if (t.started && !Rewind(root)) {
        KillRoot(root, false);
        return;
    }
    t.elapsed = 0;
    t.complete = false;
    t.fresh = true;
    t.delayElapsed = 0;
    t.playing = true;
}

void TweenPool::MarkKilled(std::uint32_t index) {
    TweenSlot& t = slots[index];
    t.killed = true;
    ++t.epoch;
    dirty = true;
    // Nested tweens are marked too, so handles to them go dead together with the sequence. The
    // slots stay allocated, since a walk on the stack may still refer to them.
    for (const SequenceItem& item : t.items)
        if (item.child != kNoSlot) MarkKilled(item.child);
}

// Storage ------------------------------------------------------------------------------------------

void TweenPool::Compact() {
    if (!dirty) return;
    dirty = false;
    // Filters in place and keeps the order of the rest, which is the order tweens play in: roots
    // 4, 7, 9 with 7 killed become 4, 9.
    std::size_t kept = 0;
    for (std::size_t r = 0; r < roots.size(); ++r) {
        const std::uint32_t index = roots[r];
        TweenSlot& t = slots[index];
        if (!t.inUse || t.parent != kNoSlot) continue;  // freed with its sequence, or nested in one
        if (t.killed) {
            Free(index);
            continue;
        }
        roots[kept++] = index;
    }
    roots.resize(kept);
}

void TweenPool::Free(std::uint32_t index) {
    TweenSlot& t = slots[index];
    // Must come before the reset, which clears the item list that leads to the nested slots.
    for (const SequenceItem& item : t.items)
        if (item.child != kNoSlot) Free(item.child);
    // The raised generation is carried over the reset, so a handle made with generation 3 does not
    // match the slot's next tween, which has 4.
    const std::uint32_t generation = t.generation + 1;
    t = TweenSlot{};
    t.generation = generation;
    freeSlots.push_back(index);
}

}  // namespace engine::detail
