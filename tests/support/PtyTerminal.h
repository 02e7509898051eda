#pragma once
// A simulated serial EFTPOS terminal on a pseudo-terminal pair (openpty),
// on the Qt event loop, for the TwoWay and VXLink tests and the wait
// benchmark.  The lane opens devicePath(), a link in the test's folder to
// the pair's slave end, as it opens a port named in the settings; the
// terminal reads the master end.
//
//   PtyTerminal terminal(PtyTerminal::Protocol::TwoWay, folder.path());
//   terminal.respond = [](const QByteArray& request) -> QList<QByteArray> {
//       return {twoWayMessage("DPROCESSING NOW"), twoWayMessage("T00APPROVED"), twoWayMessage("DPAYMARK EFTPOS")};
//   };
//   ... the lane sends "TP001..." ...
//   terminal.settle();          // the exchange runs until the line is quiet
//
// TwoWay: each request frame the lane sends (any body but the "D00"
// acknowledgement) is recorded and answered with the chunks respond()
// gives, one at a time: the next goes when the lane acknowledges the one
// before, and a chunk the lane refuses with "!" is sent again.  VXLink:
// each request payload is recorded and answered at once with respond()'s
// chunks.  Chunks are raw bytes (framed by the helpers below, or garbage);
// a TwoWay chunk refused more than three times is not sent again.
//
// unplug() closes the pair, as pulling the adapter does: the lane's port
// fails and the device path is gone until plugIn() makes a new pair behind
// the same path.  settle() runs the event loop until no byte waits
// in either direction (real time, bounded); the lane's own timers are
// stepped by the test's FakeClock.
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

#include <termios.h>

namespace brindle::testing {

class PtyTerminal {
public:
    enum class Protocol { TwoWay, VxLink };
    PtyTerminal(Protocol protocol, const QString& folder);
    ~PtyTerminal();
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    QString devicePath() const;
    QString slavePath() const;
    bool plugged() const;

    std::function<QList<QByteArray>(const QByteArray& request)> respond;
    // Requests received: TwoWay frame bodies, VXLink payloads.
    QList<QByteArray> requests;
    QByteArray received;        // every byte the lane sent
    int acknowledgements = 0;   // TwoWay "D00" frames
    int refusals = 0;           // TwoWay "!" from the lane
    // TwoWay: the chunks still to send, one per acknowledgement.
    QList<QByteArray> pending;
    // TwoWay: the chunk sent as this one (counting from 0 over the
    // terminal's life) is damaged on the line once: its check character
    // arrives wrong; sent again after a "!", it arrives whole.
    int corruptAt = -1;
    int chunksSent = 0;

    // The line settings the lane left on the port.
    termios lineSettings() const;
    // Sends raw bytes to the lane now.
    void send(const QByteArray& raw);
    // TwoWay: sends the next pending chunk (as a terminal does when its
    // wait for an acknowledgement runs out).
    void sendNext();
    void unplug();
    void plugIn();
    // No byte waits in either direction.
    bool quiet() const;
    // Runs the event loop until the line stays quiet across a few passes.
    bool settle(int limitMs = 3000);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    void onReadable();
};

// A TwoWay message frame: STX, body, ETX, check character.
QByteArray twoWayMessage(const QByteArray& body);
// A VXLink reply frame: "kind,id,0,code,text".
QByteArray vxReply(const QByteArray& kind, const QByteArray& id, const QByteArray& code, const QByteArray& text);

} // namespace brindle::testing
