/*
 * Runs a particle effect on the processor. UpdateAll steps the enabled systems of a world through
 * Simulate, which first ages and moves the living particles, then emits new ones from the rate and
 * the bursts, cycle by cycle. Play starts the clock and Stop halts it. A system can be playing
 * without emitting: a finished one-shot stays in that state until its last particle dies. All new
 * particles come through Emit, which holds the capacity.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/render/EnabledList.h"

namespace engine {

ParticleSystem::~ParticleSystem() { EnabledList<ParticleSystem>::Of(*this).Remove(this); }

void ParticleSystem::OnEnable() {
    EnabledList<ParticleSystem>::Of(*this).Add(this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    EnabledList<ParticleSystem>::Of(*this).Remove(this);
    Stop(true);
}

// A negative maxParticles counts as 0, so the result is a valid count for Emit and for the
// emission debt.
int ParticleSystem::capacity() const { return std::clamp(maxParticles, 0, kParticleLimit); }

void ParticleSystem::Play() {
    // Calling this again during emission changes nothing. Once a one-shot has stopped emitting it
    // may be restarted, even with old particles still alive.
    if (playing_ && emitting_) return;
    if (maxParticles > kParticleLimit)
        LogWarning(fmt::format("[ParticleSystem.Play] {}: maxParticles {} is above the limit of {}; the limit holds",
                               gameObject().name(), maxParticles, kParticleLimit));
    // A set seed restarts the random sequence on each play, so the effect repeats; with 0 the
    // generator carries on from where it was.
    if (randomSeed != 0) random_.InitState(randomSeed);
    playing_ = true;
    emitting_ = true;
    time_ = 0;
    emitDebt_ = 0;
    // Bursts at time 0 go out at once, so a one-shot effect shows on its first frame.
    for (auto& b : bursts)
        if (b.time <= 0) Emit(b.count);
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    emitting_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    const Transform& t = transform();
    const Vector3 origin = t.position();
    const Quaternion rot = t.rotation();
    // An angle of 0 sends particles straight along local z, and 180 covers the whole sphere. At 60
    // the cosine of the tilt is drawn between 0.5 and 1.
    const float maxTilt = std::clamp(shapeAngle, 0.f, 180.f) * math::kDeg2Rad;
    // What does not fit is dropped, not queued: with 95 alive and a capacity of 100, a count of 10
    // adds 5.
    for (int i = 0, cap = capacity(); i < count && static_cast<int>(particles_.size()) < cap; ++i) {
        // Uniform over the cap of the cone: cos(tilt) uniform between cos(maxTilt) and 1.
        float cosTilt = 1.f - random_.value() * (1.f - std::cos(maxTilt));
        // Rounding could push the difference just below zero, and the square root would then be
        // NaN.
        float sinTilt = std::sqrt(std::max(0.f, 1.f - cosTilt * cosTilt));
        float turn = random_.value() * 6.2831853f;
        Vector3 local(sinTilt * std::cos(turn), sinTilt * std::sin(turn), cosTilt);
        Particle p;
        p.position = origin;
        p.velocity = math::Rotate(rot, local) * startSpeed;
        p.lifetime = std::max(startLifetime, 1e-4f);
        p.size = startSize;
        p.color = startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::Advance(float dt) {
    const Vector3 g(0, -kGravity * gravityModifier, 0);
    for (auto& p : particles_) {
        p.age += dt;
        // The velocity is updated before the position, so the position already uses this step's
        // gravity.
        p.velocity += g * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    if (!playing_ && particles_.empty()) return;
    // Moving comes before emission, so particles born in this step start at age 0 and at the
    // origin.
    Advance(dt);
    if (!playing_) return;
    if (emitting_) {
        const float dur = std::max(duration, 1e-3f);
        float from = time_, to = time_ + dt;
        // Emit per play cycle so bursts fire once per cycle even across a long step.
        while (true) {
            // With a duration of 5, time 4.5 and a step of 1, a looping system first covers 4.5 to
            // 5, then wraps and covers 0 to 0.5. The lower limit on the duration makes each wrap
            // shorten the rest, so the loop ends.
            float segEnd = std::min(to, dur);
            if (emissionEnabled) {
                emitDebt_ += emissionRate * (segEnd - from);
                // Emit never goes past the capacity, so a debt beyond it (a rate no cap could
                // hold) is paid whole, and a negative rate owes nothing: the count always fits.
                int n = 0;
                // Written this way so that a NaN debt is reset as well.
                if (!(emitDebt_ > 0)) {
                    emitDebt_ = 0;
                } else if (emitDebt_ >= static_cast<float>(capacity())) {
                    n = capacity();
                    emitDebt_ = 0;
                } else {
                    // The fraction is carried over: a rate of 10 over 0.25 seconds owes 2.5, emits
                    // 2 and keeps 0.5, so slow rates still emit over short steps.
                    n = static_cast<int>(emitDebt_);
                    emitDebt_ -= static_cast<float>(n);
                }
                Emit(n);
                for (auto& b : bursts)
                    if (b.time > from && b.time <= segEnd) Emit(b.count);
            }
            if (to < dur) {
                time_ = to;
                break;
            }
            if (!loop) {
                time_ = dur;
                emitting_ = false;
                break;
            }
            // The burst window leaves out its start, so bursts at time 0 would be missed after a
            // wrap; they are fired here, as Play does for the first cycle.
            to -= dur;
            from = 0;
            if (emissionEnabled)
                for (auto& b : bursts)
                    if (b.time <= 0) Emit(b.count);
        }
    }
    // The system counts as playing until its last particle is gone, and later calls then return
    // early.
    if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::UpdateAll(World& world, float dt) {
    // The loop walks a snapshot of the list and skips entries that are null.
    for (auto& ps : EnabledList<ParticleSystem>::Of(world).Snapshot())
        if (ps) ps->Simulate(dt);
}

void ParticleSystem::UpdateAll(float dt) {
    if (World* world = World::Current()) UpdateAll(*world, dt);
}

void ParticleSystem::Describe(Properties<ParticleSystem>& p) {
    p.Float("duration", &ParticleSystem::duration)
        .Bool("loop", &ParticleSystem::loop)
        .Bool("playOnAwake", &ParticleSystem::playOnAwake)
        .Float("startLifetime", &ParticleSystem::startLifetime)
        .Float("startSpeed", &ParticleSystem::startSpeed)
        .Float("startSize", &ParticleSystem::startSize)
        .Colour("startColor", &ParticleSystem::startColor)
        .Float("emissionRate", &ParticleSystem::emissionRate)
        .Bool("emissionEnabled", &ParticleSystem::emissionEnabled)
        .Int("maxParticles", &ParticleSystem::maxParticles)
        .Float("shapeAngle", &ParticleSystem::shapeAngle)
        .Float("gravityModifier", &ParticleSystem::gravityModifier)
        .Int("randomSeed", &ParticleSystem::randomSeed)
        .Asset("material", &ParticleSystem::material);
}

}  // namespace engine
