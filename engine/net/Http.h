// HTTP client: GET and POST of a byte body on libcurl, each request on its own worker thread so
// the frame loop never blocks (in the browser build: the browser's fetch, ending through the
// event loop; see HttpFetch.cpp for what it cannot bound). A routine waits for a request with
// `co_await request.wait()`.
//
//   engine::HttpRequest r = engine::Http::get(url);
//   co_await r.wait();
//   if (r.result().ok()) use(r.result().body); else engine::Log::debug(r.result().error);
//
// Only http and https addresses are fetched; TLS certificates and host names are verified;
// redirects are followed up to a limit. A request fails (result().error not empty) when the
// address is empty or not http(s), when it cannot connect or runs past its time-outs, when the
// body grows past the size limit, or when the server answers a status outside 200..299.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

struct HttpOptions {
    // Time-outs go to curl as whole milliseconds, clamped to [kMinTimeoutSeconds,
    // kMaxTimeoutSeconds]: curl reads 0 as "no limit", which a request must never get.
    static constexpr double kMinTimeoutSeconds = 0.1;
    static constexpr double kMaxTimeoutSeconds = 300.0;

    float connectTimeoutSeconds = 3.0f;  // to set up the connection (TCP and TLS)
    float totalTimeoutSeconds = 5.0f;    // for the whole transfer, redirects included
    std::size_t maxBodyBytes = 1u << 20; // a longer reply body is a failure
    int maxRedirects = 3;
    // Extra request headers, each "Name: value" (an authorisation, say). Never logged. A header
    // holding a line break or another control character fails the request before it is sent.
    std::vector<std::string> headers;

    // The settings "httpConnectTimeoutSeconds", "httpTotalTimeoutSeconds", "httpMaxBodyBytes"
    // and "httpMaxRedirects", each falling back to the default above when absent or not positive.
    static HttpOptions fromSettings();
    // "" when the http* settings are usable, else a message naming the bad one (a time-out
    // outside [kMinTimeoutSeconds, kMaxTimeoutSeconds]). Checked once at start-up.
    static std::string checkSettings();
};

struct HttpResult {
    std::string error; // empty on success; otherwise says what went wrong, e.g. "HTTP 500"
    long status = 0;   // the last HTTP status received, 0 when none came
    std::string body;  // the reply body (also kept for an error status), as received
    bool ok() const { return error.empty(); }
};

namespace detail {
struct HttpState;
}

// A handle on one request; copies share it. Dropping every handle does not cancel the request.
class HttpRequest {
public:
    // True once the result is final. Main thread (or any thread: it only reads an atomic flag).
    bool isDone() const;
    // The outcome; valid once isDone() is true.
    const HttpResult& result() const;
    // An awaitable for routines: resumes the routine in the first frame after the request ends.
    WaitUntil wait() const;
    // Blocks the calling thread until the request ends or the timeout passes (tests, shutdown).
    // In the browser a request can only end between frames, so this only says whether it has.
    bool waitFor(std::chrono::milliseconds timeout) const;

private:
    friend HttpRequest startRequest(std::string, std::string, std::string, bool, const HttpOptions&);
    HttpRequest() = default; // made only by Http::get and Http::post
    std::shared_ptr<detail::HttpState> state_;
};

namespace Http {

HttpRequest get(const std::string& url, const HttpOptions& options = HttpOptions::fromSettings());
HttpRequest post(const std::string& url, std::string body, const std::string& contentType = "application/json",
                 const HttpOptions& options = HttpOptions::fromSettings());

// "" when the address may be fetched, else why not (empty address, not http or https).
std::string checkUrl(std::string_view url);
// "" when every header is "Name: value" with a name of token characters and no control
// character, else why not (without the header's value, which may be a secret).
std::string checkHeaders(const std::vector<std::string>& headers);
// Percent-encodes every byte outside A-Z a-z 0-9 - _ ~ for use as one path segment; '.' is
// encoded too, so a segment can never read as "." or "..".
std::string urlEncode(std::string_view text);

// Requests started and not yet finished.
int inFlight();
// Blocks until no request is in flight or the timeout passes; true when idle (tests). In the
// browser it only says whether none is.
bool waitIdle(std::chrono::milliseconds timeout);

} // namespace Http

} // namespace engine
