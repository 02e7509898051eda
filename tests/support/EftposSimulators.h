#pragma once
// Simulated EFTPOS terminals and link programs for the provider tests, over
// the real transports:
// - TcpTerminal: a loopback TCP peer (DPS client XML, NITRO frames,
//   SmartLink frames) on the Qt event loop, answering each request it
//   reads through a script and recording every request;
// - NzEftposClient: the NZ EFTPOS client as a separate process (fork),
//   watching an exchange folder and answering TXN.INP records by script;
// - reply builders for each protocol.
// pumpUntil() runs the event loop (real time, bounded) until a condition
// holds: it is for bytes crossing loopback, never for the lane's own
// timers, which tests step with FakeClock.
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

#include <sys/types.h>

namespace brindle::testing {

// Processes events until cond() or limitMs of real time; returns cond().
bool pumpUntil(const std::function<bool()>& cond, int limitMs = 10000);
// Processes pending events for a short while (loopback traffic settles).
void pumpEvents(int ms = 30);
// Processes every event that is ready now (posted events, timers due, data
// already on a loopback socket) and returns once nothing is left: the step
// of a lane whose peers are in this thread or silent, with no real time.
void drainEvents();

class TcpTerminal {
public:
    enum class Framing { DpsXml, Nitro, SmartLink };
    // Listens on 127.0.0.1 at port, any free one for 0.
    explicit TcpTerminal(Framing framing, quint16 port = 0);
    ~TcpTerminal();

    quint16 port() const;
    // The answer to each request (its document or frame body): raw bytes,
    // already framed, sent back at once; empty sends nothing.
    std::function<QByteArray(const QByteArray& request)> respond;
    QList<QByteArray> requests;
    int connections() const;
    // All the terminal wrote is on the loopback link: the lane's next
    // pass of events reads it.
    bool flushed() const;
    // Sends raw bytes to the connected lane.
    void send(const QByteArray& raw);
    // Closes the lane's connection (the link is lost).
    void dropClient();
    // Closes the connection after answering the next request.
    bool dropAfterNextRequest = false;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// ---- DPS client replies ----
// txnRef: the docket the result is for (the TxnRef of its request).
QByteArray dpsResult(const QString& responseText, const QString& reCo = {}, const QString& authorized = {},
                     const QString& txnRef = {});
QByteArray dpsDisplay(const QString& text1, const QString& text2 = {}, const QString& button1 = {},
                      const QString& button2 = {});
// Writes a DPS client configuration under the lane's program folder
// (Address and XifPort, with the Eftpos installation folder made) and
// returns its path.
QString writeDpsConfig(const QString& programDir, quint16 port);

// ---- NITRO frames ----
QByteArray nitroResult(char flag, const QString& code, const QString& text);
QByteArray nitroStatus(const QString& code, const QString& text);
QByteArray nitroFrame(const QByteArray& body);
QString writeNitroConfig(const QString& folder);

// ---- SmartLink frames ----
QByteArray smartLinkReply(const QString& name, const QString& code, const QString& text, bool moreFields = true);

// ---- NZ EFTPOS client ----
struct NzScript {
    enum class Behaviour {
        Answer,       // take the request, print the receipt, answer
        NeverTake,    // leave TXN.INP where it is
        TakeAndHang,  // take it, mark busy, never answer
        HalfWrite,    // take it and write an unfinished TXN.OUT, then hang
        ReadBeforeWithdrawal,   // read it, leave it until the lane deletes it, then answer
    };
    Behaviour behaviour = Behaviour::Answer;
    QByteArray eCode = "00";          // the transaction answer's code
    char eSuccess = '1';
    QByteArray receipt;               // RECEIPT_1.RPT text, empty for none
    char tSuccess = '1';              // the last-transaction answer
    QByteArray lCode = "00";          // the logon answer
    QByteArray lFlag = "1";
    bool duplicateAnswer = false;     // write TXN.OUT a second time
};
QByteArray nzAnswerE(char success, const QByteArray& code, const QByteArray& text);
QByteArray nzAnswerT(char success, const QByteArray& text = {});
QByteArray nzAnswerL(const QByteArray& code, const QByteArray& text, const QByteArray& flag);
// The client's answer to a request record by the script (the card receipt
// written into folder first, when the script has one); empty for a record
// it does not know.
QByteArray nzAnswerFor(const QByteArray& record, const NzScript& script, const QString& folder);
// Writes the answer as TXN.OUT whole and takes the busy mark away.
void nzWriteAnswer(const QString& folder, const QByteArray& answer);

class NzEftposClient {
public:
    NzEftposClient(const QString& folder, NzScript script);
    ~NzEftposClient();   // kills the process
    void kill();
    bool running() const { return pid_ > 0; }
    // The records the client took (read back from its log file).
    QList<QByteArray> taken() const;
    // ReadBeforeWithdrawal: the client has read the request (and waits for
    // the lane to withdraw it).
    bool hasRead() const;
    // The client has written all of its reply to the request it took
    // (the unfinished one, or the answer and its duplicate).
    bool hasReplied() const;

private:
    QString folder_;
    QString log_;
    pid_t pid_ = -1;
};

} // namespace brindle::testing
