#include "pos/OpenDockets.h"

#include "platform/Dialogs.h"
#include "platform/FileLock.h"
#include "pos/SaleRecords.h"

#include <QDir>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace brindle::pos {

QString OpenDocketsText::unreadable(const QString& file, const QString& reason)
{
    return QStringLiteral("Which dockets other lanes have open cannot be told (") + file + QStringLiteral(": ")
        + reason
        + QStringLiteral(").  Until it can, this lane rings up no docket, since other lanes could not see it has "
                         "one, and takes no docket of another lane: it releases, reviews and completes none, and "
                         "counts none as interrupted.");
}

QString OpenDocketsText::openOnLane(double slipNo, const QString& lane)
{
    return QStringLiteral("Docket ") + docketNumberText(slipNo) + QStringLiteral(" is open on ")
        + (lane.isEmpty() ? QStringLiteral("another lane") : QStringLiteral("lane ") + lane)
        + QStringLiteral(".  It cannot be taken on this lane.");
}

namespace {

int systemLockCall(int fd, int cmd, struct flock* fl)
{
    return ::fcntl(fd, cmd, fl);
}

OpenDockets::LockCall lockCall = systemLockCall;

struct flock byteLock(short type, long long byte)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(byte);
    fl.l_len = 1;
    return fl;
}

// 0 when set, else the errno of the call (EAGAIN or EACCES: held).
int setLock(int fd, short type, long long byte)
{
    struct flock fl = byteLock(type, byte);
    while (lockCall(fd, F_OFD_SETLK, &fl) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

bool heldElsewhere(int err)
{
    return err == EAGAIN || err == EACCES;
}

// GETLK: 1 when another holds the byte, 0 when not, -errno on failure.
int probe(int fd, long long byte)
{
    struct flock fl = byteLock(F_WRLCK, byte);
    if (lockCall(fd, F_OFD_GETLK, &fl) != 0)
        return -errno;
    return fl.l_type != F_UNLCK ? 1 : 0;
}

QString reasonOf(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

long long slotByte(int slot)
{
    return OpenDockets::kDocketBytes + slot;
}

} // namespace

void OpenDockets::setLockCall(LockCall call)
{
    lockCall = call ? call : systemLockCall;
}

long long OpenDockets::byteOf(double slipNo, int coyCode)
{
    const long long key = std::llabs(std::llround(slipNo)) * 10000 + std::llabs(coyCode);
    return key % kDocketBytes;
}

OpenDockets::OpenDockets(const QString& dataFolder, QString laneName)
    : path_(QDir(dataFolder).filePath(kFileName)), laneName_(std::move(laneName))
{
    fd_ = platform::openShared(path_, O_NOFOLLOW);
    if (fd_ < 0)
        failed(reasonOf(errno));
}

OpenDockets::~OpenDockets()
{
    if (fd_ >= 0)
        ::close(fd_);   // closing the description drops the mark and the slot
}

void OpenDockets::failed(const QString& reason) const
{
    problem_ = OpenDocketsText::unreadable(path_, reason);
    // Each failure is told once in the life of the program.
    static QMutex mutex;
    static QSet<QString> told;
    {
        const QMutexLocker lock(&mutex);
        if (told.contains(problem_))
            return;
        told.insert(problem_);
    }
    qWarning("%s", qPrintable(problem_));
    platform::dialogs().error(problem_);
}

bool OpenDockets::takeSlot()
{
    if (slot_ >= 0 || laneName_.isEmpty())
        return true;
    for (int slot = 0; slot < kLaneSlots; ++slot) {
        const int err = setLock(fd_, F_WRLCK, slotByte(slot));
        if (err == 0) {
            slot_ = slot;
            return true;
        }
        if (!heldElsewhere(err)) {
            failed(reasonOf(err));
            return false;
        }
    }
    return true;   // every slot taken: the lane marks without a name
}

void OpenDockets::writeRecord(double slipNo, int coyCode)
{
    if (slot_ < 0)
        return;
    QByteArray record = (docketKey(slipNo, coyCode) + QLatin1Char('\t') + laneName_).toUtf8().left(kRecordSize - 1);
    record.append(QByteArray(kRecordSize - record.size(), '\0'));
    (void)!::pwrite(fd_, record.constData(), size_t(record.size()), off_t(slot_) * kRecordSize);
}

OpenDockets::Claim OpenDockets::claim(double slipNo, int coyCode)
{
    if (fd_ < 0)
        return Claim::Unknown;
    const long long byte = byteOf(slipNo, coyCode);
    if (marked_ == byte)
        return Claim::Claimed;
    if (!takeSlot()) {
        release();
        return Claim::Unknown;
    }
    if (const int err = setLock(fd_, F_WRLCK, byte)) {
        if (heldElsewhere(err))
            return Claim::OpenElsewhere;
        failed(reasonOf(err));
        release();
        return Claim::Unknown;
    }
    release();
    marked_ = byte;
    writeRecord(slipNo, coyCode);
    return Claim::Claimed;
}

void OpenDockets::release()
{
    if (fd_ >= 0 && marked_) {
        setLock(fd_, F_UNLCK, *marked_);
        if (slot_ >= 0) {
            const QByteArray blank(kRecordSize, '\0');
            (void)!::pwrite(fd_, blank.constData(), size_t(blank.size()), off_t(slot_) * kRecordSize);
        }
    }
    marked_.reset();
}

OpenDockets::Answer OpenDockets::openElsewhere(double slipNo, int coyCode) const
{
    if (fd_ < 0)
        return Answer::Unknown;
    const int held = probe(fd_, byteOf(slipNo, coyCode));
    if (held < 0) {
        failed(reasonOf(-held));
        return Answer::Unknown;
    }
    return held ? Answer::Yes : Answer::No;
}

QString OpenDockets::laneWith(double slipNo, int coyCode) const
{
    if (fd_ < 0)
        return {};
    const QByteArray key = docketKey(slipNo, coyCode).toUtf8() + '\t';
    for (int slot = 0; slot < kLaneSlots; ++slot) {
        if (slot == slot_ || probe(fd_, slotByte(slot)) != 1)
            continue;
        QByteArray record(kRecordSize, '\0');
        const ssize_t got = ::pread(fd_, record.data(), size_t(record.size()), off_t(slot) * kRecordSize);
        if (got <= 0)
            continue;
        record.truncate(int(got));
        record.truncate(int(qstrnlen(record.constData(), size_t(record.size()))));
        if (record.startsWith(key))
            return QString::fromUtf8(record.mid(key.size()));
    }
    return {};
}

} // namespace brindle::pos
