#include "engine/render/DebugGui.h"

namespace engine {
namespace {
std::vector<DebugGui::LabelRecord>& Store() {
    static std::vector<DebugGui::LabelRecord> labels;
    return labels;
}
}  // namespace

void DebugGui::Label(const Rect& rect, std::string text) { Store().push_back({rect, std::move(text)}); }
const std::vector<DebugGui::LabelRecord>& DebugGui::labels() { return Store(); }
void DebugGui::Clear() { Store().clear(); }

}  // namespace engine
