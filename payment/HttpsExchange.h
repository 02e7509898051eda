#pragma once
// One HTTPS exchange at a time run off the window's thread: the blocking
// HttpsClient call runs on a worker thread and its reply is handed back on
// the Qt event loop, so the window never waits for the service.
//
//   HttpsExchange exchange;
//   exchange.start(client, request, [](const HttpsReply& r) { ... });
//   exchange.abandon();      // the reply, if any, is dropped
//
// abandon() (and the destructor) cancel the call, which ends within 50 ms;
// the destructor waits for the worker.  done is never called after abandon.
#include "payment/HttpsClient.h"

#include <functional>
#include <memory>

namespace brindle::payment {

class HttpsExchange {
public:
    HttpsExchange();
    ~HttpsExchange();
    HttpsExchange(const HttpsExchange&) = delete;
    HttpsExchange& operator=(const HttpsExchange&) = delete;

    // Starts the exchange (a running one is abandoned first).
    void start(HttpsClient client, HttpsRequest request, std::function<void(const HttpsReply&)> done);
    bool busy() const;
    void abandon();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace brindle::payment
