#include "payment/HttpsExchange.h"

#include <QObject>

#include <thread>

namespace brindle::payment {

struct HttpsExchange::Impl {
    QObject context;   // lives on the window's thread: replies are queued to it
    std::thread worker;
    std::shared_ptr<std::atomic<bool>> cancel;
    quint64 serial = 0;
    bool busy = false;

    void join()
    {
        if (cancel)
            cancel->store(true);
        if (worker.joinable())
            worker.join();
    }
};

HttpsExchange::HttpsExchange() : d_(std::make_unique<Impl>()) {}

HttpsExchange::~HttpsExchange()
{
    d_->join();
}

void HttpsExchange::start(HttpsClient client, HttpsRequest request, std::function<void(const HttpsReply&)> done)
{
    abandon();
    d_->cancel = std::make_shared<std::atomic<bool>>(false);
    client.cancel = d_->cancel;
    const quint64 serial = ++d_->serial;
    d_->busy = true;
    Impl* impl = d_.get();
    // The worker is joined before impl goes, so its context outlives it; a
    // reply queued to a context that is destroyed later is dropped by Qt.
    d_->worker = std::thread([client, request, serial, impl, done = std::move(done)] {
        HttpsReply reply = client.send(request);
        QMetaObject::invokeMethod(
            &impl->context,
            [impl, serial, done, reply] {
                if (serial != impl->serial || !impl->busy)
                    return;   // abandoned meanwhile
                impl->busy = false;
                done(reply);
            },
            Qt::QueuedConnection);
    });
}

bool HttpsExchange::busy() const
{
    return d_->busy;
}

void HttpsExchange::abandon()
{
    d_->busy = false;
    ++d_->serial;
    d_->join();
}

} // namespace brindle::payment
