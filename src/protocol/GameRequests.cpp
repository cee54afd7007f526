/*
 * Turns request records into JSON, and lists into and out of the compact texts that JSON fields
 * carry. Both parsers cut at their separator and hand each piece to one digit-limited number
 * reader, and a single bad piece refuses the whole text. Nothing is kept between calls.
 */
#include "protocol/GameRequests.h"

#include <charconv>

namespace protocol {
namespace {

std::optional<int> SmallNumber(std::string_view text, std::size_t maxDigits) {
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end check is what refuses
    // "12x". It does accept a minus sign, hence the test for negatives.
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

std::string Splittable(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c == ':' || c == '|') c = ' ';
    return out;
}

}  // namespace

engine::Json PageRequest::ToJson() const {
    engine::Json body = engine::ToJson(*this);
    if (!startid) body.erase("startid");
    return body;
}

engine::Json CostRequest::ToJson() const {
    engine::Json body = engine::ToJson(*this);
    if (!index) body.erase("index");
    if (!target) body.erase("target");
    // The key is the mapped one, "new", not the field's name.
    if (!newName) body.erase("new");
    if (!expend) body.erase("expend");
    return body;
}

std::optional<std::vector<RewardItem>> ParseRewardText(std::string_view text) {
    std::vector<RewardItem> items;
    // The loop would refuse "", because an empty piece is no number.
    if (text.empty()) return items;
    std::vector<int> numbers;
    while (true) {
        const auto comma = text.find(',');
        // Nine digits: any kind or amount of ours, and no overflow.
        auto number = SmallNumber(text.substr(0, comma), 9);
        if (!number) return std::nullopt;
        numbers.push_back(*number);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // An odd count leaves a kind without its value: "1,50,2" is refused, while "1,50" gives kind 1
    // with value 50.
    if (numbers.size() % 2 != 0) return std::nullopt;
    for (std::size_t i = 0; i < numbers.size(); i += 2) items.push_back({numbers[i], numbers[i + 1]});
    return items;
}

std::string RewardText(const std::vector<RewardItem>& items) {
    std::string text;
    for (const RewardItem& item : items) {
        if (!text.empty()) text += ',';
        text += std::to_string(item.kind) + ',' + std::to_string(item.value);
    }
    return text;
}

std::string GradeText(const std::vector<GradeEntry>& best) {
    std::string text;
    for (const GradeEntry& e : best) {
        if (!text.empty()) text += '|';
        // The name is the one free text here, so it alone is cleaned: player 7, 12 steps, "a:b"
        // gives "7:12:a b".
        text += std::to_string(e.player) + ':' + std::to_string(e.steps) + ':' + Splittable(e.name);
    }
    return text;
}

std::optional<std::vector<SectionPlace>> ParseSection(std::string_view text) {
    std::vector<SectionPlace> places;
    while (true) {
        const auto dash = text.find('-');
        // Three digits cap the number at 999, chapter 99 level 9, so the split below needs no
        // range check.
        auto number = SmallNumber(text.substr(0, dash), 3);
        if (!number) return std::nullopt;
        places.push_back({*number / 10, *number % 10});
        if (dash == std::string_view::npos) break;
        text.remove_prefix(dash + 1);
    }
    return places;
}

std::optional<std::string> SectionText(const std::vector<SectionPlace>& places) {
    if (places.empty()) return std::nullopt;
    std::string text;
    for (const SectionPlace& p : places) {
        if (p.chapter < 0 || p.chapter > SectionPlace::kMaxChapter || p.level < 0 || p.level > SectionPlace::kMaxLevel)
            return std::nullopt;
        if (!text.empty()) text += '-';
        text += std::to_string(p.chapter * 10 + p.level);
    }
    return text;
}

}  // namespace protocol
