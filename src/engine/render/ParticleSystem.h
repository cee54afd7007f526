#pragma once
// A simple particle effect, simulated on the CPU and drawn as camera-facing squares.
//
// Particles start at the object's world position, fly in a random direction inside a cone of
// `shapeAngle` degrees around the object's forward axis at `startSpeed`, fall with
// `gravityModifier` × 9.81 units/s², keep their start size and colour, and die after
// `startLifetime` seconds. They live in world space: moving the object later does not move them.
//
// A play runs for `duration` seconds (emitting `emissionRate` per second and each burst when its
// time is reached), then starts over when `loop` is set, else stops emitting. States:
//   isPlaying  Play was called and the system has not stopped (Stop, or the end of a play that
//              does not loop and whose particles have all died);
//   isEmitting playing and still inside its duration (always, when looping);
//   isStopped  not playing and no particle left.
// Disabling the component (or deactivating its object) stops it and clears its particles.
// The time step comes from outside: the app context calls ParticleSystem::UpdateAll(world, delta)
// once per frame (the render module cannot see the clock), and tests call Simulate directly.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/platform/Random.h"
#include "engine/render/Material.h"

namespace engine {

class World;

struct ParticleBurst {
    float time = 0;  // seconds into each play
    int count = 0;
};

struct Particle {
    Vector3 position{0, 0, 0};
    Vector3 velocity{0, 0, 0};
    float age = 0;
    float lifetime = 1;
    float size = 1;
    Color color = Color::White();
};

class ParticleSystem : public Component {
public:
    static constexpr std::string_view kTypeName = "ParticleSystem";
    static constexpr float kGravity = 9.81f;
    // No system holds more, whatever maxParticles says: an effect never needs more, and a number
    // from content must not become a huge allocation.
    static constexpr int kParticleLimit = 100000;

    float duration = 5.f;
    bool loop = true;
    bool playOnAwake = true;  // plays each time it is enabled
    float startLifetime = 5.f;
    float startSpeed = 5.f;
    float startSize = 1.f;
    Color startColor = Color::White();
    float emissionRate = 10.f;  // per second
    bool emissionEnabled = true;
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;  // at most kParticleLimit count
    float shapeAngle = 25.f;  // degrees off the forward axis
    float gravityModifier = 0.f;
    int randomSeed = 0;  // 0: a new sequence each play
    std::shared_ptr<Material> material;  // null: unlit white squares

    void Play();
    // Stops emitting; the particles alive live out their lifetime unless `clear`.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    float time() const { return time_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    // Ages, moves and emits over dt seconds (nothing while not playing and empty).
    void Simulate(float dt);
    // Simulates every enabled system on an active object of the world (of World::Current()).
    static void UpdateAll(World& world, float dt);
    static void UpdateAll(float dt);

    static void Describe(Properties<ParticleSystem>& p);

    ~ParticleSystem() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // maxParticles within 0..kParticleLimit.
    int capacity() const;
    void Emit(int count);
    void Advance(float dt);
    bool playing_ = false;
    bool emitting_ = false;
    float time_ = 0;
    float emitDebt_ = 0;  // fractional particles owed by the rate
    std::vector<Particle> particles_;
    Random random_;
};

}  // namespace engine
