#pragma once
// One serial port to an EFTPOS terminal, driven by the Qt event loop:
// nothing here ever waits.  open() sets the line as the serial terminals
// use it (9600 baud, 8 data bits, no parity, 1 stop bit, no handshake);
// bytes that arrive are appended to buffer() and onData is called, and the
// protocol takes whole frames out of the buffer itself.  A write is handed
// to the driver at once.
//
//   SerialLink line;
//   line.onData = [&] { while (auto f = takeFrame(line.buffer())) handle(*f); };
//   line.onLost = [&](const QString& why) { ... };
//   if (!line.open(platform::serialDeviceFor(ocxLoc))) ...;   // "COM3" is /dev/ttyS2
//   line.write(frame);
//
// The line is lost when the port reports an error (the adapter was
// unplugged, the other end of a pseudo-terminal closed): the port is then
// closed, onLost is called, and open() may be tried again.  close() drops
// the port without onLost.  A buffer that grows past maxBuffer without the
// protocol taking anything out is garbage and is dropped.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace brindle::payment {

class SerialLink {
public:
    SerialLink();
    ~SerialLink();
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    std::function<void()> onData;
    // The port failed while open (not called by close()).
    std::function<void(const QString& why)> onLost;

    qsizetype maxBuffer = 1 << 16;

    // Opens the device (a path such as /dev/ttyUSB0); false, with the
    // reason in lastError(), when it cannot be opened.
    bool open(const QString& device);
    bool isOpen() const;
    QString device() const;
    QString lastError() const;
    // Hands bytes to the driver; false when the port is not open or the
    // driver refused them.
    bool write(const QByteArray& bytes);
    QByteArray& buffer();
    // Drops what has been read and what waits unread in the driver.
    void purge();
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace brindle::payment
