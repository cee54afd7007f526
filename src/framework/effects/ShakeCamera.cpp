/*
 * Jitters a transform while shake is above zero, then puts it back. Offsets are taken from the
 * position recorded in OnEnable, not from the last one, so the jitter does not drift.
 */
#include "framework/effects/ShakeCamera.h"

#include "engine/core/GameObject.h"
#include "engine/loop/Time.h"
#include "engine/platform/Random.h"

namespace game {

namespace {

engine::Vector3 InsideUnitSphere(engine::Random& random) {
    for (;;) {
        // Draws from the enclosing cube and rejects points outside the sphere, which keeps the
        // spread even; about half are accepted.
        const engine::Vector3 p(random.Range(-1.f, 1.f), random.Range(-1.f, 1.f), random.Range(-1.f, 1.f));
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

}  // namespace

void ShakeCamera::Awake() {
    if (!camTransform) camTransform = engine::Ref<engine::Transform>(&transform());
}

void ShakeCamera::OnEnable() {
    if (camTransform) originalPos = camTransform->localPosition();
}

void ShakeCamera::Update() {
    if (!camTransform) return;
    if (shake > 0) {
        camTransform->SetLocalPosition(originalPos + InsideUnitSphere(engine::Random::Default()) * shakeAmount);
        displaced_ = true;
        // With a decreaseFactor of 2, a shake of 1 lasts half a second.
        shake -= engine::Time::deltaTime() * decreaseFactor;
        return;
    }
    shake = 0;
    // Restores the position once, so other code can move the transform between shakes.
    if (displaced_) {
        camTransform->SetLocalPosition(originalPos);
        displaced_ = false;
    }
}

}  // namespace game
