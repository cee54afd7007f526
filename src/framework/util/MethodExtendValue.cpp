/*
 * Rounds and converts numbers and vectors, edits small texts and reads JSON members without
 * throwing. Round is the base of the vector part: the FixedVector3 family applies it to each axis,
 * and the transform texts are built from its results. The JSON getters share one path: Member
 * finds the entry, MemberText turns it into text, MemberInt parses that text, and the public
 * functions differ in what they do when a step finds nothing. Errors are logged and answered with
 * a fallback value, and the functions keep no state between calls.
 */
#include "framework/util/MethodExtendValue.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/Transform.h"
#include "engine/json/JsonText.h"
#include "engine/log/Log.h"
#include "engine/text/NumberText.h"
#include "engine/text/Split.h"
#include "engine/text/Utf8.h"

namespace game::MethodExtend {

using engine::Json;
using engine::Vector3;

// Numbers and vectors ---------------------------------------------------------------------------

float Round(float value, int digits) {
    if (!std::isfinite(value)) {
        engine::LogError("[MethodExtend.Round] cannot round a value that is not finite");
        return value;
    }
    if (digits < 0 || digits > 28) {
        engine::LogError(fmt::format("[MethodExtend.Round] digits {} outside 0..28", digits));
        return value;
    }
    // Catches -0 as well, which compares equal to 0 and so leaves as +0.
    if (value == 0.f) return 0.f;

    // 7 significant digits, "d.dddddde±x": value = 0.<significand> x 10^point.
    char buffer[32];
    // For 1.23455f this writes "1.234550e+00", so the significand becomes "1234550" and point is
    // 1. The sign is dropped here and put back at the end, which is why halves move away from zero
    // on both sides.
    auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 6);
    const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
    const std::size_t e = text.find('e');
    std::string significand;
    significand += text[0];
    significand.append(text.substr(2, e - 2));
    int exponent = 0;
    // std::from_chars accepts a minus sign but no plus, so a plus is stepped over; otherwise the
    // exponent of a large value would stay 0.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);
    const int point = exponent + 1;  // digits before the decimal point

    // Keep `point + digits` leading digits; the next one decides the rounding.
    const int keep = point + digits;
    std::string kept;
    int scale = point - static_cast<int>(significand.size());  // value = kept x 10^scale
    // The wanted decimals reach to the end of the 7 digits or past it, so nothing is left to
    // round: 1234.5678 at 4 decimals keeps "1234568" with scale -3 and gives 1234.568.
    if (keep >= static_cast<int>(significand.size())) {
        kept = significand;
    } else if (keep < 0) {
        // The first digit lies at least two places below the last wanted decimal, so no carry can
        // reach it: 0.000004 at 4 decimals has a keep of -1.
        return 0.f;
    } else {
        kept = significand.substr(0, static_cast<std::size_t>(keep));
        scale = -digits;
        // For 1.23455 at 4 decimals keep is 5 and kept is "12345"; the next digit, 5, raises it to
        // "12346", which with scale -4 reads 1.2346.
        if (significand[static_cast<std::size_t>(keep)] >= '5') {
            // Trailing nines turn to zeros and carry: "99999" becomes "00000" and gets a 1 in
            // front, so 9.99996 gives 10. When keep is 0 the text is empty, i starts at -1 and the
            // same insertion turns 0.00005 into 0.0001.
            int i = static_cast<int>(kept.size()) - 1;
            while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
            if (i < 0)
                kept.insert(kept.begin(), '1');
            else
                ++kept[static_cast<std::size_t>(i)];
        }
        if (kept.empty() || kept.find_first_not_of('0') == std::string::npos) return 0.f;
    }
    // Going back through decimal text lets from_chars pick the nearest float; scaling by a power
    // of ten in floats would bring in an error of its own.
    const std::string decimal = fmt::format("{}{}e{}", value < 0 ? "-" : "", kept, scale);
    float result = 0.f;
    std::from_chars(decimal.data(), decimal.data() + decimal.size(), result);
    return result;
}

Vector3 FixedVector3(const Vector3& v) { return FixedVector3(v, 4); }

Vector3 FixedVector3(const Vector3& v, int digits) { return {Round(v.x, digits), Round(v.y, digits), Round(v.z, digits)}; }

void FixedLocalVector3(engine::Transform& transform) { transform.SetLocalPosition(FixedVector3(transform.localPosition())); }

// The world position is what ends up rounded. Under a parent that is moved, turned or scaled, the
// local position need not be round afterwards.
void FixedVector3(engine::Transform& transform) { transform.SetPosition(FixedVector3(transform.position())); }

Vector3 ToVector3(std::span<const double> list) {
    if (list.size() != 3) {
        engine::LogError(fmt::format("ToVector3 list count is:{}", list.size()));
        return {0, 0, 0};
    }
    return {static_cast<float>(list[0]), static_cast<float>(list[1]), static_cast<float>(list[2])};
}

namespace {
std::string JoinFloats(const Vector3& v) {
    return engine::FormatFloat(v.x) + "," + engine::FormatFloat(v.y) + "," + engine::FormatFloat(v.z);
}
}  // namespace

Vector3 ToVector3(std::string_view text) {
    const auto pieces = engine::SplitText(text, ',');
    float xyz[3] = {0, 0, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        auto number = i < pieces.size() ? engine::ParseFloat(pieces[i]) : std::nullopt;
        if (!number) {
            engine::LogError(fmt::format("[MethodExtend.ToVector3] \"{}\" does not start with three numbers", text));
            // One bad piece discards the axes already read, so the result is never a half-filled
            // vector.
            return {0, 0, 0};
        }
        xyz[i] = *number;
    }
    return {xyz[0], xyz[1], xyz[2]};
}

// The doubles are joined as they are, without the 4-decimal rounding that the transform texts get.
std::optional<std::string> ToStringVector3(std::span<const double> list) {
    if (list.size() != 3) {
        engine::LogError(fmt::format("ToVector3 list count is:{}", list.size()));
        return std::nullopt;
    }
    return engine::FormatDouble(list[0]) + "," + engine::FormatDouble(list[1]) + "," + engine::FormatDouble(list[2]);
}

std::optional<std::string> ToStringAngle(const engine::Transform* transform) {
    if (!transform) {
        engine::LogError("ToVector3 is null:");
        return std::nullopt;
    }
    return JoinFloats(FixedVector3(transform->eulerAngles()));
}

std::optional<std::string> ToStringPosition(const engine::Transform* transform) {
    if (!transform) {
        engine::LogError("ToVector3 is null:");
        return std::nullopt;
    }
    return JoinFloats(FixedVector3(transform->position()));
}

std::string ToStringColor(const engine::Color& colour) {
    return engine::FormatFloat(colour.r) + "," + engine::FormatFloat(colour.g) + "," + engine::FormatFloat(colour.b) +
           "," + engine::FormatFloat(colour.a);
}

std::string GetEulerString(const engine::Quaternion& rotation) {
    Vector3 angles = engine::math::ToEuler(rotation);
    // Wrapping comes before rounding: -0.5 gives 359.5, while 359.96 rounds up to 360 and is not
    // wrapped again.
    for (int i = 0; i < 3; ++i) angles[i] = Round(engine::math::Repeat(angles[i], 360.f), 1);
    return JoinFloats(angles);
}

std::vector<double> ToDoubleArray(std::string_view text) {
    std::vector<double> numbers;
    if (text.empty()) return numbers;
    for (std::string_view piece : engine::SplitText(text, ',')) {
        auto number = engine::ParseDouble(piece);
        if (!number) {
            engine::LogError(fmt::format("[MethodExtend.ToDoubleArray] \"{}\" is not a list of numbers", text));
            // The numbers read so far are dropped too, so the result alone does not tell a
            // malformed text from an empty one.
            return {};
        }
        numbers.push_back(*number);
    }
    return numbers;
}

engine::Vector2 ToVector2(const Vector3& v) { return {v.x, v.y}; }

int ToInt(std::string_view text) {
    auto number = engine::ParseInt(text);
    if (!number) {
        engine::LogError(fmt::format("[MethodExtend.ToInt] \"{}\" is not an integer", text));
        // The caller cannot tell this 0 from a text that really says "0"; only the log shows the
        // difference.
        return 0;
    }
    return *number;
}

// Texts ----------------------------------------------------------------------------------------

std::string Replace(std::string_view text, int index, int count, std::string_view insertion) {
    // Positions count UTF-16 units, so a character outside the basic plane takes two. Replacing 2
    // units at 1 in "abcd" with "X" gives "aXd".
    std::u16string units = engine::Utf8ToUtf16(text);
    // Negative values are ruled out before the casts, and the sum is taken in size_t, where two
    // non-negative ints cannot overflow. A range that ends exactly at the text's end passes, so
    // index 4 with count 0 appends to "abcd".
    if (index < 0 || count < 0 || static_cast<std::size_t>(index) + static_cast<std::size_t>(count) > units.size()) {
        engine::LogError(fmt::format("[MethodExtend.Replace] {} characters at {} lie outside a text of {}", count,
                                     index, units.size()));
        return std::string(text);
    }
    units.replace(static_cast<std::size_t>(index), static_cast<std::size_t>(count), engine::Utf8ToUtf16(insertion));
    return engine::Utf16ToUtf8(units);
}

int SubstringCount(std::string_view text, std::string_view part) {
    // Without this check the loop below would never end, since an empty part is found again at the
    // same position. The search otherwise resumes behind each match, so "aaaa" holds "aa" twice.
    if (part.empty()) return 0;
    int count = 0;
    // UTF-8 is self-synchronising, so a byte match is a character match.
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// JSON -----------------------------------------------------------------------------------------

namespace {

std::string_view KindName(const Json& value) { return value.type_name(); }

// The member, or null when absent; an object of the wrong kind is absent with a warning.
const Json* Member(const Json* object, std::string_view key, std::string_view caller) {
    if (!object || object->is_null()) return nullptr;
    if (!object->is_object()) {
        engine::LogWarning(fmt::format("[MethodExtend.{}] looked for \"{}\" in a JSON {}, not an object", caller, key,
                                       KindName(*object)));
        return nullptr;
    }
    auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
}

// A present member that is null counts as absent, quietly: replies write null for "none".
std::optional<std::string> MemberText(const Json* member, std::string_view key, std::string_view caller) {
    if (!member || member->is_null()) return std::nullopt;
    if (member->is_string()) return member->get<std::string>();
    // Unsigned is tested first because is_number_integer is true for unsigned values too, and one
    // above the int64 range would come out wrong if read as signed.
    if (member->is_number_unsigned()) return fmt::format("{}", member->get<std::uint64_t>());
    if (member->is_number_integer()) return fmt::format("{}", member->get<std::int64_t>());
    if (member->is_number_float()) return engine::FormatDouble(member->get<double>());
    engine::LogWarning(fmt::format("[MethodExtend.{}] \"{}\" holds a JSON {}, not a text or number", caller, key,
                                   KindName(*member)));
    return std::nullopt;
}

// Parsing goes through the member's text, so the number 12 and the string "12" give the same
// result. An absent or null member stays quiet, while a text that is no integer is warned about.
std::optional<int> MemberInt(const Json* member, std::string_view key, std::string_view caller) {
    auto text = MemberText(member, key, caller);
    if (!text) return std::nullopt;
    auto number = engine::ParseInt(*text);
    if (!number) engine::LogWarning(fmt::format("[MethodExtend.{}] \"{}\" is not a decimal integer", caller, key));
    return number;
}

}  // namespace

// Only presence counts: a member that holds null is contained, although TryGetString and TryGetInt
// treat it as absent.
bool Contains(const Json* value, std::string_view key) {
    if (!value || value->is_null()) {
        engine::LogWarning(fmt::format("[MethodExtend.Contains] JSON is null (looking for \"{}\")", key));
        return false;
    }
    if (value->is_string()) {
        auto parsed = engine::ParseJson(value->get_ref<const std::string&>(), "MethodExtend.Contains");
        return parsed && Member(&*parsed, key, "Contains") != nullptr;
    }
    return Member(value, key, "Contains") != nullptr;
}
bool Contains(const Json& value, std::string_view key) { return Contains(&value, key); }

// The pointer leads into the object itself, so it is good only while that object lives and is not
// changed. TryGet returns a copy instead.
const Json* Get(const Json* object, std::string_view key) { return Member(object, key, "Get"); }
const Json* Get(const Json& object, std::string_view key) { return Get(&object, key); }

std::optional<Json> TryGet(const Json* object, std::string_view key) {
    const Json* member = Member(object, key, "TryGet");
    if (!member) return std::nullopt;
    // A string member that is plain text and not JSON therefore gives no value here; TryGetString
    // is the getter for such members.
    if (member->is_string()) return engine::ParseJson(member->get_ref<const std::string&>(), "MethodExtend.TryGet");
    return *member;
}
std::optional<Json> TryGet(const Json& object, std::string_view key) { return TryGet(&object, key); }

int TryGetInt(const Json* object, std::string_view key) {
    return MemberInt(Member(object, key, "TryGetInt"), key, "TryGetInt").value_or(0);
}
int TryGetInt(const Json& object, std::string_view key) { return TryGetInt(&object, key); }

std::optional<std::string> TryGetString(const Json* object, std::string_view key) {
    return MemberText(Member(object, key, "TryGetString"), key, "TryGetString");
}
std::optional<std::string> TryGetString(const Json& object, std::string_view key) { return TryGetString(&object, key); }

// A null member counts as present here and overwrites the variable with null, whereas TrySetInt
// and TrySetString keep the old value in that case.
void TrySetJsonData(const Json* object, std::string_view key, Json& variable) {
    if (const Json* member = Member(object, key, "TrySetJsonData")) variable = *member;
}
void TrySetJsonData(const Json& object, std::string_view key, Json& variable) { TrySetJsonData(&object, key, variable); }

void TrySetInt(const Json* object, std::string_view key, int& variable) {
    if (auto number = MemberInt(Member(object, key, "TrySetInt"), key, "TrySetInt")) variable = *number;
}
void TrySetInt(const Json& object, std::string_view key, int& variable) { TrySetInt(&object, key, variable); }

void TrySetString(const Json* object, std::string_view key, std::string& variable) {
    if (auto text = MemberText(Member(object, key, "TrySetString"), key, "TrySetString")) variable = std::move(*text);
}
void TrySetString(const Json& object, std::string_view key, std::string& variable) { TrySetString(&object, key, variable); }

}  // namespace game::MethodExtend
