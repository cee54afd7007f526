/*
 * Turns a raw login reply into typed optional fields, or refuses it as a whole. Parse first copies
 * out the top-level parts, then reads single values from those copies through Reader, which
 * remembers the first failure and turns every later read into a no-op. At the end that one message
 * decides between an error line with nullopt and the filled record. Callers can therefore apply
 * the result without checking again. The date parser and the key test are also usable on their
 * own.
 */
#include "data/LoginReply.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "engine/log/Log.h"
#include "engine/text/NumberText.h"

namespace game {
namespace {

using engine::Json;

// Also true for an empty text, so callers that need at least one digit must check the length
// themselves.
bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reading stops at the first value that cannot be taken; `why` then names its key.
class Reader {
public:
    // The text must be empty at the start, since an empty text means "no failure yet", and it must
    // outlive the reader, which keeps only a reference.
    explicit Reader(std::string& why) : why_(why) {}

    bool ok() const { return why_.empty(); }

    // The member, or null when absent or null.
    static const Json* Member(const Json* object, std::string_view key) {
        // Accepting a null object lets Parse read the keys of a part that never came: each lookup
        // then simply finds nothing. The pointer returned points into the object and is valid only
        // as long as that is unchanged.
        if (!object || !object->is_object()) return nullptr;
        auto it = object->find(key);
        return it == object->end() || it->is_null() ? nullptr : &*it;
    }

    void Int(const Json* object, std::string_view key, std::string_view where, std::optional<int>& out) {
        if (!ok()) return;
        const Json* member = Member(object, key);
        if (!member) return;
        if (auto value = IntOf(*member)) {
            out = *value;
            return;
        }
        Fail(where, key, "is not an integer");
    }

    void Text(const Json* object, std::string_view key, std::string_view where, std::optional<std::string>& out) {
        if (!ok()) return;
        const Json* member = Member(object, key);
        if (!member) return;
        if (auto value = TextOf(*member)) {
            out = std::move(*value);
            return;
        }
        Fail(where, key, "is not a text");
    }

    void Date(const Json* object, std::string_view key, std::string_view where, std::optional<engine::DateTime>& out) {
        std::optional<std::string> text;
        Text(object, key, where, text);
        // Text has already recorded its own failure, so both a failed and an absent value stop
        // here. An empty text is not absent: it goes on to the parser and is refused as a date.
        if (!ok() || !text) return;
        if (auto value = LoginReply::ParseDateTime(*text)) {
            out = *value;
            return;
        }
        Fail(where, key, "is not a date and time");
    }

    // A part that the records read keys of: an object (or absent / null).
    void Part(const Json& reply, std::string_view key, std::optional<Json>& out, bool mustBeObject) {
        if (!ok()) return;
        auto it = reply.find(key);
        if (it == reply.end()) return;
        if (mustBeObject && !it->is_null() && !it->is_object()) {
            Fail("", key, "is not an object");
            return;
        }
        // Unlike Member, this keeps a null: the part then counts as present and will replace the
        // held one, though no keys can be read from it.
        out = *it;
    }

    void Fail(std::string_view where, std::string_view key, std::string_view what) {
        // Only the first failure is kept, so the message names the cause. With a part it reads
        // like "user"."coin" is not an integer; without one, only the key is named.
        if (!ok()) return;
        why_ = where.empty() ? fmt::format("\"{}\" {}", key, what) : fmt::format("\"{}\".\"{}\" {}", where, key, what);
    }

    static std::optional<int> IntOf(const Json& value) {
        if (value.is_string()) return engine::ParseInt(value.get_ref<const std::string&>());
        // Unsigned values are tested first because is_number_integer is true for them too. Read as
        // a signed 64-bit number, 18446744073709551615 would become -1 and pass the range check
        // below.
        if (value.is_number_unsigned()) {
            auto n = value.get<std::uint64_t>();
            if (n > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
            return static_cast<int>(n);
        }
        if (value.is_number_integer()) {
            auto n = value.get<std::int64_t>();
            if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
            return static_cast<int>(n);
        }
        // Fractions, booleans, lists and objects are no integers; even 3.0 is refused.
        return std::nullopt;
    }

    static std::optional<std::string> TextOf(const Json& value) {
        if (value.is_string()) return value.get<std::string>();
        // A server may send digits as a number: 105 is taken as the text "105". Fractions are
        // refused.
        if (value.is_number_integer() || value.is_number_unsigned()) return value.dump();
        return std::nullopt;
    }

private:
    std::string& why_;
};

// Parses `count` digits at `at`; false when they are not all there.
bool Digits(std::string_view text, std::size_t& at, std::size_t count, int& out) {
    if (at + count > text.size()) return false;
    std::string_view part = text.substr(at, count);
    if (!AllDigits(part)) return false;
    // The result needs no check: the part is all digits, and callers ask for at most four, which
    // fits an int. The position and the output change only on success.
    std::from_chars(part.data(), part.data() + part.size(), out);
    at += count;
    return true;
}

// One or two digits (months, days and hours may come without their leading zero).
bool ShortDigits(std::string_view text, std::size_t& at, int& out) {
    std::size_t count = 0;
    while (at + count < text.size() && count < 2 && text[at + count] >= '0' && text[at + count] <= '9') ++count;
    return count > 0 && Digits(text, at, count, out);
}

bool Expect(std::string_view text, std::size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

}  // namespace

std::optional<engine::DateTime> LoginReply::ParseDateTime(std::string_view text) {
    engine::DateTime t;
    std::size_t at = 0;
    if (!Digits(text, at, 4, t.year)) return std::nullopt;
    // The first separator is remembered and must come again: "2024-3-5" and "2024/3/5" are read,
    // "2024-3/5" is not.
    const char separator = at < text.size() ? text[at] : '\0';
    if (separator != '-' && separator != '/') return std::nullopt;
    ++at;
    if (!ShortDigits(text, at, t.month) || !Expect(text, at, separator) || !ShortDigits(text, at, t.day))
        return std::nullopt;
    // A date alone is enough and leaves the time at its defaults. Once a time starts it must be
    // complete, with two-digit minutes and seconds: "7:08:09" is read, "7:08" is not.
    if (at < text.size()) {
        if (text[at] != ' ' && text[at] != 'T') return std::nullopt;
        ++at;
        if (!ShortDigits(text, at, t.hour) || !Expect(text, at, ':') || !Digits(text, at, 2, t.minute) ||
            !Expect(text, at, ':') || !Digits(text, at, 2, t.second))
            return std::nullopt;
        if (at < text.size() && text[at] == '.') {
            ++at;
            std::size_t count = 0;
            while (at + count < text.size() && text[at + count] >= '0' && text[at + count] <= '9') ++count;
            if (count == 0) return std::nullopt;
            int millis = 0;
            // At most three digits of the fraction count, and the rest are skipped without
            // rounding: ".123456" gives 123. Shorter ones are scaled up: ".5" is read as 5, then
            // multiplied to 50 and 500.
            std::size_t take = std::min<std::size_t>(count, 3);
            // A separate position, since Digits moves the one it is given by the digits taken,
            // while the main one must pass all of them.
            std::size_t from = at;
            Digits(text, from, take, millis);
            for (std::size_t i = take; i < 3; ++i) millis *= 10;
            t.millisecond = millis;
            at += count;
        }
    }
    // Anything left over, such as a zone suffix "Z", refuses the text. The steps above check only
    // the form; whether the values make a date is left to Clock.
    if (at != text.size() || !engine::Clock::IsValid(t)) return std::nullopt;
    return t;
}

bool LoginReply::IsUsableKey(std::string_view key) {
    // The length is in bytes. Bytes past 0x7e fail whether char is signed or not: they are either
    // negative or above the upper bound.
    return key.size() == 16 && std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

std::optional<LoginReply> LoginReply::Parse(const Json& reply, std::string_view method) {
    std::string why;
    Reader read(why);
    LoginReply out;
    if (!reply.is_object()) {
        read.Fail("", "reply", fmt::format("is a JSON {}, not an object", reply.type_name()));
    } else {
        // The parts whose keys are read, here or later, must be objects; the other three are
        // handed on in whatever JSON form they came.
        read.Part(reply, "data", out.data, true);
        read.Part(reply, "user", out.user, true);
        read.Part(reply, "achieves", out.achieves, false);
        read.Part(reply, "goods", out.goods, false);
        read.Part(reply, "global", out.global, true);
        read.Part(reply, "quiz", out.quiz, false);
        read.Text(&reply, "oss", "", out.oss);
        // A missing "oss" is accepted, but one that is present and empty refuses the reply.
        if (out.oss && out.oss->empty()) read.Fail("", "oss", "is empty");

        const Json* data = out.data ? &*out.data : nullptr;
        read.Text(data, "token", "data", out.token);
        read.Text(data, "idCard", "data", out.idCard);
        // The key is not read with Text, which would turn a number of 16 digits into a usable key;
        // only a JSON string is accepted. The message leaves the value out of the log.
        if (read.ok() && Reader::Member(data, "key")) {
            const Json& key = *Reader::Member(data, "key");
            if (!key.is_string() || !IsUsableKey(key.get_ref<const std::string&>()))
                read.Fail("data", "key", "is not a key of 16 printable ASCII characters");
            else
                out.key = key.get<std::string>();
        }

        const Json* global = out.global ? &*out.global : nullptr;
        read.Int(global, "6", "global", out.revokeCount);
        // Read only to have its form checked: the value is dropped here, and GlobalData::isNewyear
        // looks it up again in the stored "global" part.
        std::optional<int> newYear;
        read.Int(global, "23", "global", newYear);

        const Json* user = out.user ? &*out.user : nullptr;
        struct IntField {
            const char* key;
            std::optional<int> LoginReply::*field;
        };
        // Each row pairs a JSON key with the member it fills, so a new integer field needs only a
        // row here and its member. Absent keys leave their members empty.
        const IntField ints[] = {{"rename", &LoginReply::rename}, {"id", &LoginReply::id},
                                 {"head", &LoginReply::head},     {"small", &LoginReply::small},
                                 {"pub", &LoginReply::pub},       {"pass", &LoginReply::pass},
                                 {"challenge", &LoginReply::challenge}, {"win", &LoginReply::win},
                                 {"top", &LoginReply::top},       {"title", &LoginReply::title},
                                 {"stamp", &LoginReply::stamp},   {"coin", &LoginReply::coin}};
        for (const IntField& f : ints) read.Int(user, f.key, "user", out.*f.field);
        struct TextField {
            const char* key;
            std::optional<std::string> LoginReply::*field;
        };
        const TextField texts[] = {{"name", &LoginReply::name},     {"titles", &LoginReply::titles},
                                   {"stamps", &LoginReply::stamps}, {"material", &LoginReply::material},
                                   {"frame", &LoginReply::frame}};
        for (const TextField& f : texts) read.Text(user, f.key, "user", out.*f.field);
        read.Date(user, "ctime", "user", out.ctime);
        read.Date(user, "pretime", "user", out.pretime);
        std::optional<std::string> achieve, templates;
        read.Text(user, "achieve", "user", achieve);
        read.Text(user, "templates", "user", templates);
        // These two get an empty text when missing, also when the whole "user" part is absent, so
        // an absent value cannot be told from an empty one.
        out.achieve = achieve.value_or("");
        out.templates = templates.value_or("");

        if (read.ok() && Reader::Member(user, "stage")) {
            const Json& stage = *Reader::Member(user, "stage");
            if (!stage.is_array()) read.Fail("user", "stage", "is not a list");
            std::vector<StageEntry> entries;
            // The test of ok() keeps a value that is no list from being walked, since Fail records
            // the error but does not leave the block.
            for (std::size_t i = 0; read.ok() && i < stage.size(); ++i) {
                const Json& entry = stage[i];
                auto fail = [&](std::string_view element, std::string_view what) {
                    std::string key = element.empty() ? fmt::format("stage[{}]", i)
                                                      : fmt::format("stage[{}][{}]", i, element);
                    read.Fail("user", key, what);
                };
                if (!entry.is_array()) {
                    fail("", "is not a list");
                    break;
                }
                StageEntry e;
                // The first element is required: an empty entry fails in the same way as one that
                // starts with a non-integer.
                auto open = entry.size() > 0 ? Reader::IntOf(entry[0]) : std::nullopt;
                if (!open) {
                    fail("0", "(open chapters) is not an integer");
                    break;
                }
                e.openChapters = *open;
                auto element = [&](std::size_t index, std::string& into) {
                    // Missing and null elements are accepted and leave the default. The entry [2,
                    // "105", null, "3"] gives 2 open chapters, section "105" and stars "3"; the
                    // element at index 2 is not read.
                    if (entry.size() <= index || entry[index].is_null()) return true;
                    auto text = Reader::TextOf(entry[index]);
                    if (!text || !AllDigits(*text)) return false;
                    into = std::move(*text);
                    return true;
                };
                // A section is a chapter in two digits and a level in one; characters after the
                // third are ignored where it is applied.
                if (!element(1, e.section)) {
                    fail("1", "(section) is not digits");
                    break;
                }
                if (!element(3, e.stars)) {
                    fail("3", "(stars) is not digits");
                    break;
                }
                entries.push_back(std::move(e));
            }
            // Set only once every entry has been read. An empty list still counts as present,
            // unlike a missing or null "stage".
            if (read.ok()) out.stage = std::move(entries);
        }
    }
    if (!read.ok()) {
        engine::LogError(fmt::format("[{}] the login reply is refused whole: {}", method, why));
        return std::nullopt;
    }
    return out;
}

}  // namespace game
