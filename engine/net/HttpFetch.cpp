// HTTP transfers through the browser's fetch. The page has no threads: a transfer runs in the
// browser and its end comes back through the event loop (gd_http_fetch_done), on the main thread.
//
// What the browser does not let a page do is said here: it does not report connection set-up, so
// the total time-out bounds the whole request (the connect time-out has nothing to measure); it
// follows redirects up to its own limit (none are followed when maxRedirects is 0); and the reply
// is read as a stream, stopped as soon as it passes the size limit.
#include <emscripten.h>

#include <cstdlib>
#include <map>

#include "engine/core/Log.h"
#include "engine/net/detail/HttpTransfer.h"

// Starts request ID. HEADERS is the extra request headers, one "Name: value" a line. Ends by calling
// _gd_http_fetch_done(id, status, body, bodyLength, error), where body and error are malloc'ed (the callee frees them)
// and error is null on success.
// clang-format off
EM_JS(void, gd_http_fetch_start,
      (int id, int isPost, const char* url, const char* body, int bodyLength, const char* contentType,
       const char* headers, double totalMs, double maxBytes, int followRedirects),
      {
          const controller = new AbortController();
          let why = null;
          const timer = setTimeout(() => {
              why = "timed out after " + totalMs + " ms";
              controller.abort();
          }, totalMs);
          const init = {
              method : isPost ? "POST" : "GET",
              signal : controller.signal,
              redirect : followRedirects ? "follow" : "error",
              credentials : "omit",
              cache : "no-store",
          };
          init.headers = {};
          for (const line of UTF8ToString(headers).split("\n")) {
              const colon = line.indexOf(":");
              if (colon > 0) init.headers[line.slice(0, colon)] = line.slice(colon + 1).trim();
          }
          if (isPost) {
              init.body = HEAPU8.slice(body, body + bodyLength);
              init.headers["Content-Type"] = UTF8ToString(contentType);
          }
          const copy = (bytes) => {
              const ptr = _malloc(Math.max(1, bytes.length));
              HEAPU8.set(bytes, ptr);
              return ptr;
          };
          const text = (s) => {
              const size = lengthBytesUTF8(s) + 1;
              const ptr = _malloc(size);
              stringToUTF8(s, ptr, size);
              return ptr;
          };
          const finish = (status, bytes, error) => {
              clearTimeout(timer);
              const data = bytes || new Uint8Array(0);
              _gd_http_fetch_done(id, status, copy(data), data.length, error ? text(error) : 0);
          };
          fetch(UTF8ToString(url), init)
              .then(async (response) => {
                  const chunks = [];
                  let size = 0;
                  if (response.body) {
                      const reader = response.body.getReader();
                      for (;;) {
                          const part = await reader.read();
                          if (part.done) break;
                          size += part.value.length;
                          if (size > maxBytes) {
                              why = "reply body larger than " + maxBytes + " bytes";
                              controller.abort();
                              throw new Error(why);
                          }
                          chunks.push(part.value);
                      }
                  }
                  const bytes = new Uint8Array(size);
                  let at = 0;
                  for (const c of chunks) {
                      bytes.set(c, at);
                      at += c.length;
                  }
                  const ok = response.status >= 200 && response.status <= 299;
                  finish(response.status, bytes, ok ? null : "HTTP " + response.status);
              })
              .catch((e) => finish(0, null, why || ("network error: " + (e && e.message ? e.message : e))));
      });
// clang-format on

namespace engine::detail {

namespace {
// Transfers in flight by id; the browser holds only the id.
std::map<int, std::shared_ptr<HttpState>>& inFlight() {
    static std::map<int, std::shared_ptr<HttpState>> transfers;
    return transfers;
}
} // namespace

void launchTransfer(std::shared_ptr<HttpState> s) {
    static int nextId = 1;
    const int id = nextId++;
    inFlight()[id] = s;
    // Clamped as on the desktop: no request may go without a limit.
    double totalSeconds = s->options.totalTimeoutSeconds;
    if (!(totalSeconds >= HttpOptions::kMinTimeoutSeconds)) totalSeconds = HttpOptions::kMinTimeoutSeconds; // NaN too
    if (totalSeconds > HttpOptions::kMaxTimeoutSeconds) totalSeconds = HttpOptions::kMaxTimeoutSeconds;
    std::string headers;
    for (const std::string& h : s->options.headers) headers += h + "\n";
    gd_http_fetch_start(id, s->isPost ? 1 : 0, s->url.c_str(), s->body.data(), static_cast<int>(s->body.size()),
                        s->contentType.c_str(), headers.c_str(), totalSeconds * 1000.0,
                        static_cast<double>(s->options.maxBodyBytes), s->options.maxRedirects > 0 ? 1 : 0);
}

int transfersInFlight() { return static_cast<int>(inFlight().size()); }

// Nothing can end while the caller blocks (the browser's event loop is where transfers end), so
// these only report the state as it is.
bool waitTransfersIdle(std::chrono::milliseconds) { return inFlight().empty(); }
bool waitTransfer(HttpState& s, std::chrono::milliseconds) { return s.done.load(); }

} // namespace engine::detail

extern "C" EMSCRIPTEN_KEEPALIVE void gd_http_fetch_done(int id, int status, char* body, int bodyLength, char* error) {
    auto& transfers = engine::detail::inFlight();
    auto it = transfers.find(id);
    if (it != transfers.end()) {
        std::shared_ptr<engine::detail::HttpState> s = it->second;
        transfers.erase(it);
        engine::HttpResult& r = s->result;
        r.status = status;
        if (error) {
            r.error = error;
            // A reply past the size limit keeps nothing of its body, as on the desktop.
            if (status != 0) r.body.assign(body, static_cast<std::size_t>(bodyLength));
        } else {
            r.body.assign(body, static_cast<std::size_t>(bodyLength));
        }
        {
            std::lock_guard lock(s->mutex);
            s->done = true;
        }
        s->cv.notify_all();
    }
    std::free(body);
    std::free(error);
}
