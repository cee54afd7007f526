#pragma once
// Building object trees outside the world, for the code that makes whole trees at once (cloning,
// template loading). An object made here is in no scene, so nothing on it is called: components
// can be added, fields and references filled, enabled and active flags set, children adopted.
// Attach then places the finished tree, and the "becomes active" row runs over it, so every
// Awake sees the whole tree.
#include <memory>
#include <string>

#include "engine/core/GameObject.h"

namespace engine {

class World;

struct ComponentAccess {
    // A new active object with only its Transform, belonging to `world` but in none of its scenes.
    static std::unique_ptr<GameObject> NewDetached(std::string name, World& world);
    // Makes `child` the last child of `parent`; callbacks run only if the child thereby becomes
    // active in a scene.
    static void Adopt(Transform& parent, std::unique_ptr<GameObject> child);
    // Under `parent`, or a root of the world's active scene without one; empty (with a log line)
    // when there is nowhere to go.
    static Ref<GameObject> Attach(std::unique_ptr<GameObject> tree, Transform* parent);
    static World* WorldOf(const GameObject& go) { return go.world_; }
};

}  // namespace engine
