/*
 * Applies the global settings first and starts the screen framework last, so whatever StartUp sets
 * going runs with the frame rate, logging and random seed already in place. A manager that is
 * absent is passed over.
 */
#include "framework/startup/SetupMvc.h"

#include <cstdint>

#include "engine/log/Log.h"
#include "engine/loop/Time.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"
#include "engine/ui/Screen.h"
#include "framework/screens/AppFacade.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/LoadMgr.h"

namespace game {

void SetupMvc::Awake() {
    SetupGlobalSetting();
    if (auto* facade = AppFacade::GetInstance()) facade->StartUp();
}

void SetupMvc::SetupGlobalSetting() {
    engine::Time::SetTargetFrameRate(kTargetFrameRate);
    engine::Logger::Instance().SetEnabled(true);
    if (auto* load = LoadMgr::Instance()) load->SetupUI();
    // The low 32 bits of the local time's ticks, as an int seed.
    const auto ticks = static_cast<std::uint64_t>(engine::Clock::NowTicks());
    engine::Random::Default().InitState(static_cast<int>(static_cast<std::uint32_t>(ticks)));
    // Reads the screen size once, at this moment; nothing here follows a later change of it.
    if (auto* global = GlobalMgr::Instance())
        global->NativResolution = {engine::ui::Screen::width(), engine::ui::Screen::height()};
}

}  // namespace game
