/*
 * Turns JSON level descriptions into the records, tables and recipe of one content set.
 * ReadContentSet parses a folder, passes its descriptions through MakeLevel and then checks stages
 * and chapters across the levels; WriteContentSet renders the finished set as text and writes it.
 * MakeLevel fills one Level, calling HalfPiece for plan letters that stand for half cells.
 * Failures travel through the shared `why` string: several steps test it for emptiness to learn
 * whether an earlier one failed, so a caller must hand it in empty.
 */
#include "levelgen/LevelGen.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include <fmt/format.h>

#include "carving/CellComponents.h"
#include "data/GameConfigs.h"
#include "engine/json/Record.h"
#include "engine/render/MeshSplitter.h"

namespace levelgen {

namespace {

using engine::Vector3;
namespace records = game::ToolProxyRecords;

// Four decimals remove float noise, so equal corners compare equal with ==, which the search in
// CanonicalCell relies on. Half a cell is 0.015, so rounding cannot merge two different corners.
Vector3 Round4(const Vector3& v) {
    auto r = [](float c) { return std::round(c * 10000.f) / 10000.f; };
    return {r(v.x), r(v.y), r(v.z)};
}

// The canonical cell and the corner index table the game reads from its sample cell: distinct
// corners in vertex order.
struct CanonicalCell {
    std::shared_ptr<engine::Mesh> mesh = engine::Mesh::CreateCube(kCell);
    std::vector<Vector3> corners;
    CanonicalCell() {
        for (const Vector3& v : mesh->vertices()) {
            const Vector3 p = Round4(v);
            // Faces can repeat a corner, so the first occurrence alone is kept. Its position in
            // this list becomes the index written into piece names; another vertex order in the
            // mesh would therefore rename the pieces.
            if (std::find(corners.begin(), corners.end(), p) == corners.end()) corners.push_back(p);
        }
    }
    // Linear search with a tolerance far below the 0.03 between neighbouring corners, so at most
    // one can match. Gives -1 for a point that is no corner, which HalfPiece tests before
    // indexing.
    int CornerIndex(const Vector3& p) const {
        for (std::size_t i = 0; i < corners.size(); ++i)
            if (glm::length(corners[i] - Round4(p)) < 1e-5f) return static_cast<int>(i);
        return -1;
    }
};

// Built on the first call and shared from then on, so all pieces are cut from the same mesh and
// numbered by the same corner list.
const CanonicalCell& Cell() {
    static const CanonicalCell cell;
    return cell;
}

// A number as the records write it: the shortest text that reads back, "0.0" for zero.
std::string NumberText(double v) { return Json(v).dump(); }

// Joins with bare commas and converts integers to double first: [0, 0.5, 2] becomes "0.0,0.5,2.0".
// The elements are read unchecked, so IsTriple must have passed.
std::string TripleText(const Json& triple) {
    return fmt::format("{},{},{}", NumberText(triple[0].get<double>()), NumberText(triple[1].get<double>()),
                       NumberText(triple[2].get<double>()));
}

bool IsTriple(const Json& j) {
    return j.is_array() && j.size() == 3 && std::all_of(j.begin(), j.end(), [](const Json& v) { return v.is_number(); });
}

// Anything that is not three numbers, a missing key included, yields the fallback without an
// error. A caller for whom the value is required has to test IsTriple itself, as the mates do for
// "at".
records::Triple Triple(const Json& j, records::Triple fallback) {
    if (!IsTriple(j)) return fallback;
    return {j[0].get<double>(), j[1].get<double>(), j[2].get<double>()};
}

// Checks shape alone; which characters are allowed is left to the caller, since mates and plans
// test them differently. The returns use the comma operator: `why` is assigned first, then nullopt
// is returned.
std::optional<Layers> ReadLayers(const Json& j, std::string& why) {
    if (!j.is_array() || j.empty() || !j[0].is_array() || j[0].empty() || !j[0][0].is_string())
        return why = "layers must be a list of z layers of row strings", std::nullopt;
    Layers layers;
    // The first layer and its first row set the sizes that all others are held to. That equality
    // is what lets Layers::At index the flat row list without looking at single row lengths.
    layers.nz = static_cast<int>(j.size());
    layers.ny = static_cast<int>(j[0].size());
    layers.nx = static_cast<int>(j[0][0].get<std::string>().size());
    for (const Json& rows : j) {
        if (!rows.is_array() || static_cast<int>(rows.size()) != layers.ny) return why = "every layer needs the same rows", std::nullopt;
        for (const Json& row : rows) {
            if (!row.is_string() || static_cast<int>(row.get<std::string>().size()) != layers.nx)
                return why = "every row needs the same length", std::nullopt;
            // Rows are appended layer by layer, so row y of layer z lands at y + ny * z, the index
            // At and LayersJson use.
            layers.rows.push_back(row.get<std::string>());
        }
    }
    return layers;
}

// Cells count from 1, x running fastest, then y, then z. In a 6 x 2 x 2 block the cell (2, 1, 1)
// is 1 + 2 + 6 * (1 + 2 * 1) = 21, and the last cell (5, 1, 1) is 24.
int CellNumber(int x, int y, int z, int nx, int ny) { return 1 + x + nx * (y + ny * z); }

// Called twice over the same list of moves, once with "fail" and once with "win"; a move lacking
// the key is skipped, so one move may feed either sequence or both. An empty result is normal, so
// a bad triple is recognised by `why`, not by the list.
std::vector<records::MotionSequence> Motions(const Json& moves, const char* key, bool triple, std::string& why) {
    std::vector<records::MotionSequence> out;
    for (const Json& move : moves) {
        if (!move.contains(key)) continue;
        records::MotionSequence m;
        m.OrderIndex = move.value("step", 0);
        m.Time = move.value("time", 1.0);
        const Json& action = move[key];
        if (triple) {
            if (!IsTriple(action)) {
                why = fmt::format("a move's \"{}\" must be [x, y, z]", key);
                return {};
            }
            m.MotionAction = TripleText(action);
        } else {
            // A non-string here throws a Json exception, which MakeLevel turns into a message.
            m.MotionAction = action.get<std::string>();
        }
        out.push_back(std::move(m));
    }
    return out;
}

records::VectorInfo Pose(records::Triple originPos, records::Triple finishPos, records::Triple originRotate, records::Triple finishRotate,
                         double distanceMax) {
    records::VectorInfo v;
    v.OriginPos = std::move(originPos);
    v.FinishPos = std::move(finishPos);
    v.OriginRotate = std::move(originRotate);
    v.FinishRotate = std::move(finishRotate);
    v.DistanceMin = 0;
    v.DistanceMax = distanceMax;
    v.ColliderScale = 1;
    return v;
}

// The inverse of ReadLayers: groups the flat rows back into one list per z, so the recipe shows
// the layers as the description gave them.
Json LayersJson(const Layers& layers) {
    Json out = Json::array();
    for (int z = 0; z < layers.nz; ++z) {
        Json rows = Json::array();
        for (int y = 0; y < layers.ny; ++y) rows.push_back(layers.rows[static_cast<std::size_t>(y + layers.ny * z)]);
        out.push_back(std::move(rows));
    }
    return out;
}

// One line of JSON with a blank after each ',' and ':', as the tables are written.
std::string Inline(const Json& j) {
    if (j.is_object()) {
        std::string s = "{";
        bool first = true;
        // The key goes through Json's own dump to get its quotes and escapes. Json is the ordered
        // variant, so keys come out in the order they were inserted and the text stays the same
        // from run to run.
        for (auto it = j.begin(); it != j.end(); ++it, first = false) s += (first ? "" : ", ") + Json(it.key()).dump() + ": " + Inline(it.value());
        return s + "}";
    }
    if (j.is_array()) {
        std::string s = "[";
        for (std::size_t i = 0; i < j.size(); ++i) s += (i ? ", " : "") + Inline(j[i]);
        return s + "]";
    }
    return j.dump();
}

// Objects one key a line; lists of plain values on one line, lists of objects one a line.
void Pretty(const Json& j, int indent, std::string& out) {
    // `indent` counts nesting levels of two blanks. The opening bracket is written without padding
    // because the caller has already placed it after a key or its own padding; the closing one
    // needs `pad`.
    const std::string pad(static_cast<std::size_t>(indent) * 2, ' ');
    if (j.is_object() && !j.empty()) {
        out += "{\n";
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it, first = false) {
            out += (first ? "" : ",\n") + pad + "  " + Json(it.key()).dump() + ": ";
            Pretty(it.value(), indent + 1, out);
        }
        out += "\n" + pad + "}";
    } else if (j.is_array() && !j.empty() && std::any_of(j.begin(), j.end(), [](const Json& v) { return v.is_structured(); })) {
        out += "[\n";
        for (std::size_t i = 0; i < j.size(); ++i) {
            out += (i ? ",\n" : "") + pad + "  ";
            Pretty(j[i], indent + 1, out);
        }
        out += "\n" + pad + "]";
    } else {
        // Plain values, flat lists and empty containers end here, so an empty object prints as {}
        // on the spot instead of as two brackets on separate lines.
        out += Inline(j);
    }
}

bool WriteText(const std::filesystem::path& file, const std::string& text, std::string& why) {
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps '\n' as one byte on every platform, so the same set gives the same bytes
    // wherever the tool runs.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) return why = "cannot write " + file.string(), false;
    return true;
}

}  // namespace

std::optional<Piece> HalfPiece(int cell, char letter) {
    float sx = 0, sy = 0;
    // sx and sy are the signs of the kept corner in x and y.
    switch (letter) {
        case 'L': sx = -1, sy = -1; break;
        case 'J': sx = 1, sy = -1; break;
        case '7': sx = 1, sy = 1; break;
        case 'F': sx = -1, sy = 1; break;
        default: return std::nullopt;
    }
    const CanonicalCell& canonical = Cell();
    const float h = kCell / 2;
    // The diagonal of the front (+Z) face that parts the kept corner from its opposite.
    const int i = canonical.CornerIndex({sx * h, -sy * h, h}), j = canonical.CornerIndex({-sx * h, sy * h, h});
    if (i < 0 || j < 0) return std::nullopt;
    // Ordering by index gives each diagonal one spelling. 'L' and '7' lie on opposite sides of the
    // same diagonal, as do 'J' and 'F', so the two letters of a pair share the cut and the index
    // pair and differ in the part number alone. Swapping the operands would flip the normal and
    // with it the order of the parts.
    const int first = std::max(i, j), second = std::min(i, j);
    // The cut as the game makes it from its label: the plane through the cell's centre with the
    // normal (first corner - centre) x (second corner - centre); the positive part comes first.
    const Vector3 normal = glm::normalize(glm::cross(canonical.corners[static_cast<std::size_t>(first)],
                                                     canonical.corners[static_cast<std::size_t>(second)]));
    // Both diagonal corners have the same z and opposite x and y, so the normal has no z
    // component: the plane runs straight through the cell's depth and leaves two triangular
    // prisms.
    const auto parts = engine::SplitConvexMesh(*canonical.mesh, normal, Vector3(0, 0, 0));
    if (parts.size() != 2) return std::nullopt;
    // The kept corner lies off the cutting plane, so just one part has it as a vertex. Its
    // position k ends the name: cell 5 with corner indices 3 and 1 and part 0 gives "5_310", which
    // then passes through AdjustName.
    const Vector3 kept(sx * h, sy * h, h);
    for (std::size_t k = 0; k < parts.size(); ++k)
        for (const Vector3& v : parts[k]->vertices())
            if (glm::length(v - kept) < 1e-6f)
                return Piece{game::PlaneSplitter::AdjustName(fmt::format("{}_{}{}{}", cell, first, second, k)), parts[k], letter};
    return std::nullopt;
}

namespace {

// Fills the level in the order record, plans, stage row and stops at the first problem. Values of
// the wrong type are mostly not tested here; they throw, and MakeLevel catches that.
std::optional<Level> MakeLevelFrom(const Json& d, std::string& why) {
    if (!d.is_object() || !d.value("level", Json()).is_number_integer() || !d.value("stage", Json()).is_number_integer())
        return why = "a description needs \"level\" and \"stage\"", std::nullopt;
    Level level;
    level.level = d["level"].get<int>();
    level.stage = d["stage"].get<int>();
    level.joint = d.value("joint", std::string());
    const std::string id = std::to_string(level.level);
    // `what` may be `why` itself, as in fail(why): the new text is complete before it is assigned,
    // so the old message is still readable while it is being wrapped.
    auto fail = [&](const std::string& what) {
        why = fmt::format("level {}: {}", id, what);
        return std::nullopt;
    };
    const Json block = d.value("block", Json::object());
    const Json size = block.value("size", Json());
    if (!size.is_array() || size.size() != 3 || !std::all_of(size.begin(), size.end(), [](const Json& v) { return v.is_number_integer(); }))
        return fail("\"block\" needs \"size\": [nx, ny, nz]");
    const int nx = size[0].get<int>(), ny = size[1].get<int>(), nz = size[2].get<int>();
    const Json camera = d.value("camera", Json::object());

    records::ConfigJson& r = level.record;
    records::ConfigSetting& c = r.Config;
    r.Index = level.level;
    c.MainParts.CenterRoot = "plank_" + id;
    c.MainParts.MatIndex = block.value("wood", 0);
    c.MainParts.FinishDirection = Motions(block.value("moves", Json::array()), "fail", false, why);
    c.MainParts.WinDirection = Motions(block.value("moves", Json::array()), "win", true, why);
    // Motions reports through `why` alone, so this test is valid only while `why` was empty before
    // the two calls.
    if (!why.empty()) return fail(why);
    c.MainParts.VecInfo = Pose({0, 0.09, 0}, {0, 0, 0}, {25, -35, 0}, {25, -35, 0}, camera.value("block", 12.0));
    // The template carries the same name as the record's CenterRoot, here and for the mates below;
    // change both together. The main block has no "layers" key, and RecipeText chooses its layout
    // by that.
    level.templates.push_back(Json{{"name", c.MainParts.CenterRoot}, {"size", size}});

    const Json mates = d.value("mates", Json::array());
    for (std::size_t k = 0; k < mates.size(); ++k) {
        const Json& mate = mates[k];
        auto layers = ReadLayers(mate.value("layers", Json()), why);
        if (!layers) return fail(fmt::format("mate {}: {}", k, why));
        for (const std::string& row : layers->rows)
            for (char ch : row)
                if (std::string_view("#.LJ7F").find(ch) == std::string_view::npos)
                    return fail(fmt::format("mate {}: '{}' is no cell a mate knows", k, ch));
        records::PartsSetting part;
        // The first mate has no suffix and the others count from 2: level 101 gives "mate_101",
        // "mate_101_2", "mate_101_3".
        part.CenterRoot = k == 0 ? "mate_" + id : fmt::format("mate_{}_{}", id, k + 1);
        part.MatIndex = mate.value("wood", 0);
        part.FinishDirection = Motions(mate.value("moves", Json::array()), "fail", false, why);
        part.WinDirection = Motions(mate.value("moves", Json::array()), "win", true, why);
        if (!why.empty()) return fail(fmt::format("mate {}: {}", k, why));
        // "at" is required, while "turn" below falls back to zero rotation.
        if (!IsTriple(mate.value("at", Json()))) return fail(fmt::format("mate {}: \"at\" must be [x, y, z]", k));
        part.VecInfo = Pose({0, 0, 0}, Triple(mate["at"], {}), {25, -35, 0}, Triple(mate.value("turn", Json()), {0, 0, 0}),
                            camera.value("mate", 10.0));
        level.templates.push_back(
            Json{{"name", part.CenterRoot}, {"size", {layers->nx, layers->ny, layers->nz}}, {"layers", LayersJson(*layers)}});
        c.SubParts.push_back(std::move(part));
    }
    c.VecInfo = Pose({0, -0.15, 0.12}, {0, 0, 0}, {0, 0, 0}, {25, -35, 0}, camera.value("assembly", 8.0));
    c.Subsection = {nx, ny, nz};
    c.LineMaterial = "mat_line";
    c.CutMaterial = "mat_cut";
    c.OutLineMaterial = "mat_outline";
    c.ExecuteOrder = d.value("order", std::string("0"));
    c.StaticCenter = "0";
    c.ShadowColor = d.value("shadow", 0);
    c.PhysicsMode = d.value("physics", false);
    c.UVString = "0-0-0.05-0.05";
    for (const Json& cell : d.value("fixed", Json::array())) c.NoEditorCube.push_back(std::to_string(cell.get<int>()));

    for (const Json& p : d.value("plans", Json::array())) {
        auto layers = ReadLayers(p.value("layers", Json()), why);
        if (!layers) return fail("a plan's " + why);
        // Cell numbers are computed from the block's nx and ny, and the loops below run to the
        // block's sizes, so a plan of another shape would name the wrong cells or read past its
        // rows.
        if (layers->nx != nx || layers->ny != ny || layers->nz != nz) return fail("a plan's layers are not the block's size");
        records::ConfigPlan plan;
        plan.Direction = p.value("direction", std::string("X"));
        plan.Angle1 = Triple(p.value("angle1", Json()), {0, 0, 0});
        plan.Angle2 = Triple(p.value("angle2", Json()), {0, 0, 0});
        std::vector<Piece> pieces;
        for (int z = 0; z < nz; ++z)
            for (int y = 0; y < ny; ++y)
                for (int x = 0; x < nx; ++x) {
                    // With x innermost the numbers rise by one per step, so ObjIndex lists cells
                    // in ascending order. A whole cell is stored as its bare number, a half under
                    // its piece name.
                    const int n = CellNumber(x, y, z, nx, ny);
                    const char ch = layers->At(x, y, z);
                    if (ch == '.') continue;
                    if (ch == '#') {
                        plan.ObjIndex.push_back(std::to_string(n));
                        continue;
                    }
                    auto piece = HalfPiece(n, ch);
                    if (!piece) return fail(fmt::format("cell {}: '{}' is no cell a plan knows", n, ch));
                    plan.ObjIndex.push_back(piece->name);
                    pieces.push_back(std::move(*piece));
                }
        r.WinDetail.push_back(std::move(plan));
        // Pushed once per plan, even when it holds no halves, so pieces[i] always belongs to
        // WinDetail[i].
        level.pieces.push_back(std::move(pieces));
    }
    // Runs once the record is complete, because it judges the record as a whole; an empty string
    // means no problem.
    if (const std::string problem = records::CheckLevel(r); !problem.empty()) return fail(problem);

    const Json stars = d.value("stars", Json::object());
    const Json texts = d.value("texts", Json::object());
    // All four must be present before the row is built: `stars` is const, and operator[] on a
    // const Json may not be asked for a missing key.
    for (const char* key : {"handle", "revoke", "tip", "cost"})
        if (!stars.value(key, Json()).is_number_integer()) return fail(fmt::format("\"stars\" needs \"{}\"", key));
    level.stageRow = Json{{"id", level.stage},
                          {"res", level.level},
                          {"handle", stars["handle"]},
                          {"revoke", stars["revoke"]},
                          {"title", texts.value("title", "LV_" + id)},
                          {"message", texts.value("message", std::string())},
                          {"tip", stars["tip"]},
                          {"cost", stars["cost"]}};
    return level;
}

}  // namespace

std::optional<Level> MakeLevel(const Json& description, std::string& why) {
    // A value of the wrong kind (a number where layers belong) is a fault of the description, told
    // like any other.
    try {
        return MakeLevelFrom(description, why);
    } catch (const Json::exception& e) {
        why = std::string("a value of the wrong kind: ") + e.what();
        return std::nullopt;
    }
}

std::optional<ContentSet> ReadContentSet(const std::filesystem::path& dir, std::string& why) {
    // Parsing runs without exceptions and marks bad input as discarded. A file that cannot be
    // opened reads as empty input and is reported the same way.
    auto read = [&](const std::filesystem::path& file) {
        std::ifstream in(file);
        Json j = Json::parse(in, nullptr, false);
        if (j.is_discarded()) why = file.string() + " is no JSON";
        return j;
    };
    const Json head = read(dir / "chapters.json");
    if (!why.empty()) return std::nullopt;
    ContentSet set;
    set.dlc = head.value("dlc", 0);
    set.bundle = head.value("bundle", std::string());
    set.levelBundles = head.value("levelBundles", std::string());
    set.chapters = head.value("chapters", Json::array());
    std::map<int, Level> byStage;
    std::set<int> levels;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".json" && entry.path().filename() != "chapters.json") files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes the first reported error the same on
    // each run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        const Json d = read(file);
        if (!why.empty()) return std::nullopt;
        auto level = MakeLevel(d, why);
        if (!level) return why = file.string() + ": " + why, std::nullopt;
        // Since file names are unique in a folder, this also rules out two descriptions of the
        // same level.
        if (file.stem() != std::to_string(level->level)) return why = file.string() + ": the file is not named by its level", std::nullopt;
        if (!byStage.emplace(level->stage, *level).second) return why = fmt::format("two levels on stage {}", level->stage), std::nullopt;
        levels.insert(level->level);
    }
    int expected = 1;
    for (auto& [stage, level] : byStage) {
        // The map yields stages in ascending order, so the first mismatch is the gap. With stages
        // 1, 2 and 4, stage 4 meets expected 3; the increment has already made it 4, hence the - 1
        // in the message.
        if (stage != expected++) return why = fmt::format("the stages do not run 1..{}: {} is missing", byStage.size(), expected - 1), std::nullopt;
        // Moves out of the map, which is not read again; the later checks work on the ids in
        // `levels`.
        set.levels.push_back(std::move(level));
    }
    // The progress text names a chapter in two digits and a level of it in one, so the game refuses
    // a table with more.
    if (set.chapters.size() > game::GameConfigs::kMaxChapters)
        return why = fmt::format("{} chapters; the game takes at most {}", set.chapters.size(), game::GameConfigs::kMaxChapters), std::nullopt;
    // Every chapter of the main set after the first, and every chapter of the expansion, ends
    // with its chapter-complete entry: an id with no record and no stage row, which the menu plays
    // as the chapter's completion. Anywhere else an id without a record would be a level the game
    // cannot load.
    const bool expansion = set.dlc != 0;
    // `named` collects level ids and `completes` the closing entries, both across all chapters, so
    // a repeat is caught wherever it occurs.
    std::set<int> named, completes;
    for (std::size_t c = 0; c < set.chapters.size(); ++c) {
        const Json& chapter = set.chapters[c];
        if (!chapter.is_object()) return why = fmt::format("chapter row {} is no object", c + 1), std::nullopt;
        const int number = chapter.value("id", 0);
        const Json entries = chapter.value("configId", Json::array());
        if (!entries.is_array() || !std::all_of(entries.begin(), entries.end(), [](const Json& v) { return v.is_number_integer(); }))
            return why = fmt::format("chapter {}: \"configId\" must be a list of ids", number), std::nullopt;
        if (entries.size() > game::GameConfigs::kMaxLevelsPerChapter)
            return why = fmt::format("chapter {} has {} entries; the game takes at most {} a chapter", number, entries.size(),
                                     game::GameConfigs::kMaxLevelsPerChapter),
                   std::nullopt;
        // The main set's first chapter is the one case without a closing entry. A second chapter
        // [111, 112, 900] has levelCount 2 and ends with 900.
        const bool endsComplete = expansion || c > 0;
        if (entries.size() < (endsComplete ? 2u : 1u))
            return why = fmt::format("chapter {} needs {}", number, endsComplete ? "a level and its chapter-complete entry" : "a level"),
                   std::nullopt;
        const std::size_t levelCount = entries.size() - (endsComplete ? 1 : 0);
        // The size test above guarantees two entries in an expansion chapter, so entries[1]
        // exists. [201, 202] passes; [201, 203] does not.
        if (expansion && (levelCount != 1 || entries[1].get<int>() != entries[0].get<int>() + 1))
            return why = fmt::format("expansion chapter {} must be one level, then its chapter-complete entry, that id + 1", number),
                   std::nullopt;
        for (std::size_t i = 0; i < levelCount; ++i) {
            const int id = entries[i].get<int>();
            if (!levels.count(id)) return why = fmt::format("chapter {} names level {}, which no file describes", number, id), std::nullopt;
            if (!named.insert(id).second) return why = fmt::format("level {} is in two chapters", id), std::nullopt;
        }
        if (!endsComplete) continue;
        const int complete = entries.back().get<int>();
        if (levels.count(complete))
            return why = fmt::format("chapter {} ends with level {}; it must end with its chapter-complete entry, an id of no level", number,
                                     complete),
                   std::nullopt;
        if (!completes.insert(complete).second)
            return why = fmt::format("chapter-complete entry {} ends two chapters", complete), std::nullopt;
    }
    // The loop above proved that each named id is described and named once; this is the other
    // direction, so that no described level is left unreachable.
    for (int level : levels)
        if (!named.count(level)) return why = fmt::format("level {} is in no chapter", level), std::nullopt;
    return set;
}

std::string RecordText(const Level& level) {
    std::string out;
    Pretty(engine::ToJson(level.record), 0, out);
    return out + "\n";
}

std::string StageTableText(const ContentSet& set) {
    std::string out = "{\n";
    // Rows follow set.levels, which is in stage order, and are keyed by stage number, not by level
    // id.
    for (std::size_t i = 0; i < set.levels.size(); ++i)
        out += fmt::format("{}  \"{}\": {}", i ? ",\n" : "", set.levels[i].stage, Inline(set.levels[i].stageRow));
    return out + "\n}\n";
}

std::string ChapterTableText(const ContentSet& set) {
    std::string out = "[\n";
    for (std::size_t i = 0; i < set.chapters.size(); ++i) out += (i ? ",\n" : "") + std::string("  ") + Inline(set.chapters[i]);
    return out + "\n]\n";
}

std::string RecipeText(const ContentSet& set) {
    // Doubled braces are fmt's escape for a literal one. The bundle names go through dump to be
    // quoted and escaped.
    std::string out = fmt::format("{{\n  \"bundle\": {},\n  \"levelBundles\": {},\n  \"templates\": [\n", Json(set.bundle).dump(),
                                  Json(set.levelBundles).dump());
    // Declared outside both loops because the templates of all levels form one list; resetting it
    // per level would lose the comma between two levels.
    bool first = true;
    Json ids = Json::array();
    for (const Level& level : set.levels) {
        ids.push_back(level.level);
        for (const Json& t : level.templates) {
            out += first ? "" : ",\n";
            first = false;
            if (!t.contains("layers")) {
                out += "    " + Inline(t);
                continue;
            }
            out += fmt::format("    {{\"name\": {}, \"size\": {}, \"layers\": [\n", t["name"].dump(), Inline(t["size"]));
            // One z layer a line, so the shape can be read in the recipe.
            for (std::size_t z = 0; z < t["layers"].size(); ++z) out += (z ? ",\n" : "") + std::string("      ") + Inline(t["layers"][z]);
            out += "\n    ]}";
        }
    }
    return out + "\n  ],\n  \"levels\": " + Inline(ids) + "\n}\n";
}

bool WriteContentSet(const ContentSet& set, const std::filesystem::path& assetsRoot, const std::filesystem::path& recipeFile,
                     std::string& why) {
    // With bundle "dlc0/runtime", level 101 goes to <assets>/dlc0/runtime/levelconfig/101.json,
    // and the set's number picks the table names, such as stage0.json.
    const std::filesystem::path runtime = assetsRoot / set.bundle;
    for (const Level& level : set.levels)
        if (!WriteText(runtime / "levelconfig" / (std::to_string(level.level) + ".json"), RecordText(level), why)) return false;
    const std::string n = std::to_string(set.dlc);
    // The && chain stops at the first failure and leaves `why` describing that file. The recipe
    // comes last, so it is not rewritten unless the records and tables were; files already written
    // stay in place.
    return WriteText(runtime / "tables" / ("stage" + n + ".json"), StageTableText(set), why) &&
           WriteText(runtime / "tables" / ("chapter" + n + ".json"), ChapterTableText(set), why) &&
           WriteText(recipeFile, RecipeText(set), why);
}

}  // namespace levelgen
