#pragma once
// What both ends of the wire must agree on before any session exists. The server reads these from
// its configuration file; the game from its build configuration.
#include <string>
#include <string_view>

namespace protocol {

struct ProtocolSettings {
    static constexpr std::string_view kDefaultRequestKey = "rw3p.kyz-8640297";

    // AES key and IV of every request before a login reply hands out a session key, of every
    // login, and of the version reply. Never logged.
    std::string requestKey = std::string(kDefaultRequestKey);

    template <class M>
    static void Map(M& m) {
        m.Field("requestKey", &ProtocolSettings::requestKey);
    }
};

}  // namespace protocol
