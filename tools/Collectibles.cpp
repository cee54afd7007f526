// The chapters' furniture pieces, one bundle "dlc<n>/collect/<id>" a chapter (id = the chapter's
// number; the main set's first chapter has none). A piece is a frame of the chapter's kind (the
// same kind as its pictures: stool, bench, table, chair, cabinet, bookcase in turn) whose nodes
// are the joints the chapter's levels teach, each as its level assembles it: the block's kept
// cells of its first plan and every mate at its win place, turned as it finishes. Plain bars of
// the same cells join the nodes. Read from the committed level records and the set's block
// recipe when the build runs, so a chapter gets the joints of the levels it has; one without
// levels yet is a plain frame.
//
// The bundle holds:
//   - the template "<id>": the root with `Collect` and an animator (states "cam": the camera
//     closes in round the piece, "ass": the frame comes together, "spl": it comes apart), a clip
//     player with the effect's clip "glow"; "Move/model" the piece, its joints "Cube_<level>_<n>"
//     (a box collider each, a highlight "glow" inside, inactive); the camera "objCamera"
//     (inactive); "effect/effect_0" a halo under the piece that fades by its "_TintColor";
//   - per joint the template "cut_<level>": the joint alone with `Tenon` and the states "ass" and
//     "spl" (its mates slide home from where the level shows them apart, and back);
//   - the meshes (one shell a part, one box a bar size) and materials they use.
// A joint keeps its half cells (a dovetail's flared tail, a mitre's face) as the level's own
// templates shape them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "Blocks.h"
#include "ContentSet.h"
#include "Generators.h"
#include "engine/render/Mesh.h"
#include "levelgen/LevelGen.h"

namespace assetgen {

namespace {

using Json = nlohmann::ordered_json;
using glm::vec3;

constexpr float kCell = 0.03f;
constexpr int kBarCells = 3;          // a bar's side
constexpr float kCamSeconds = 3.f;    // the camera's way in
constexpr float kAssSeconds = 1.2f;   // the frame coming together
constexpr float kJointSeconds = 1.f;  // a joint's mates sliding home
// The bars' woods follow the chapters' pictures: oak, walnut, cherry, ash (the wood table's order).
constexpr std::array<int, 4> kBarWoods{0, 1, 6, 7};

double R4(double v) {
    const double r = std::round(v * 10000.0) / 10000.0;
    return r == 0 ? 0.0 : r;
}

Json V3(const vec3& v) { return Json::array({R4(v.x), R4(v.y), R4(v.z)}); }

// A part's cells as the block templates hold them: whole cells and the halves of the plans' letters.
using Grid = blocks::Shape;

bool Empty(const Grid& grid) { return grid.cells.find_first_not_of('.') == std::string::npos; }

struct Part {
    Grid grid;
    int wood = 0;
    vec3 home{0, 0, 0};   // where it sits in the joint
    vec3 apart{0, 0, 0};  // where the level shows it before the assembly
    vec3 turn{0, 0, 0};
};

struct Joint {
    int level = 0;
    std::vector<Part> parts;
    vec3 half{0, 0, 0};  // half extents round the block's centre, the mates included
    vec3 core{0, 0, 0};  // the block's own half extents: where the bars meet the joint
};

bool ParseTriple(const std::string& text, vec3& out) {
    float v[3];
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t end = text.find(',', at);
        if ((i < 2) == (end == std::string::npos)) return false;
        try {
            v[i] = std::stof(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        } catch (...) {
            return false;
        }
        at = end + 1;
    }
    out = {v[0], v[1], v[2]};
    return true;
}

vec3 JsonVec(const Json& j, vec3 fallback) {
    if (!j.is_array() || j.size() != 3) return fallback;
    for (const Json& e : j)
        if (!e.is_number()) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// The last win move of a part that names a place; the fallback when none does.
vec3 WinPlace(const Json& part, vec3 fallback) {
    vec3 place = fallback;
    for (const Json& m : part.value("WinDirection", Json::array()))
        if (m.is_object() && m.contains("MotionAction") && m["MotionAction"].is_string()) {
            vec3 v;
            if (ParseTriple(m["MotionAction"].get<std::string>(), v)) place = v;
        }
    return place;
}

bool ReadMate(const Json& entry, Grid& grid) {
    std::string why;
    return blocks::ReadShape(entry, grid, why);
}

// A level's joint as it stands when won; nothing when its record is not there or not of its shape.
std::optional<Joint> ReadJoint(int level, const std::filesystem::path& recordFile, const std::map<std::string, Json>& templates) {
    const Json record = ReadJsonFile(recordFile);
    if (!record.is_object() || !record.contains("Config") || !record["Config"].is_object()) return std::nullopt;
    const Json& config = record["Config"];
    const Json& size = config.value("Subsection", Json());
    if (!size.is_array() || size.size() != 3) return std::nullopt;
    Joint joint;
    joint.level = level;
    Part block;
    block.grid.nx = size[0].get<int>();
    block.grid.ny = size[1].get<int>();
    block.grid.nz = size[2].get<int>();
    if (block.grid.nx < 1 || block.grid.ny < 1 || block.grid.nz < 1) return std::nullopt;
    const int cells = block.grid.nx * block.grid.ny * block.grid.nz;
    block.grid.cells.assign(static_cast<std::size_t>(cells), '.');
    const Json& wins = record.value("WinDetail", Json::array());
    if (wins.is_array() && !wins.empty() && wins[0].is_object())
        for (const Json& name : wins[0].value("ObjIndex", Json::array())) {
            if (!name.is_string()) continue;
            const std::string& s = name.get_ref<const std::string&>();
            // A whole cell is its number; a half is named by its cell's number and its cut, which
            // the generator's naming of each letter's half tells apart.
            const std::size_t digits = std::min(s.find('_'), s.size());
            if (digits == 0 || digits > 6 || !std::all_of(s.begin(), s.begin() + static_cast<long>(digits), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            const int n = std::stoi(s.substr(0, digits));
            if (n < 1 || n > cells) continue;
            char& cell = block.grid.cells[static_cast<std::size_t>(n - 1)];
            if (digits == s.size()) {
                cell = '#';
                continue;
            }
            for (const char* letter = blocks::kHalfLetters; *letter; ++letter)
                if (auto half = levelgen::HalfPiece(n, *letter); half && half->name == s) cell = *letter;
        }
    const Json& main = config.value("MainParts", Json::object());
    block.wood = main.value("MatIndex", 0);
    block.home = block.apart = WinPlace(main, {0, 0, 0});
    if (!Empty(block.grid)) joint.parts.push_back(std::move(block));
    for (const Json& sub : config.value("SubParts", Json::array())) {
        if (!sub.is_object()) continue;
        auto it = templates.find(sub.value("CenterRoot", std::string()));
        Part mate;
        if (it == templates.end() || !ReadMate(it->second, mate.grid) || Empty(mate.grid)) continue;
        const Json& pose = sub.value("VecInfo", Json::object());
        mate.wood = sub.value("MatIndex", 0);
        mate.apart = JsonVec(pose.value("FinishPos", Json()), {0, 0, 0});
        mate.home = WinPlace(sub, mate.apart);
        mate.turn = JsonVec(pose.value("FinishRotate", Json()), {0, 0, 0});
        joint.parts.push_back(std::move(mate));
    }
    if (joint.parts.empty()) return std::nullopt;
    // A joint's mates can stand well out of its block and fill little of the box round them: the
    // bars run on to the block itself, so the frame reads as one.
    const Grid& first = joint.parts.front().grid;
    joint.core = 0.5f * kCell * vec3(static_cast<float>(first.nx), static_cast<float>(first.ny), static_cast<float>(first.nz));
    for (const Part& p : joint.parts) {
        const vec3 dims{static_cast<float>(p.grid.nx), static_cast<float>(p.grid.ny), static_cast<float>(p.grid.nz)};
        const bool turned = p.turn != vec3(0, 0, 0);
        const float longest = std::max({dims.x, dims.y, dims.z});
        for (int a = 0; a < 3; ++a)
            joint.half[a] = std::max(joint.half[a], std::abs(p.home[a]) + 0.5f * kCell * (turned ? longest : dims[a]));
    }
    return joint;
}

// One box of nx x ny x nz cells: the cell stretched, so a bar costs 24 vertices whatever its length.
Json BoxMesh(const vec3& cells, const engine::Mesh& cell) {
    Json v = Json::array(), n = Json::array(), t = Json::array(), tri = Json::array();
    for (std::size_t i = 0; i < cell.vertices().size(); ++i) {
        const vec3 p = cell.vertices()[i] * cells;
        v.insert(v.end(), {R4(p.x), R4(p.y), R4(p.z)});
        n.insert(n.end(), {cell.normals()[i].x, cell.normals()[i].y, cell.normals()[i].z});
        t.insert(t.end(), {cell.uv()[i].x, cell.uv()[i].y});
    }
    for (int i : cell.triangles()) tri.push_back(i);
    return {{"vertices", v}, {"normals", n}, {"uv", t}, {"triangles", tri}};
}

// A flat square of side 1 facing up, for the halo.
Json QuadMesh() {
    return {{"vertices", {-0.5, 0, -0.5, -0.5, 0, 0.5, 0.5, 0, 0.5, 0.5, 0, -0.5}},
            {"normals", {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0}},
            {"uv", {0, 0, 0, 1, 1, 1, 1, 0}},
            {"triangles", {0, 1, 2, 0, 2, 3}}};
}

// The frame of a kind, in units of the node spacing: its nodes (where the joints sit), its free
// ends (feet) and its members between them (each along one axis), and the slab on top, if any.
struct Frame {
    std::vector<vec3> nodes;
    std::vector<vec3> feet;
    std::vector<std::pair<int, int>> members;  // indices: nodes first, then feet
    bool slab = false;
};

// The four sides of a ring of four nodes numbered (-x, -z), (-x, +z), (+x, -z), (+x, +z).
constexpr std::array<std::pair<std::size_t, std::size_t>, 4> kRing{{{0, 2}, {1, 3}, {0, 1}, {2, 3}}};

Frame KindFrame(int kind, int lap) {
    Frame f;
    const float grow = 1.f + 0.15f * static_cast<float>(lap);
    auto node = [&](float x, float y, float z) {
        f.nodes.push_back(vec3(x * grow, y, z));
        return static_cast<int>(f.nodes.size()) - 1;
    };
    auto foot = [&](float x, float z) {
        f.feet.push_back(vec3(x * grow, 0, z));
        return -static_cast<int>(f.feet.size());  // fixed below
    };
    std::vector<std::pair<int, int>> raw;
    auto member = [&](int a, int b) { raw.emplace_back(a, b); };
    auto legs = [&](float x, float z, float top, float rail, bool railed) {
        const int t = node(x, top, z);
        const int r = railed ? node(x, rail, z) : -1;
        const int b = foot(x, z);
        if (railed) {
            member(b, r);
            member(r, t);
        } else {
            member(b, t);
        }
        return std::pair<int, int>(t, r);
    };
    // Four legs at (±x, ±z) with their tops ringed by rails: each leg's top and low node. The
    // legs at -z have no low node when only the back (+z) ones are railed.
    auto fourLegs = [&](float x0, float z0, float top, float rail, bool backOnly) {
        std::array<std::pair<int, int>, 4> l;
        int i = 0;
        for (float x : {-x0, x0})
            for (float z : {-z0, z0}) l[static_cast<std::size_t>(i++)] = legs(x, z, top, rail, !backOnly || z > 0);
        for (const auto& [a, b] : kRing) member(l[a].first, l[b].first);
        return l;
    };
    switch (kind) {
        case 0: {  // stool: four legs, a seat frame, rails low on two sides
            const auto l = fourLegs(1.f, 1.f, 2.f, 0.7f, false);
            member(l[0].second, l[2].second);
            member(l[1].second, l[3].second);
            f.slab = true;
            break;
        }
        case 1: {  // bench: long, legs paired at the ends with a rail between each pair
            const auto l = fourLegs(2.2f, 0.7f, 1.6f, 0.5f, false);
            member(l[0].second, l[1].second);
            member(l[2].second, l[3].second);
            f.slab = true;
            break;
        }
        case 2: {  // table: four legs under aprons, stretchers low along its length
            const auto l = fourLegs(1.7f, 1.2f, 2.3f, 0.6f, false);
            member(l[0].second, l[2].second);
            member(l[1].second, l[3].second);
            f.slab = true;
            break;
        }
        case 3: {  // chair: a seat frame, the back legs running up into a railed back
            const auto l = fourLegs(1.f, 1.f, 1.5f, 0.5f, true);
            member(l[1].second, l[3].second);
            const int b0 = node(-1.f, 3.2f, -1.f), b1 = node(1.f, 3.2f, -1.f);
            member(l[0].first, b0);
            member(l[2].first, b1);
            member(b0, b1);
            break;
        }
        case 4: {  // cabinet: a box frame with a shelf half way up
            std::vector<int> c;
            for (float y : {0.f, 1.3f, 2.6f})
                for (float x : {-1.2f, 1.2f})
                    for (float z : {-0.7f, 0.7f}) c.push_back(node(x, y, z));
            for (int level = 0; level < 3; ++level) {
                const std::size_t o = static_cast<std::size_t>(level) * 4;
                for (const auto& [a, b] : kRing) member(c[o + a], c[o + b]);
                if (level > 0)
                    for (std::size_t k = 0; k < 4; ++k) member(c[o - 4 + k], c[o + k]);
            }
            break;
        }
        default: {  // bookcase: two ladders for sides and four shelves between them
            std::vector<int> c;
            const std::array<float, 4> shelves{0.f, 1.1f, 2.2f, 3.4f};
            for (float y : shelves)
                for (float x : {-1.2f, 1.2f})
                    for (float z : {-0.5f, 0.5f}) c.push_back(node(x, y, z));
            for (int level = 0; level < 4; ++level) {
                const std::size_t o = static_cast<std::size_t>(level) * 4;
                for (const auto& [a, b] : kRing) member(c[o + a], c[o + b]);
                if (level > 0)
                    for (std::size_t k = 0; k < 4; ++k) member(c[o - 4 + k], c[o + k]);
            }
            break;
        }
    }
    // Feet were numbered -1, -2, … while the nodes were still being added.
    const int nodes = static_cast<int>(f.nodes.size());
    for (auto [a, b] : raw) f.members.emplace_back(a < 0 ? nodes - a - 1 : a, b < 0 ? nodes - b - 1 : b);
    return f;
}

Json MeshObject(const std::string& name, const std::string& mesh, const std::string& material, const vec3& at,
                const vec3& turn = vec3(0), bool castShadows = true) {
    Json o = {{"name", name}, {"layer", "Wood"}, {"transform", {{"position", V3(at)}}}};
    if (turn != vec3(0)) o["transform"]["rotation"] = V3(turn);
    o["components"] = Json::array({{{"type", "MeshFilter"}, {"props", {{"mesh", mesh}}}},
                                   {{"type", "MeshRenderer"}, {"props", {{"castShadows", castShadows}, {"material", material}}}}});
    return o;
}

Json PositionTrack(const std::string& path, const vec3& from, const vec3& to, float seconds) {
    return {{"path", path}, {"property", "position"}, {"keys", Json::array({{{"t", 0}, {"v", V3(from)}}, {{"t", R4(seconds)}, {"v", V3(to)}}})}};
}

Json Clip(const std::string& name, float seconds, Json tracks) {
    return {{"name", name}, {"length", R4(seconds)}, {"loop", false}, {"tracks", std::move(tracks)}};
}

// An animator whose first state plays nothing, so a piece stands as built until a state is asked for.
Json Controller(const std::vector<Json>& clips) {
    Json states = Json::array({{{"name", "idle"}}});
    for (const Json& c : clips) states.push_back({{"name", c["name"]}, {"clip", c["name"]}});
    return {{"clips", clips}, {"layers", Json::array({{{"name", "Base"}, {"defaultState", "idle"}, {"states", states}}})}};
}

class PieceWriter {
public:
    PieceWriter(int dlc, int id, std::filesystem::path dir, std::string bundle)
        : dlc_(dlc), id_(id), dir_(std::move(dir)), bundle_(std::move(bundle)), listing_{bundle_}, cell_(engine::Mesh::CreateCube(kCell)) {}

    bool Write(const std::vector<Joint>& joints) {
        const int kind = (id_ - 1 + 2 * dlc_) % 6;
        const int lap = std::min(3, (id_ - 1) / 6 + dlc_);
        const Frame frame = KindFrame(kind, lap);
        float extent = 0.2f;
        for (const Joint& j : joints) extent = std::max(extent, 2.f * std::max({j.half.x, j.half.z}));
        const float spacing = extent * 1.6f;
        const float height = spacing;  // the frames' heights are in the same unit
        const int barWood = kBarWoods[static_cast<std::size_t>((id_ - 1) % 4)];

        // Joints at the nodes, in the chapter's order, round again when the frame has more nodes.
        Json model = Json::array();
        Json tenonEffects = Json::array();
        Json assTracks = Json::array(), splTracks = Json::array();
        std::vector<vec3> nodeHalf(frame.nodes.size(), vec3(0.5f * static_cast<float>(kBarCells) * kCell));
        std::vector<vec3> nodeCore = nodeHalf;
        vec3 low(1e9f), high(-1e9f);
        auto grow = [&](const vec3& at, const vec3& half) {
            low = glm::min(low, at - half);
            high = glm::max(high, at + half);
        };
        auto animate = [&](const std::string& name, const vec3& at) {
            // Apart: out from the piece's middle and up, so the frame flies together.
            const vec3 apart = at * 1.5f + vec3(0, 0.25f * spacing, 0);
            assTracks.push_back(PositionTrack("Move/model/" + name, apart, at, kAssSeconds));
            splTracks.push_back(PositionTrack("Move/model/" + name, at, apart, kAssSeconds));
        };
        for (std::size_t n = 0; n < frame.nodes.size(); ++n) {
            const vec3 at = frame.nodes[n] * vec3(spacing, height, spacing);
            if (joints.empty()) {
                grow(at, nodeHalf[n]);
                continue;
            }
            const Joint& joint = joints[n % joints.size()];
            if (!WriteJointMeshes(joint)) return false;
            nodeHalf[n] = joint.half;
            nodeCore[n] = joint.core;
            grow(at, joint.half);
            const std::string name = "Cube_" + std::to_string(joint.level) + "_" + std::to_string(n);
            Json children = Json::array();
            for (std::size_t k = 0; k < joint.parts.size(); ++k) {
                const Part& p = joint.parts[k];
                children.push_back(MeshObject("part_" + std::to_string(k), MeshRef(joint, k), WoodRef(p.wood), p.home, p.turn));
            }
            Json glow = MeshObject("glow", Ref("meshes/box"), Ref("materials/glow"), vec3(0), vec3(0), false);
            glow["active"] = false;
            glow["transform"]["scale"] = V3(2.f * joint.half + vec3(kCell));
            glow["components"][1]["props"].erase("castShadows");
            children.push_back(glow);
            tenonEffects.push_back("Move/model/" + name + "/glow");
            model.push_back({{"name", name},
                             {"layer", "Wood"},
                             {"transform", {{"position", V3(at)}}},
                             {"components", Json::array({{{"type", "BoxCollider"}, {"props", {{"size", V3(2.f * joint.half)}}}}})},
                             {"children", children}});
            animate(name, at);
        }
        // The members: bars of whole cells from joint face to joint face (or to the floor).
        for (std::size_t m = 0; m < frame.members.size(); ++m) {
            auto [a, b] = frame.members[m];
            auto point = [&](int i) {
                return static_cast<std::size_t>(i) < frame.nodes.size() ? frame.nodes[static_cast<std::size_t>(i)] * vec3(spacing, height, spacing)
                                                                          : frame.feet[static_cast<std::size_t>(i) - frame.nodes.size()] * vec3(spacing, height, spacing);
            };
            auto trim = [&](int i, int axis) {
                return static_cast<std::size_t>(i) < frame.nodes.size() && !joints.empty() ? nodeCore[static_cast<std::size_t>(i)][axis] : 0.f;
            };
            vec3 pa = point(a), pb = point(b);
            const vec3 d = pb - pa;
            const int axis = std::abs(d.x) >= std::abs(d.y) && std::abs(d.x) >= std::abs(d.z) ? 0 : (std::abs(d.y) >= std::abs(d.z) ? 1 : 2);
            const float sign = d[axis] >= 0 ? 1.f : -1.f;
            pa[axis] += sign * trim(a, axis);
            pb[axis] -= sign * trim(b, axis);
            const int length = std::max(1, static_cast<int>(std::lround(std::abs(pb[axis] - pa[axis]) / kCell)));
            vec3 cells(static_cast<float>(kBarCells));
            cells[axis] = static_cast<float>(length);
            // A foot stands on the floor: the bar's end there is the floor itself.
            vec3 mid = 0.5f * (pa + pb);
            if (static_cast<std::size_t>(a) >= frame.nodes.size() || static_cast<std::size_t>(b) >= frame.nodes.size())
                if (axis == 1) mid.y = std::max(pa.y, pb.y) - 0.5f * static_cast<float>(length) * kCell;
            const std::string name = "bar_" + std::to_string(m);
            model.push_back(MeshObject(name, BarRef(cells), WoodRef(barWood), mid));
            grow(mid, 0.5f * kCell * cells);
            animate(name, mid);
        }
        if (frame.slab) {
            float highest = 0;
            for (const vec3& n : frame.nodes) highest = std::max(highest, n.y);
            float top = 0;
            for (std::size_t n = 0; n < frame.nodes.size(); ++n)
                if (frame.nodes[n].y == highest) top = std::max(top, frame.nodes[n].y * height + nodeHalf[n].y);
            const vec3 size = high - low;
            const vec3 cells(std::round(size.x / kCell) + 2, 1, std::round(size.z / kCell) + 2);
            const vec3 at(0.5f * (low.x + high.x), top + 0.5f * kCell, 0.5f * (low.z + high.z));
            model.push_back(MeshObject("slab", BarRef(cells), WoodRef(barWood), at));
            grow(at, 0.5f * kCell * cells);
            animate("slab", at);
        }
        // The piece stands on y = 0.
        const float lift = -low.y;
        const vec3 size = high - low;
        const vec3 centre(0.5f * (low.x + high.x), 0.5f * size.y, 0.5f * (low.z + high.z));
        const float reach = std::max({size.x, size.y, size.z});

        // The camera closes in round the piece, looking at its middle from above the front.
        Json camPos = Json::array(), camRot = Json::array();
        constexpr int kKeys = 7;
        for (int k = 0; k < kKeys; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(kKeys - 1);
            const float ease = 1.f - (1.f - t) * (1.f - t);
            const float yaw = glm::radians(-50.f + 25.f * ease), pitch = glm::radians(24.f - 10.f * ease);
            const float distance = reach * (4.6f - 1.4f * ease);  // the screen stands upright: room for the width
            const vec3 forward(std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch));
            camPos.push_back({{"t", R4(t * kCamSeconds)}, {"v", V3(centre - forward * distance)}});
            camRot.push_back({{"t", R4(t * kCamSeconds)}, {"v", V3(vec3(glm::degrees(pitch), glm::degrees(yaw), 0))}});
        }
        const Json cam = Clip("cam", kCamSeconds,
                              Json::array({{{"path", "objCamera"}, {"property", "position"}, {"keys", camPos}},
                                           {{"path", "objCamera"}, {"property", "localEulerAngles"}, {"keys", camRot}}}));
        const Json glowClip = Clip("glow", 1.f,
                                   Json::array({{{"path", "effect/effect_0"}, {"property", "scale"},
                                                 {"keys", Json::array({{{"t", 0}, {"v", V3(vec3(0.9f * reach * 1.6f, 1, 0.9f * reach * 1.6f))}},
                                                                       {{"t", 1}, {"v", V3(vec3(reach * 1.6f, 1, reach * 1.6f))}}})}}}));
        Json camera = {{"name", "objCamera"},
                       {"active", false},
                       {"transform", {{"position", camPos.back()["v"]}, {"rotation", camRot.back()["v"]}}},
                       {"components", Json::array({{{"type", "Camera"},
                                                    {"props", {{"fieldOfView", 40}, {"nearClipPlane", 0.01}, {"farClipPlane", R4(reach * 12.f)},
                                                               {"clearFlags", 2}, {"backgroundColor", {0.23, 0.15, 0.09, 1}}, {"cullingMask", -33}}}}})}};
        Json halo = MeshObject("effect_0", Ref("meshes/quad"), Ref("materials/halo"), vec3(centre.x, 0.002f, centre.z), vec3(0), false);
        halo["transform"]["scale"] = V3(vec3(reach * 1.6f, 1, reach * 1.6f));
        halo["components"][1]["props"].erase("castShadows");
        const Json root = {
            {"name", std::to_string(id_)},
            {"layer", "Wood"},
            {"components", Json::array({{{"type", "Collect"},
                                         {"props", {{"id", id_}, {"initRot", true}, {"mcPosY", 1.2}, {"moveTran", "Move"}, {"objCamera", "objCamera"},
                                                    {"mainAnim", ":Animator"}, {"extraAnim", ":ClipPlayer"}, {"extraEffect", "effect"},
                                                    {"tenonEffects", tenonEffects}, {"needHideObjs", Json::array()}, {"alpha", 0.6}}}},
                                        {{"type", "Animator"},
                                         {"props", {{"controller", Controller({cam, Clip("ass", kAssSeconds, assTracks), Clip("spl", kAssSeconds, splTracks)})}}}},
                                        {{"type", "ClipPlayer"}, {"props", {{"clips", Json::array({glowClip})}}}}})},
            {"children", Json::array({{{"name", "Move"},
                                       {"layer", "Wood"},
                                       {"transform", {{"position", V3(vec3(0, lift, 0))}}},
                                       {"children", Json::array({{{"name", "model"}, {"layer", "Wood"}, {"children", model}}})}},
                                      camera,
                                      {{"name", "effect"}, {"layer", "Wood"}, {"children", Json::array({halo})}}})}};
        if (!WriteTemplate(std::to_string(id_), root)) return false;
        for (const Joint& j : joints)
            if (!WriteCut(j)) return false;
        return WriteShared();
    }

    const BundleListing& listing() const { return listing_; }

private:
    std::string Ref(const std::string& path) const { return bundle_ + ":" + path; }
    std::string MeshRef(const Joint& j, std::size_t k) const { return Ref("meshes/joint_" + std::to_string(j.level) + "_" + std::to_string(k)); }
    std::string WoodRef(int wood) {
        woods_.insert(wood);
        return Ref("materials/wood_" + std::to_string(wood));
    }
    std::string BarRef(const vec3& cells) {
        const std::string name = "meshes/bar_" + std::to_string(static_cast<int>(cells.x)) + "x" + std::to_string(static_cast<int>(cells.y)) + "x" +
                                 std::to_string(static_cast<int>(cells.z));
        bars_.emplace(name, cells);
        return Ref(name);
    }

    bool WriteTemplate(const std::string& name, const Json& tree) {
        const std::string file = "templates/" + name + ".json";
        if (!WriteJsonFile(dir_ / file, tree)) return false;
        listing_.Add(name, "Template", file);
        return true;
    }

    bool WriteMesh(const std::string& path, const Json& mesh) {
        if (!WriteJsonFile(dir_ / (path + ".json"), mesh)) return false;
        listing_.Add(path, "Mesh", path + ".json");
        return true;
    }

    bool WriteJointMeshes(const Joint& j) {
        if (!meshed_.insert(j.level).second) return true;
        for (std::size_t k = 0; k < j.parts.size(); ++k)
            if (!WriteMesh("meshes/joint_" + std::to_string(j.level) + "_" + std::to_string(k), blocks::MeshJson(*blocks::Shell(j.parts[k].grid)))) return false;
        return true;
    }

    // The joint alone: its mates slide home ("ass") from where the level shows them, and back ("spl").
    bool WriteCut(const Joint& j) {
        if (!cut_.insert(j.level).second) return true;
        if (!WriteJointMeshes(j)) return false;
        Json children = Json::array(), ass = Json::array(), spl = Json::array();
        for (std::size_t k = 0; k < j.parts.size(); ++k) {
            const Part& p = j.parts[k];
            const std::string name = "part_" + std::to_string(k);
            children.push_back(MeshObject(name, MeshRef(j, k), WoodRef(p.wood), p.home, p.turn));
            if (p.apart == p.home) continue;
            ass.push_back(PositionTrack(name, p.apart, p.home, kJointSeconds));
            spl.push_back(PositionTrack(name, p.home, p.apart, kJointSeconds));
        }
        const std::string name = "cut_" + std::to_string(j.level);
        const Json tree = {{"name", name},
                           {"layer", "Wood"},
                           {"components", Json::array({{{"type", "Tenon"}, {"props", {{"id", j.level}, {"mainAnim", ":Animator"}}}},
                                                       {{"type", "Animator"},
                                                        {"props", {{"controller", Controller({Clip("ass", kJointSeconds, ass), Clip("spl", kJointSeconds, spl)})}}}}})},
                           {"children", children}};
        return WriteTemplate(name, tree);
    }

    bool WriteShared() {
        for (const auto& [name, cells] : bars_)
            if (!WriteMesh(name, BoxMesh(cells, *cell_))) return false;
        if (!WriteMesh("meshes/box", BoxMesh(vec3(1.f / kCell), *cell_)) || !WriteMesh("meshes/quad", QuadMesh())) return false;
        auto material = [&](const std::string& name, const Json& j) {
            const std::string path = "materials/" + name;
            if (!WriteJsonFile(dir_ / (path + ".json"), j)) return false;
            listing_.Add(path, "Material", path + ".json");
            return true;
        };
        for (int wood : woods_) {
            Json textures = Json::object();
            for (const char* map : {"basecolor", "normal", "roughness"}) {
                const char* slot = std::string_view(map) == "basecolor" ? "_MainTex" : std::string_view(map) == "normal" ? "_BumpMap" : "_RoughnessMap";
                textures[slot] = {{"texture", "share/runtime:" + std::to_string(wood) + "_" + map}, {"scale", {0.25, 0.25}}};
            }
            const bool tinted = wood == 1 || wood == 5 || wood == 8;
            if (!material("wood_" + std::to_string(wood), {{"shader", "Wood"},
                                                           {"keywords", {"_NORMALMAP", "_METALLICGLOSSMAP"}},
                                                           {"floats", {{"_color_switch", tinted ? 1 : 0}}},
                                                           {"textures", textures}}))
                return false;
        }
        // Both see-through: blended over what is behind, writing no depth.
        const Json blend = {{"_SrcBlend", 5}, {"_DstBlend", 10}, {"_ZWrite", 0}};
        return material("glow", {{"shader", "Unlit"}, {"renderQueue", 3000}, {"ints", blend}, {"keywords", {"_ALPHABLEND_ON"}},
                                 {"colors", {{"_Color", {1.0, 0.86, 0.45, 0.35}}}}}) &&
               material("halo", {{"shader", "Unlit"}, {"renderQueue", 3000}, {"ints", blend}, {"keywords", {"_ALPHABLEND_ON"}},
                                 {"colors", {{"_Color", {1.0, 0.86, 0.55, 0.6}}, {"_TintColor", {1.0, 0.86, 0.55, 0.6}}}}});
    }

    int dlc_, id_;
    std::filesystem::path dir_;
    std::string bundle_;
    BundleListing listing_;
    std::shared_ptr<engine::Mesh> cell_;
    std::set<int> woods_, meshed_, cut_;
    std::map<std::string, vec3> bars_;
};

}  // namespace

bool GenerateCollectibles(const ContentSetTables& set, const std::filesystem::path& recordsRoot, const std::filesystem::path& recipeFile,
                          const std::filesystem::path& root, std::vector<std::pair<std::filesystem::path, BundleListing>>& listings) {
    std::map<std::string, Json> templates;
    const Json recipe = ReadJsonFile(recipeFile);
    if (recipe.is_object())
        for (const Json& t : recipe.value("templates", Json::array()))
            if (t.is_object() && t.contains("name") && t["name"].is_string()) templates[t["name"].get<std::string>()] = t;
    const std::set<int> levels(set.levels.begin(), set.levels.end());
    for (std::size_t c = 0; c < set.chapters.size(); ++c) {
        const int id = static_cast<int>(c) + 1;
        if (set.dlc == 0 && id == 1) continue;
        std::vector<Joint> joints;
        for (int level : set.chapters[c]) {
            if (!levels.count(level)) continue;
            auto joint = ReadJoint(level, recordsRoot / set.bundle / "levelconfig" / (std::to_string(level) + ".json"), templates);
            if (joint) joints.push_back(std::move(*joint));
        }
        const std::string bundle = "dlc" + std::to_string(set.dlc) + "/collect/" + std::to_string(id);
        const std::filesystem::path dir = root / bundle;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        PieceWriter writer(set.dlc, id, dir, bundle);
        if (!writer.Write(joints)) return false;
        listings.emplace_back(dir, writer.listing());
    }
    return true;
}

}  // namespace assetgen
