#pragma once
// The handlers of the endpoint table (Endpoints.cpp).
#include "server/Endpoints.h"

namespace server::handlers {

Reply Login(Services& services, const RequestContext& request);
Reply DeviceLogin(Services& services, const RequestContext& request);
Reply Logout(Services& services, const RequestContext& request);
Reply Version(Services& services, const RequestContext& request);
Reply PlayerInit(Services& services, const RequestContext& request);

}  // namespace server::handlers
