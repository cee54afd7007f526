#pragma once
// The components every cell of a block carries, and the block's touch router. Cutting a cell in
// two along a drawn line gives them their work; the block build sets them up and reads what the
// outline leaves on them.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Properties.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace game {

// A cell's cutting state: whether it is highlighted as selected, and its mesh's distinct corner
// positions (the outline's merged vertices, which the cutting and the assembly test read).
// Enabled on the editable cells exactly while box selection is the tool.
class DrawOnModel : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "DrawOnModel";
    bool selectMode = false;
    std::vector<engine::Vector3> mergedVert;
    static void Describe(engine::Properties<DrawOnModel>& p) { p.Bool("selectMode", &DrawOnModel::selectMode); }
};

// The mesh splitter of an editable cell, with the window of the wood texture that cut faces are
// mapped into (texture coordinates).
class PlaneSplitter : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "PlaneSplitter";
    engine::Vector2 capUvStart{0, 0};
    engine::Vector2 capUvSize{0.05f, 0.05f};
    static void Describe(engine::Properties<PlaneSplitter>& p) {
        p.Vec2("capUvStart", &PlaneSplitter::capUvStart).Vec2("capUvSize", &PlaneSplitter::capUvSize);
    }
};

// The block's touch router: it draws the cut lines with `lineMaterial`, and reads the cutting
// tables from one sample cell (all cells share the canonical cube's corner layout).
class Wood : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "Wood";
    std::shared_ptr<engine::Material> lineMaterial;
    // The sample's mesh, whose vertex order fixes the corner indices of the cut labels; null
    // until a sample was given.
    std::shared_ptr<const engine::Mesh> sampleMesh;

    // False (the tables stay unbuilt) when the sample is missing or shows no mesh.
    bool InitData(const engine::Ref<engine::GameObject>& sample);

    static void Describe(engine::Properties<Wood>& p) { p.Asset("lineMaterial", &Wood::lineMaterial); }
};

}  // namespace game
