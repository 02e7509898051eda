/*
 * Plays the terminal's side of an EFTPOS exchange, so that lane code can be tested without a
 * device. For three socket protocols a TcpTerminal listens on the local host, cuts incoming bytes
 * into requests, records them and sends back what its respond callback returns; the builder
 * functions make such answers. NzEftposClient instead forks a process that trades files with the
 * lane in a shared folder. The terminal works in the test's own event loop, so a test must keep
 * events running with the pump functions, while the forked client runs by itself.
 */
#include "EftposSimulators.h"

#include "payment/dps/DpsProtocol.h"
#include "payment/nitro/NitroProtocol.h"
#include "payment/smartlink/SmartLinkProtocol.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brindle::testing {

// The condition is tried before the clock, so one that already holds succeeds even with a limit of
// 0. It can be called twice in a round and again after it first holds, so it must stay true once
// reached.
bool pumpUntil(const std::function<bool()>& cond, int limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!cond())
            QThread::usleep(500);
    }
    return true;
}

void pumpEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
}

void drainEvents()
{
    QAbstractEventDispatcher* d = QThread::currentThread()->eventDispatcher();
    // Two quiet passes in a row: an event handled in the first may have
    // posted another or put bytes on a socket of this thread.  Bounded, so
    // a timer that keeps re-arming at 0 cannot hold the test.
    for (int pass = 0, quiet = 0; quiet < 2 && pass < 1000; ++pass) {
        QCoreApplication::sendPostedEvents();
        quiet = (d && d->processEvents(QEventLoop::AllEvents)) ? 0 : quiet + 1;
    }
}

// ---------------------------------------------------------------- TCP

struct TcpTerminal::Impl {
    Framing framing;
    QTcpServer server;
    QPointer<QTcpSocket> client;
    QByteArray buffer;
    int connections = 0;
};

TcpTerminal::TcpTerminal(Framing framing, quint16 port) : d_(std::make_unique<Impl>())
{
    d_->framing = framing;
    d_->server.listen(QHostAddress::LocalHost, port);
    QObject::connect(&d_->server, &QTcpServer::newConnection, &d_->server, [this] {
        while (QTcpSocket* s = d_->server.nextPendingConnection()) {
            ++d_->connections;
            // A newer connection replaces the older one, and the buffer is emptied so that half a
            // request from the old client is not joined to the new client's first bytes.
            if (d_->client)
                d_->client->deleteLater();
            d_->client = s;
            d_->buffer.clear();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                // A replaced or dropped socket lives on until its deferred deletion and may still
                // signal data.
                if (s != d_->client)
                    return;
                d_->buffer += s->readAll();
                // One read may carry several requests or only part of one; an incomplete rest
                // stays in the buffer for the next read.
                for (;;) {
                    std::optional<QByteArray> request;
                    switch (d_->framing) {
                    case Framing::DpsXml: request = payment::dps::takeMessage(d_->buffer); break;
                    case Framing::Nitro: request = payment::nitro::takeFrame(d_->buffer); break;
                    case Framing::SmartLink: request = payment::smartlink::takeFrame(d_->buffer); break;
                    }
                    if (!request)
                        break;
                    requests << *request;
                    const QByteArray answer = respond ? respond(*request) : QByteArray();
                    // No callback, or an empty answer, leaves the lane without a reply. The client
                    // is checked again because the callback may itself have dropped it.
                    if (!answer.isEmpty() && d_->client)
                        d_->client->write(answer);
                    if (dropAfterNextRequest) {
                        dropAfterNextRequest = false;
                        // The answer was written first and dropClient() flushes it, so the reply
                        // goes out before the connection closes.
                        dropClient();
                        break;
                    }
                }
            });
        }
    });
}

TcpTerminal::~TcpTerminal()
{
    if (d_->client)
        d_->client->abort();
}

quint16 TcpTerminal::port() const { return d_->server.serverPort(); }
int TcpTerminal::connections() const { return d_->connections; }
// True also with no client. Zero bytes to write means handed to the system, not read by the lane.
bool TcpTerminal::flushed() const { return !d_->client || d_->client->bytesToWrite() == 0; }

void TcpTerminal::send(const QByteArray& raw)
{
    if (d_->client)
        d_->client->write(raw);
}

void TcpTerminal::dropClient()
{
    if (!d_->client)
        return;
    d_->client->flush();
    d_->client->disconnectFromHost();
    // Deferred, because this can run inside the socket's own readyRead handler, where deleting it
    // outright would destroy the sender.
    d_->client->deleteLater();
    d_->client = nullptr;
}

// ---------------------------------------------------------------- DPS

namespace {
// An empty value gives no element at all, so a field is left out by passing an empty string. The
// value goes in unescaped and must be plain text.
QByteArray element(const char* name, const QString& value)
{
    if (value.isEmpty())
        return {};
    return "<" + QByteArray(name) + ">" + value.toUtf8() + "</" + name + ">";
}
} // namespace

QByteArray dpsResult(const QString& responseText, const QString& reCo, const QString& authorized, const QString& txnRef)
{
    return "<Message type=\"Transaction\">" + element("ResponseText", responseText) + element("ReCo", reCo)
           + element("Authorized", authorized) + element("TxnRef", txnRef) + "</Message>";
}

QByteArray dpsDisplay(const QString& text1, const QString& text2, const QString& button1, const QString& button2)
{
    return "<Message type=\"Display\">" + element("Text1", text1) + element("Text2", text2) + element("Button1", button1)
           + element("Button2", button2) + "</Message>";
}

QString writeDpsConfig(const QString& programDir, quint16 port)
{
    QDir().mkpath(programDir + "/drives/c/Program Files (x86)/DPS/Eftpos");
    const QString file = programDir + "/pxpp_cfg.txt";
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write("<?xml version=\"1.0\"?><Config><Address>127.0.0.1</Address><XifPort>" + QByteArray::number(port)
            + "</XifPort></Config>");
    return file;
}

// ---------------------------------------------------------------- NITRO

QByteArray nitroFrame(const QByteArray& body)
{
    return payment::nitro::frame(body);
}

QByteArray nitroResult(char flag, const QString& code, const QString& text)
{
    // Each field is padded with blanks or cut to its width after conversion to one byte a
    // character. The body is 2 + 1 + 2 + 20 = 25 bytes, with the text at offset 5.
    return nitroFrame("M0" + QByteArray(1, flag) + code.toLatin1().leftJustified(2, ' ', true)
                      + text.toLatin1().leftJustified(20, ' ', true));
}

QByteArray nitroStatus(const QString& code, const QString& text)
{
    return nitroFrame("S00 " + code.toLatin1().leftJustified(2, ' ', true) + text.toLatin1().leftJustified(20, ' ', true));
}

QString writeNitroConfig(const QString& folder)
{
    const QString file = folder + "/nitro.xml";
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write("<Config><HostAddress>127.0.0.1</HostAddress></Config>");
    return file;
}

// ---------------------------------------------------------------- SmartLink

QByteArray smartLinkReply(const QString& name, const QString& code, const QString& text, bool moreFields)
{
    QByteArray body = name.toLatin1() + "," + code.toLatin1() + ",\"" + text.toLatin1() + "\"";
    if (moreFields)
        body += ",1";
    return payment::smartlink::frame(body);
}

// ---------------------------------------------------------------- NZ EFTPOS

QByteArray nzAnswerE(char success, const QByteArray& code, const QByteArray& text)
{
    // The text starts at offset 34 (4 + 1 + 2 + 27) and the record has 64 bytes before its line
    // end; padding and cutting keep these places fixed.
    return "e001" + QByteArray(1, success) + code.leftJustified(2, ' ', true) + QByteArray(27, ' ')
           + text.leftJustified(30, ' ', true) + "\r\n";
}

QByteArray nzAnswerT(char success, const QByteArray& text)
{
    return "t001" + QByteArray(1, success) + "  " + text.leftJustified(30, ' ', true) + "\r\n";
}

QByteArray nzAnswerL(const QByteArray& code, const QByteArray& text, const QByteArray& flag)
{
    return "l" + QByteArray(46, ' ') + code.leftJustified(2, ' ', true) + text.leftJustified(30, ' ', true) + flag
           + "\r\n";
}

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

} // namespace

QByteArray nzAnswerFor(const QByteArray& record, const NzScript& s, const QString& folder)
{
    // Runs before the answer is returned, so a lane that has the answer finds the receipt already
    // there.
    const auto receipt = [&] {
        if (!s.receipt.isEmpty())
            writeFile(folder + "/RECEIPT_1.RPT", s.receipt);
    };
    switch (record.isEmpty() ? 0 : record.at(0)) {
    case 'E':
        receipt();
        return nzAnswerE(s.eSuccess, s.eCode, s.eCode == "00" ? "ACCEPTED" : "DECLINED");
    case 'T': return nzAnswerT(s.tSuccess, s.tSuccess == '1' ? "" : "FAILED");
    case 'L': return nzAnswerL(s.lCode, "LOGON OK", s.lFlag);
    case 'P': receipt(); return "p0011\r\n";
    case 'X': receipt(); return "x0011\r\n";
    default: return {};
    }
}

void nzWriteAnswer(const QString& folder, const QByteArray& answer)
{
    const QString out = folder + "/TXN.OUT";
    // Written under another name and renamed, so the lane cannot see a half-written answer. The
    // rename does not replace an existing file, so the last answer must have been taken away. The
    // busy mark goes last: once it is gone, the answer is already there.
    writeFile(out + ".part", answer);
    QFile::rename(out + ".part", out);
    QFile::remove(folder + "/TXN.BSY");
}

namespace {

// The client's loop, in the child process: no Qt event loop, plain files.
[[noreturn]] void runClient(const QString& folder, const QString& log, const NzScript& s, pid_t parent)
{
    const QString inp = folder + "/TXN.INP", bsy = folder + "/TXN.BSY", out = folder + "/TXN.OUT";
    // Looked at every 2 ms for as long as the test runs: by a plain stat,
    // nothing allocated while nothing is there.
    const QByteArray inpNative = QFile::encodeName(inp);
    // A client that starts again drops the busy mark its last run left.
    QFile::remove(bsy);
    for (;;) {
        // A changed parent means that the test process has ended. _exit leaves without running the
        // exit handlers and static destructors copied from it.
        if (getppid() != parent)
            _exit(0);
        usleep(2000);
        struct stat st;
        if (::stat(inpNative.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        QFile in(inp);
        if (s.behaviour == NzScript::Behaviour::NeverTake)
            continue;
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QByteArray record = in.readAll();
        in.close();
        if (!record.endsWith("\r\n"))
            continue;   // still being written
        if (s.behaviour == NzScript::Behaviour::ReadBeforeWithdrawal) {
            // Read, and withdrawn by the lane before it was taken away: the
            // client works on it all the same.  The test waits for the read.
            writeFile(log + ".read", record);
            while (QFileInfo(inp).isFile()) {
                if (getppid() != parent)
                    _exit(0);
                usleep(2000);
            }
        }
        QFile::remove(inp);
        {
            // This block closes the log before the busy mark appears, so taken() already holds the
            // record once the lane sees the mark.
            QFile l(log);
            l.open(QIODevice::Append);
            l.write(record);
        }
        writeFile(bsy, "busy");
        if (s.behaviour == NzScript::Behaviour::TakeAndHang)
            continue;
        if (s.behaviour == NzScript::Behaviour::HalfWrite) {
            writeFile(out, "e0011" + s.eCode);   // no line end: never finished
            writeFile(log + ".replied", record);
            continue;
        }
        const QByteArray answer = nzAnswerFor(record, s, folder);
        nzWriteAnswer(folder, answer);
        // Waits about 2 seconds at most for the lane to take the first answer; if that is still
        // there, the rename fails and no second one appears.
        if (s.duplicateAnswer) {
            // The same answer once more, after the lane has taken the first.
            for (int k = 0; k < 2000 && QFileInfo(out).isFile(); ++k)
                usleep(1000);
            writeFile(out + ".part", answer);
            QFile::rename(out + ".part", out);
        }
        // Comes after a duplicate too, so hasReplied() then means that the whole reply is out.
        writeFile(log + ".replied", record);
    }
}

} // namespace

NzEftposClient::NzEftposClient(const QString& folder, NzScript script)
    : folder_(folder), log_(folder + "/../nzclient.log")
{
    // Old logs are removed before the fork, so that hasRead() and hasReplied() cannot report on an
    // earlier client. They lie beside the watched folder, not in it.
    QFile::remove(log_);
    QFile::remove(log_ + ".read");
    QFile::remove(log_ + ".replied");
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // A program of its own: it holds none of the lane's open files (a
        // lock file's lock would live on in the copy of its description).
        ::close_range(3, ~0U, 0);
        runClient(folder_, log_, script, parent);
    }
}

NzEftposClient::~NzEftposClient()
{
    kill();
}

void NzEftposClient::kill()
{
    // A second call, such as the destructor's, does nothing. The check also keeps 0 and -1 from
    // the system call, where they address a process group or every process that may be signalled.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    // Once reaped, the child can write no more files; a busy mark it left stays until the next
    // client starts.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

bool NzEftposClient::hasRead() const
{
    return QFileInfo::exists(log_ + ".read");
}

bool NzEftposClient::hasReplied() const
{
    return QFileInfo::exists(log_ + ".replied");
}

QList<QByteArray> NzEftposClient::taken() const
{
    QFile f(log_);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> records = f.readAll().split('\n');
    records.removeAll(QByteArray());
    // Splitting at the line feed leaves the carriage return, which trimmed() removes along with
    // blanks at both ends, so expected records must be given without them.
    for (QByteArray& r : records)
        r = r.trimmed();
    return records;
}

} // namespace brindle::testing
