// Between the HTTP client's common part (Http.cpp) and the platform's transfer: libcurl on worker
// threads on the desktop (HttpCurl.cpp), the browser's fetch on the web (HttpFetch.cpp).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "engine/net/Http.h"

namespace engine::detail {

struct HttpState {
    std::string url, body, contentType;
    bool isPost = false;
    HttpOptions options;
    HttpResult result;
    std::atomic<bool> done{false};
    std::mutex mutex;
    std::condition_variable cv;
};

// Starts the transfer of a checked request. When it ends the transfer fills s->result, then sets
// s->done with s->mutex held and notifies s->cv.
void launchTransfer(std::shared_ptr<HttpState> s);
// Transfers started and not yet ended.
int transfersInFlight();
// Blocks until no transfer is in flight or the timeout passes; true when idle.
bool waitTransfersIdle(std::chrono::milliseconds timeout);
// Blocks until S is done or the timeout passes; true when done.
bool waitTransfer(HttpState& s, std::chrono::milliseconds timeout);

} // namespace engine::detail
