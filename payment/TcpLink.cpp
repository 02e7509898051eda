/*
 * Turns the signals of one QTcpSocket into the three callbacks. open() makes a fresh socket, wires
 * it and starts the time limit before connecting. A link ends in lost(), which reports through
 * onLost, or in close(), which is silent. Both take the socket out of Impl before aborting it, so
 * isConnected() and write() find no link from then on.
 */
#include "payment/TcpLink.h"

#include "platform/Clock.h"

#include <QTcpSocket>

namespace brindle::payment {

struct TcpLink::Impl {
    TcpLink* self = nullptr;
    std::unique_ptr<QTcpSocket> socket;
    std::unique_ptr<platform::Timer> connectLimit;
    QByteArray buffer;

    void lost(const QString& why)
    {
        // No socket means the end was already reported, or close() asked for it: no second onLost.
        if (!socket)
            return;
        // The socket may be the one emitting: let it go on the loop.
        QTcpSocket* s = socket.release();
        // Signals off first: abort() on a live connection would otherwise emit disconnected back
        // into lost().
        s->disconnect();
        s->abort();
        s->deleteLater();
        connectLimit->stop();
        // Called last, with the socket already gone, so that a handler may call open() at once.
        if (self->onLost)
            self->onLost(why);
    }
};

TcpLink::TcpLink() : d_(std::make_unique<Impl>())
{
    d_->self = this;
    d_->connectLimit = platform::appClock().createTimer(5000, [this] {
        d_->connectLimit->stop();
        d_->lost(QStringLiteral("no connection within the time limit"));
    });
}

TcpLink::~TcpLink()
{
    close();
}

bool TcpLink::open(const QString& host, quint16 port, int connectTimeoutMs)
{
    close();
    if (host.trimmed().isEmpty() || port == 0)
        return false;
    d_->socket = std::make_unique<QTcpSocket>();
    QTcpSocket* s = d_->socket.get();
    QObject::connect(s, &QTcpSocket::connected, s, [this] {
        d_->connectLimit->stop();
        if (onConnected)
            onConnected();
    });
    QObject::connect(s, &QTcpSocket::readyRead, s, [this] {
        QTcpSocket* sock = d_->socket.get();
        if (!sock)
            return;
        d_->buffer += sock->readAll();
        // One byte past the limit empties the whole buffer, the newest bytes included; onData
        // still runs, on an empty buffer.
        if (d_->buffer.size() > maxBuffer)
            d_->buffer.clear();
        if (onData)
            onData();
    });
    QObject::connect(s, &QTcpSocket::disconnected, s, [this] { d_->lost(QStringLiteral("the connection closed")); });
    QObject::connect(s, &QTcpSocket::errorOccurred, s, [this](QAbstractSocket::SocketError) {
        d_->lost(d_->socket ? d_->socket->errorString() : QString());
    });
    d_->connectLimit->setInterval(connectTimeoutMs);
    // Started before connectToHost(), so a failure reported inside that call finds the timer
    // running and stops it.
    d_->connectLimit->start();
    s->connectToHost(host.trimmed(), port);
    return true;
}

bool TcpLink::isConnected() const
{
    return d_->socket && d_->socket->state() == QAbstractSocket::ConnectedState;
}

bool TcpLink::isConnecting() const
{
    return d_->socket && d_->socket->state() != QAbstractSocket::ConnectedState
           && d_->socket->state() != QAbstractSocket::UnconnectedState;
}

bool TcpLink::write(const QByteArray& bytes)
{
    if (!d_->socket || d_->socket->state() == QAbstractSocket::UnconnectedState)
        return false;
    return d_->socket->write(bytes) == bytes.size();
}

QByteArray& TcpLink::buffer()
{
    return d_->buffer;
}

void TcpLink::close()
{
    d_->connectLimit->stop();
    d_->buffer.clear();
    if (d_->socket) {
        QTcpSocket* s = d_->socket.release();
        s->disconnect();
        s->abort();
        s->deleteLater();
    }
}

} // namespace brindle::payment
