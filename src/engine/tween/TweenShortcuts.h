#pragma once
// The common tweens, made in the current TweenManager (an empty handle, with a log line, when
// there is none). Transform tweens are owned by and target their transform.
#include <functional>

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

class Transform;

Tween DOMove(Transform& transform, const Vector3& to, float duration);
Tween DOLocalMove(Transform& transform, const Vector3& to, float duration);
// By `delta` from wherever the object is when the tween starts.
Tween DOMoveRelative(Transform& transform, const Vector3& delta, float duration);
// Scale is always the local scale.
Tween DOScale(Transform& transform, const Vector3& to, float duration);
Tween DOScale(Transform& transform, float uniform, float duration);
Tween DOLocalScale(Transform& transform, const Vector3& to, float duration);
Tween DORotate(Transform& transform, const Vector3& eulerTarget, float duration, RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(Transform& transform, const Vector3& eulerTarget, float duration,
                    RotateMode mode = RotateMode::Fast);
Tween DORotateQuaternion(Transform& transform, const Quaternion& to, float duration);
Tween DOLocalRotateQuaternion(Transform& transform, const Quaternion& to, float duration);

Tween DOFloat(TweenOwner owner, std::function<float()> getter, std::function<void(float)> setter, float to,
              float duration);
Tween To(TweenOwner owner, std::function<float()> getter, std::function<void(float)> setter, float to,
         float duration);
Tween To(TweenOwner owner, std::function<Vector2()> getter, std::function<void(Vector2)> setter, const Vector2& to,
         float duration);
Tween To(TweenOwner owner, std::function<Vector3()> getter, std::function<void(Vector3)> setter, const Vector3& to,
         float duration);
Tween To(TweenOwner owner, std::function<Color()> getter, std::function<void(Color)> setter, const Color& to,
         float duration);
Tween To(TweenOwner owner, std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
         const Quaternion& to, float duration);

Sequence CreateSequence(TweenOwner owner);

}  // namespace engine
