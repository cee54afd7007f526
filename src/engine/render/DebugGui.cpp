/*
 * Keeps debug labels and lines in state attached to each world, so what one world asks for does
 * not show in another. Label and Line append to the current world's lists, and Clear empties both;
 * LabelsOf and LinesOf reach the lists of a given world.
 */
#include "engine/render/DebugGui.h"

#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace engine {
namespace {
struct DebugLabels {
    std::vector<DebugGui::LabelRecord> labels;
    std::vector<DebugGui::LineRecord> lines;
};
}  // namespace

std::vector<DebugGui::LabelRecord>& DebugGui::LabelsOf(World& world) { return world.State<DebugLabels>().labels; }

std::vector<DebugGui::LineRecord>& DebugGui::LinesOf(World& world) { return world.State<DebugLabels>().lines; }

void DebugGui::Line(const Vector3& from, const Vector3& to, const Color& color) {
    if (World* world = World::Current()) LinesOf(*world).push_back({{from, to}, color});
}

void DebugGui::Label(const Rect& rect, std::string text) {
    World* world = World::Current();
    if (!world) {
        LogError("[DebugGui.Label] no current world to show the label in");
        return;
    }
    LabelsOf(*world).push_back({rect, std::move(text)});
}

const std::vector<DebugGui::LabelRecord>& DebugGui::labels() {
    // An empty list that outlives the call, since a reference is returned even when there is no
    // current world.
    static const std::vector<LabelRecord> kNone;
    World* world = World::Current();
    return world ? LabelsOf(*world) : kNone;
}

void DebugGui::Clear() {
    if (World* world = World::Current()) {
        LabelsOf(*world).clear();
        LinesOf(*world).clear();
    }
}

}  // namespace engine
