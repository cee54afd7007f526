#pragma once
// The one tween manager of an app context. It plays every tween once per Update, in creation
// order, on the frame's delta times scaled by its own time scale; a tween that ignores the game's
// time scale plays on the unscaled delta (still times the manager's scale).
//
// Nothing runs inside the call that creates a tween: a tween created now (also from a callback
// during Update) first plays in the next Update, so a 0 s tween completes there. Callbacks may
// create, kill, complete or restart any tween, themselves included; a tween killed during an
// Update is not touched again, and killed tweens are freed at the end of the Update.
//
// The id, target and count queries see top-level tweens and sequences only, not tweens nested in
// a sequence.
#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace engine {

class PlayerLoop;
class Transform;

class TweenManager {
public:
    TweenManager();
    ~TweenManager();  // drops every tween without callbacks; handles read dead afterwards
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The app context's manager (set by the app context, or by a test); nullptr when none.
    static TweenManager* Current();
    static void SetCurrent(TweenManager* manager);

    // deltaTime is the game's scaled delta; unscaledDeltaTime is for tweens that ignore it.
    void Update(float deltaTime, float unscaledDeltaTime);
    // Runs Update in the loop's Update phase from the loop's clock, for as long as both live.
    void AttachTo(PlayerLoop& loop);

    // Value tweens through a getter and a setter, owned by `owner`: the start value is read when
    // the tween starts. Quaternions turn the shortest way.
    Tween To(TweenOwner owner, std::function<float()> getter, std::function<void(float)> setter, float endValue,
             float duration);
    Tween To(TweenOwner owner, std::function<Vector2()> getter, std::function<void(Vector2)> setter,
             const Vector2& endValue, float duration);
    Tween To(TweenOwner owner, std::function<Vector3()> getter, std::function<void(Vector3)> setter,
             const Vector3& endValue, float duration);
    Tween To(TweenOwner owner, std::function<Color()> getter, std::function<void(Color)> setter,
             const Color& endValue, float duration);
    Tween To(TweenOwner owner, std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
             const Quaternion& endValue, float duration);
    // A transform property, owned by and targeting the transform. Positions and scale take a
    // vector; rotations take Euler degrees played as `mode` says, or a quaternion.
    Tween ToTransform(Transform& transform, TransformProperty property, const Vector3& endValue, float duration,
                      RotateMode mode = RotateMode::Fast);
    Tween ToTransform(Transform& transform, TransformProperty property, const Quaternion& endValue, float duration);
    Sequence CreateSequence(TweenOwner owner);

    // Each returns how many tweens it acted on. With complete, a tween jumps to its end values
    // and fires OnComplete before it is killed (OnKill fires in either case).
    int Kill(std::string_view id, bool complete = false);
    int KillByTarget(const Ref<Object>& target, bool complete = false);
    int KillAll(bool complete = false);
    int Complete(std::string_view id);
    int Pause(std::string_view id);
    int Play(std::string_view id);
    // A live, unfinished tween with this id, whether still waiting its delay or paused. A tween
    // whose owner or target has died counts as gone at once.
    bool IsTweening(std::string_view id) const;
    // Live tweens that are neither paused nor complete, those waiting their delay included.
    int TotalPlaying() const;

    void SetTimeScale(float scale);
    float timeScale() const;

private:
    Tween MakeHandle(std::uint32_t index) const;  // an empty handle for kNoSlot

    std::shared_ptr<detail::TweenPool> pool_;
    Object lifetime_;  // owns the loop system added by AttachTo
};

}  // namespace engine
