#pragma once
// The lane's checkout scale: opened once when the sale screen starts (from
// POSScale.ini or Scales.ini, pos/Scales.h), asked for a weight by the weigh
// panel's "Get weight", and answering through onResult.
//
//   CheckoutScale scale;
//   scale.start(paths);                       // bScaleOk when the port opened
//   scale.onResult = [&](const ScaleResult& r) { ... };
//   scale.requestWeight();                    // "W\r", or ENQ for the AP-1
//
// The exchange runs on the window loop and never blocks it: the request is
// sent, the reply is gathered as its bytes arrive, and a timer of
// kAnswerMs (on the application clock) ends a wait the scale never
// answers, so a scale switched off or unplugged leaves the lane selling.
// The AP-1 answers ENQ with ACK, is sent DC1 and then sends its weight; a
// reply that is not the lone ACK is read as the weight reply, at its line
// end or, without one, once the 250 ms poll finds nothing more arriving.
//
// Failures: a port that cannot be opened at start says "Could not activate
// the scale. Please shutdown and open again.!" and leaves bScaleOk false
// (weighed items are then sold by quantity); a port that fails while open
// reports ReadFailed once and is closed, and a later request reports
// PortDisabled.
#include "pos/Scales.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QSerialPort;

namespace brindle::platform {
class Paths;
class Timer;
}

namespace brindle::pos {

class ScalePort;

enum class ScaleEvent {
    Reading,       // a weight to sell
    NoWeight,      // no digits or a zero weight: "0.00"
    Negative,      // refused: below zero
    Unsteady,      // refused: the load still moves
    NoAnswer,      // nothing came within kAnswerMs
    ReadFailed,    // "Could not read the scale!"
    PortDisabled,  // "The serial port appears to have been disabled."
};

struct ScaleResult {
    ScaleEvent event = ScaleEvent::NoWeight;
    double weight = 0;
};

// A scale's serial port (QSerialPort) as a ScalePort.
class SerialScalePort;
std::unique_ptr<ScalePort> openSerialScalePort(const QString& stored, const platform::SerialFraming& framing,
                                               QString* why);

class CheckoutScale {
public:
    // Long enough for any scale to weigh and answer (they answer within a
    // few hundred milliseconds at 9600 baud), short enough for a cashier.
    static constexpr int kAnswerMs = 2000;
    // The AP-1's poll: what it has sent is looked at this often, and a
    // reply without a line end is taken once a poll finds nothing more
    // arriving.
    static constexpr int kPollMs = 250;

    CheckoutScale();
    ~CheckoutScale();
    CheckoutScale(const CheckoutScale&) = delete;
    CheckoutScale& operator=(const CheckoutScale&) = delete;

    // State of the sale screen.
    QString sScaleId;         // the model code
    QString sScanCom;         // the Magellan scanner's port
    bool bScaleDriver = false;  // a serial scale is configured
    bool bScaleOk = false;      // its port is open

    // Scale start: reads the scale file and opens the port (and the
    // Magellan's scanner port).  True when the scale is ready.
    bool start(const platform::Paths& paths);
    // Uses port for a scale of the model (tests, or a port opened
    // elsewhere).
    void attach(std::unique_ptr<ScalePort> port, const ScaleModel& model);
    void close();

    const ScaleModel* model() const { return model_; }
    bool isOpen() const;
    bool waiting() const { return waiting_; }
    // Part of a reply has arrived and waits for its end.
    bool replyArriving() const { return waiting_ && !buffer_.isEmpty(); }
    // The scale's port while the scale is attached.
    ScalePort* port() const { return port_.get(); }
    // The scanner port of the Magellan model, when open.
    ScalePort* scannerPort() const { return scanner_.get(); }

    // Empties the port's input.
    void clearInput();
    // SendtoScale: the request of the model; the answer comes through
    // onResult.  A port that is not open answers PortDisabled at once.
    void requestWeight();
    // Stops waiting for an answer (the weigh panel's "Cancel").
    void stop();

    std::function<void(const ScaleResult&)> onResult;

private:
    void bytesArrived();
    void pollTick();
    void answer(const QByteArray& reply);
    void failed();
    void finish(const ScaleResult& result);

    std::unique_ptr<ScalePort> port_;
    std::unique_ptr<ScalePort> scanner_;
    const ScaleModel* model_ = nullptr;
    std::unique_ptr<platform::Timer> answerTimer_;
    std::unique_ptr<platform::Timer> pollTimer_;
    bool arrivedSinceTick_ = false;
    QByteArray buffer_;
    bool waiting_ = false;
    bool awaitingAck_ = false;
};

} // namespace brindle::pos
