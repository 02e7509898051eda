#include "PtyTerminal.h"

#include "EftposSimulators.h"
#include "payment/twoway/TwoWayProtocol.h"
#include "payment/vxlink/VxLinkProtocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace brindle::testing {

struct PtyTerminal::Impl {
    Protocol protocol;
    QString device;
    QString slaveName;
    int master = -1;
    int slave = -1;   // held open, so the master never sees a hang-up between the lane's opens
    std::unique_ptr<QSocketNotifier> notifier;
    QByteArray buffer;
    QByteArray last;   // TwoWay: the chunk sent last
    int resends = 0;   // of the chunk sent last

    void close()
    {
        notifier.reset();
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
        master = slave = -1;
    }
};

PtyTerminal::PtyTerminal(Protocol protocol, const QString& folder) : d_(std::make_unique<Impl>())
{
    d_->protocol = protocol;
    d_->device = folder + "/ttyEFTPOS";
    plugIn();
}

PtyTerminal::~PtyTerminal()
{
    d_->close();
    QFile::remove(d_->device);
}

QString PtyTerminal::devicePath() const { return d_->device; }
QString PtyTerminal::slavePath() const { return d_->slaveName; }
bool PtyTerminal::plugged() const { return d_->master >= 0; }

void PtyTerminal::plugIn()
{
    d_->close();
    char name[128] = {};
    if (openpty(&d_->master, &d_->slave, name, nullptr, nullptr) != 0)
        return;
    d_->slaveName = QString::fromLocal8Bit(name);
    termios raw{};
    tcgetattr(d_->slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(d_->slave, TCSANOW, &raw);
    fcntl(d_->master, F_SETFL, fcntl(d_->master, F_GETFL) | O_NONBLOCK);
    QFile::remove(d_->device);
    QFile::link(d_->slaveName, d_->device);
    d_->buffer.clear();
    d_->notifier = std::make_unique<QSocketNotifier>(d_->master, QSocketNotifier::Read);
    QObject::connect(d_->notifier.get(), &QSocketNotifier::activated, d_->notifier.get(), [this] { onReadable(); });
}

void PtyTerminal::unplug()
{
    // The device goes with the adapter: its path must not lead to a pair
    // that another test makes with the same number meanwhile.
    d_->close();
    QFile::remove(d_->device);
}

termios PtyTerminal::lineSettings() const
{
    termios t{};
    if (d_->master >= 0)
        tcgetattr(d_->master, &t);
    return t;
}

void PtyTerminal::send(const QByteArray& raw)
{
    if (d_->master < 0)
        return;
    qsizetype at = 0;
    while (at < raw.size()) {
        const ssize_t n = ::write(d_->master, raw.constData() + at, size_t(raw.size() - at));
        if (n <= 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        at += n;
    }
}

void PtyTerminal::sendNext()
{
    if (pending.isEmpty())
        return;
    d_->last = pending.takeFirst();
    d_->resends = 0;
    QByteArray out = d_->last;
    if (chunksSent++ == corruptAt && !out.isEmpty())
        out[out.size() - 1] = char(out[out.size() - 1] ^ 0x41);
    send(out);
}

void PtyTerminal::onReadable()
{
    char chunk[512];
    for (;;) {
        const ssize_t n = ::read(d_->master, chunk, sizeof chunk);
        if (n <= 0)
            break;
        d_->buffer.append(chunk, n);
        received.append(chunk, n);
    }
    if (d_->protocol == Protocol::VxLink) {
        while (auto f = payment::vxlink::takeFrame(d_->buffer)) {
            if (!f->checked)
                continue;
            requests << f->payload;
            if (respond)
                for (const QByteArray& raw : respond(f->payload))
                    send(raw);
        }
        return;
    }
    // TwoWay: "!" outside a frame asks for the last chunk again; "D00" for
    // the next.
    QByteArray& b = d_->buffer;
    while (!b.isEmpty()) {
        if (b[0] == payment::twoway::kRefusal) {
            ++refusals;
            b.remove(0, 1);
            if (++d_->resends <= 3)
                send(d_->last);
            continue;
        }
        if (b[0] != payment::twoway::kStx) {
            b.remove(0, 1);   // the ACK before an acknowledgement
            continue;
        }
        const auto r = payment::twoway::takeReceived(b);
        if (!r)
            break;
        if (r->kind != payment::twoway::Received::Kind::Message)
            continue;
        if (r->body == "D00") {
            ++acknowledgements;
            sendNext();
            continue;
        }
        requests << r->body;
        pending = respond ? respond(r->body) : QList<QByteArray>();
        sendNext();
    }
}

bool PtyTerminal::quiet() const
{
    if (d_->master < 0)
        return true;
    // A write to one end reaches the other end's queue a moment later,
    // when the kernel's worker moves it out of the pair's flip buffer; a
    // poll of an end waits for that move, so the counts below miss no
    // byte already written.
    pollfd ends[2] = {{d_->master, POLLIN, 0}, {d_->slave, POLLIN, 0}};
    ::poll(ends, 2, 0);
    int toTerminal = 0, toLane = 0;
    ioctl(d_->master, FIONREAD, &toTerminal);
    ioctl(d_->slave, FIONREAD, &toLane);
    return toTerminal == 0 && toLane == 0;
}

bool PtyTerminal::settle(int limitMs)
{
    // Settled: quiet() (exact) after three passes of the event loop in a
    // row, so a reply either end was about to write (a read answered at
    // once, the serial port's buffered write on its next notifier) has
    // been written and seen.
    QElapsedTimer t;
    t.start();
    for (int quietPasses = 0; quietPasses < 3;) {
        if (t.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        quietPasses = quiet() ? quietPasses + 1 : 0;
        if (quietPasses == 0)
            QThread::usleep(500);   // bytes on their way to a reader
    }
    return true;
}

QByteArray twoWayMessage(const QByteArray& body)
{
    return payment::twoway::frame(body);
}

QByteArray vxReply(const QByteArray& kind, const QByteArray& id, const QByteArray& code, const QByteArray& text)
{
    return payment::vxlink::frame(kind + "," + id + ",0," + code + "," + text);
}

} // namespace brindle::testing
