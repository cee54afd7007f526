#pragma once
// Stands in for the login panel's first, automatic sign-in until that screen exists: when the
// menu scene starts, once the publisher SDK reports that it is initialised, it signs in through the
// SDK, reads or creates the save record, puts the fixed request key back and sends "user/login";
// a successful reply is applied by PlayerInfoProxy, which then runs the session's chain. Nothing is
// shown. It acts only when the build's server slot is the local one: the other slots name servers
// this build cannot reach.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/json/Json.h"
#include "engine/loop/Task.h"

namespace game {

class LoginStandIn : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "LoginStandIn";

    void OnSignedIn(const bool& signedIn);
    void OnLogin(const engine::Json& reply);

protected:
    void Start() override;

private:
    static engine::Task SignInOnceReady(engine::Ref<LoginStandIn> self);
};

}  // namespace game
