// Routes, authentication, CORS, limits and error bodies.
#include "server/Api.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "engine/core/Json.h"

namespace gd::server {

namespace {

constexpr std::size_t kMaxBodyBytes = 8u << 20;
constexpr std::size_t kMaxReasonBytes = 200;

// A token bucket per client address.
class RateLimit {
public:
    RateLimit(double rate, double burst) : rate_(rate), burst_(burst) {}
    bool allow(const std::string& address) {
        if (rate_ <= 0) return true;
        const double now = seconds();
        std::lock_guard lock(mutex_);
        if (buckets_.size() > 100000) forgetIdle(now);
        Bucket& b = buckets_.try_emplace(address, Bucket{burst_, now}).first->second;
        b.tokens = std::min(burst_, b.tokens + (now - b.last) * rate_);
        b.last = now;
        if (b.tokens < 1) return false;
        b.tokens -= 1;
        return true;
    }

private:
    struct Bucket {
        double tokens, last;
    };
    static double seconds() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    // Addresses whose bucket has filled up again are as good as new.
    void forgetIdle(double now) {
        for (auto it = buckets_.begin(); it != buckets_.end();)
            it = (now - it->second.last) * rate_ >= burst_ ? buckets_.erase(it) : std::next(it);
    }
    double rate_, burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

struct Context {
    Context(Store& s, const ApiConfig& c) : store(s), config(c), limit(c.rate, c.burst) {}
    Store& store;
    ApiConfig config;
    RateLimit limit;
};

void reply(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(engine::Json::dump(body), "application/json");
}

void replyText(httplib::Response& res, int status, const std::string& json) {
    res.status = status;
    res.set_content(json, "application/json");
}

void replyError(httplib::Response& res, int status, const std::string& code, std::string reason) {
    if (reason.size() > kMaxReasonBytes) {
        std::size_t n = kMaxReasonBytes - 3;
        while (n > 0 && (static_cast<unsigned char>(reason[n]) & 0xC0) == 0x80) --n;
        reason = reason.substr(0, n) + "...";
    }
    reply(res, status, {{"error", code}, {"reason", reason}});
}

std::string bearer(const httplib::Request& req) {
    const std::string h = req.get_header_value("Authorization");
    return h.rfind("Bearer ", 0) == 0 ? h.substr(7) : "";
}

nlohmann::json body(const httplib::Request& req) {
    if (req.body.empty()) throw ApiError(400, "bad_request", "body: expected JSON");
    std::string why;
    auto doc = engine::Json::parse(req.body, &why);
    if (!doc) throw ApiError(400, "bad_request", "body: " + why);
    return *doc;
}

// Runs a handler, turning its refusals into error bodies. The database's own message goes to
// the log, never to the client.
template <class F>
httplib::Server::Handler guarded(F handler) {
    return [handler](const httplib::Request& req, httplib::Response& res) {
        try {
            handler(req, res);
        } catch (const ApiError& e) {
            replyError(res, e.status, e.code, e.what());
        } catch (const DbError& e) {
            std::fprintf(stderr, "gobbledorf-server: %s %s: %s\n", req.method.c_str(), req.path.c_str(), e.what());
            replyError(res, 503, "unavailable", "the database is not available; try again later");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "gobbledorf-server: %s %s: %s\n", req.method.c_str(), req.path.c_str(), e.what());
            replyError(res, 500, "unavailable", "the server failed; try again later");
        }
    };
}

} // namespace

void installApi(httplib::Server& server, Store& store, const ApiConfig& config) {
    auto ctx = std::make_shared<Context>(store, config);

    auto isOperator = [ctx](const httplib::Request& req) {
        const std::string token = bearer(req);
        return !token.empty() && !ctx->config.operatorToken.empty() && sameSecret(token, ctx->config.operatorToken);
    };
    auto player = [ctx](const httplib::Request& req) {
        const std::string token = bearer(req);
        if (token.empty()) throw ApiError(401, "unauthorized", "a player's token is needed");
        std::optional<Player> p = ctx->store.playerByToken(token);
        if (!p) throw ApiError(401, "unauthorized", "unknown token");
        return *p;
    };

    server.set_payload_max_length(kMaxBodyBytes);
    server.set_pre_routing_handler([ctx](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Access-Control-Allow-Origin", "*");
        if (req.method == "OPTIONS") {
            res.status = 204;
            res.set_header("Access-Control-Allow-Methods", "GET, POST, PATCH, PUT, DELETE, OPTIONS");
            res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
            res.set_header("Access-Control-Max-Age", "600");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!ctx->limit.allow(req.remote_addr)) {
            replyError(res, 429, "rate_limited", "too many requests; slow down");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        if (res.status == 413)
            replyError(res, 413, "too_large", "the request body is larger than 8 MiB");
        else if (res.status == 404)
            replyError(res, 404, "not_found", "no such address");
        else if (res.status == 405)
            replyError(res, 405, "bad_request", "that method is not served here");
        else if (res.status >= 400)
            replyError(res, res.status, res.status >= 500 ? "unavailable" : "bad_request", "the request was refused");
    });
    server.set_logger([ctx](const httplib::Request& req, const httplib::Response& res) {
        if (!ctx->config.accessLog) return;
        std::fprintf(stderr, "gobbledorf-server: %s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
    });

    // --- The document store
    const std::string docs = R"(/v1/docs/(.+)\.json)";
    server.Get(docs, guarded([ctx, isOperator](const httplib::Request& req, httplib::Response& res) {
                   replyText(res, 200, ctx->store.getDocument(req.matches[1], isOperator(req)));
               }));
    auto patch = [ctx, isOperator](const httplib::Request& req, httplib::Response& res) {
        reply(res, 200, ctx->store.patchDocument(req.matches[1], body(req), req.body.size(), isOperator(req)));
    };
    server.Post(docs, guarded([patch](const httplib::Request& req, httplib::Response& res) {
                    if (req.get_param_value("x-http-method-override") != "PATCH")
                        throw ApiError(400, "bad_request", "docs: POST needs ?x-http-method-override=PATCH");
                    patch(req, res);
                }));
    server.Patch(docs, guarded(patch));
    server.Put(docs, guarded([ctx, isOperator](const httplib::Request& req, httplib::Response& res) {
                   reply(res, 200, ctx->store.putDocument(req.matches[1], body(req), isOperator(req)));
               }));
    server.Delete(docs, guarded([ctx, isOperator](const httplib::Request& req, httplib::Response& res) {
                      ctx->store.deleteDocument(req.matches[1], isOperator(req));
                      replyText(res, 200, "null");
                  }));

    // --- Players
    server.Post("/v1/players", guarded([ctx](const httplib::Request& req, httplib::Response& res) {
                    reply(res, 201, ctx->store.registerPlayer(body(req)));
                }));
    server.Get("/v1/players/me", guarded([player](const httplib::Request& req, httplib::Response& res) {
                   Player p = player(req);
                   reply(res, 200, {{"playerId", p.id}, {"name", p.name}});
               }));
    auto rename = guarded([ctx, player](const httplib::Request& req, httplib::Response& res) {
        reply(res, 200, ctx->store.renamePlayer(player(req), body(req)));
    });
    server.Patch("/v1/players/me", rename);
    server.Post("/v1/players/me", rename);

    // --- Runs
    server.Post("/v1/runs", guarded([ctx, player](const httplib::Request& req, httplib::Response& res) {
                    Player p = player(req);
                    reply(res, 201, ctx->store.issueRun(p, body(req)));
                }));
    server.Get(R"(/v1/runs/([^/]+))", guarded([ctx, player](const httplib::Request& req, httplib::Response& res) {
                   reply(res, 200, ctx->store.runStatus(player(req), req.matches[1]));
               }));
    server.Post(R"(/v1/runs/([^/]+)/submission)",
                guarded([ctx, player](const httplib::Request& req, httplib::Response& res) {
                    Player p = player(req);
                    reply(res, 202, ctx->store.submit(p, req.matches[1], body(req)));
                }));
    server.Get("/v1/challenge/today", guarded([ctx](const httplib::Request&, httplib::Response& res) {
                   reply(res, 200, ctx->store.challengeToday());
               }));

    // --- Boards
    server.Get(R"(/v1/boards/(.+))", guarded([ctx](const httplib::Request& req, httplib::Response& res) {
                   int limit = 10;
                   if (req.has_param("limit")) {
                       const std::string v = req.get_param_value("limit");
                       if (v.empty() || v.size() > 3 || v.find_first_not_of("0123456789") != std::string::npos ||
                           std::stoi(v) < 1 || std::stoi(v) > 100)
                           throw ApiError(400, "bad_request", "limit: a whole number from 1 to 100");
                       limit = std::stoi(v);
                   }
                   std::string me = req.get_param_value("player");
                   if (const std::string token = bearer(req); !token.empty())
                       if (auto p = ctx->store.playerByToken(token)) me = p->id;
                   reply(res, 200, ctx->store.board(req.matches[1], limit, me));
               }));
}

} // namespace gd::server
