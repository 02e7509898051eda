#pragma once
// A device on the far end of a pseudo-terminal pair, for the tests of the
// counter's serial devices (scales, pole display).  The program under test
// opens devicePath() as its serial port; the peer holds the master side.
//
//   PtyPeer scale;
//   scale.answer("W\r", " 1.250kg\r");          // a scripted scale
//   ... open scale.devicePath() ...
//   waitUntil([&] { return done; });            // runs the window loop
//   termios t = scale.lineSettings();           // what the program set
//
// A thread reads what the program sends; each scripted request, once it has
// arrived whole, is answered with its reply (nothing for an empty reply),
// in script order.  unplug() closes the master side, as pulling the cable
// of a USB device ends its port.
#include <QByteArray>
#include <QString>

#include <termios.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brindle::testing {

class PtyPeer {
public:
    PtyPeer();
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    QString devicePath() const { return device_; }
    // Adds a step: when request has arrived, reply is sent.
    PtyPeer& answer(const QByteArray& request, const QByteArray& reply);
    // The line settings of the device as the program left them.
    termios lineSettings() const;
    // Sets the line's rate, as a device configured beforehand has it.
    void setSpeed(speed_t speed);
    // Everything the program sent so far.
    QByteArray received() const;
    void unplug();

private:
    void run();

    int master_ = -1;
    int slave_ = -1;   // kept open so the device exists while the program reopens it
    QString device_;
    struct Step {
        QByteArray request;
        QByteArray reply;
    };
    mutable std::mutex mutex_;
    std::vector<Step> steps_;
    size_t nextStep_ = 0;
    QByteArray received_;
    QByteArray unanswered_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Runs the window loop until done() is true; fails the test after a few
// seconds (a device that never answers), without waiting on any timer of
// the program.
bool waitUntil(const std::function<bool()>& done);

// Data bits, parity ('N', 'E', 'O') and stop bits of line settings.
struct LineFraming {
    int dataBits;
    char parity;
    int stopBits;
    bool operator==(const LineFraming&) const = default;
};
LineFraming framingOf(const termios& t);

} // namespace brindle::testing
