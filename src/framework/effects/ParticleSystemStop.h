#pragma once
// Ends a looping effect gracefully (bound to a scene event): emission and looping are switched
// off on every particle system under the object, the particles in flight live out their time,
// and the object is destroyed once all systems have stopped.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/loop/Task.h"

namespace game {

class ParticleSystemStop : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "ParticleSystemStop";

    // Starts the check at the end of this frame; it repeats once a frame until everything has
    // stopped.
    void Stop();

private:
    static engine::Task StopAtEndOfFrame(engine::Ref<ParticleSystemStop> self);
    // Emission and looping off everywhere; true when every system has stopped.
    bool SwitchOffAndCheck();
};

}  // namespace game
