#include "server/Endpoints.h"

#include "protocol/Endpoints.h"
#include "server/Handlers.h"

namespace server {
namespace {

namespace paths = protocol::paths;

constexpr Endpoint kEndpoints[] = {
    {paths::kLogin, Access::open, Body::json, &handlers::Login},
    // No screen signs in with the device account; it is refused whatever it carries.
    {paths::kDeviceLogin, Access::open, Body::none, &handlers::DeviceLogin},
    {paths::kPlayerInit, Access::session, Body::json, &handlers::PlayerInit},
    {paths::kLogout, Access::session, Body::json, &handlers::Logout},
    {paths::kVersion, Access::open, Body::none, &handlers::Version},
};

}  // namespace

std::span<const Endpoint> GameEndpoints() { return kEndpoints; }

const Endpoint* FindEndpoint(std::string_view path) {
    for (const Endpoint& e : kEndpoints)
        if (e.path == path) return &e;
    return nullptr;
}

}  // namespace server
