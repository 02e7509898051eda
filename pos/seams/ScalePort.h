#pragma once
// The checkout scale's port as the counter reaches it: bytes out, bytes in
// as they arrive, and a word when the port fails.  pos/CheckoutScale.h
// drives a scale's exchange over one; the program's is a serial port
// (SerialScalePort), which the tests run against a scripted scale on a
// pseudo-terminal.
#include "platform/SerialPorts.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace brindle::pos {

class ScalePort {
public:
    virtual ~ScalePort() = default;

    virtual bool isOpen() const = 0;
    // Drops whatever has arrived and not been read.
    virtual void clearInput() = 0;
    // Queues the bytes for sending; false when the port refuses them.
    virtual bool write(const QByteArray& bytes) = 0;
    // What has arrived since the last call.
    virtual QByteArray readAll() = 0;
    // The line settings the port was opened with (baud rate, data bits,
    // parity, stop bits).  A pseudo-terminal standing in for a serial port
    // carries 8 bits without parity whatever was asked.
    virtual platform::SerialFraming framing() const = 0;

    // Called on the window loop when bytes arrive, and when the port fails
    // (a device unplugged, a read error): isOpen() is then false and the
    // text says why.
    std::function<void()> onReadyRead;
    std::function<void(const QString& why)> onFailed;
};

} // namespace brindle::pos
