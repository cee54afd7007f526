#pragma once
// The desktop SDK's client for the local server's publisher sign-in, on the engine's HTTP client:
// the sign-in body (protocol::PublisherSignInRequest) goes as raw JSON to the SDK's "server"
// address + the sign-in path, and the SDK is answered with the server's answer text, or with none
// when no answer of an HTTP success status came. Answers reach the SDK only while `owner` lives.
#include "engine/core/Object.h"
#include "net/CorvaneSdkDesktop.h"

namespace game {

CorvaneSdkDesktop::ServerSignIn MakeSdkServerSignIn(engine::OwnerToken owner);

}  // namespace game
