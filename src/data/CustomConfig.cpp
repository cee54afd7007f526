/*
 * Reads player-made level records from JSON and fingerprints their configuration. ParseConfigJson
 * stops once the record is filled, while the downloaded path also checks the JSON's shape and then
 * the values against the template bounds. The value checks share one `why` string: the first
 * failure writes the field's path and the reason into it and returns false, which ends the chain,
 * and the public function logs it and refuses the whole level.
 */
#include "data/CustomConfig.h"

#include <charconv>

#include "engine/crypto/Md5.h"
#include "engine/json/JsonText.h"
#include "engine/json/RecordShape.h"
#include "engine/log/Log.h"

namespace game::CustomProxyRecords {
namespace {

bool CheckTriple(const Triple& v, const std::string& where, std::string& why) {
    if (v.size() == 3) return true;
    why = where + ": expected three numbers, got " + std::to_string(v.size());
    return false;
}

// The && chain stops at the first bad triple, so `why` names that field and is not overwritten by
// a later one.
bool CheckVectorInfo(const VectorInfo& info, const std::string& where, std::string& why) {
    return CheckTriple(info.OriginPos, where + ".OriginPos", why) && CheckTriple(info.FinishPos, where + ".FinishPos", why) &&
           CheckTriple(info.SucessPos, where + ".SucessPos", why) && CheckTriple(info.ShowPos, where + ".ShowPos", why) &&
           CheckTriple(info.OriginRotate, where + ".OriginRotate", why) &&
           CheckTriple(info.FinishRotate, where + ".FinishRotate", why);
}

// The template is looked up first because the cell limits below come from it.
bool CheckPart(const PartsSetting& part, const std::string& where, const CustomTemplateBounds& bounds, std::string& why) {
    const CustomTemplateLimit* limit = bounds.Find(part.CenterRoot);
    // The comma operator sets the message and then yields false as the return value; the refusals
    // below use the same form.
    if (!limit) return why = where + ".CenterRoot: \"" + part.CenterRoot + "\" is no known template", false;
    if (part.Subsection.size() != 3)
        return why = where + ".Subsection: expected three cell counts, got " + std::to_string(part.Subsection.size()), false;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        int cells = part.Subsection[axis];
        // Both ends are allowed: with a limit of 4, counts 1 to 4 pass while 0 and 5 are refused.
        if (cells < 1 || cells > limit->maxCells[axis])
            return why = where + ".Subsection[" + std::to_string(axis) + "]: " + std::to_string(cells) +
                         " is outside 1.." + std::to_string(limit->maxCells[axis]) + " of template \"" + limit->name + "\"",
                   false;
    }
    const DirectionPosition& d = part.DirPosition;
    return CheckTriple(d.X, where + ".DirPosition.X", why) && CheckTriple(d.Y, where + ".DirPosition.Y", why) &&
           CheckTriple(d.Z, where + ".DirPosition.Z", why) && CheckTriple(d.XR, where + ".DirPosition.XR", why) &&
           CheckTriple(d.YR, where + ".DirPosition.YR", why) && CheckTriple(d.ZR, where + ".DirPosition.ZR", why) &&
           CheckVectorInfo(part.VecInfo, where + ".VecInfo", why);
}

// "M" or the decimal index of an existing sub part.
bool IsPartName(std::string_view name, std::size_t subCount) {
    // The whole name must be digits and the index below subCount. With three sub parts "0" to "2"
    // pass; "3" is out of range, "1x" leaves a character unread, "-1" does not parse as unsigned,
    // and a number too large for size_t sets ec.
    if (name == "M") return true;
    if (name.empty()) return false;
    std::size_t index = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), index);
    return ec == std::errc() && end == name.data() + name.size() && index < subCount;
}

// Expects a record whose shape has already passed, and looks only at what the shape cannot tell:
// list lengths, cell ranges, and names that must refer to a template or to a part of this level.
bool CheckSemantics(const ConfigJson& level, const CustomTemplateBounds& bounds, std::string& why) {
    const ConfigSetting& c = level.Config;
    if (!CheckPart(c.MainParts, "Config.MainParts", bounds, why)) return false;
    for (std::size_t i = 0; i < c.SubParts.size(); ++i)
        if (!CheckPart(c.SubParts[i], "Config.SubParts[" + std::to_string(i) + "]", bounds, why)) return false;
    if (!CheckVectorInfo(c.SubParentVecInfo, "Config.SubParentVecInfo", why)) return false;
    for (std::size_t i = 0; i < c.FillArea.size(); ++i)
        if (!CheckTriple(c.FillArea[i].Position, "Config.FillArea[" + std::to_string(i) + "].Position", why)) return false;
    for (std::size_t i = 0; i < level.WinDetail.size(); ++i) {
        std::string where = "WinDetail[" + std::to_string(i) + "]";
        if (!CheckTriple(level.WinDetail[i].Angle1, where + ".Angle1", why) ||
            !CheckTriple(level.WinDetail[i].Angle2, where + ".Angle2", why))
            return false;
    }
    if (!IsPartName(c.MakePlay, c.SubParts.size()))
        return why = "Config.MakePlay: \"" + c.MakePlay + "\" names no part of the level", false;
    std::string_view order = c.ExecuteOrder;
    // Walks the pieces between bars: "M|0|1" gives "M", "0", "1". An empty order, a doubled bar or
    // a trailing bar gives an empty piece, which IsPartName refuses. The break must come before
    // remove_prefix, since npos + 1 wraps to 0 and the loop would never end.
    for (;;) {
        auto bar = order.find('|');
        std::string_view piece = order.substr(0, bar);
        if (!IsPartName(piece, c.SubParts.size()))
            return why = "Config.ExecuteOrder: \"" + std::string(piece) + "\" names no part of the level", false;
        if (bar == std::string_view::npos) break;
        order.remove_prefix(bar + 1);
    }
    return true;
}

}  // namespace

// The motions are cleared on a copy, so the caller's record stays intact and two configurations
// that differ only in DirectionMotion get the same fingerprint.
std::string ConfigFingerprint(const ConfigSetting& config) {
    ConfigSetting copy = config;
    copy.MainParts.DirectionMotion.clear();
    for (auto& part : copy.SubParts) part.DirectionMotion.clear();
    return engine::Md5Hex(engine::ToJsonText(copy));
}

// Applies neither the shape check nor CheckSemantics, so a caller cannot count on triples of
// three, cell counts in range or existing part names.
std::optional<ConfigJson> ParseConfigJson(std::string_view text, std::string_view context) {
    auto json = engine::ParseJson(text, context);
    if (!json) return std::nullopt;
    ConfigJson level;
    if (!engine::FromJson(*json, level, context)) return std::nullopt;
    return level;
}

// The first entry wins when names repeat. The pointer leads into `templates`, so it must not
// outlive that list or a change to it.
const CustomTemplateLimit* CustomTemplateBounds::Find(std::string_view name) const {
    for (const auto& t : templates)
        if (t.name == name) return &t;
    return nullptr;
}

// The shape check has to come first: FromJson's result is not tested here, and CheckSemantics
// needs a filled record.
std::optional<ConfigJson> ValidateDownloadedConfig(const engine::Json& json, const CustomTemplateBounds& bounds) {
    std::string why;
    if (!engine::CheckRecordShape<ConfigJson>(json, why)) {
        engine::LogWarning("[CustomConfig.ValidateDownloadedConfig] level refused: " + why);
        return std::nullopt;
    }
    ConfigJson level;
    engine::FromJson(json, level, "CustomConfig.ValidateDownloadedConfig");
    if (!CheckSemantics(level, bounds, why)) {
        engine::LogWarning("[CustomConfig.ValidateDownloadedConfig] level refused: " + why);
        return std::nullopt;
    }
    return level;
}

// Text that is no JSON ends here; anything else goes through the same checks as a level that
// arrives already parsed.
std::optional<ConfigJson> ParseDownloadedConfig(std::string_view text, const CustomTemplateBounds& bounds) {
    auto json = engine::ParseJson(text, "CustomConfig.ParseDownloadedConfig");
    if (!json) return std::nullopt;
    return ValidateDownloadedConfig(*json, bounds);
}

}  // namespace game::CustomProxyRecords
