/*
 * Signs the publisher requests by joining fields and a shared constant with no separator, so
 * changing the order of the parts changes the signature.
 */
#include "protocol/PublisherServices.h"

#include "engine/crypto/Md5.h"

namespace protocol {

std::string WallowLoginToken(const WallowLoginReport& r, std::string_view reportKey) {
    // The token does not depend on gid, notifyUrl or company.
    return engine::Md5Hex(r.age + r.game + r.idCard + r.isFast + std::string(reportKey));
}

std::string WallowLogoutToken(const WallowLogoutReport& r, std::string_view reportKey) {
    return engine::Md5Hex(r.game + r.idCard + std::string(reportKey));
}

std::string SafetySign(std::string_view game, std::string_view sid, std::string_view safetySuffix) {
    return engine::Md5Hex(std::string(game) + std::string(sid) + std::string(safetySuffix));
}

}  // namespace protocol
