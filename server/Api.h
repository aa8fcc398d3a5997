// The HTTP interface of docs/server-api.md on cpp-httplib: routes under /v1, the operator's and
// the players' tokens, CORS, the body limits, the per-address rate limit and the error bodies.
#pragma once

#include <string>

#include "server/Store.h"

namespace httplib {
class Server;
}

namespace gd::server {

struct ApiConfig {
    std::string operatorToken;
    double rate = 50;      // requests a second per client address; 0: no limit
    double burst = 100;    // requests a client may send at once
    bool accessLog = true; // one line per request on stderr (method, path, status, time; no tokens)
};

// Registers every route of the API on `server`. `store` outlives the server.
void installApi(httplib::Server& server, Store& store, const ApiConfig& config);

} // namespace gd::server
