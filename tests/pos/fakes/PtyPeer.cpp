/*
 * Plays a serial device over a pseudo-terminal. A thread started by the constructor polls the
 * master side, records what arrives and writes the next scripted reply once its request has been
 * seen. The test's thread adds steps, reads the record and closes the master side, so those
 * members are shared under one mutex. Line settings are read and set through the slave side, which
 * stays open until destruction.
 */
#include "PtyPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace brindle::testing {

PtyPeer::PtyPeer()
{
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "openpty failed";
        return;
    }
    device_ = QString::fromLocal8Bit(name);
    // Raw on both sides: no echo, no line editing, bytes as they are.
    termios t{};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
    thread_ = std::thread([this] { run(); });
}

PtyPeer::~PtyPeer()
{
    // The thread is stopped and joined before the descriptors are closed; it sees the flag after
    // at most one poll timeout or the read in hand.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    unplug();
    if (slave_ >= 0)
        ::close(slave_);
}

PtyPeer& PtyPeer::answer(const QByteArray& request, const QByteArray& reply)
{
    const std::lock_guard lock(mutex_);
    steps_.push_back({request, reply});
    return *this;
}

termios PtyPeer::lineSettings() const
{
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

void PtyPeer::setSpeed(speed_t speed)
{
    termios t = lineSettings();
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    tcsetattr(slave_, TCSANOW, &t);
}

QByteArray PtyPeer::received() const
{
    const std::lock_guard lock(mutex_);
    return received_;
}

void PtyPeer::unplug()
{
    const std::lock_guard lock(mutex_);
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

void PtyPeer::run()
{
    while (!stop_) {
        int fd;
        {
            // Only the copy of the descriptor is locked, so answer() and received() need not wait
            // out the poll.
            const std::lock_guard lock(mutex_);
            fd = master_;
        }
        if (fd < 0)
            return;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
            continue;
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        const std::lock_guard lock(mutex_);
        received_.append(buffer, n);
        // Bytes left over from earlier reads stay here, so a request split over several reads
        // still matches.
        unanswered_.append(buffer, n);
        while (nextStep_ < steps_.size()) {
            const Step& s = steps_[nextStep_];
            const qsizetype at = unanswered_.indexOf(s.request);
            if (at < 0)
                break;
            // Bytes ahead of the request go too: with "xxW\r" and the request "W\r", at is 2 and
            // four bytes are removed. received_ still holds them.
            unanswered_.remove(0, at + s.request.size());
            ++nextStep_;
            // unplug() may have closed the master side since the descriptor was copied, so it is
            // tested again under the lock.
            if (!s.reply.isEmpty() && master_ >= 0)
                (void)::write(master_, s.reply.constData(), size_t(s.reply.size()));
        }
    }
}

bool waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 5000) {
            ADD_FAILURE() << "the device did not get there";
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

LineFraming framingOf(const termios& t)
{
    // The size is a field of several bits, so it is masked out and compared whole.
    const tcflag_t size = t.c_cflag & CSIZE;
    const int bits = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
    const char parity = !(t.c_cflag & PARENB) ? 'N' : (t.c_cflag & PARODD) ? 'O' : 'E';
    return {bits, parity, (t.c_cflag & CSTOPB) ? 2 : 1};
}

} // namespace brindle::testing
