#pragma once
namespace engine {
class Registry;
// Registers Animator, ClipPlayer and SkeletonAnimation.
void RegisterAnimTypes(Registry& registry);
}  // namespace engine
