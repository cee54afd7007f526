#pragma once
// Rebuilds of automatic layout. A change that moves or resizes laid-out rectangles marks the
// rectangle; the rebuild runs once for the topmost layout group above it at the next canvas
// update (CanvasUpdateRegistry), or at once through ForceRebuildLayoutImmediate. The marks are
// kept by the rectangle's world.
#include <cstdint>
#include <vector>

namespace engine {
class Component;
class World;
}

namespace engine::ui {

class RectTransform;

class LayoutRebuilder {
public:
    // Marks the layout that `rect` belongs to: the topmost chain of parents with enabled layout
    // groups above it, or `rect` itself when it controls its own layout. Nothing when neither.
    static void MarkLayoutForRebuild(RectTransform& rect);
    // Runs the four layout passes over `rect` and its subtree now.
    static void ForceRebuildLayoutImmediate(RectTransform& rect);

    // Rebuilds everything marked in the world, shallowest first; rebuilds marked meanwhile run
    // too. Without a world: of World::Current() (nothing without one).
    static void RebuildPending(World& world);
    static void RebuildPending();
    static bool HasPending(World& world);
    static bool HasPending();
};

// A fingerprint of the inputs of a layout component that cannot all announce their changes
// themselves (children added, activated, re-ordered or destroyed; fields written directly).
class LayoutSignature {
public:
    void Clear() { values_.clear(); }
    void Add(float v);
    void Add(int v) { values_.push_back(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
    void Add(bool v) { values_.push_back(v ? 1u : 0u); }
    void Add(const void* p) { values_.push_back(reinterpret_cast<std::uintptr_t>(p)); }
    bool operator==(const LayoutSignature&) const = default;

private:
    std::vector<std::uint64_t> values_;
};

// Layout groups and size fitters: polled at each canvas update, and marked when their inputs
// changed since the last look.
class ILayoutWatch {
public:
    virtual ~ILayoutWatch() = default;
    virtual void ComputeLayoutSignature(LayoutSignature& out) const = 0;

private:
    friend class CanvasUpdateRegistry;
    LayoutSignature lastSignature_;
    bool seen_ = false;
};

// Registration of the polled components (OnEnable / OnDisable).
void WatchLayout(Component& component);
void UnwatchLayout(Component& component);

}  // namespace engine::ui
