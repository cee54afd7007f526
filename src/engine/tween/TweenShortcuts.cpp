/*
 * Forwards the free tween functions to whichever TweenManager is current at the moment of the
 * call; nothing is cached between calls. Transform tweens pass through the OnTransform overloads
 * and getter/setter tweens through the Value template, and both get the manager from Manager.
 * CreateSequence asks Manager directly. The public functions only choose the property, the value
 * type and the name to log.
 */
#include "engine/tween/TweenShortcuts.h"

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace {

// `function` is the public name the caller used, so a failed DOMove logs "[DOMove] no TweenManager
// is current; nothing is tweened". The result can be null, and each caller tests it before use.
TweenManager* Manager(const char* function) {
    TweenManager* manager = TweenManager::Current();
    if (!manager) Logf(LogLevel::Error, "[{}] no TweenManager is current; nothing is tweened", function);
    return manager;
}

// The meaning of `to` depends on the property: a position, a scale or Euler angles. Only the two
// Euler rotation functions pass a mode; moves and scales leave it at Fast.
Tween OnTransform(const char* function, Transform& transform, TransformProperty property, const Vector3& to,
                  float duration, RotateMode mode = RotateMode::Fast) {
    TweenManager* m = Manager(function);
    return m ? m->ToTransform(transform, property, to, duration, mode) : Tween();
}

Tween OnTransform(const char* function, Transform& transform, TransformProperty property, const Quaternion& to,
                  float duration) {
    TweenManager* m = Manager(function);
    return m ? m->ToTransform(transform, property, to, duration) : Tween();
}

// The owner and both functions arrive by value and are moved into the manager. Without a manager
// they are simply destroyed on return, along with whatever they captured.
template <class T>
Tween Value(const char* function, TweenOwner owner, std::function<T()> getter, std::function<void(T)> setter,
            const T& to, float duration) {
    TweenManager* m = Manager(function);
    return m ? m->To(std::move(owner), std::move(getter), std::move(setter), to, duration) : Tween();
}

}  // namespace

Tween DOMove(Transform& transform, const Vector3& to, float duration) {
    return OnTransform("DOMove", transform, TransformProperty::Position, to, duration);
}

Tween DOLocalMove(Transform& transform, const Vector3& to, float duration) {
    return OnTransform("DOLocalMove", transform, TransformProperty::LocalPosition, to, duration);
}

// The end value is resolved when the tween starts, so the relative flag can still be set on the
// handle after creation. An object at x = 3 by then, with a delta of 2, ends at x = 5. Without a
// manager, SetRelative is called on an empty handle.
Tween DOMoveRelative(Transform& transform, const Vector3& delta, float duration) {
    return OnTransform("DOMoveRelative", transform, TransformProperty::Position, delta, duration).SetRelative();
}

Tween DOScale(Transform& transform, const Vector3& to, float duration) {
    return OnTransform("DOScale", transform, TransformProperty::LocalScale, to, duration);
}

// One number fills all three axes: 2 becomes (2, 2, 2).
Tween DOScale(Transform& transform, float uniform, float duration) {
    return OnTransform("DOScale", transform, TransformProperty::LocalScale, Vector3(uniform), duration);
}

// Drives the same property as the Vector3 DOScale; only the logged name differs.
Tween DOLocalScale(Transform& transform, const Vector3& to, float duration) {
    return OnTransform("DOLocalScale", transform, TransformProperty::LocalScale, to, duration);
}

Tween DORotate(Transform& transform, const Vector3& eulerTarget, float duration, RotateMode mode) {
    return OnTransform("DORotate", transform, TransformProperty::Rotation, eulerTarget, duration, mode);
}

Tween DOLocalRotate(Transform& transform, const Vector3& eulerTarget, float duration, RotateMode mode) {
    return OnTransform("DOLocalRotate", transform, TransformProperty::LocalRotation, eulerTarget, duration, mode);
}

// The Quaternion argument selects the OnTransform overload that takes no rotate mode.
Tween DORotateQuaternion(Transform& transform, const Quaternion& to, float duration) {
    return OnTransform("DORotateQuaternion", transform, TransformProperty::Rotation, to, duration);
}

Tween DOLocalRotateQuaternion(Transform& transform, const Quaternion& to, float duration) {
    return OnTransform("DOLocalRotateQuaternion", transform, TransformProperty::LocalRotation, to, duration);
}

// Same path as the float To, under its own name in the log.
Tween DOFloat(TweenOwner owner, std::function<float()> getter, std::function<void(float)> setter, float to,
              float duration) {
    return Value<float>("DOFloat", std::move(owner), std::move(getter), std::move(setter), to, duration);
}

Tween To(TweenOwner owner, std::function<float()> getter, std::function<void(float)> setter, float to,
         float duration) {
    return Value<float>("To", std::move(owner), std::move(getter), std::move(setter), to, duration);
}

Tween To(TweenOwner owner, std::function<Vector2()> getter, std::function<void(Vector2)> setter, const Vector2& to,
         float duration) {
    return Value<Vector2>("To", std::move(owner), std::move(getter), std::move(setter), to, duration);
}

Tween To(TweenOwner owner, std::function<Vector3()> getter, std::function<void(Vector3)> setter, const Vector3& to,
         float duration) {
    return Value<Vector3>("To", std::move(owner), std::move(getter), std::move(setter), to, duration);
}

Tween To(TweenOwner owner, std::function<Color()> getter, std::function<void(Color)> setter, const Color& to,
         float duration) {
    return Value<Color>("To", std::move(owner), std::move(getter), std::move(setter), to, duration);
}

Tween To(TweenOwner owner, std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
         const Quaternion& to, float duration) {
    return Value<Quaternion>("To", std::move(owner), std::move(getter), std::move(setter), to, duration);
}

Sequence CreateSequence(TweenOwner owner) {
    TweenManager* m = Manager("CreateSequence");
    return m ? m->CreateSequence(std::move(owner)) : Sequence();
}

}  // namespace engine
