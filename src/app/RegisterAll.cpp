#include "app/RegisterAll.h"

#include "engine/anim/AnimTypes.h"
#include "engine/core/CoreTypes.h"

namespace game {

void RegisterAll(engine::Registry& registry) {
    engine::RegisterCoreTypes(registry);
    engine::RegisterAnimTypes(registry);
}

}  // namespace game
