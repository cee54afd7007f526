/*
 * Hands the animation component types to the registry passed in, one registration each, and keeps
 * no state of its own.
 */
#include "engine/anim/AnimTypes.h"

#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Registry.h"

namespace engine {

void RegisterAnimTypes(Registry& registry) {
    registry.RegisterComponent<Animator>();
    registry.RegisterComponent<ClipPlayer>();
    registry.RegisterComponent<SkeletonAnimation>();
}

}  // namespace engine
