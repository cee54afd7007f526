#include "framework/effects/TestFPS.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/loop/Time.h"

namespace game {

std::string TestFPS::Label(float fps) {
    // nearbyint rounds in the default mode, to nearest with halves to even.
    return fmt::format("FPS: {}", static_cast<long long>(std::nearbyint(fps)));
}

void TestFPS::Start() {
    timePassed = 0;
    testFPS = gameObject().GetComponent<engine::ui::Text>();
}

void TestFPS::Update() {
    ++m_FrameCount;
    timePassed += engine::Time::deltaTime();
    if (timePassed <= fpsMeasuringDelta) return;
    m_FPS = static_cast<float>(m_FrameCount) / timePassed;
    timePassed = 0;
    m_FrameCount = 0;
    if (testFPS) testFPS->SetText(Label(m_FPS));
}

}  // namespace game
