#pragma once
// The components every cell of a block carries, and the block's touch router: a straight stroke
// across one face of a cell, from corner to opposite corner, splits every cell whose centre lies
// on the diagonal plane under it, and names the pieces after their cell and the cut.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Properties.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshSplitter.h"

namespace engine {
class LineRenderer;
}

namespace game {

class DrawOnModel;

// A plane in world space: the points p with dot(normal, p) + distance = 0.
struct CutPlane {
    engine::Vector3 normal{0, 0, 0};
    float distance = 0;
    float SignedDistance(const engine::Vector3& p) const { return glm::dot(normal, p) + distance; }
};

// What the cells share: the cutting tables read from the sample cell, and the one stroke there is
// at a time. One per world.
struct CutStroke {
    // The tables (see Wood::InitData).
    std::vector<int> pvList;
    std::vector<engine::Vector3> pointList;   // corner index -> corner (cell frame)
    std::vector<engine::Vector3> normalList;  // face index -> normal
    std::vector<std::vector<engine::Vector3>> sideList;

    std::vector<engine::Vector3> linePoints;   // [start, drag point], world
    std::vector<engine::Vector3> linePoints2;  // the shown line [start, end], world
    std::vector<engine::Vector3> localPoint;   // [start, end] in the drawn cell's frame
    engine::Vector4 cutPlane{0, 0, 0, 0};      // the positive-side plane (normal, distance)
    bool isDirection = false;
    engine::Vector3 diagonalLine{0, 0, 0};
    engine::Vector3 diagonalVert{0, 0, 0};
    std::array<int, 2> cutSide{-1, -1};
    std::string lineName, lineName2;
    engine::Vector3 cutPlaneNormal{0, 0, 0};
    CutPlane plane;

    // The router's state.
    engine::Ref<engine::Transform> lineCube;
    engine::Ref<DrawOnModel> findCube;
    CutPlane linePlane;
};

// A cell's or piece's cutting state and the stroke's steps. Enabled on the editable cells
// exactly while the line tool is on.
class DrawOnModel : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "DrawOnModel";
    static constexpr float MIN = 3e-4f;

    bool isPositive = false;
    bool selectMode = false;
    bool valid = false;
    std::vector<engine::Vector3> mergedVert;
    engine::Vector3 currNormal{0, 0, 0};

    static CutStroke& Shared();

    // The stroke, as the router calls it (world points).
    void OnPointerDown(const engine::Vector3& hitPoint, const engine::Vector3& hitNormal);
    // `raycastValid`: the event came with a hit object and a raycast source.
    void OnDrag(const engine::Vector3& point, bool raycastValid = true);
    void OnPointerUp();
    void OnEndDrag();
    void EndLine();
    static void ClearLinePoint();

    // Programmatic cuts.
    void CutByIndex(int i1, int i2);
    void StartSplit(const engine::Vector3& a, const engine::Vector3& b);
    void Split(const std::string& label);
    static void CalcAllPositive();
    engine::Vector3 GetPointByIndex(int index) const;

    // Geometry.
    std::array<int, 2> GetSideIndex(const engine::Vector3& normal) const;
    std::vector<engine::Vector3> GetSidePoints(const engine::Vector3& normal) const;
    // The four directed diagonals of a face (side list index): A to C, X to Y, Y to X, C to A.
    static std::vector<std::pair<engine::Vector3, engine::Vector3>> GetDiagonalLine(int face);
    void CalculateCutLineDir();
    static float Angle360(const engine::Vector3& d, const engine::Vector3& diagonal, const engine::Vector3& normal);
    // [lineName, lineName2], or none when the labels cannot be made.
    std::optional<std::pair<std::string, std::string>> CalculateCutPointName() const;
    static bool IsFront(const std::array<int, 2>& side);
    // The label of the diagonal through two corners (cell frame); empty when this object's name
    // already carries it.
    std::string GetLineName(const engine::Vector3& p1, const engine::Vector3& p2) const;
    // The objects whose centres lie on the plane under the segment, and the count list.
    std::pair<std::vector<engine::Ref<engine::GameObject>>, std::vector<float>> GetCountList(
        const engine::Vector3& wp1, const engine::Vector3& wp2, const engine::Vector3& c) const;
    static void EndPointFixed(std::vector<float> countList);
    static void ReviseLine(int k);
    static bool IsEquals(const engine::Vector3& a, const engine::Vector3& b) { return glm::all(glm::lessThan(glm::abs(a - b), engine::Vector3(MIN))); }
    static bool IsContain(const std::vector<engine::Vector3>& list, const engine::Vector3& v);

    // The texture window of the cut faces of an object at grid position z, for a cut list whose
    // first and last objects are at m and n, drawn on a face of normal v; none: leave it.
    static std::optional<engine::CapWindow> CutFaceWindow(const engine::Vector3& v, const engine::Vector3& m,
                                                          const engine::Vector3& n, const engine::Vector3& z);

    static void Describe(engine::Properties<DrawOnModel>& p) { p.Bool("selectMode", &DrawOnModel::selectMode); }

private:
    void SetTextureWindows(const std::vector<engine::Ref<engine::GameObject>>& cutList) const;
};

// The mesh splitter of an editable cell: its hull, the window of the wood texture that cut faces
// are mapped into, and the label of the cut in progress.
class PlaneSplitter : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "PlaneSplitter";
    engine::Vector2 capUvStart{0, 0};
    engine::Vector2 capUvSize{0.05f, 0.05f};
    std::string cutLabel;
    // The mesh the splitter cuts; the object's own mesh until a cut gives it one.
    std::shared_ptr<const engine::Mesh> hull;

    void Cut(const std::string& label, const CutPlane& plane);
    void Split(const std::vector<CutPlane>& planes);
    std::vector<engine::Ref<engine::GameObject>> CreateNewPieces(const std::vector<std::shared_ptr<engine::Mesh>>& hulls);
    // The canonical piece name: the cell number first, then the cut parts in ascending order.
    static std::string AdjustName(std::string_view name);
    // The "_"-separated parts of a cell or piece name, the cell number first ("12_601" gives
    // "12", "601"; an empty part stays).
    static std::vector<std::string_view> NameParts(std::string_view name);

    static void Describe(engine::Properties<PlaneSplitter>& p) {
        p.Vec2("capUvStart", &PlaneSplitter::capUvStart).Vec2("capUvSize", &PlaneSplitter::capUvSize);
    }

private:
    // A split that cannot be made still counts as done, so the page is never left waiting.
    void GiveUp(const std::string& why);
};

// Cuts its object in two by flattening instead of splitting: the object keeps the positive side of
// a plane, a copy beside it the negative side, each with the other side's vertices pressed onto the
// plane (so both keep their vertex count and triangles). Nothing in the game calls it.
class CreateMesh : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "CreateMesh";

    // The plane through three world points, its normal (b - a) x (c - a). Gives the copy, or none
    // (logged) when the object shows no mesh or the points make no plane. Both objects get a
    // random opaque colour of their own.
    engine::Ref<engine::GameObject> Cut(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c);
};

// The block's touch router: it draws the cut line with `lineMaterial`, and reads the cutting
// tables from one sample cell (all cells share the canonical cube's corner layout).
class Wood : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "Wood";
    std::shared_ptr<engine::Material> lineMaterial;
    std::shared_ptr<const engine::Mesh> sampleMesh;
    engine::Ref<engine::LineRenderer> splitline;

    // False (the tables stay unbuilt) when the sample is missing, shows no mesh, or is not a cell
    // of six faces of four corners each.
    bool InitData(const engine::Ref<engine::GameObject>& sample);
    void DestroySplitline();
    // Moves the shown line with the drawn cell.
    void UpdateLine();

    static void Describe(engine::Properties<Wood>& p) { p.Asset("lineMaterial", &Wood::lineMaterial); }

protected:
    void Start() override;
    void Update() override;
};

}  // namespace game
