/*
 * Turns the text of a level record into a ConfigJson, or refuses it with one logged reason.
 * ParseLevel goes from JSON syntax to the record's shape, then to CheckLevel, which tests the
 * values against each other: cell names against the block's size, step orders against the sub
 * parts, motions against the steps. The checks run in a fixed order because later ones index and
 * dereference what earlier ones have proved. Check functions that return text use an empty string
 * for success, while the Checker returns a bool and keeps its first failure in why.
 */
#include "carving/ToolProxyRecords.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "engine/json/JsonText.h"
#include "engine/json/RecordShape.h"
#include "engine/log/Log.h"
#include "engine/text/NumberText.h"

namespace game::ToolProxyRecords {
namespace {

bool AllDigits(std::string_view s) {
    // Empty text is refused explicitly because all_of is true for an empty range; a name such as
    // "_100", with nothing before the bar, fails through this.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsDirectionName(std::string_view name) {
    return std::find(std::begin(kDirectionNames), std::end(kDirectionNames), name) != std::end(kDirectionNames);
}

// Three finite numbers joined by ',', as a motion's local target.
bool IsPositionText(std::string_view text) {
    // Each pass parses the text up to the next comma, and the pass that finds no comma takes the
    // rest and ends the loop. So "1,0,-2.5" counts three parts and passes, while "1,0" counts two
    // and fails. Infinities and NaN are refused even where they parse as numbers.
    int parts = 0;
    for (;;) {
        const std::size_t comma = text.find(',');
        const auto value = engine::ParseDouble(text.substr(0, comma));
        if (!value || !std::isfinite(*value)) return false;
        ++parts;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return parts == 3;
}

// Collects the reason a record is refused. Its methods return false on failure, so calls can be
// chained with && and stop at the first bad value. cellCount must be set before Name or Names is
// called: while it is 0, every cell number is out of range.
struct Checker {
    std::string why;
    int cellCount = 0;

    bool Fail(std::string text) {
        // The first reason is kept, so a later failure cannot replace it.
        if (why.empty()) why = std::move(text);
        return false;
    }
    bool Triple(const ToolProxyRecords::Triple& v, const std::string& where) {
        if (v.size() != 3) return Fail(fmt::format("{}: expected three numbers, got {}", where, v.size()));
        return true;
    }
    bool Vector(const VectorInfo& info, const std::string& where) {
        return Triple(info.OriginPos, where + ".OriginPos") && Triple(info.FinishPos, where + ".FinishPos") &&
               Triple(info.OriginRotate, where + ".OriginRotate") && Triple(info.FinishRotate, where + ".FinishRotate");
    }
    bool Name(std::string_view name, const std::string& where) {
        const auto number = CellNumberOfName(name);
        if (!number) return Fail(fmt::format("{}: \"{}\" is no cell or piece name", where, name));
        // Cells are numbered from 1, so a block of 24 cells accepts 1 to 24 and refuses 0 and 25.
        // For a piece, the number before the first bar is the one compared.
        if (*number < 1 || *number > cellCount)
            return Fail(fmt::format("{}: \"{}\" names cell {}, outside 1..{}", where, name, *number, cellCount));
        return true;
    }
    bool Names(const std::vector<std::string>& names, const std::string& where, bool unique) {
        std::set<std::string_view> seen;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (!Name(names[i], fmt::format("{}[{}]", where, i))) return false;
            // The set holds views into names, which outlives it. Duplicates are found by exact
            // text, so a cell and a piece cut from it count as different names.
            if (unique && !seen.insert(names[i]).second)
                return Fail(fmt::format("{}[{}]: \"{}\" is named twice", where, i, names[i]));
        }
        return true;
    }
    bool Motions(const std::vector<MotionSequence>& motions, const std::string& where, std::size_t steps,
                 bool directionsToo) {
        for (std::size_t i = 0; i < motions.size(); ++i) {
            const MotionSequence& m = motions[i];
            const std::string at = fmt::format("{}[{}]", where, i);
            // OrderIndex counts steps from 0: with four steps, 0 to 3 pass.
            if (m.OrderIndex < 0 || static_cast<std::size_t>(m.OrderIndex) >= steps)
                return Fail(fmt::format("{}.OrderIndex: {} is no step of the finish order (it has {})", at, m.OrderIndex, steps));
            if (!IsPositionText(m.MotionAction) && !(directionsToo && IsDirectionName(m.MotionAction)))
                return Fail(fmt::format("{}.MotionAction: \"{}\" is {}", at, m.MotionAction,
                                        directionsToo ? "neither three numbers nor a direction name" : "not three numbers"));
            // Written as a negated comparison so that NaN is refused together with negative times.
            if (!(m.Time >= 0)) return Fail(fmt::format("{}.Time: {} is not a duration", at, m.Time));
        }
        return true;
    }
    bool Part(const PartsSetting& part, const std::string& where, std::size_t steps, bool sub) {
        if (part.CenterRoot.empty()) return Fail(where + ".CenterRoot: the part names no template");
        if (part.MatIndex < 0 || part.MatIndex >= kWoodCount)
            return Fail(fmt::format("{}.MatIndex: {} is no wood (0..{})", where, part.MatIndex, kWoodCount - 1));
        // Win motions need three numbers for every part; only the finish motions of a sub part may
        // give a direction name instead.
        return Vector(part.VecInfo, where + ".VecInfo") &&
               Motions(part.WinDirection, where + ".WinDirection", steps, false) &&
               Motions(part.FinishDirection, where + ".FinishDirection", steps, sub);
    }
};

}  // namespace

bool IsWholeCellName(std::string_view name) { return name.find('_') == std::string_view::npos; }

std::optional<int> CellNumberOfName(std::string_view name) {
    const std::size_t bar = name.find('_');
    const std::string_view cell = name.substr(0, bar);
    // Nine digits at most keep the number within a 32-bit int, as 999999999 is below 2147483647.
    if (!AllDigits(cell) || cell.size() > 9) return std::nullopt;
    std::string_view cuts = bar == std::string_view::npos ? std::string_view() : name.substr(bar);
    // Each cut adds four characters to the name, so "12_310" is cell 12 cut between corners 3 and
    // 1, piece 0, and a further cut appends another such group. The larger corner must come first,
    // which gives a cut a single spelling: "12_130" and "12_110" are both refused.
    while (!cuts.empty()) {
        // "_" + larger corner + smaller corner + piece digit
        if (cuts.size() < 4 || cuts[0] != '_') return std::nullopt;
        const char hi = cuts[1], lo = cuts[2], piece = cuts[3];
        if (hi < '0' || hi > '7' || lo < '0' || lo >= hi || (piece != '0' && piece != '1')) return std::nullopt;
        cuts.remove_prefix(4);
    }
    return engine::ParseInt(cell);
}

std::vector<std::string> SplitOrder(std::string_view order) {
    // The result has at least one entry: an empty order gives one empty step, and a trailing '|'
    // gives an empty last step. Callers rely on this when they read back(), and CheckOrder refuses
    // the empty steps.
    std::vector<std::string> steps;
    for (;;) {
        const std::size_t bar = order.find('|');
        steps.emplace_back(order.substr(0, bar));
        if (bar == std::string_view::npos) return steps;
        order.remove_prefix(bar + 1);
    }
}

std::string CheckOrder(std::string_view order, std::size_t subParts) {
    const std::vector<std::string> steps = SplitOrder(order);
    // A skipped step goes straight on to the next one: there must be one.
    if (steps.back() == "J") return "the last step is a skip (\"J\"): no step follows it";
    // A step is a skip, a turn such as "RX90", a scripted move such as "A5", or a list of parts
    // that move together, such as "M01" for the main part and sub parts 0 and 1. A bare "RX" or
    // "A" is too short for its form, falls through to the part list and fails there on its first
    // letter.
    for (const std::string& step : steps) {
        if (step == "J") continue;
        if (step.size() > 2 && step[0] == 'R' && (step[1] == 'X' || step[1] == 'Y' || step[1] == 'Z')) {
            if (!engine::ParseInt(std::string_view(step).substr(2)))
                return fmt::format("step \"{}\": a turn needs a whole number of degrees", step);
            continue;
        }
        if (step.size() > 1 && step[0] == 'A') {
            if (!engine::ParseDouble(std::string_view(step).substr(1)))
                return fmt::format("step \"{}\": a scripted move needs its number", step);
            if (subParts < 3)
                return fmt::format("step \"{}\": a scripted move moves the first and third sub parts ({} sub parts)", step,
                                   subParts);
            continue;
        }
        if (step.empty()) return "an empty step";
        for (char key : step) {
            if (key == 'M' || key == 'm') continue;
            // One digit names one sub part, so with three sub parts '0' to '2' pass and '3' fails.
            if (key >= '0' && key <= '9' && static_cast<std::size_t>(key - '0') < subParts) continue;
            return fmt::format("step \"{}\": '{}' names no part of the level ({} sub parts)", step, key, subParts);
        }
    }
    return {};
}

namespace {

// Every part a step of the order moves has a win motion for that step.
std::string CheckOrderMotions(std::string_view order, const ConfigSetting& c) {
    // Needs an order that CheckOrder has accepted for the same sub parts: step[0] is read without
    // an empty test, and the digit indexes SubParts directly. For "M|0" the main part needs a win
    // motion with OrderIndex 0 and sub part 0 one with OrderIndex 1. Skips, turns and scripted
    // moves need none, but still take up an index.
    const std::vector<std::string> steps = SplitOrder(order);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string& step = steps[i];
        if (step == "J" || step[0] == 'R' || step[0] == 'A') continue;
        for (char key : step) {
            const bool main = key == 'M' || key == 'm';
            const PartsSetting& part = main ? c.MainParts : c.SubParts[static_cast<std::size_t>(key - '0')];
            const bool found = std::any_of(part.WinDirection.begin(), part.WinDirection.end(),
                                           [i](const MotionSequence& m) { return m.OrderIndex == static_cast<int>(i); });
            if (!found)
                return fmt::format("step {} (\"{}\"): {} has no WinDirection entry with OrderIndex {}", i, step,
                                   main ? std::string("the main part") : fmt::format("sub part {}", key), i);
        }
    }
    return {};
}

}  // namespace

std::string CheckLevel(const ConfigJson& level) {
    Checker check;
    const ConfigSetting& c = level.Config;
    if (c.Subsection.size() != 3)
        return fmt::format("Config.Subsection: expected three cell counts, got {}", c.Subsection.size());
    for (std::size_t axis = 0; axis < 3; ++axis)
        if (c.Subsection[axis] < 1 || c.Subsection[axis] > kMaxCellsPerAxis)
            return fmt::format("Config.Subsection[{}]: {} is outside 1..{}", axis, c.Subsection[axis], kMaxCellsPerAxis);
    // The axes are bounded before they are multiplied, and Name depends on the product: counts of
    // 2, 3 and 4 give cells 1 to 24.
    check.cellCount = c.Subsection[0] * c.Subsection[1] * c.Subsection[2];

    if (auto bad = CheckOrder(c.ExecuteOrder, c.SubParts.size()); !bad.empty()) return "Config.ExecuteOrder: " + bad;
    if (level.WinDetail.empty()) return "WinDetail: the level has no solution plan";
    // The motions serve the level's order and the move plans' alternatives alike.
    std::size_t steps = SplitOrder(c.ExecuteOrder).size();
    // The longest order sets the limit, so with a level order of two steps and a move plan of
    // four, a motion with OrderIndex 3 is accepted. These orders are only split here; their steps
    // are checked further down with their plan.
    for (const ConfigPlan& plan : level.WinDetail)
        for (const CubeMovePlan& move : plan.MovePlan) steps = std::max(steps, SplitOrder(move.ExecuteOrder).size());
    if (!check.Part(c.MainParts, "Config.MainParts", steps, false)) return check.why;
    for (std::size_t i = 0; i < c.SubParts.size(); ++i)
        if (!check.Part(c.SubParts[i], fmt::format("Config.SubParts[{}]", i), steps, true)) return check.why;
    // Comes after CheckOrder has accepted the same order, which the lookup of parts by digit
    // requires.
    if (auto bad = CheckOrderMotions(c.ExecuteOrder, c); !bad.empty()) return "Config.ExecuteOrder: " + bad;
    if (!check.Vector(c.VecInfo, "Config.VecInfo")) return check.why;
    if (!check.Names(c.NoEditorCube, "Config.NoEditorCube", true)) return check.why;
    for (const std::string& name : c.NoEditorCube)
        if (!IsWholeCellName(name)) return fmt::format("Config.NoEditorCube: \"{}\" is a piece, not a cell", name);
    // An empty SampleIndex is allowed and skips the check. If Name fails, its reason is already in
    // why; if the name is valid but has cuts, why is still empty and the message is made here.
    if (!c.SampleIndex.empty() && (!check.Name(c.SampleIndex, "Config.SampleIndex") || !IsWholeCellName(c.SampleIndex)))
        return check.why.empty() ? fmt::format("Config.SampleIndex: \"{}\" is a piece, not a cell", c.SampleIndex) : check.why;
    if (!(c.SpeedDown >= 0)) return fmt::format("Config.SpeedDown: {} is no speed factor", c.SpeedDown);
    if (!(c.StopTime >= 0)) return fmt::format("Config.StopTime: {} is not a duration", c.StopTime);

    for (std::size_t i = 0; i < level.WinDetail.size(); ++i) {
        const ConfigPlan& plan = level.WinDetail[i];
        const std::string where = fmt::format("WinDetail[{}]", i);
        if (plan.ObjIndex.empty()) return where + ".ObjIndex: the plan keeps nothing";
        if (!check.Names(plan.ObjIndex, where + ".ObjIndex", true)) return check.why;
        // The check compares a plan with the editable block only: a fixed cell in it never matches.
        for (const std::string& name : plan.ObjIndex) {
            // Names has accepted every entry by now, so the optional holds a value. A piece is
            // reduced to its cell, so "12_310" is refused when cell 12 is fixed.
            const std::string cell = std::to_string(*CellNumberOfName(name));
            if (std::find(c.NoEditorCube.begin(), c.NoEditorCube.end(), cell) != c.NoEditorCube.end())
                return fmt::format("{}.ObjIndex: \"{}\" is of the fixed cell {}, which no carving keeps or removes", where, name, cell);
        }
        if (!IsDirectionName(plan.Direction))
            return fmt::format("{}.Direction: \"{}\" is no direction name", where, plan.Direction);
        if (!check.Triple(plan.Angle1, where + ".Angle1") || !check.Triple(plan.Angle2, where + ".Angle2")) return check.why;
        for (std::size_t j = 0; j < plan.MovePlan.size(); ++j) {
            const CubeMovePlan& move = plan.MovePlan[j];
            const std::string at = fmt::format("{}.MovePlan[{}]", where, j);
            // Unlike ObjIndex, these lists may name the same cell or piece more than once.
            if (!check.Names(move.CutCube, at + ".CutCube", false) || !check.Names(move.ContainCube, at + ".ContainCube", false))
                return check.why;
            if (auto bad = CheckOrder(move.ExecuteOrder, c.SubParts.size()); !bad.empty())
                return at + ".ExecuteOrder: " + bad;
            // The alternative order draws on the same WinDirection lists as the level's order, so
            // its parts need entries for its own step indices too.
            if (auto bad = CheckOrderMotions(move.ExecuteOrder, c); !bad.empty()) return at + ".ExecuteOrder: " + bad;
        }
    }
    return {};
}

std::optional<ConfigJson> ParseLevel(std::string_view text, std::string_view context) {
    std::string why;
    auto json = engine::ParseJsonText(text, why);
    if (!json) {
        engine::LogError(fmt::format("[{}] the level record is no JSON: {}", context, why));
        return std::nullopt;
    }
    // From here why decides, not a return value: the shape check leaves its reason there, and any
    // text in it refuses the record before FromJson fills the level.
    if (!json->is_object()) why = "the level record is no JSON object";
    else if (!engine::CheckRecordShape<ConfigJson>(*json, why)) {}
    if (!why.empty()) {
        engine::LogError(fmt::format("[{}] level refused: {}", context, why));
        return std::nullopt;
    }
    ConfigJson level;
    engine::FromJson(*json, level, context);
    // CheckLevel needs the filled record, since it compares fields with each other. The level is
    // returned only when its reason is empty, so a caller gets a fully checked record or none.
    if (why = CheckLevel(level); !why.empty()) {
        engine::LogError(fmt::format("[{}] level refused: {}", context, why));
        return std::nullopt;
    }
    return level;
}

}  // namespace game::ToolProxyRecords
