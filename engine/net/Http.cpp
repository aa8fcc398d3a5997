// HTTP client on libcurl: one easy handle and one worker thread per request; the worker threads
// are joined when the process ends (in-flight transfers are aborted first).
#include "engine/net/Http.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "engine/core/Json.h"
#include "engine/core/Settings.h"

namespace engine {

namespace detail {
struct HttpState {
    std::string url, body, contentType;
    bool isPost = false;
    HttpOptions options;
    HttpResult result;
    std::atomic<bool> done{false};
    std::mutex mutex;
    std::condition_variable cv;
};
} // namespace detail

namespace {

// Owns the worker threads. Its destructor (at process exit) aborts transfers and joins them.
class Workers {
public:
    static Workers& get() {
        static Workers w;
        return w;
    }
    ~Workers() {
        stopping_ = true;
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            threads.swap(threads_);
        }
        for (auto& t : threads)
            if (t.joinable()) t.join();
    }
    bool stopping() const { return stopping_; }

    void launch(std::shared_ptr<detail::HttpState> s, void (*run)(detail::HttpState&)) {
        std::lock_guard lock(mutex_);
        reapLocked();
        ++inFlight_;
        threads_.emplace_back([this, s, run] {
            run(*s);
            {
                std::lock_guard sl(s->mutex);
                s->done = true;
            }
            s->cv.notify_all();
            {
                std::lock_guard l(mutex_);
                --inFlight_;
                finished_.push_back(std::this_thread::get_id());
            }
            idle_.notify_all();
        });
    }
    int inFlight() {
        std::lock_guard lock(mutex_);
        return inFlight_;
    }
    bool waitIdle(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return idle_.wait_for(lock, timeout, [this] { return inFlight_ == 0; });
    }

private:
    Workers() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    // Joins the threads that have finished their request (called with mutex_ held).
    void reapLocked() {
        for (auto id : finished_)
            for (auto it = threads_.begin(); it != threads_.end(); ++it)
                if (it->get_id() == id) {
                    it->join();
                    threads_.erase(it);
                    break;
                }
        finished_.clear();
    }

    std::mutex mutex_;
    std::condition_variable idle_;
    std::vector<std::thread> threads_;
    std::vector<std::thread::id> finished_;
    int inFlight_ = 0;
    std::atomic<bool> stopping_{false};
};

struct Transfer {
    detail::HttpState* state;
    bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->state->result.body.size() + n > t->state->options.maxBodyBytes) {
        t->tooLarge = true;
        return 0; // makes curl stop with a write error
    }
    t->state->result.body.append(data, n);
    return n;
}

int onProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return Workers::get().stopping() ? 1 : 0;
}

long millis(float seconds) {
    constexpr double kMin = HttpOptions::kMinTimeoutSeconds * 1000.0, kMax = HttpOptions::kMaxTimeoutSeconds * 1000.0;
    double ms = static_cast<double>(seconds) * 1000.0;
    if (!(ms >= kMin)) ms = kMin; // NaN too
    if (ms > kMax) ms = kMax;
    return std::lround(ms);
}

void runTransfer(detail::HttpState& s) {
    HttpResult& r = s.result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = "could not create an HTTP handle";
        return;
    }
    char errbuf[CURL_ERROR_SIZE] = {};
    Transfer t{&s};
    curl_easy_setopt(curl, CURLOPT_URL, s.url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, s.options.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(s.options.maxRedirects));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, millis(s.options.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, millis(s.options.totalTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.options.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "gobbledorf");
    curl_slist* headers = nullptr;
    if (s.isPost) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, s.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(s.body.size()));
        headers = curl_slist_append(headers, ("Content-Type: " + s.contentType).c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }
    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "reply body larger than " + std::to_string(s.options.maxBodyBytes) + " bytes";
        r.body.clear();
    } else if (code != CURLE_OK) {
        r.error = errbuf[0] ? errbuf : curl_easy_strerror(code);
    } else if (r.status < 200 || r.status > 299) {
        r.error = "HTTP " + std::to_string(r.status);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

} // namespace

HttpOptions HttpOptions::fromSettings() {
    HttpOptions o;
    if (float v = Settings::getFloat("httpConnectTimeoutSeconds", 0); v > 0) o.connectTimeoutSeconds = v;
    if (float v = Settings::getFloat("httpTotalTimeoutSeconds", 0); v > 0) o.totalTimeoutSeconds = v;
    if (int v = Settings::getInt("httpMaxBodyBytes", 0); v > 0) o.maxBodyBytes = static_cast<std::size_t>(v);
    if (int v = Settings::getInt("httpMaxRedirects", -1); v >= 0) o.maxRedirects = v;
    return o;
}

std::string HttpOptions::checkSettings() {
    for (const char* key : {"httpConnectTimeoutSeconds", "httpTotalTimeoutSeconds"}) {
        auto it = Settings::all().find(key);
        if (it == Settings::all().end()) continue;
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
    return WaitUntil{[s = state_] { return s->done.load(); }};
}
bool HttpRequest::waitFor(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mutex);
    return state_->cv.wait_for(lock, timeout, [this] { return state_->done.load(); });
}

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
    if (std::string why = Http::checkUrl(s.url); !why.empty()) {
        s.result.error = why;
        s.done = true;
        return req;
    }
    Workers::get().launch(req.state_, &runTransfer);
    return req;
}

namespace Http {

HttpRequest get(const std::string& url, const HttpOptions& options) { return startRequest(url, {}, {}, false, options); }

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
    if (!(head.starts_with("http://") || head.starts_with("https://")))
        return "not an http or https address";
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return "address holds a space or control character";
    return "";
}

std::string urlEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                    c == '~';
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

int inFlight() { return Workers::get().inFlight(); }
bool waitIdle(std::chrono::milliseconds timeout) { return Workers::get().waitIdle(timeout); }

} // namespace Http

} // namespace engine
