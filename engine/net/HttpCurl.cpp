// HTTP transfers on libcurl: one easy handle and one worker thread per request; the worker
// threads are joined when the process ends (in-flight transfers are aborted first).
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "engine/net/detail/HttpTransfer.h"

namespace engine {

namespace {

// Owns the worker threads. Its destructor (at process exit) aborts transfers and joins them.
class Workers {
public:
    static Workers& get() {
        static Workers w;
        return w;
    }
    // Ends the workers in an order that cannot hang. stopping_ is set first so onProgress makes
    // running transfers give up, then the threads are moved out under the lock and joined without
    // it. Each worker locks mutex_ once more before it ends, so joining with the lock held would
    // deadlock.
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

    // Runs one request on a new thread. The lambda holds its own copy of the shared_ptr, so the
    // state outlives every dropped HttpRequest handle until the transfer has ended. The count goes
    // up under the same lock that waitIdle checks, so a started request is never missed.
    void launch(std::shared_ptr<detail::HttpState> s, void (*run)(detail::HttpState&)) {
        std::lock_guard lock(mutex_);
        reapLocked();
        ++inFlight_;
        threads_.emplace_back([this, s, run] {
            run(*s);
            {
                // The result is complete before done turns true, so a reader that sees done may
                // read it without the lock. Setting done under the mutex keeps a waiter from
                // checking it, missing the notify and then sleeping through its whole timeout.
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
    // The function-local static in get() runs this once, before the first worker exists, as
    // libcurl's global set-up should precede its use on threads.
    Workers() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    // Joins the threads that have finished their request (called with mutex_ held).
    void reapLocked() {
        // A thread lists its id as its last act under mutex_, so joining it here with that lock
        // held cannot deadlock and waits at most for its final notify.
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
    // Tested before appending, so the body never passes the limit: with 1000 allowed and 900 held,
    // a chunk of 100 fits and one of 101 stops the transfer.
    if (t->state->result.body.size() + n > t->state->options.maxBodyBytes) {
        t->tooLarge = true;
        return 0; // makes curl stop with a write error
    }
    t->state->result.body.append(data, n);
    return n;
}

// A non-zero return makes curl abort the transfer, which is how process exit cuts short a slow
// request.
int onProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return Workers::get().stopping() ? 1 : 0; }

// Gives 3.0 as 3000, 0 or a negative value as 100, and 1000 as 300000.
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
    // Keeps curl from using signals for time-outs, which are process-wide and unsafe with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // With redirects off, a 3xx reply is final and ends as an error such as "HTTP 302".
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, s.options.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(s.options.maxRedirects));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, millis(s.options.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, millis(s.options.totalTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.options.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // Progress calls are off by default; without this onProgress would never run.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "gobbledorf");
    curl_slist* headers = nullptr;
    if (s.isPost) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // curl does not copy these bytes, so s.body must stay unchanged until the transfer ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, s.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(s.body.size()));
        headers = curl_slist_append(headers, ("Content-Type: " + s.contentType).c_str());
    }
    for (const std::string& h : s.options.headers) headers = curl_slist_append(headers, h.c_str());
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    // Checked first, because stopping from onBody would otherwise show up as a plain write error.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "reply body larger than " + std::to_string(s.options.maxBodyBytes) + " bytes";
        r.body.clear();
    } else if (code != CURLE_OK) {
        r.error = errbuf[0] ? errbuf : curl_easy_strerror(code);
    } else if (r.status < 200 || r.status > 299) {
        r.error = "HTTP " + std::to_string(r.status);
    }
    // The list must outlive curl_easy_perform, which reads it while sending.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

} // namespace

namespace detail {

void launchTransfer(std::shared_ptr<HttpState> s) { Workers::get().launch(std::move(s), &runTransfer); }
int transfersInFlight() { return Workers::get().inFlight(); }
bool waitTransfersIdle(std::chrono::milliseconds timeout) { return Workers::get().waitIdle(timeout); }
// Returns at once when done is already set; otherwise the worker's notify wakes it, and a timeout
// returns the flag as it stands.
bool waitTransfer(HttpState& s, std::chrono::milliseconds timeout) {
    std::unique_lock lock(s.mutex);
    return s.cv.wait_for(lock, timeout, [&s] { return s.done.load(); });
}

} // namespace detail

} // namespace engine
