#include "payment/SerialLink.h"

#include <QSerialPort>

namespace brindle::payment {

struct SerialLink::Impl {
    SerialLink* self = nullptr;
    std::unique_ptr<QSerialPort> port;
    QString device;
    QString error;
    QByteArray buffer;

    // Lets the port go; it may be the one emitting, so it is deleted on the
    // loop.
    void drop()
    {
        if (!port)
            return;
        QSerialPort* p = port.release();
        p->disconnect();
        p->close();
        p->deleteLater();
    }

    void lost(const QString& why)
    {
        if (!port)
            return;
        error = why;
        drop();
        if (self->onLost)
            self->onLost(why);
    }
};

SerialLink::SerialLink() : d_(std::make_unique<Impl>())
{
    d_->self = this;
}

SerialLink::~SerialLink()
{
    close();
}

bool SerialLink::open(const QString& device)
{
    close();
    d_->device = device;
    d_->error.clear();
    if (device.trimmed().isEmpty()) {
        d_->error = QStringLiteral("no serial port is set");
        return false;
    }
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(device.trimmed());
    port->setBaudRate(QSerialPort::Baud9600);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadWrite)) {
        d_->error = port->errorString();
        return false;
    }
    QSerialPort* p = port.get();
    QObject::connect(p, &QSerialPort::readyRead, p, [this] {
        QSerialPort* s = d_->port.get();
        if (!s)
            return;
        d_->buffer += s->readAll();
        if (d_->buffer.size() > maxBuffer)
            d_->buffer.clear();
        if (onData)
            onData();
    });
    QObject::connect(p, &QSerialPort::errorOccurred, p, [this](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::NoError || e == QSerialPort::TimeoutError || !d_->port)
            return;
        d_->lost(d_->port->errorString());
    });
    d_->port = std::move(port);
    return true;
}

bool SerialLink::isOpen() const
{
    return d_->port && d_->port->isOpen();
}

QString SerialLink::device() const
{
    return d_->device;
}

QString SerialLink::lastError() const
{
    return d_->error;
}

bool SerialLink::write(const QByteArray& bytes)
{
    if (!isOpen())
        return false;
    if (d_->port->write(bytes) != bytes.size())
        return false;
    // Handed to the driver now rather than on the next loop pass, so the
    // frames of one exchange leave in the order they were written.
    d_->port->flush();
    return isOpen();
}

QByteArray& SerialLink::buffer()
{
    return d_->buffer;
}

void SerialLink::purge()
{
    d_->buffer.clear();
    if (isOpen())
        d_->port->clear(QSerialPort::Input);
}

void SerialLink::close()
{
    d_->buffer.clear();
    d_->drop();
}

} // namespace brindle::payment
