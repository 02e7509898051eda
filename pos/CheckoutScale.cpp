/*
 * Runs a request and reply exchange with a serial scale without blocking. requestWeight sends the
 * model's request and starts the timers, bytesArrived gathers the reply in buffer_, and finish
 * hands the result to onResult. For handshake models pollTick also picks up a reply without a line
 * end. waiting_ marks an open request; bytes, ticks and port failures that come without one give
 * no result. start opens the configured ports and passes the scale's to attach, which must run
 * before a weight can be asked for.
 */
#include "pos/CheckoutScale.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "pos/seams/ScalePort.h"

#include <QSerialPort>

#include <utility>

namespace brindle::pos {

class SerialScalePort : public ScalePort {
public:
    bool open(const QString& stored, const platform::SerialFraming& framing, QString* why)
    {
        if (!platform::openSerialPort(port_, stored, framing)) {
            if (why)
                *why = port_.errorString();
            return false;
        }
        framing_ = framing;
        // The handlers are looked up when a signal comes, so attach can set them after the port is
        // open.
        QObject::connect(&port_, &QSerialPort::readyRead, [this] {
            if (onReadyRead)
                onReadyRead();
        });
        // Only a port that can no longer carry bytes has failed.
        QObject::connect(&port_, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError error) {
            if (!platform::serialPortFailed(error) || !port_.isOpen())
                return;
            // The reason is taken first because closing a QIODevice resets its error string. The
            // port is closed before onFailed runs, so the handler already finds isOpen false, and
            // a further error stops at the check above.
            const QString reason = port_.errorString();
            port_.close();
            if (onFailed)
                onFailed(reason);
        });
        return true;
    }

    bool isOpen() const override { return port_.isOpen(); }
    void clearInput() override
    {
        if (!port_.isOpen())
            return;
        port_.clear(QSerialPort::Input);
        port_.readAll();
    }
    bool write(const QByteArray& bytes) override
    {
        // True means QSerialPort accepted all the bytes for sending, not that the scale has
        // received them.
        return port_.isOpen() && port_.write(bytes) == bytes.size();
    }
    QByteArray readAll() override { return port_.readAll(); }
    platform::SerialFraming framing() const override { return framing_; }

private:
    QSerialPort port_;
    platform::SerialFraming framing_;
};

std::unique_ptr<ScalePort> openSerialScalePort(const QString& stored, const platform::SerialFraming& framing,
                                               QString* why)
{
    auto port = std::make_unique<SerialScalePort>();
    if (!port->open(stored, framing, why))
        return nullptr;
    return port;
}

CheckoutScale::CheckoutScale() = default;

CheckoutScale::~CheckoutScale()
{
    close();
}

bool CheckoutScale::start(const platform::Paths& paths)
{
    close();
    const std::optional<ScaleSettings> settings = readScaleSettings(paths);
    bScaleDriver = settings && settings->serialScale();
    if (!settings)
        return false;
    sScaleId = settings->scale;
    sScanCom = settings->scanCom;
    if (!bScaleDriver)
        return false;
    const ScaleModel* m = scaleModel(sScaleId);
    if (!m)
        return false;   // an unknown model opens nothing
    QString why;
    std::unique_ptr<ScalePort> port = openSerialScalePort(settings->name, m->framing, &why);
    std::unique_ptr<ScalePort> scanner;
    // The MAG model needs both ports: if the scanner's fails, the scale port already opened is
    // released on return and the whole start fails.
    if (port && m->code == QLatin1String("MAG"))
        scanner = openSerialScalePort(sScanCom, scannerFraming(), &why);
    if (!port || (m->code == QLatin1String("MAG") && !scanner)) {
        bScaleOk = bScaleDriver = false;
        platform::dialogs().beep();
        platform::dialogs().showMessage(ScaleText::CouldNotActivate);
        return false;
    }
    attach(std::move(port), *m);
    // Set after attach, whose close() would otherwise drop the scanner just opened.
    scanner_ = std::move(scanner);
    return bScaleOk;
}

void CheckoutScale::attach(std::unique_ptr<ScalePort> port, const ScaleModel& model)
{
    close();
    port_ = std::move(port);
    model_ = &model;
    sScaleId = model.code;
    port_->onReadyRead = [this] { bytesArrived(); };
    port_->onFailed = [this](const QString&) { failed(); };
    bScaleOk = port_->isOpen();
}

void CheckoutScale::close()
{
    // An open request is dropped here without a call to onResult.
    stop();
    port_.reset();
    scanner_.reset();
    bScaleOk = false;
}

bool CheckoutScale::isOpen() const
{
    return port_ && port_->isOpen();
}

void CheckoutScale::clearInput()
{
    buffer_.clear();
    if (isOpen())
        port_->clearInput();
}

void CheckoutScale::requestWeight()
{
    if (!isOpen() || !model_) {
        finish({ScaleEvent::PortDisabled, 0});
        return;
    }
    // Bytes left from an earlier exchange must not be read as the start of this reply.
    buffer_.clear();
    if (!port_->write(model_->request)) {
        finish({ScaleEvent::ReadFailed, 0});
        return;
    }
    waiting_ = true;
    awaitingAck_ = model_->handshake;
    if (!answerTimer_)
        answerTimer_ = platform::appClock().createTimer(kAnswerMs, [this] {
            if (waiting_)
                finish({ScaleEvent::NoAnswer, 0});
        });
    answerTimer_->start();
    if (model_->handshake) {
        if (!pollTimer_)
            pollTimer_ = platform::appClock().createTimer(kPollMs, [this] { pollTick(); });
        arrivedSinceTick_ = false;
        pollTimer_->start();
    }
}

void CheckoutScale::stop()
{
    waiting_ = false;
    awaitingAck_ = false;
    if (answerTimer_)
        answerTimer_->stop();
    if (pollTimer_)
        pollTimer_->stop();
}

void CheckoutScale::bytesArrived()
{
    // Read even when no request is open, so that a stale reply does not stay in the port ahead of
    // the next one.
    const QByteArray bytes = port_->readAll();
    if (!waiting_)
        return;   // nobody asked: a late or unasked reply is dropped
    buffer_ += bytes;
    arrivedSinceTick_ = true;
    // Only a buffer of exactly one ACK moves the handshake on; an ACK joined by weight bytes goes
    // to the line check below.
    if (awaitingAck_ && buffer_ == QByteArray(1, kAck)) {
        // The AP-1 is ready: DC1 asks it for the weight (a failure to send
        // shows as the scale not answering).
        buffer_.clear();
        awaitingAck_ = false;
        port_->write(QByteArray(1, kDc1));
        answerTimer_->start();
        return;
    }
    if (const std::optional<QByteArray> line = takeScaleLine(buffer_))
        answer(*line);
}

// For a reply without a line end that arrives 100 ms after the request, the tick at 250 ms clears
// arrivedSinceTick_ and returns, and the tick at 500 ms takes the reply.
void CheckoutScale::pollTick()
{
    // A reply that ends without a line end is whole once a poll found
    // nothing more arriving; one still arriving waits for the next poll.
    if (!waiting_ || buffer_.isEmpty() || std::exchange(arrivedSinceTick_, false))
        return;
    // Leading control characters are skipped, so an ACK that came together with "1.25" leaves
    // "1.25".
    qsizetype start = 0;
    while (start < buffer_.size() && uchar(buffer_[start]) < 0x20)
        ++start;
    const QByteArray reply = buffer_.mid(start);
    buffer_.clear();
    answer(reply);
}

void CheckoutScale::answer(const QByteArray& reply)
{
    // model_ is set whenever this runs, because requestWeight opens no wait without it.
    const ScaleReading r = readScaleReply(reply, *model_);
    switch (r.kind) {
    case ReadingKind::Weight:
        return finish({ScaleEvent::Reading, r.weight});
    case ReadingKind::NoDigits:
    case ReadingKind::Zero:
        return finish({ScaleEvent::NoWeight, 0});
    case ReadingKind::Negative:
        return finish({ScaleEvent::Negative, r.weight});
    case ReadingKind::Unsteady:
        return finish({ScaleEvent::Unsteady, r.weight});
    }
}

void CheckoutScale::failed()
{
    bScaleOk = false;
    if (waiting_)
        finish({ScaleEvent::ReadFailed, 0});
}

void CheckoutScale::finish(const ScaleResult& result)
{
    // Stopping first lets onResult call requestWeight again; a stop afterwards would cancel that
    // new wait.
    stop();
    if (onResult)
        onResult(result);
}

} // namespace brindle::pos
