#include "app/RegisterAll.h"

#include "engine/core/CoreTypes.h"

namespace game {

void RegisterAll(engine::Registry& registry) {
    engine::RegisterCoreTypes(registry);
}

}  // namespace game
