// RestStore: the loopback document store for tests, on cpp-httplib.
#include "RestStore.h"

#include <chrono>

#include <httplib.h>

namespace gdtest {

// One handler serves both GET and POST: handle() decides the answer under the mutex, then the
// handler carries out the slow parts, stalling or dripping, after that lock is released. The
// handler runs on the server's threads and uses this object, so the server must be stopped before
// the members go away.
RestStore::RestStore() : server_(std::make_unique<httplib::Server>()) {
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        int status = 200;
        std::string reply;
        bool drip = false, stall = false;
        std::string query;
        // Rebuilt from the parsed parameters as key=value pairs joined by "&", the form that
        // handle() compares against.
        for (auto& [k, v] : req.params) query += (query.empty() ? "" : "&") + k + "=" + v;
        handle(Hit{req.method, req.path, query, req.body, req.target, req.get_header_value("Authorization")}, status,
               reply, drip, stall);
        if (stall) {
            std::unique_lock lock(mutex_);
            // The wait gives up the mutex while asleep, so other requests and the test's own calls
            // go on. The predicate also covers a shutdown that began before the wait.
            release_.wait(lock, [this] { return closing_; });
            res.status = 503;
            return;
        }
        res.status = status;
        // baseUrl() ends in "/" and the path starts with one, so the first character is dropped to
        // avoid doubling it.
        if (status == 302) res.set_header("Location", baseUrl() + req.path.substr(1));
        if (drip) {
            // The provider runs after this handler has returned, when the local reply is gone, so
            // it shares ownership of a copy.
            auto text = std::make_shared<std::string>(reply);
            res.set_chunked_content_provider("application/json", [this, text](size_t offset, httplib::DataSink& sink) {
                if (offset >= text->size()) {
                    sink.done();
                    return true;
                }
                {
                    std::unique_lock lock(mutex_);
                    // Waits out the delay, but returns true as soon as closing_ is set; returning
                    // false then aborts the reply, so shutdown need not wait for the remaining
                    // bytes.
                    if (release_.wait_for(lock, std::chrono::milliseconds(300), [this] { return closing_; }))
                        return false;
                }
                return sink.write(text->data() + offset, 1);
            });
            return;
        }
        res.set_content(reply, "application/json");
    };
    server_->Get(".*", serve);
    server_->Post(".*", serve);
    // Must be set before the serving thread starts, because the handler reads the port through
    // baseUrl().
    port_ = server_->bind_to_any_port("127.0.0.1");
    // The socket already listens after the bind, so clients may connect before the loop runs.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() only takes effect once the accept loop runs, so wait for it to begin.
    while (!server_->is_running()) std::this_thread::yield();
}

RestStore::~RestStore() { stopServer(); }

// Waiting handlers are released first, since the join would otherwise hang on a stalled request.
// May run twice, by Refuse and then by the destructor: the second time the thread is no longer
// joinable. closing_ is never reset, so a stopped store stays stopped.
void RestStore::stopServer() {
    {
        // Setting the flag under the mutex keeps a handler from missing the wake-up between
        // testing the predicate and falling asleep.
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    release_.notify_all();
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string RestStore::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

void RestStore::put(const std::string& path, nlohmann::json value) {
    std::lock_guard lock(mutex_);
    docs_[path] = std::move(value);
}

nlohmann::json RestStore::get(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = docs_.find(path);
    // A missing document and a stored null look the same to the caller.
    return it == docs_.end() ? nlohmann::json() : it->second;
}

void RestStore::setFault(Fault f) {
    // Handled before locking: stopServer() takes the same non-recursive mutex and joins threads
    // that may need it. fault_ is left as it was.
    if (f == Fault::Refuse) {
        stopServer();
        return;
    }
    std::lock_guard lock(mutex_);
    fault_ = f;
}

void RestStore::setCustomReply(int status, std::string body) {
    std::lock_guard lock(mutex_);
    fault_ = Fault::Custom;
    customStatus_ = status;
    customBody_ = std::move(body);
}

std::vector<RestStore::Hit> RestStore::hits() const {
    std::lock_guard lock(mutex_);
    return hits_;
}

int RestStore::hitCount(const std::string& method) const {
    int n = 0;
    // hits() locks and returns a copy, so this method must not hold the mutex itself.
    for (auto& h : hits())
        if (h.method == method) ++n;
    return n;
}

void RestStore::failPosts(bool fail) {
    std::lock_guard lock(mutex_);
    failPosts_ = fail;
}

void RestStore::handle(const Hit& hit, int& status, std::string& reply, bool& drip, bool& stall) {
    std::lock_guard lock(mutex_);
    // Recorded before any fault is applied, so failed and stalled requests count as hits too.
    hits_.push_back(hit);
    const std::string &method = hit.method, &path = hit.path, &query = hit.query, &body = hit.body;
    // Tested before the fault mode, so for POST it wins over every fault, even Stall.
    if (failPosts_ && method == "POST") {
        status = 500;
        reply = R"({"error":"write failed"})";
        return;
    }
    switch (fault_) {
    case Fault::Stall: stall = true; return;
    case Fault::Error500:
        status = 500;
        reply = R"({"error":"internal"})";
        return;
    case Fault::Malformed: reply = R"({"ads": tru)"; return;
    case Fault::Huge: {
        // Entries are added until the text reaches 2,097,152 bytes. Each ends in a comma, so the
        // final 0 is needed to keep the array valid JSON.
        reply = "[";
        while (reply.size() < (2u << 20)) reply += "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\",";
        reply += "0]";
        return;
    }
    case Fault::Null: reply = "null"; return;
    case Fault::Redirect: status = 302; return;
    case Fault::Custom:
        status = customStatus_;
        reply = customBody_;
        return;
    // Breaks instead of returning, so the normal lookup below fills the reply that is then sent
    // slowly.
    case Fault::Drip: drip = true; break;
    case Fault::None:
    case Fault::Refuse: break;
    }
    if (path.size() < 6 || path.compare(path.size() - 5, 5, ".json") != 0) {
        status = 404;
        reply = R"({"error":"not found"})";
        return;
    }
    // Drops the leading "/" and the ".json" ending: "/ads/status.json" has 16 characters, so the
    // key is the 10 from index 1, "ads/status".
    std::string key = path.substr(1, path.size() - 6);
    if (method == "GET") {
        auto it = docs_.find(key);
        reply = it == docs_.end() ? "null" : it->second.dump();
        return;
    }
    if (method == "POST" && query == "x-http-method-override=PATCH") {
        // With exceptions turned off, a parse error gives a discarded value, which is not an
        // object and so ends in the same 400 as an array or a number.
        nlohmann::json posted = nlohmann::json::parse(body, nullptr, false);
        if (!posted.is_object()) {
            status = 400;
            reply = R"({"error":"expected a JSON object"})";
            return;
        }
        // Creates a null entry when the key is new; that, or any stored value that is not an
        // object, is replaced by an empty object before merging.
        nlohmann::json& doc = docs_[key];
        if (!doc.is_object()) doc = nlohmann::json::object();
        // A shallow merge: a posted top-level key replaces the stored value whole, nested objects
        // included. The reply echoes only what was posted, not the merged document.
        doc.update(posted);
        reply = posted.dump();
        return;
    }
    status = 405;
    reply = R"({"error":"method not allowed"})";
}

} // namespace gdtest
