/*
 * Outlines meshes in two ways: initLine runs the Outliner on this object's own mesh and keeps the
 * result as data, while test draws the trimmed outline of the children through a new line object.
 * Start prepares the red unlit material that test hands to the renderer, so test relies on Start
 * having run.
 */
#include "carving/WireFrame.h"

#include <fmt/format.h>

#include "carving/CellComponents.h"
#include "carving/ToolPageMediator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/text/NumberText.h"

namespace game {

// The material is made before the mesh check, so an object without a mesh still has one for test.
void WireFrame::Start() {
    lineMaterial = std::make_shared<engine::Material>(std::string(engine::ShaderKindName(engine::ShaderKind::Unlit)));
    lineMaterial->SetColor(engine::ShaderProperty::kColor, engine::Color(1, 0, 0, 1));
    auto filter = gameObject().GetComponent<engine::MeshFilter>();
    if (!filter || !filter->mesh) return;
    for (const engine::Vector3& v : filter->mesh->vertices())
        engine::Log(fmt::format("{} : {} : {}", engine::FormatFloat(v.x), engine::FormatFloat(v.y), engine::FormatFloat(v.z)));
}

// Both lists are emptied first, so repeated calls do not pile up and a missing mesh leaves them
// empty. Line i fills points 2i and 2i+1: three lines give six points.
void WireFrame::initLine() {
    points.clear();
    lineInfos.clear();
    auto filter = gameObject().GetComponent<engine::MeshFilter>();
    if (!filter || !filter->mesh) return;
    Outliner outliner;
    lineInfos = outliner.GetOutline(filter->mesh->vertices(), filter->mesh->triangles());
    for (const LineInfo& line : lineInfos) {
        points.push_back(line.v1);
        points.push_back(line.v2);
    }
}

void WireFrame::test() {
    GlobalMgr::PieceList children;
    for (int i = 0; i < transform().childCount(); ++i) {
        engine::GameObject& child = transform().GetChild(i)->gameObject();
        // Adding only what is missing keeps a second call from doubling the components.
        if (!child.GetComponent<PlaneSplitter>()) child.AddComponent<PlaneSplitter>();
        if (!child.GetComponent<DrawOnModel>()) child.AddComponent<DrawOnModel>();
        children.emplace_back(&child);
    }
    auto line = engine::GameObject::Create(gameObject().name());
    auto renderer = line->AddComponent<engine::LineRenderer>();
    renderer->width = kLineWidth;
    renderer->material = lineMaterial;
    renderer->SetPoints(ToolPageMediator::LineInsideTrim(children));
}

}  // namespace game
