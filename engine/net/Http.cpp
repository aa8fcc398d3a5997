// HTTP client: the part every platform shares (options, the handle, address checks); the
// transfer itself is the platform's (detail/HttpTransfer.h).
#include "engine/net/Http.h"

#include <sstream>

#include "engine/core/Json.h"
#include "engine/core/Settings.h"
#include "engine/net/detail/HttpTransfer.h"

namespace engine {

// Starts from the struct's defaults and takes over only usable settings: an absent, zero or
// negative timeout or body limit leaves the default in place.
HttpOptions HttpOptions::fromSettings() {
    HttpOptions o;
    if (float v = Settings::getFloat("httpConnectTimeoutSeconds", 0); v > 0) o.connectTimeoutSeconds = v;
    if (float v = Settings::getFloat("httpTotalTimeoutSeconds", 0); v > 0) o.totalTimeoutSeconds = v;
    if (int v = Settings::getInt("httpMaxBodyBytes", 0); v > 0) o.maxBodyBytes = static_cast<std::size_t>(v);
    // Zero is a usable value here, unlike above, so -1 stands for a setting that is absent.
    if (int v = Settings::getInt("httpMaxRedirects", -1); v >= 0) o.maxRedirects = v;
    return o;
}

// Returns the message for the first timeout found out of range, or an empty string; absent
// settings pass.
std::string HttpOptions::checkSettings() {
    for (const char* key : {"httpConnectTimeoutSeconds", "httpTotalTimeoutSeconds"}) {
        auto it = Settings::all().find(key);
        if (it == Settings::all().end()) continue;
        // A value of the wrong type, such as text, becomes -1 and goes through the same range test
        // as a number.
        double v = it->is_number() ? it->get<double>() : -1.0;
        if (!(v >= kMinTimeoutSeconds && v <= kMaxTimeoutSeconds)) {
            std::ostringstream msg;
            msg << "setting '" << key << "' should be between " << kMinTimeoutSeconds << " and " << kMaxTimeoutSeconds
                << " seconds, got " << Json::brief(*it);
            return msg.str();
        }
    }
    return "";
}

bool HttpRequest::isDone() const { return state_->done; }
const HttpResult& HttpRequest::result() const { return state_->result; }
WaitUntil HttpRequest::wait() const {
    // The lambda holds its own share of the state, so the wait stays valid after this HttpRequest
    // is gone.
    return WaitUntil{[s = state_] { return s->done.load(); }};
}
bool HttpRequest::waitFor(std::chrono::milliseconds timeout) const { return detail::waitTransfer(*state_, timeout); }

// Checks the address and headers before anything is sent, so a bad request comes back already
// done, with the reason in `error` and no transfer launched.
HttpRequest startRequest(std::string url, std::string body, std::string contentType, bool isPost,
                         const HttpOptions& options) {
    HttpRequest req;
    req.state_ = std::make_shared<detail::HttpState>();
    auto& s = *req.state_;
    s.url = std::move(url);
    s.body = std::move(body);
    s.contentType = std::move(contentType);
    s.isPost = isPost;
    s.options = options;
    std::string why = Http::checkUrl(s.url);
    if (why.empty()) why = Http::checkHeaders(s.options.headers);
    if (!why.empty()) {
        // The error is written before `done` is set, because a caller who sees `done` goes on to
        // read the result.
        s.result.error = why;
        s.done = true;
        return req;
    }
    detail::launchTransfer(req.state_);
    return req;
}

namespace Http {

HttpRequest get(const std::string& url, const HttpOptions& options) {
    return startRequest(url, {}, {}, false, options);
}

HttpRequest post(const std::string& url, std::string body, const std::string& contentType, const HttpOptions& options) {
    return startRequest(url, std::move(body), contentType, true, options);
}

std::string checkUrl(std::string_view url) {
    if (url.empty()) return "no address";
    auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    };
    std::string head = lower(url.substr(0, 8));
    if (!(head.starts_with("http://") || head.starts_with("https://"))) return "not an http or https address";
    // Read as unsigned char, so bytes from 0x80 up, as in UTF-8 text, are not taken for control
    // characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return "address holds a space or control character";
    return "";
}

std::string checkHeaders(const std::vector<std::string>& headers) {
    for (const std::string& h : headers) {
        const std::size_t colon = h.find(':');
        // Each entry is a whole "Name: value" line, and the first colon ends the name.
        if (colon == 0 || colon == std::string::npos) return "a request header without a name";
        for (std::size_t i = 0; i < colon; ++i) {
            unsigned char c = static_cast<unsigned char>(h[i]);
            bool token =
                (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
            if (!token) return "a request header name holds a character other than A-Z a-z 0-9 - _";
        }
        // Covers the value as well: a carriage return or line feed in it would end the header line
        // early and start another. A tab is refused too.
        for (unsigned char c : h)
            if (c < 0x20 || c == 0x7f) return "request header '" + h.substr(0, colon) + "' holds a control character";
    }
    return "";
}

std::string urlEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, so a character of several UTF-8 bytes gives several escapes: the bytes
    // C3 A9 become %C3%A9, and a space becomes %20.
    for (unsigned char c : text) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '~';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

int inFlight() { return detail::transfersInFlight(); }
bool waitIdle(std::chrono::milliseconds timeout) { return detail::waitTransfersIdle(timeout); }

} // namespace Http

} // namespace engine
