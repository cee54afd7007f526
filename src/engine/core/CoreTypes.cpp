#include "engine/core/CoreTypes.h"

#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

namespace engine {

void RegisterCoreTypes(Registry& registry) {
    // The pose travels separately in templates and clones, so Transform needs no property table.
    registry.RegisterComponent<Transform>();
}

}  // namespace engine
