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

OpenDockets::LockCall marksCall = nullptr;   // null: the process's

// The marks file's lock call: the one set here when set, else the process's.
int marksLockCall(int fd, int cmd, struct flock* fl)
{
    return (marksCall ? marksCall : platform::lockCall())(fd, cmd, fl);
}

bool heldElsewhere(int err)
{
    return err == EAGAIN || err == EACCES;
}

// 0 when the byte is marked for fd, else the errno of the call (EAGAIN or
// EACCES: held by another object of this lane or by another lane).
int mark(int fd, long long byte)
{
    return platform::tryLock(fd, platform::LockKind::Write, off_t(byte), 1) ? 0 : errno;
}

// 1 when another (object or lane) holds the byte, 0 when not, -errno on failure.
int probe(int fd, long long byte)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(byte);
    fl.l_len = 1;
    if (platform::heldBy(fd, &fl) != 0)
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
    marksCall = call;
}

long long OpenDockets::byteOf(double slipNo, int coyCode)
{
    const long long key = std::llabs(std::llround(slipNo)) * 10000 + std::llabs(coyCode);
    return key % kDocketBytes;
}

OpenDockets::OpenDockets(const QString& dataFolder, QString laneName)
    : path_(QDir(dataFolder).filePath(kFileName)), laneName_(std::move(laneName))
{
    // The process's one description of the file (platform::openSharedFile):
    // no other road of the lane that opens and closes it drops a mark.
    fd_ = platform::openSharedFile(path_, O_NOFOLLOW, marksLockCall);
    if (fd_ < 0)
        failed(reasonOf(errno));
}

OpenDockets::~OpenDockets()
{
    // A forked child's copy of its parent's object lets nothing go: the
    // description, and so its marks, are still the parent's.
    platform::closeSharedFile(fd_);   // lets the mark and the slot go
}

bool OpenDockets::mine() const
{
    return fd_ >= 0 && platform::isSharedFile(fd_);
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

int OpenDockets::takeSlot()
{
    if (slot_ >= 0 || laneName_.isEmpty())
        return 0;
    for (int slot = 0; slot < kLaneSlots; ++slot) {
        const int err = mark(fd_, slotByte(slot));
        if (err == 0) {
            slot_ = slot;
            return 0;
        }
        if (!heldElsewhere(err))
            return err;
    }
    return 0;   // every slot taken: the lane marks without a name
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
    if (!mine())
        return Claim::Unknown;
    const long long byte = byteOf(slipNo, coyCode);
    if (marked_ == byte)
        return Claim::Claimed;
    int err = takeSlot();
    if (err == 0) {
        err = mark(fd_, byte);
        if (heldElsewhere(err))
            return Claim::OpenElsewhere;
        if (err == 0) {
            dropMark();
            marked_ = byte;
            writeRecord(slipNo, coyCode);
            return Claim::Claimed;
        }
    }
    dropMark();
    failed(reasonOf(err));
    return Claim::Unknown;
}

void OpenDockets::dropMark()
{
    if (marked_ && mine()) {
        platform::unlock(fd_, off_t(*marked_), 1);
        if (slot_ >= 0) {
            const QByteArray blank(kRecordSize, '\0');
            (void)!::pwrite(fd_, blank.constData(), size_t(blank.size()), off_t(slot_) * kRecordSize);
        }
    }
    marked_.reset();
}

void OpenDockets::release()
{
    dropMark();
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
            continue;   // this object's, or no lane's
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
