#pragma once
// The storage and the time engine behind TweenManager and the handles (internal to the module).
//
// Slots live in a deque so that tweens created from inside a callback never move the one being
// played. A killed slot is only marked; slots are freed (callbacks released, generation bumped so
// old handles read dead) at the compaction point at the start and end of Update, never while a
// callback of theirs may be on the stack.
//
// Every tween is played by setting its time: a plain tween's value is a function of its elapsed
// time alone; a sequence walks its timeline from the old time to the new one, starting nested
// tweens when it first reaches them, setting each to its own local time and firing the
// callbacks it passes. After any callback the walk checks its root's epoch (bumped by Kill,
// Complete and Restart) and stops if someone changed the tween under it.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/loop/LoopOwner.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine::detail {

// Every tweened type fits four floats: float, Vector2, Vector3, Color (r, g, b, a) and
// Quaternion (w, x, y, z).
struct Value4 {
    float v[4] = {0, 0, 0, 0};
};

template <class T>
struct Access {
    std::function<T()> get;
    std::function<void(T)> set;
};
// Index 0: the tween drives a Transform property instead of an accessor pair.
using Accessor = std::variant<std::monostate, Access<float>, Access<Vector2>, Access<Vector3>, Access<Color>,
                              Access<Quaternion>>;

enum class Interp : std::uint8_t {
    Lerp,        // componentwise
    Slerp,       // shortest way; the end value is a quaternion
    SlerpEuler,  // shortest way; the end value is Euler degrees
    Euler,       // Euler degrees interpolated as numbers
    AxisAdd,     // start rotation times the Euler rotation of end × progress
};

struct SequenceItem {
    double at = 0;
    std::uint32_t child = kNoSlot;  // kNoSlot: a callback
    std::function<void()> callback;
};

using Callback = std::shared_ptr<const std::function<void()>>;

inline Value4 Pack(float f) { return {{f, 0, 0, 0}}; }
inline Value4 Pack(const Vector2& v) { return {{v.x, v.y, 0, 0}}; }
inline Value4 Pack(const Vector3& v) { return {{v.x, v.y, v.z, 0}}; }
inline Value4 Pack(const Color& c) { return {{c.r, c.g, c.b, c.a}}; }
inline Value4 Pack(const Quaternion& q) { return {{q.w, q.x, q.y, q.z}}; }

template <class T>
T Unpack(const Value4& v) {
    if constexpr (std::is_same_v<T, float>) return v.v[0];
    else if constexpr (std::is_same_v<T, Vector2>) return Vector2(v.v[0], v.v[1]);
    else if constexpr (std::is_same_v<T, Vector3>) return Vector3(v.v[0], v.v[1], v.v[2]);
    else if constexpr (std::is_same_v<T, Color>) return Color(v.v[0], v.v[1], v.v[2], v.v[3]);
    else return Quaternion(v.v[0], v.v[1], v.v[2], v.v[3]);
}

struct TweenSlot {
    std::uint32_t generation = 0;
    std::uint32_t parent = kNoSlot;  // the sequence it is nested in
    std::uint32_t epoch = 0;
    bool inUse = false;
    bool isSequence = false;
    bool started = false;
    bool complete = false;
    bool playing = true;
    bool killed = false;
    bool fresh = false;  // next walk starts at the very beginning (callbacks at 0 fire)
    bool autoKill = true;
    bool ignoreTimeScale = false;
    bool relative = false;
    bool onTransform = false;
    Interp interp = Interp::Lerp;
    TransformProperty property = TransformProperty::Position;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    int loops = 1;  // -1: forever
    double duration = 0;  // one loop; a sequence's timeline length
    float delay = 0;
    float delayElapsed = 0;
    double elapsed = 0;  // since the delay ended, over all loops

    LoopOwner owner{OwnerToken{}};
    Ref<Object> target;
    Ref<Transform> transform;
    std::string id;

    Accessor access;
    int components = 1;  // for Lerp
    Value4 endValue;     // as given
    Value4 start, end;   // resolved at start
    Vector3 axis{0, 1, 0};
    float angle = 0;  // radians, for Slerp

    std::vector<SequenceItem> items;
    double lastInsert = 0;

    Callback onStart, onUpdate, onComplete, onKill;
};

struct TweenPool {
    std::deque<TweenSlot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::uint32_t> roots;  // in creation order; nested and killed ones leave at compaction
    float timeScale = 1;
    bool updating = false;
    bool dirty = false;
    int callbackDepth = 0;

    std::uint32_t Allocate();
    // The live slot a handle names, or nullptr.
    TweenSlot* Find(std::uint32_t index, std::uint32_t generation);
    std::uint32_t RootOf(std::uint32_t index) const;

    void Update(float deltaTime, float unscaledDeltaTime);
    void Compact();

    // Root operations.
    bool CompleteRoot(std::uint32_t root);
    void KillRoot(std::uint32_t root, bool withCallback);
    void KillWithCompletion(std::uint32_t root, bool complete);
    void Restart(std::uint32_t root);

    bool Alive(const TweenSlot& t) const;
    bool AliveChain(std::uint32_t index) const;
    static double FullDuration(const TweenSlot& t);
    bool IsLiveRoot(const TweenSlot& t) const { return t.inUse && !t.killed && t.parent == kNoSlot; }

private:
    void Step(std::uint32_t root, double dt);
    bool Render(std::uint32_t index, double elapsed, bool fire, std::uint32_t root, std::uint32_t epoch);
    bool RenderSequence(std::uint32_t index, double from, double to, bool fresh, bool fire, std::uint32_t root,
                        std::uint32_t epoch);
    bool Traverse(std::uint32_t index, double from, double to, bool inclusive, bool fire, std::uint32_t root,
                  std::uint32_t epoch);
    bool RewindChildren(std::uint32_t index);
    bool Rewind(std::uint32_t index);
    void Startup(TweenSlot& t);
    void ApplyLeaf(TweenSlot& t, double elapsed);
    Value4 Read(const TweenSlot& t) const;
    void Write(TweenSlot& t, const Value4& value);
    bool Fire(std::uint32_t index, const Callback& callback, std::uint32_t root, std::uint32_t epoch);
    bool Aborted(std::uint32_t root, std::uint32_t epoch) const {
        const TweenSlot& r = slots[root];
        return r.killed || r.epoch != epoch;
    }
    void MarkKilled(std::uint32_t index);
    void Free(std::uint32_t index);
};

}  // namespace engine::detail
