#pragma once
// The HTTP side of the server: the routes of the game endpoints, the publisher sign-in and the
// server-information file, and the handling every game endpoint shares.
//
// A game request is answered with HTTP 200 and the header "errcode", whatever happened: a code
// of the error table for a malformed form or body, a wrong key, a missing or expired session, a
// body naming another player, a body over the size limit, an unknown path, a database that stayed
// busy or a fault; the code of success with the reply enciphered under the request's key. What
// the HTTP library refuses before any handler runs (an oversized body, a bad request line) gets a
// code of the same table through its error handler. Each request is logged as one line of path,
// code, player id and duration: never a token, a key or a body.
namespace httplib {
class Server;
}

namespace server {

struct Services;

void InstallRoutes(httplib::Server& http, Services& services);

}  // namespace server
