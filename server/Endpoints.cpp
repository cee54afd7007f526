#include "server/Endpoints.h"

#include "protocol/Endpoints.h"
#include "server/Handlers.h"

namespace server {
namespace {

namespace paths = protocol::paths;
namespace h = handlers;

constexpr Endpoint kEndpoints[] = {
    {paths::kLogin, Access::open, Body::json, &h::Login},
    // No screen signs in with the device account; it is refused whatever it carries.
    {paths::kDeviceLogin, Access::open, Body::none, &h::DeviceLogin},
    {paths::kPlayerInit, Access::session, Body::json, &h::PlayerInit},
    {paths::kLogout, Access::session, Body::json, &h::Logout},
    {paths::kVersion, Access::open, Body::none, &h::Version},
};

}  // namespace

std::span<const Endpoint> GameEndpoints() { return kEndpoints; }

const Endpoint* FindEndpoint(std::string_view path) {
    for (const Endpoint& e : kEndpoints)
        if (e.path == path) return &e;
    return nullptr;
}

}  // namespace server
