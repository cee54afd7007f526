// The game's entry point. For now it runs the engine headless: a demo scene of wooden unit cubes
// turned by tweens and a task, for a few seconds of real time, then it exits.
#include <cstdlib>
#include <string_view>

#include <fmt/format.h>

#include "app/RegisterAll.h"
#include "engine/app/AppContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/loop/RealtimeClock.h"
#include "engine/loop/Task.h"
#include "engine/platform/Application.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/text/NumberText.h"

namespace {

constexpr int kBlockSide = 9;
constexpr float kCell = 0.03f;  // one carving cell

engine::Task ReportEverySecond(engine::Ref<engine::GameObject> block) {
    while (block) {
        co_await engine::WaitSeconds(1.f);
        if (!block) co_return;
        engine::Log(fmt::format("[Demo] frame {}, block turned to {:.1f} degrees, {} objects",
                                engine::Time::frameCount(), block->transform().localEulerAngles().y,
                                engine::World::Current()->objectCount()));
    }
}

void BuildDemo(engine::SceneId) {
    auto block = engine::GameObject::Create("Block");
    for (int z = 0; z < kBlockSide; ++z)
        for (int y = 0; y < kBlockSide; ++y)
            for (int x = 0; x < kBlockSide; ++x) {
                int number = 1 + x + kBlockSide * (y + kBlockSide * z);
                auto cube = engine::GameObject::Create(std::to_string(number), &block->transform());
                cube->transform().SetLocalPosition(
                    engine::Vector3(x - 4, y - 4, z - 4) * kCell);
            }
    engine::TweenManager::Current()
        ->ToTransform(block->transform(), engine::TransformProperty::LocalRotation, {0, 360, 0}, 4.f,
                      engine::RotateMode::FastBeyond360)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1);
    engine::StartTask(*block, ReportEverySecond(block));
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 3.0;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string_view(argv[i]) == "--seconds")
            if (auto v = engine::ParseDouble(argv[i + 1])) seconds = *v;

    engine::Registry registry;
    game::RegisterAll(registry);
    engine::Registry::SetCurrent(&registry);
    {
        engine::AppContext context({.registry = &registry});
        engine::Log(fmt::format("[Joinery] version {} on {}", engine::Application::version(),
                                engine::RuntimePlatformName(engine::Application::actualPlatform())));
        context.scenes().RegisterScene("Demo", BuildDemo);
        context.scenes().LoadScene("Demo");
        engine::Time::SetTargetFrameRate(60);
        engine::RealtimeClock clock;
        double elapsed = 0;
        while (elapsed < seconds && !engine::Application::quitRequested()) {
            float dt = clock.Tick();
            elapsed += dt;
            context.Step(dt);
        }
        engine::Log(fmt::format("[Joinery] ran {} frames in {:.2f} s", engine::Time::frameCount(), elapsed));
    }
    engine::Registry::SetCurrent(nullptr);
    return EXIT_SUCCESS;
}
