// RestStore: a JSON document store on a loopback port for tests, speaking the REST protocol the
// game's remote clients use: GET of PATH.json gives the stored value or "null"; POST to
// PATH.json?x-http-method-override=PATCH merges the posted object into the stored one. A fault
// mode makes it misbehave the ways real networks do.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace httplib {
class Server;
}

namespace gdtest {

class RestStore {
public:
    enum class Fault {
        None,      // serve the documents
        Refuse,    // the port is closed: connections are refused
        Stall,     // accept the request and never answer (until the store is destroyed)
        Drip,      // answer one byte every 300 ms
        Error500,  // status 500 with a small JSON error body
        Malformed, // status 200, a body that is not JSON
        Huge,      // status 200, a valid JSON array of about 2 MiB
        Null,      // status 200, "null" whatever the path
        Custom,    // status and body given with setCustomReply
        Redirect,  // 302 back to the same address, for ever
    };
    struct Hit {
        std::string method, path, query, body;
        std::string target;        // the request target as sent, still percent-encoded
        std::string authorization; // the Authorization header, "" when none came
    };

    // Listens on 127.0.0.1 at a free port the system picks.
    RestStore();
    ~RestStore();
    RestStore(const RestStore&) = delete;
    RestStore& operator=(const RestStore&) = delete;

    // "http://127.0.0.1:PORT/"
    std::string baseUrl() const;
    // Stored documents by path without the leading "/" and the ".json" ending ("a/b").
    void put(const std::string& path, nlohmann::json value);
    nlohmann::json get(const std::string& path) const;

    void setFault(Fault f);
    void setCustomReply(int status, std::string body);
    // POST requests answer 500 (GETs are served as usual).
    void failPosts(bool fail);
    std::vector<Hit> hits() const;
    int hitCount(const std::string& method) const;

private:
    void handle(const Hit& hit, int& status, std::string& reply, bool& drip, bool& stall);
    void stopServer();

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable release_;
    bool closing_ = false;
    Fault fault_ = Fault::None;
    bool failPosts_ = false;
    int customStatus_ = 200;
    std::string customBody_;
    std::map<std::string, nlohmann::json> docs_;
    std::vector<Hit> hits_;
};

} // namespace gdtest
