#include "account/PlayerInfoProxy.h"

namespace game {

PlayerInfoProxy::PlayerInfoProxy(std::string proxyName) : Proxy(std::move(proxyName)) {}

}  // namespace game
