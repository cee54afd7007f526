/*
 * Turns a line drawn across a block of cells into a flat cut through a row of them. Wood builds
 * face and corner tables from a sample cube, then feeds the pointer to the DrawOnModel under it,
 * which snaps the line to a face diagonal and picks the cells to cut. A PlaneSplitter replaces its
 * cell with pieces and announces them. Stroke and tables live in one CutStroke shared by all
 * cells, so Wood::InitData must fill the tables before a stroke is accepted. GlobalMgr holds the
 * grid list and the count of outstanding splits. CreateMesh stands apart and halves one object by
 * three points.
 */
#include "carving/CellComponents.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "carving/CarvingNames.h"
#include "carving/ToolProxy.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/mvc/Facade.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Random.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Raycast.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/util/MethodExtendValue.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

Vector3 Round(const Vector3& v, int digits) { return MethodExtend::FixedVector3(v, digits); }
Vector3 RoundWhole(const Vector3& v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }
// A vector no longer than 1e-5 gives the zero vector instead of a division by almost nothing.
// CreateMesh::Cut relies on this to recognise three points that span no plane.
Vector3 Unit(const Vector3& v) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : Vector3(0, 0, 0);
}

void Send(std::string_view name, engine::Value body = {}) {
    if (auto* facade = engine::mvc::Facade::Current()) facade->SendNotification(name, std::move(body));
}

// One split less outstanding; the last one ends the cut.
void CountDownSplit() {
    auto* global = GlobalMgr::Instance();
    if (!global) return;
    // The test is for exactly zero, so the count must be set before the first split of a cut. One
    // call too many takes it to -1 and sends nothing.
    --global->unSplitNum;
    if (global->unSplitNum == 0) Send(kOnSplitOverNotification);
}

// The page proxy's grid positions: the official page's, or the player-level page's.
const CarvingProxy* PageProxy() {
    // The official page's proxy wins if both are registered. The pointer returned owns nothing, so
    // use it at once and do not store it.
    auto* facade = engine::mvc::Facade::Current();
    if (!facade) return nullptr;
    for (std::string_view name : {kToolProxyName, kCustomProxyName})
        if (facade->HasProxy(name))
            if (auto proxy = std::dynamic_pointer_cast<CarvingProxy>(facade->RetrieveProxy(name))) return proxy.get();
    return nullptr;
}

std::shared_ptr<const engine::Mesh> MeshOf(const GameObject& go) {
    auto filter = go.GetComponent<engine::MeshFilter>();
    return filter ? filter->mesh : nullptr;
}

// Gives a single character, so it holds for 0 to 9 only; the corner indices it is used for run
// from 0 to 7.
char Digit(int i) { return static_cast<char>('0' + i); }

}  // namespace

// DrawOnModel --------------------------------------------------------------------------------------

CutStroke& DrawOnModel::Shared() { return engine::World::Current()->State<CutStroke>(); }

bool DrawOnModel::IsContain(const std::vector<Vector3>& list, const Vector3& v) {
    return std::any_of(list.begin(), list.end(), [&](const Vector3& p) { return IsEquals(p, v); });
}

// Drops the points, names and direction, but leaves cutPlane, cutSide and the tables as they are;
// OnPointerDown resets the first two itself. With linePoints2 empty, Wood::UpdateLine has no line
// left to show.
void DrawOnModel::ClearLinePoint() {
    CutStroke& s = Shared();
    s.linePoints.clear();
    s.linePoints2.clear();
    s.localPoint.clear();
    s.lineName.clear();
    s.lineName2.clear();
    s.lineCube = {};
    s.isDirection = false;
}

// Element 0 is the face with this normal and element 1 the face opposite, each -1 if the table has
// none. With (0,1,0) and (0,-1,0) as the first two normals, a hit on the lower face gives {1, 0}.
std::array<int, 2> DrawOnModel::GetSideIndex(const Vector3& normal) const {
    const CutStroke& s = Shared();
    std::array<int, 2> side{-1, -1};
    for (int i = 0; i < static_cast<int>(s.normalList.size()) && (side[0] < 0 || side[1] < 0); ++i) {
        if (IsEquals(s.normalList[static_cast<std::size_t>(i)], normal)) side[0] = i;
        else if (IsEquals(s.normalList[static_cast<std::size_t>(i)], -normal)) side[1] = i;
    }
    return side;
}

// Collects the corners of the original cube that this cell's own mesh still has on one face, each
// once. A face cut along its diagonal has only three of them left, which is how OnPointerDown
// tells a whole face from a cut one. A mesh without one normal per vertex gives an empty list.
std::vector<Vector3> DrawOnModel::GetSidePoints(const Vector3& normal) const {
    const CutStroke& s = Shared();
    std::vector<Vector3> points;
    auto mesh = MeshOf(gameObject());
    if (!mesh || mesh->normals().size() != mesh->vertices().size()) return points;
    auto corner = [&](float c) {
        // Coordinates are compared as whole thousandths without sign, as Wood::InitData stored
        // them: 0.05 and -0.05 both become 50.
        const int m = static_cast<int>(std::abs(std::round(c * 1000.f)));
        return std::find(s.pvList.begin(), s.pvList.end(), m) != s.pvList.end();
    };
    for (std::size_t i = 0; i < mesh->vertices().size(); ++i) {
        const Vector3& v = mesh->vertices()[i];
        if (!IsEquals(mesh->normals()[i], normal) || !corner(v.x) || !corner(v.y) || !corner(v.z)) continue;
        if (!IsContain(points, v)) points.push_back(v);
    }
    return points;
}

void DrawOnModel::OnPointerDown(const Vector3& hitPoint, const Vector3& hitNormal) {
    CutStroke& s = Shared();
    if (auto* global = GlobalMgr::Instance()) global->isUpdateLine = true;
    Send(kSetMakegroupStateNotification, engine::Value(false));
    ClearLinePoint();
    valid = false;
    s.cutPlane = {0, 0, 0, 0};
    // Rounding to whole numbers removes small errors from the transform. On a cube with
    // axis-aligned faces, a slanted cut face such as (0.7, 0.7, 0) becomes (1, 1, 0), which
    // matches no entry of the table, so no stroke can start on it.
    currNormal = RoundWhole(transform().InverseTransformDirection(hitNormal));
    s.cutSide = GetSideIndex(currNormal);
    // A refused press leaves valid false and the point lists empty: OnDrag then ignores the
    // movement, and EndLine clears up without cutting.
    if (s.cutSide[0] < 0 || GetSidePoints(currNormal).size() != 4) return;
    s.lineCube = Ref<engine::Transform>(transform());
    valid = true;
    s.localPoint = {Round(transform().InverseTransformPoint(hitPoint), 3)};
    s.linePoints = {Round(hitPoint, 4)};
    s.linePoints2 = {Round(hitPoint, 4)};
}

// Finds which corner lies opposite side[0] and returns both diagonals, each in both directions, so
// that the direction of the stroke can be matched as well. The test is that the diagonals of a
// square are perpendicular: for a neighbouring corner the two lines compared are parallel sides
// instead. It therefore holds for square faces only; a missing face or one with fewer than four
// corners gives an empty list.
std::vector<std::pair<Vector3, Vector3>> DrawOnModel::GetDiagonalLine(int face) {
    const CutStroke& s = Shared();
    if (face < 0 || static_cast<std::size_t>(face) >= s.sideList.size() || s.sideList[static_cast<std::size_t>(face)].size() < 4) return {};
    const auto& side = s.sideList[static_cast<std::size_t>(face)];
    const Vector3 a = side[0];
    const Vector3 b[3] = {side[1], side[2], side[3]};
    for (int candidate : {1, 2, 0}) {
        const Vector3 c = b[candidate];
        const Vector3 x = b[(candidate + 1) % 3], y = b[(candidate + 2) % 3];
        if (std::abs(glm::dot(Unit(a - c), Unit(y - x))) < 0.001f) return {{a, c}, {x, y}, {y, x}, {c, a}};
    }
    return {};
}

// The angle in degrees between the drawn direction and a diagonal. A diagonal square to the
// normal, as those of the pressed face are, gives the plain angle from 0 to 180; one leaning more
// than 90 degrees away from the normal gives 360 minus it. The clamp keeps rounding errors out of
// acos, which has no result beyond -1 and 1.
float DrawOnModel::Angle360(const Vector3& d, const Vector3& diagonal, const Vector3& normal) {
    auto angle = [](const Vector3& p, const Vector3& q) {
        const float lengths = glm::length(p) * glm::length(q);
        if (lengths < 1e-15f) return 0.f;
        return glm::degrees(std::acos(std::clamp(glm::dot(p, q) / lengths, -1.f, 1.f)));
    };
    const float a = angle(d, diagonal);
    return angle(diagonal, normal) > 90.f ? 360.f - a : a;
}

// Fixes the stroke to the directed diagonal nearest to the drawn direction and moves its start to
// that diagonal's first corner. Drawn towards (1, 0.2), the diagonal (1, 1) is about 34 degrees
// off and (1, -1) about 56, so (1, 1) wins. Needs two entries in localPoint. If the face has no
// diagonals, isDirection stays false and OnDrag tries again on the next move.
void DrawOnModel::CalculateCutLineDir() {
    CutStroke& s = Shared();
    const Vector3 d = s.localPoint[1] - s.localPoint[0];
    const auto diagonals = GetDiagonalLine(s.cutSide[0]);
    if (diagonals.empty()) return;
    std::size_t best = 0;
    float bestAngle = 1e9f;
    for (std::size_t i = 0; i < diagonals.size(); ++i) {
        const float a = Angle360(d, diagonals[i].second - diagonals[i].first, currNormal);
        if (a < bestAngle) bestAngle = a, best = i;
    }
    const auto [start, end] = diagonals[best];
    s.localPoint[0] = start;
    const Vector3 worldStart = Round(transform().TransformPoint(start), 4);
    s.linePoints[0] = worldStart;
    if (s.linePoints2.empty()) s.linePoints2.push_back(worldStart);
    else s.linePoints2[0] = worldStart;
    s.isDirection = true;
    s.diagonalVert = end;
    s.diagonalLine = Unit(Round(transform().TransformPoint(end), 4) - worldStart);
}

// Works in two phases. Until the direction is known the line follows the pointer freely; once the
// pointer has moved more than 0.015 from the start, the direction is fixed, and from then on the
// end point slides along that diagonal only.
void DrawOnModel::OnDrag(const Vector3& point, bool raycastValid) {
    CutStroke& s = Shared();
    if (!valid || !raycastValid || s.linePoints.empty()) return;
    s.linePoints.resize(2);
    s.linePoints[1] = point;
    auto follow = [&](const Vector3& p) {
        const Vector3 q = Round(transform().InverseTransformPoint(p), 3);
        // After the line was cleared by a drag in the wrong direction, the first good move puts
        // back only the start and the next one adds the end, so the line shows again on the second
        // move.
        if (s.linePoints2.empty()) {
            s.linePoints2.push_back(s.linePoints[0]);
        } else {
            s.linePoints2.resize(2);
            s.linePoints2[1] = p;
            s.localPoint.resize(2);
            s.localPoint[1] = q;
        }
    };
    if (!s.isDirection) {
        const float e = glm::length(s.linePoints[1] - s.linePoints[0]);
        // localPoint gets its second entry from follow alone, so the first move of a stroke cannot
        // fix the direction, however long it is. CalculateCutLineDir would otherwise read an entry
        // that does not exist.
        if (!(e > 0.015f && s.localPoint.size() == 2)) {
            follow(point);
            return;
        }
        CalculateCutLineDir();
        if (!s.isDirection) return;
    }
    const Vector3 u = Unit(s.linePoints[1] - s.linePoints[0]);
    // 0.4 allows about 66 degrees between pointer and diagonal. Beyond that the shown line is
    // emptied, and letting go in that state makes EndLine give up without a cut.
    if (glm::dot(u, s.diagonalLine) > 0.4f) {
        // Projects the pointer onto the diagonal: an offset of (3, 1) along the direction (0.707,
        // 0.707) has a length of about 2.83 there, so the end point is offset by (2, 2).
        s.linePoints[1] = Round(s.linePoints[0] + glm::dot(s.linePoints[1] - s.linePoints[0], s.diagonalLine) * s.diagonalLine, 4);
        follow(s.linePoints[1]);
    } else {
        s.linePoints2.clear();
    }
}

void DrawOnModel::OnPointerUp() { OnEndDrag(); }

void DrawOnModel::OnEndDrag() {
    Send(kSetMakegroupStateNotification, engine::Value(true));
    EndLine();
}

// Looks at the first axis on which the two opposite normals differ and says whether the pressed
// face is the one on its positive side. For (0,1,0) against (0,-1,0) that is y, and the answer is
// true. Both faces of a pair thus agree on which of them is the front, and CalculateCutPointName
// needs that to give one cut the same label from either side.
bool DrawOnModel::IsFront(const std::array<int, 2>& side) {
    const CutStroke& s = Shared();
    if (side[0] < 0 || side[1] < 0) return false;
    const Vector3 a = s.normalList[static_cast<std::size_t>(side[0])], b = s.normalList[static_cast<std::size_t>(side[1])];
    for (int i = 0; i < 3; ++i)
        if (a[i] != b[i]) return a[i] > 0;
    return false;
}

// Names a cut by the indices of its two corners, the larger first: corners 3 and 6 give "63" in
// either order. For two different corners the label cannot start with 0, so it survives being read
// as a number in PlaneSplitter::AdjustName. A corner not in the table counts as 0. An empty result
// means that the cell's name already has this label after a bar, so it was cut there before.
std::string DrawOnModel::GetLineName(const Vector3& p1, const Vector3& p2) const {
    const CutStroke& s = Shared();
    int i = -1, j = -1;
    for (int k = 0; k < static_cast<int>(s.pointList.size()) && k < 8 && (i < 0 || j < 0); ++k) {
        if (i < 0 && IsEquals(s.pointList[static_cast<std::size_t>(k)], p1)) i = k;
        else if (j < 0 && IsEquals(s.pointList[static_cast<std::size_t>(k)], p2)) j = k;
    }
    i = std::max(i, 0), j = std::max(j, 0);
    const std::string label{Digit(std::max(i, j)), Digit(std::min(i, j))};
    const std::string& name = gameObject().name();
    for (std::size_t bar = name.find('_'); bar != std::string::npos; bar = name.find('_', bar + 1))
        if (name.compare(bar + 1, 2, label) == 0) return {};
    return label;
}

// Labels the cut by its corners on the front face, and in second the other diagonal of that face.
// A stroke on the back face is carried through the cell to the front first, so both sides give the
// same label. GetLineName may return an empty string for either one.
std::optional<std::pair<std::string, std::string>> DrawOnModel::CalculateCutPointName() const {
    const CutStroke& s = Shared();
    if (s.cutSide[0] < 0 || s.cutSide[1] < 0 || s.localPoint.empty()) return std::nullopt;
    const bool front = IsFront(s.cutSide);
    const int frontFace = front ? s.cutSide[0] : s.cutSide[1];
    const auto& side = s.sideList[static_cast<std::size_t>(frontFace)];
    Vector3 p1 = s.localPoint[0], p2 = s.diagonalVert;
    if (!front) {
        // The plane through both stroke corners and the cell's local origin. In a cube with
        // corners at plus and minus 1, a stroke from (-1,-1,-1) to (1,1,-1) gives the plane x = y,
        // and the front face z = 1 has (-1,-1,1) and (1,1,1) on it.
        const Vector3 m = Unit(glm::cross(s.localPoint[0], s.diagonalVert));
        std::vector<Vector3> found;
        for (const Vector3& v : side)
            if (found.size() < 2 && MethodExtend::Round(glm::dot(m, v - s.localPoint[0]), 3) == 0) found.push_back(v);
        if (found.size() < 2) return std::nullopt;
        p1 = found[0], p2 = found[1];
    }
    std::vector<Vector3> others;
    for (const Vector3& v : side)
        if (!IsEquals(v, p1) && !IsEquals(v, p2) && !IsContain(others, v)) others.push_back(v);
    std::string second = others.size() >= 2 ? GetLineName(others[0], others[1]) : std::string();
    return std::make_pair(GetLineName(p1, p2), std::move(second));
}

// Returns the cells to cut and, for those right along the drawn line, their distances from the
// drawn cell. A cell is cut if its centre lies on the plane through the stroke and the drawn
// cell's centre c, and falls between the two stroke ends. The second list only serves to place the
// end of the visible line.
std::pair<std::vector<Ref<GameObject>>, std::vector<float>> DrawOnModel::GetCountList(const Vector3& wp1, const Vector3& wp2,
                                                                                        const Vector3& c) const {
    const CutStroke& s = Shared();
    std::vector<Ref<GameObject>> cutList;
    std::vector<float> countList;
    auto* global = GlobalMgr::Instance();
    if (!global) return {};
    const Vector3 d = Unit(wp2 - wp1);
    const float l2 = glm::dot(wp2 - wp1, wp2 - wp1);
    const Vector3 n = Unit(glm::cross(wp1 - c, wp2 - c));
    const Vector3 drawnLocal = s.lineCube ? Round(s.lineCube->localPosition(), 4) : Vector3(0, 0, 0);
    const GlobalMgr::PieceList grid = global->gridList();
    for (const Ref<GameObject>& object : grid) {
        if (!object) continue;
        const std::string& name = object->name();
        // Cells already cut along this diagonal or the other one of the front face are left out.
        if (name.find("_" + s.lineName) != std::string::npos || name.find("_" + s.lineName2) != std::string::npos) continue;
        const Vector3 o = Round(object->transform().position(), 4);
        if (!(MethodExtend::Round(std::abs(glm::dot(n, o - wp1)), 4) < 0.001f)) continue;
        const float r = glm::dot(d, o - wp1);
        const Vector3 j = r * d;
        // r is how far along the stroke the centre lies. On a stroke of length 2, a centre at 0.5
        // is kept, while those at -0.3 and 2.4 are dropped.
        if (!(glm::dot(wp2 - wp1, j) > 0 && glm::dot(j, j) <= l2)) continue;
        cutList.push_back(object);
        const Vector3 local = Round(object->transform().localPosition(), 4);
        if (MethodExtend::Round(glm::dot(o - wp1, o - wp1) - r * r, 4) < 3e-4f &&
            (local.x == drawnLocal.x || local.y == drawnLocal.y || local.z == drawnLocal.z))
            countList.push_back(glm::length(local - drawnLocal));
    }
    return {cutList, countList};
}

// Counts how many distances follow each other without a gap above 0.05 and hands that count to
// ReviseLine. Sorted distances 0, 0.04, 0.08 and 0.2 give 3, because the step to 0.2 is too wide.
// The line thus ends where the row of cells is interrupted. An empty list leaves the line as it
// was.
void DrawOnModel::EndPointFixed(std::vector<float> countList) {
    if (countList.empty()) return;
    std::sort(countList.begin(), countList.end());
    int k = static_cast<int>(countList.size());
    if (countList.size() == 1) k = 1;
    for (std::size_t i = 1; i < countList.size(); ++i)
        if (countList[i] - countList[i - 1] > 0.05f) {
            k = static_cast<int>(i);
            break;
        }
    ReviseLine(k);
}

void DrawOnModel::ReviseLine(int k) {
    CutStroke& s = Shared();
    if (s.localPoint.size() < 2) return;
    const Vector3 line = s.localPoint[1] - s.localPoint[0], diagonal = s.diagonalVert - s.localPoint[0];
    const float a = glm::dot(line, line), b = glm::dot(diagonal, diagonal);
    s.localPoint[1] = a < b ? s.diagonalVert : s.localPoint[0] + static_cast<float>(k) * std::sqrt(b) * Unit(diagonal);
}

// Gives one cell its share of the texture on the cut face, so that the row of cells shows one
// continuous picture. m and n are the grid positions of the first and last cell, z that of this
// cell, and v the normal of the pressed face. For v along z, m = (0,0,0), n = (3,3,1) and z =
// (1,1,0), the size is 0.4/4 = 0.1 by 0.4/2 = 0.2, and the start is (0.1 * 2, 0.2 * 0) = (0.2, 0).
std::optional<engine::CapWindow> DrawOnModel::CutFaceWindow(const Vector3& v, const Vector3& m, const Vector3& n, const Vector3& z) {
    auto even = [](float x) { return std::nearbyint(std::abs(x)); };  // halves to even
    const float ux = 0.4f / (even(m.x - n.x) + 1), uy = 0.4f / (even(m.y - n.y) + 1), uz = 0.4f / (even(m.z - n.z) + 1);
    auto ones = [](float c) { return std::round(std::abs(c)) == 1.f; };
    if (ones(v.z)) {
        const float startV = m.x < n.x ? uz * std::abs(z.z - m.z) : uz * std::abs(n.z - z.z);
        return engine::CapWindow{{uy * std::abs(n.y - z.y), startV}, {uy, uz}};
    }
    if (ones(v.y)) return engine::CapWindow{{uy * std::abs(n.y - z.y), ux * std::abs(z.x - m.x)}, {uy, ux}};
    if (ones(v.x)) {
        const float startV = m.x > n.x ? ux * std::abs(n.x - z.x) : ux * std::abs(z.x - m.x);
        return engine::CapWindow{{uz * std::abs(n.z - z.z), startV}, {uz, ux}};
    }
    return std::nullopt;
}

// Has to run before the splits, because PlaneSplitter::Split passes these values on when it cuts
// the mesh. The ends of the window come from the first and last entries of cutList, so the order
// of the grid list matters here. A cell without a grid position counts as (0,0,0).
void DrawOnModel::SetTextureWindows(const std::vector<Ref<GameObject>>& cutList) const {
    const CutStroke& s = Shared();
    const CarvingProxy* proxy = PageProxy();
    if (!proxy || cutList.empty() || s.cutSide[0] < 0) return;
    auto gridOf = [&](const Ref<GameObject>& o) {
        auto it = proxy->virtualVecList.find(o->name());
        return it != proxy->virtualVecList.end() ? it->second : Vector3(0, 0, 0);
    };
    const Vector3 m = gridOf(cutList.front()), n = gridOf(cutList.back());
    const Vector3 v = s.normalList[static_cast<std::size_t>(s.cutSide[0])];
    for (const Ref<GameObject>& object : cutList) {
        auto splitter = object->GetComponent<PlaneSplitter>();
        if (!splitter) continue;
        if (auto window = CutFaceWindow(v, m, n, gridOf(object))) {
            splitter->capUvStart = window->start;
            splitter->capUvSize = window->size;
        } else {
            splitter->capUvStart = {0, 0};
        }
    }
}

void DrawOnModel::EndLine() {
    CutStroke& s = Shared();
    valid = false;
    if (s.linePoints2.size() != 2 || !s.isDirection || s.localPoint.size() != 2) {
        ClearLinePoint();
        return;
    }
    // A stroke that stops short of the first diagonal is stretched to its far corner, so a short
    // line still crosses the whole of the drawn cell.
    if (glm::length(s.linePoints2[1] - s.linePoints2[0]) < glm::length(s.localPoint[0] - s.diagonalVert)) {
        s.localPoint[1] = s.diagonalVert;
        s.linePoints2[1] = Round(transform().TransformPoint(s.diagonalVert), 4);
    }
    const Vector3 wp1 = s.linePoints2[0], wp2 = s.linePoints2[1];
    const Vector3 c = Round(transform().position(), 4);
    const auto names = CalculateCutPointName();
    if (!names || names->first.empty()) {
        ClearLinePoint();
        return;
    }
    s.lineName = names->first;
    s.lineName2 = names->second;
    // The corners are read back from the label, not from the stroke, so the plane's normal points
    // the same way whichever end the stroke began at.
    const Vector3 p = Round(GetPointByIndex(s.lineName[0] - '0'), 4), q = Round(GetPointByIndex(s.lineName[1] - '0'), 4);
    s.cutPlaneNormal = Unit(glm::cross(p - c, q - c));
    // A point lies on the plane when its dot product with the normal plus the distance is 0. This
    // one plane, in world space, serves all cells of the cut, because GetCountList keeps only
    // those whose centres lie on it.
    s.plane = {s.cutPlaneNormal, -glm::dot(s.cutPlaneNormal, c)};
    // All zeros means not set yet, which is how OnPointerDown and CutByIndex leave it. Unlike
    // plane, its normal depends on the drawing direction, and it decides which side
    // CalcAllPositive marks.
    if (glm::dot(s.cutPlane, s.cutPlane) < 1e-10f) {
        const Vector3 normal = Unit(glm::cross(wp2 - wp1, c - wp1));
        s.cutPlane = engine::Vector4(normal, -glm::dot(normal, wp1));
    }
    auto [cutList, countList] = GetCountList(wp1, wp2, c);
    // The cells are already chosen from wp1 and wp2, so this moves the end of the visible line
    // without changing what is cut.
    EndPointFixed(std::move(countList));
    if (s.lineCube) s.linePoints2[1] = Round(s.lineCube->TransformPoint(s.localPoint[1]), 4);
    auto* global = GlobalMgr::Instance();
    // Set before the first Split, since a cell that cannot be split counts itself off at once.
    if (global) global->unSplitNum = static_cast<int>(cutList.size());
    if (cutList.empty()) {
        ClearLinePoint();
        return;
    }
    Send(kReadyCubeSplitNotification);
    SetTextureWindows(cutList);
    std::vector<std::string> handled;
    // Splitting sends notifications; a local copy keeps the label the same for all cells even if a
    // listener clears the stroke meanwhile. cutList is likewise separate from the grid list, which
    // the splits change.
    const std::string label = s.lineName;
    for (const Ref<GameObject>& object : cutList) {
        if (!object || std::find(handled.begin(), handled.end(), object->name()) != handled.end()) continue;
        handled.push_back(object->name());
        if (auto draw = object->GetComponent<DrawOnModel>()) draw->Split(label);
        else CountDownSplit();
    }
    // Comes after the loop, so that it finds the new pieces in the grid list and not the cells
    // they replaced.
    CalcAllPositive();
}

// An exit without a cut has to count the cell off, or the count set for the cut would not reach
// zero and its end would not be announced.
void DrawOnModel::Split(const std::string& label) {
    if (label.empty()) {
        CountDownSplit();
        return;
    }
    auto splitter = gameObject().GetComponent<PlaneSplitter>();
    if (!splitter) {
        engine::LogWarning(fmt::format("[DrawOnModel.Split] \"{}\" has no splitter: counted as done", gameObject().name()));
        CountDownSplit();
        return;
    }
    splitter->Cut(label, Shared().plane);
}

// An index outside the table gives the cell's own position instead of failing.
Vector3 DrawOnModel::GetPointByIndex(int index) const {
    const CutStroke& s = Shared();
    if (index < 0 || static_cast<std::size_t>(index) >= s.pointList.size()) return transform().position();
    return transform().TransformPoint(s.pointList[static_cast<std::size_t>(index)]);
}

// Cuts this cell by two corner indices, without a stroke. It does not set unSplitNum, yet a
// refused cut counts one off, so the caller's count has to include this cell.
void DrawOnModel::CutByIndex(int i1, int i2) {
    CutStroke& s = Shared();
    s.cutPlane = {0, 0, 0, 0};
    if (i1 < 0 || i2 < 0 || static_cast<std::size_t>(std::max(i1, i2)) >= s.pointList.size()) {
        engine::LogWarning(fmt::format("[DrawOnModel.CutByIndex] \"{}\": corners {} and {} are not corners of the cell",
                                       gameObject().name(), i1, i2));
        CountDownSplit();
        return;
    }
    StartSplit(s.pointList[static_cast<std::size_t>(i1)], s.pointList[static_cast<std::size_t>(i2)]);
}

void DrawOnModel::StartSplit(const Vector3& a, const Vector3& b) {
    CutStroke& s = Shared();
    const std::string label = GetLineName(a, b);
    if (label.empty()) {
        CountDownSplit();
        return;
    }
    if (label != s.lineName) {
        const Vector3 pa = Round(transform().TransformPoint(a), 4), pb = Round(transform().TransformPoint(b), 4);
        const Vector3 c = Round(transform().position(), 4);
        // The plane through both corners and the cell's centre. Its normal follows the order of
        // the corners, so swapping them turns it round, while the label stays the same.
        s.cutPlaneNormal = Unit(glm::cross(pa - c, pb - c));
        s.plane = {s.cutPlaneNormal, -glm::dot(s.cutPlaneNormal, c)};
        if (glm::dot(s.cutPlane, s.cutPlane) < 1e-10f) {
            const Vector3 normal = Unit(glm::cross(pb - pa, c - pa));
            s.cutPlane = engine::Vector4(normal, -glm::dot(normal, pa));
        }
    }
    Split(label);
}

// Marks the cells having at least one mergedVert point more than 0.01 in front of cutPlane,
// measured in world space; the margin keeps points on the plane itself from counting. The flag is
// only set here and not cleared, and inactive cells are passed over. A cutPlane of all zeros marks
// nothing.
void DrawOnModel::CalcAllPositive() {
    const CutStroke& s = Shared();
    auto* global = GlobalMgr::Instance();
    if (!global) return;
    const Vector3 normal(s.cutPlane);
    for (const Ref<GameObject>& object : global->gridList()) {
        if (!object || !object->activeInHierarchy()) continue;
        auto draw = object->GetComponent<DrawOnModel>();
        if (!draw) continue;
        for (const Vector3& v : draw->mergedVert)
            if (glm::dot(normal, object->transform().TransformPoint(v)) + s.cutPlane.w > 0.01f) {
                draw->isPositive = true;
                break;
            }
    }
}

// PlaneSplitter ------------------------------------------------------------------------------------

void PlaneSplitter::GiveUp(const std::string& why) {
    engine::LogWarning(fmt::format("[PlaneSplitter.Split] \"{}\" {}: counted as done", gameObject().name(), why));
    CountDownSplit();
}

void PlaneSplitter::Cut(const std::string& label, const CutPlane& plane) {
    // Stored first, because CreateNewPieces builds the names of the pieces from it.
    cutLabel = label;
    Split({plane});
}

// Cuts the hull by each plane in turn, the parts left by one plane being the input for the next,
// and then puts the pieces in the cell's place. Each reason to give up is checked before anything
// is changed, so a failed cell stays active and in the grid list.
void PlaneSplitter::Split(const std::vector<CutPlane>& planes) {
    if (planes.empty()) return GiveUp("was given no plane");
    if (!hull) hull = MeshOf(gameObject());
    if (!hull || hull->vertexCount() == 0) return GiveUp("has no hull to cut");
    const engine::Matrix4x4 toLocal = transform().worldToLocalMatrix();
    const engine::Matrix4x4 toWorld = transform().localToWorldMatrix();
    std::vector<std::shared_ptr<engine::Mesh>> hulls{std::const_pointer_cast<engine::Mesh>(hull)};
    for (const CutPlane& plane : planes) {
        // The point of the plane nearest the world origin, which holds for a normal of length 1:
        // normal (0,1,0) with distance -2 gives (0,2,0).
        const Vector3 point = -plane.distance * plane.normal;
        const Vector3 localPoint(toLocal * engine::Vector4(point, 1));
        // A plane's normal goes through the transpose of the local-to-world matrix.
        const Vector3 localNormal = Unit(Vector3(glm::transpose(toWorld) * engine::Vector4(plane.normal, 0)));
        std::vector<std::shared_ptr<engine::Mesh>> next;
        for (const auto& current : hulls)
            for (auto& part : engine::SplitConvexMesh(*current, localNormal, localPoint, {capUvStart, capUvSize}))
                next.push_back(std::move(part));
        hulls = std::move(next);
    }
    if (hulls.empty()) return GiveUp("came out of the cut empty");
    const auto pieces = CreateNewPieces(hulls);
    Ref<GameObject> self(&gameObject());
    // The old cell is switched off and taken out of the grid list but not destroyed, as the
    // notification below still hands it over together with its pieces.
    gameObject().SetActive(false);
    if (auto* global = GlobalMgr::Instance()) {
        auto& grid = global->gridList();
        grid.erase(std::remove(grid.begin(), grid.end(), self), grid.end());
    }
    std::vector<engine::Value> list;
    for (const auto& piece : pieces) list.emplace_back(piece);
    Send(kOnCubeSplitNotification, engine::Value::List({engine::Value(self), engine::Value::List(std::move(list))}));
}

// Makes one copy of the cell per hull, at the same place and rotation, and adds it to the grid
// list. Pieces of cell "12" cut as "63" are named "12_630" and "12_631", the last digit being the
// index of the hull.
std::vector<Ref<GameObject>> PlaneSplitter::CreateNewPieces(const std::vector<std::shared_ptr<engine::Mesh>>& hulls) {
    std::vector<Ref<GameObject>> pieces;
    auto* global = GlobalMgr::Instance();
    const double whole = hull ? std::abs(engine::MeshVolume(*hull)) : 0;
    auto body = gameObject().GetComponent<engine::Rigidbody>();
    for (std::size_t i = 0; i < hulls.size(); ++i) {
        Ref<GameObject> copy = engine::Instantiate(gameObject(), transform().parent());
        copy->transform().SetPosition(transform().position());
        copy->transform().SetRotation(transform().rotation());
        copy->SetName(AdjustName(fmt::format("{}_{}{}", gameObject().name(), cutLabel, i)));
        if (global) global->gridList().push_back(copy);
        if (auto splitter = copy->GetComponent<PlaneSplitter>()) {
            // Split reads the MeshFilter only when hull is unset, so a later cut of this piece
            // starts from the mesh given here.
            splitter->hull = hulls[i];
            splitter->cutLabel = cutLabel;
        }
        if (auto filter = copy->GetComponent<engine::MeshFilter>()) filter->mesh = hulls[i];
        if (auto collider = copy->GetComponent<engine::MeshCollider>()) collider->sharedMesh = hulls[i];
        auto copyBody = copy->GetComponent<engine::Rigidbody>();
        if (body && copyBody) {
            // Mass is shared by volume: a piece with a quarter of the hull's volume gets a quarter
            // of the mass. With no volume to divide by, the copy's mass is left alone.
            if (whole > 0) copyBody->mass = body->mass * static_cast<float>(std::abs(engine::MeshVolume(*hulls[i])) / whole);
            if (!body->isKinematic) {
                copyBody->SetVelocity(body->velocity());
                copyBody->SetAngularVelocity(body->angularVelocity());
            }
        }
        pieces.push_back(copy);
    }
    return pieces;
}

// Empty parts are kept, so "12__63" gives "12", "" and "63". The parts are views into the given
// name and are valid only as long as its text is.
std::vector<std::string_view> PlaneSplitter::NameParts(std::string_view name) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t bar = name.find('_', start);
        parts.push_back(name.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return parts;
}

// Puts the cut parts in ascending order, so that the same cuts made in a different order spell the
// same name: "12_630_410" becomes "12_410_630". Names with fewer than two cut parts, or with a
// part that is not a whole number, come back unchanged.
std::string PlaneSplitter::AdjustName(std::string_view name) {
    const std::vector<std::string_view> parts = NameParts(name);
    if (parts.size() < 3) return std::string(name);
    std::vector<long long> values;
    for (std::string_view part : parts) {
        long long v = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), v);
        if (error != std::errc() || end != part.data() + part.size() || part.empty()) return std::string(name);
        values.push_back(v);
    }
    // The cell number stays first whatever its size: the cut parts alone are ordered.
    std::sort(values.begin() + 1, values.end());
    std::string out = fmt::format("{}", values[0]);
    for (std::size_t i = 1; i < values.size(); ++i) out += fmt::format("_{}", values[i]);
    return out;
}

// CreateMesh ---------------------------------------------------------------------------------------

namespace {

// A copy of `mesh` whose vertices on the wrong side of the plane (world space) lie on it instead.
std::shared_ptr<engine::Mesh> Flattened(const engine::Mesh& mesh, const engine::Transform& frame, const Vector3& normal,
                                        const Vector3& point, bool keepPositive) {
    // The vertices keep their number and order, which is why UVs, colours and triangles can be
    // taken over as they are. Triangles that lay wholly on the wrong side end up flat in the plane
    // and close the cut.
    auto out = std::make_shared<engine::Mesh>();
    std::vector<Vector3> vertices = mesh.vertices();
    for (Vector3& v : vertices) {
        const Vector3 world = frame.TransformPoint(v);
        const float d = glm::dot(normal, world - point);
        if (keepPositive ? d > 0 : d <= 0) continue;
        // Moves the vertex along the normal by its distance d: with the plane y = 0 and the normal
        // pointing up, (1,-2,0) has d = -2 and goes to (1,0,0).
        v = frame.InverseTransformPoint(world - d * normal);
    }
    out->SetVertices(std::move(vertices));
    out->SetUV(mesh.uv());
    out->SetColors(mesh.colors());
    for (int i = 0; i < mesh.subMeshCount(); ++i) out->SetTriangles(mesh.GetTriangles(i), i);
    out->RecalculateNormals();
    out->RecalculateBounds();
    return out;
}

void Flatten(GameObject& go, std::shared_ptr<engine::Mesh> mesh) {
    if (auto filter = go.GetComponent<engine::MeshFilter>()) filter->mesh = mesh;
    if (auto collider = go.GetComponent<engine::MeshCollider>()) collider->sharedMesh = mesh;
    if (auto renderer = go.GetComponent<engine::MeshRenderer>())
        if (auto material = renderer->material()) {
            auto& random = engine::Random::Default();
            material->SetColor(engine::ShaderProperty::kColor, engine::Color(random.value(), random.value(), random.value(), 1.f));
        }
}

}  // namespace

// Halves the object along the plane through three world points. This object keeps the side the
// normal points to and the returned copy gets the other; swapping b and c swaps the halves.
// Without a mesh, or with the points in one line, nothing changes and the result is empty.
Ref<GameObject> CreateMesh::Cut(const Vector3& a, const Vector3& b, const Vector3& c) {
    const auto mesh = MeshOf(gameObject());
    const Vector3 normal = Unit(glm::cross(b - a, c - a));
    if (!mesh || normal == Vector3(0, 0, 0)) {
        engine::LogWarning(fmt::format("[CreateMesh.Cut] \"{}\" {}", gameObject().name(), mesh ? "was given no plane" : "shows no mesh"));
        return {};
    }
    Ref<GameObject> copy = engine::Instantiate(gameObject(), transform().parent());
    copy->transform().SetPosition(transform().position());
    copy->transform().SetRotation(transform().rotation());
    Flatten(*copy, Flattened(*mesh, transform(), normal, a, false));
    Flatten(gameObject(), Flattened(*mesh, transform(), normal, a, true));
    return copy;
}

// Wood ---------------------------------------------------------------------------------------------

bool Wood::InitData(const Ref<GameObject>& sample) {
    sampleMesh.reset();
    if (!sample) {
        engine::LogWarning("[Wood.InitData] no sample cell: the cutting tables stay unbuilt");
        return false;
    }
    auto mesh = MeshOf(*sample);
    if (!mesh) {
        engine::LogWarning(fmt::format("[Wood.InitData] sample cell \"{}\" shows no mesh", sample->name()));
        return false;
    }
    CutStroke& s = DrawOnModel::Shared();
    s.normalList.clear();
    s.sideList.clear();
    s.pointList.clear();
    const auto& vertices = mesh->vertices();
    const auto& normals = mesh->normals();
    for (std::size_t i = 0; i < vertices.size() && i < normals.size(); ++i) {
        // Rounded, so that the exact comparisons below recognise the same normal or corner again.
        const Vector3 n = Round(normals[i], 4), v = Round(vertices[i], 4);
        auto face = std::find(s.normalList.begin(), s.normalList.end(), n);
        if (face == s.normalList.end()) {
            s.normalList.push_back(n);
            // The first vertex of a face is enough for a cube centred on its origin, whose corners
            // differ only in sign.
            for (float c : {v.x, v.y, v.z}) {
                const int m = static_cast<int>(std::abs(std::round(c * 1000.f)));
                if (std::find(s.pvList.begin(), s.pvList.end(), m) == s.pvList.end()) s.pvList.push_back(m);
            }
            s.sideList.push_back({v});
        } else {
            s.sideList[static_cast<std::size_t>(face - s.normalList.begin())].push_back(v);
        }
        if (std::find(s.pointList.begin(), s.pointList.end(), v) == s.pointList.end()) s.pointList.push_back(v);
    }
    const bool cube = s.normalList.size() == 6 && s.pointList.size() == 8 &&
                      std::all_of(s.sideList.begin(), s.sideList.end(), [](const auto& side) { return side.size() == 4; });
    if (!cube) {
        engine::LogWarning(fmt::format("[Wood.InitData] sample cell \"{}\" is not a cube of six four-cornered faces", sample->name()));
        // With the tables empty, GetSideIndex finds no face and OnPointerDown refuses the stroke.
        s.normalList.clear(), s.sideList.clear(), s.pointList.clear();
        return false;
    }
    sampleMesh = mesh;
    return true;
}

void Wood::Start() {
    if (!splitline) {
        auto go = GameObject::Create(std::string(kSplitLineName));
        auto line = go->AddComponent<engine::LineRenderer>();
        line->width = 4.5f;
        line->smoothWidth = true;
        line->material = lineMaterial;
        splitline = line;
    }
    // The stroke belongs to the world and not to this component, so a cell still held from before
    // is let go here.
    DrawOnModel::Shared().findCube = {};
}

void Wood::DestroySplitline() {
    if (splitline) engine::Destroy(&splitline->gameObject());
    // Emptied so that a later Start makes a new line.
    splitline = {};
}

// Works out the world ends again from the local ones on each call, so the line stays on the cell
// when it is moved or turned. Without exactly two points the renderer gets an empty list and shows
// nothing.
void Wood::UpdateLine() {
    CutStroke& s = DrawOnModel::Shared();
    if (s.linePoints2.size() == 2 && s.localPoint.size() == 2 && s.lineCube) {
        s.linePoints2[0] = s.lineCube->TransformPoint(s.localPoint[0]);
        s.linePoints2[1] = s.lineCube->TransformPoint(s.localPoint[1]);
    }
    if (splitline) splitline->SetPoints(s.linePoints2.size() == 2 ? s.linePoints2 : std::vector<Vector3>{});
}

void Wood::Update() {
    CutStroke& s = DrawOnModel::Shared();
    UpdateLine();
    using engine::Input;
    const bool mobile = engine::Application::platform() == engine::RuntimePlatform::Android;
    // On Android only a single moving finger counts as held. A resting finger or a second one
    // neither draws nor releases, so the stroke waits with its cell still in findCube.
    const bool held = mobile ? Input::touchCount() == 1 && Input::GetTouch(0).phase == engine::TouchPhase::Moved
                             : Input::GetMouseButton(0);
    if (!held) {
        bool released = false;
        if (mobile) {
            if (Input::touchCount() == 1) {
                const auto phase = Input::GetTouch(0).phase;
                released = phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Canceled;
            }
        } else {
            released = Input::GetMouseButtonUp(0);
        }
        if (released) {
            if (s.findCube && s.findCube->isActiveAndEnabled()) s.findCube->OnPointerUp();
            s.findCube = {};
        }
        return;
    }
    const engine::Vector2 screen = mobile ? Input::GetTouch(0).position : engine::Vector2(Input::mousePosition());
    auto camera = engine::Camera::main();
    if (!camera) return;
    const engine::Ray ray = camera->ScreenPointToRay(screen);
    // Where the pointer's ray meets the plane, or nothing if they are parallel or the plane is
    // behind the ray. From (0,5,0) straight down onto y = 0, along is -1 and t is 5.
    auto meetPlane = [&](const CutPlane& plane) -> std::optional<Vector3> {
        const float along = glm::dot(plane.normal, ray.direction);
        if (std::abs(along) < 1e-8f) return std::nullopt;
        const float t = -(glm::dot(plane.normal, ray.origin) + plane.distance) / along;
        if (t < 0) return std::nullopt;
        return ray.origin + t * ray.direction;
    };
    // During a stroke the pointer is followed on the plane of the face first touched, with no new
    // raycast, so the line can run on over neighbouring cells or past the block's edge.
    if (s.findCube) {
        if (s.findCube->isActiveAndEnabled())
            if (auto p = meetPlane(s.linePlane)) s.findCube->OnDrag(*p);
        return;
    }
    engine::RaycastHit hit;
    // Tried on each frame while the pointer is held without a cell, so a drag that begins beside
    // the block starts its stroke on reaching it.
    if (!engine::Physics::Raycast(ray, hit, 1000.f, engine::LayerMask(engine::LayerFromName(kWoodLayerName)))) return;
    // What the player touches first: the UI in front of the block, or the block itself.
    if (!engine::ui::RaycastAll(screen).empty() || !hit.collider) return;
    GameObject& touched = hit.collider->gameObject();
    s.findCube = touched.GetComponent<DrawOnModel>();
    // Cells whose parent has "Static" in its name cannot be cut.
    if (const engine::Transform* parent = touched.transform().parent(); parent && parent->gameObject().name().find("Static") != std::string::npos)
        s.findCube = {};
    // A disabled cell stays in findCube, so holding the pointer on does nothing until it is
    // released.
    if (!s.findCube || !s.findCube->isActiveAndEnabled()) return;
    const Vector3 normal = Unit(hit.normal);
    s.linePlane = {normal, -glm::dot(normal, hit.point)};
    if (auto p = meetPlane(s.linePlane)) s.findCube->OnPointerDown(*p, hit.normal);
}

}  // namespace game
