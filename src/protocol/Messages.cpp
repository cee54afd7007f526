/*
 * Supplies the parts of the sign-in and login messages that a plain field mapping cannot: age
 * texts, the short form of a refusal, guest account names, an omitted "uid", and integers that may
 * arrive as numbers or as text.
 */
#include "protocol/Messages.h"

#include <cctype>
#include <charconv>
#include <limits>

#include "engine/crypto/Md5.h"

namespace protocol {

bool age::IsKnown(std::string_view group) { return group == kGuest || group == kMinor || group == kAdult; }

std::string_view age::YearsOf(std::string_view group) {
    if (group == kAdult) return "18";
    if (group == kMinor) return "16";
    // An unknown group gets the guest's answer; IsKnown tells the two apart.
    return "0";
}

PublisherSignInAnswer PublisherSignInAnswer::Refusal(std::string memo) {
    PublisherSignInAnswer answer;
    answer.status = std::string(kRefused);
    answer.memo = std::move(memo);
    return answer;
}

engine::Json PublisherSignInAnswer::ToJson() const {
    // Any status other than "1" takes the short form, so other fields set on such an answer are
    // not sent.
    if (signedIn()) return engine::ToJson(*this);
    return engine::Json{{"status", status}, {"memo", memo}};
}

std::string GuestAccountId(std::string_view deviceId) {
    // Twelve upper-case hex digits of the device id's MD5, as the SDK's device accounts are named.
    std::string hex = engine::Md5Hex(deviceId).substr(0, 12);
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "guest-" + hex;
}

engine::Json LoginRequest::ToJson() const {
    engine::Json body = engine::ToJson(*this);
    if (!uid) body.erase("uid");
    return body;
}

std::optional<std::int64_t> PlayerIdOf(const engine::Json& value) { return IntegerOf(value); }

std::optional<std::int64_t> IntegerOf(const engine::Json& value) {
    // Tested first because an unsigned value also counts as an integer below, where one above the
    // signed maximum would be converted without a check.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(n);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (!value.is_string()) return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    std::int64_t id = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // The whole text must be the number: "12 " and "+5" are refused, "-5" is read as -5, and a
    // value beyond 64 bits sets error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return id;
}

}  // namespace protocol
