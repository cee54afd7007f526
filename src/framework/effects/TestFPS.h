#pragma once
// A frame-rate label: every `fpsMeasuringDelta` seconds it shows "FPS: " and the frames per
// second measured over that time, to the nearest whole number.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/ui/Text.h"

namespace game {

class TestFPS : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "TestFPS";

    float fpsMeasuringDelta = 2.f;

    float timePassed = 0.f;
    int m_FrameCount = 0;
    float m_FPS = 0.f;
    engine::Ref<engine::ui::Text> testFPS;

    // "FPS: " and the rate rounded to the nearest integer, a half to the even neighbour.
    static std::string Label(float fps);

    static void Describe(engine::Properties<TestFPS>& p) { p.Float("fpsMeasuringDelta", &TestFPS::fpsMeasuringDelta); }

protected:
    void Start() override;
    void Update() override;
};

}  // namespace game
