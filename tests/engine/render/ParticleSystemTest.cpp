/*
 * Drives particle systems by hand with fixed time steps and checks how many particles exist, where
 * they are and which state the system reports. Tests normally take a stopped, silent system from
 * the fixture, set its emission, call Play and then Simulate. Counts follow from rate, bursts,
 * lifetime and cap, so lifetimes are often set long enough that nothing dies during the test.
 */
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "RenderFixture.h"
#include "support/LogCapture.h"

namespace {

using engine::GameObject;
using engine::ParticleSystem;
using engine::Ref;

class ParticleTest : public render_test::RenderFixture {
protected:
    // A system that does not start by itself and emits only what a test asks for.
    Ref<ParticleSystem> Make() {
        auto go = GameObject::Create("Fx");
        auto ps = go->AddComponent<ParticleSystem>();
        // Adding the component starts it playing, so it is stopped and cleared before the rate is
        // set to zero. The fixed seed makes runs repeatable.
        ps->Stop(true);
        ps->emissionRate = 0;
        ps->randomSeed = 7;
        return ps;
    }
};

TEST_F(ParticleTest, PlaysOnEnableAndStopsClearedOnDisable) {
    auto go = GameObject::Create("Fx");
    auto ps = go->AddComponent<ParticleSystem>();
    EXPECT_TRUE(ps->isPlaying());
    ps->Simulate(0.5f);
    EXPECT_EQ(ps->particleCount(), 5);  // 10 per second
    go->SetActive(false);
    EXPECT_TRUE(ps->isStopped());
    go->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->time(), 0.f);
}

TEST_F(ParticleTest, RateAccumulatesFractionsAcrossSteps) {
    auto ps = Make();
    ps->emissionRate = 3;
    ps->Play();
    // Each step is worth 0.3 of a particle. Rounded down step by step that would emit nothing, so
    // the fraction has to be carried over to reach three after one second.
    for (int i = 0; i < 10; ++i) ps->Simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), 3);
}

TEST_F(ParticleTest, BurstsFireOncePerCycleEvenAcrossLongSteps) {
    auto ps = Make();
    ps->duration = 1;
    ps->startLifetime = 100;
    ps->bursts = {{0, 2}, {0.5f, 3}};
    ps->Play();
    EXPECT_EQ(ps->particleCount(), 2);  // the time-0 burst goes out on Play
    ps->Simulate(0.4f);
    EXPECT_EQ(ps->particleCount(), 2);
    ps->Simulate(0.2f);
    EXPECT_EQ(ps->particleCount(), 5);
    // 2.5 s more: the rest of this cycle, two whole cycles (both bursts each) and the first
    // tenth of the next (its time-0 burst only).
    ps->Simulate(2.5f);
    EXPECT_EQ(ps->particleCount(), 5 + 2 * (2 + 3) + 2);
    // The steps add up to 3.1 s, and the clock wraps at the duration of 1 s, leaving 0.1.
    EXPECT_NEAR(ps->time(), 0.1f, 1e-4f);
}

TEST_F(ParticleTest, OneShotEndsStoppedOnceItsParticlesDie) {
    auto ps = Make();
    ps->loop = false;
    ps->duration = 1;
    ps->startLifetime = 0.5f;
    ps->bursts = {{0.25f, 4}};
    ps->Play();
    ps->Simulate(0.3f);
    EXPECT_EQ(ps->particleCount(), 4);
    // At 0.3 s the burst at 0.25 s has gone out, but the duration of 1 s is not over, so the
    // system still counts as emitting.
    EXPECT_TRUE(ps->isEmitting());
    ps->Simulate(0.8f);  // duration over; the burst's particles died at 0.75 s
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleTest, StopLetsParticlesLiveOutUnlessCleared) {
    auto ps = Make();
    ps->startLifetime = 1;
    ps->bursts = {{0, 3}};
    ps->Play();
    // Without the clear argument Stop ends emission but keeps the three particles sent out by
    // Play. The system becomes stopped inside Simulate, once 1.1 s have passed and the last of
    // them has died.
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isStopped());  // particles still alive
    ps->Simulate(0.5f);
    EXPECT_EQ(ps->particleCount(), 3);
    ps->Simulate(0.6f);
    EXPECT_TRUE(ps->isStopped());
    ps->Play();
    ps->Stop(true);
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleTest, ParticlesMoveInsideTheConeAndFall) {
    auto ps = Make();
    ps->transform().SetPosition({1, 2, 3});
    ps->transform().SetEulerAngles({-90, 0, 0});  // forward turned to point up
    ps->shapeAngle = 10;
    ps->startSpeed = 2;
    ps->startLifetime = 10;
    ps->gravityModifier = 0;
    ps->bursts = {{0, 50}};
    ps->Play();
    // The burst goes out on Play and no time has passed, so the positions can be compared exactly.
    for (auto& p : ps->particles()) EXPECT_EQ(p.position, engine::Vector3(1, 2, 3));
    ps->Simulate(1.f);
    for (auto& p : ps->particles()) {
        engine::Vector3 d = p.position - engine::Vector3(1, 2, 3);
        EXPECT_NEAR(glm::length(d), 2.f, 1e-4f);
        // The distance is 2, so y / 2 is the cosine of the angle from straight up; it must not
        // fall below cos 10 degrees, about 0.985.
        EXPECT_GE(d.y / 2.f, std::cos(10 * engine::math::kDeg2Rad) - 1e-4f);  // within 10 degrees of up
    }
    // Changed while the particles are in flight: gravity is applied as they are stepped, not fixed
    // at birth.
    ps->gravityModifier = 1;
    auto before = ps->particles()[0].velocity.y;
    ps->Simulate(0.5f);
    EXPECT_NEAR(ps->particles()[0].velocity.y, before - 0.5f * ParticleSystem::kGravity, 1e-3f);
}

TEST_F(ParticleTest, MaxParticlesCapsEmission) {
    auto ps = Make();
    ps->maxParticles = 5;
    ps->startLifetime = 100;
    ps->bursts = {{0, 20}};
    ps->Play();
    EXPECT_EQ(ps->particleCount(), 5);
}

// A rate or a cap from content may be anything a float or an int holds: what is emitted stays
// within the cap and the limit, and a negative rate leaves no debt behind.
TEST_F(ParticleTest, ExtremeRatesAndCapsStayWithinBounds) {
    struct Case {
        const char* name;
        float rate;
        int cap;
        int expected;
    };
    const Case cases[] = {
        {"a rate no cap could hold fills the cap", 1e30f, 50, 50},
        {"a negative rate emits nothing", -1e30f, 50, 0},
        {"a cap above the limit holds the limit", 1e9f, std::numeric_limits<int>::max(), ParticleSystem::kParticleLimit},
        {"a cap below zero holds nothing", 1e30f, -5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ps = Make();
        ps->emissionRate = c.rate;
        ps->maxParticles = c.cap;
        ps->startLifetime = 100;
        // Optional because the warning is expected for just one case; the guard is set up before
        // Play so that it covers both Play and the steps.
        std::optional<testing_support::ExpectLog> warned;
        if (c.cap > ParticleSystem::kParticleLimit) warned.emplace(engine::LogLevel::Warning, "above the limit");
        ps->Play();
        ps->Simulate(0.1f);
        ps->Simulate(0.1f);
        EXPECT_EQ(ps->particleCount(), c.expected);
    }

    // Had the negative rate been added to the carried fraction, the later 10 per second could not
    // make up for it. Exactly ten after one second shows that the carry was left alone.
    auto ps = Make();
    ps->emissionRate = -1e30f;
    ps->startLifetime = 100;
    ps->Play();
    ps->Simulate(0.1f);
    ps->emissionRate = 10;
    ps->Simulate(0.5f);
    ps->Simulate(0.5f);
    EXPECT_EQ(ps->particleCount(), 10);
}

TEST_F(ParticleTest, SameSeedSameParticles) {
    auto a = Make(), b = Make();
    for (auto& ps : {a, b}) {
        ps->bursts = {{0, 10}};
        ps->Play();
        ps->Simulate(0.1f);
    }
    // Compared exactly, since equal seeds and equal steps must give the same numbers, not merely
    // close ones.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a->particles()[static_cast<std::size_t>(i)].position, b->particles()[static_cast<std::size_t>(i)].position);
}

TEST_F(ParticleTest, UpdateAllStepsEnabledSystemsOnly) {
    auto on = Make(), off = Make();
    for (auto& ps : {on, off}) {
        ps->emissionRate = 10;
        ps->Play();
    }
    // The two systems are set up and started alike and differ only in this flag, so the zero count
    // below comes from it.
    off->SetEnabled(false);
    ParticleSystem::UpdateAll(1.f);
    EXPECT_EQ(on->particleCount(), 10);
    EXPECT_EQ(off->particleCount(), 0);
}

}  // namespace
