#pragma once
// Masks secrets before a request or reply is written to the log: session tokens, keys,
// identity-card numbers and device identifiers, wherever they sit in the JSON tree.
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Json.h"

namespace engine {

class Redactor {
public:
    static constexpr std::string_view kMask = "***";

    // Keys are compared case-insensitively; a key matches when it equals a name or ends with it
    // ("aesKey" ends with "key", "accessToken" with "token").
    static const std::vector<std::string>& DefaultKeys();

    explicit Redactor(std::vector<std::string> keys = DefaultKeys());

    bool IsSecretKey(std::string_view key) const;
    Json Redact(const Json& tree) const;
    // Text that is not JSON is returned as it is.
    std::string RedactText(std::string_view jsonText) const;

private:
    std::vector<std::string> keys_;  // lower case
};

}  // namespace engine
