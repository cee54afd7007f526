#pragma once
// The UI's own frame pass, run before input is processed (EventSystem) and after the game's
// LateUpdate (each root Canvas): root canvases are fitted to the screen, layout components whose
// inputs changed are marked, and every marked layout is rebuilt. Cheap when nothing changed.
// Each world keeps its own watched components and marked layouts; the overloads without a world
// are of World::Current() (and do nothing without one).
namespace engine {
class World;
}

namespace engine::ui {

class CanvasUpdateRegistry {
public:
    static void PerformUpdate(World& world);
    static void PerformUpdate();
    // Only the rebuilds already marked, without polling (for passes that run right after a full
    // update in the same frame phase).
    static void RebuildMarkedLayouts(World& world);
    static void RebuildMarkedLayouts();
    static bool IsPerformingUpdate(World& world);
    static bool IsPerformingUpdate();
    // Records the polled layout inputs as they are now (after a rebuild, so that the sizes the
    // rebuild itself set do not count as a change).
    static void RememberLayoutSignatures(World& world);
    static void RememberLayoutSignatures();
};

}  // namespace engine::ui
