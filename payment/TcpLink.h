#pragma once
// One TCP connection to a terminal or its link program, driven by the Qt
// event loop: nothing here ever waits.  Connecting starts at open() and
// ends with onConnected, or with onLost when it fails or its time limit
// (on the application clock) runs out; bytes that arrive are appended to
// buffer() and onData is called; the protocol takes whole messages out of
// the buffer itself.
//
//   TcpLink link;
//   link.onData = [&] { while (auto m = takeFrame(link.buffer())) handle(*m); };
//   link.onLost = [&](const QString& why) { ... };
//   link.open("127.0.0.1", 4000, 5000);
//   link.write(request);      // queued while connecting
//
// A buffer that grows past maxBuffer without the protocol taking anything
// out is garbage: it is dropped, so a peer can never make the lane hold
// more than that.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace brindle::payment {

class TcpLink {
public:
    TcpLink();
    ~TcpLink();
    TcpLink(const TcpLink&) = delete;
    TcpLink& operator=(const TcpLink&) = delete;

    std::function<void()> onConnected;
    std::function<void()> onData;
    // The connection failed, closed or timed out (not called by close()).
    std::function<void(const QString& why)> onLost;

    qsizetype maxBuffer = 1 << 20;

    // Starts connecting; false at once for an empty host or port 0.
    bool open(const QString& host, quint16 port, int connectTimeoutMs);
    bool isConnected() const;
    bool isConnecting() const;
    // Queues bytes (sent once connected); false when there is no link.
    bool write(const QByteArray& bytes);
    QByteArray& buffer();
    // Drops the link and any bytes read; no onLost.
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace brindle::payment
