#include "pos/OpenDockets.h"

#include "platform/Dialogs.h"
#include "platform/FileLock.h"
#include "pos/SaleRecords.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <mutex>
#include <vector>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

// One open description of a marks file in this process, which every
// OpenDockets on that file shares, and the bytes each of them holds.
//
// Why one.  On the local disk a mark is an open-file-description lock: it
// belongs to the description and goes only when that is closed.  But a
// share's client (NFS, SMB, FUSE such as the rig's bindfs) keeps byte locks
// as classic POSIX locks, owned by the process: closing any descriptor of
// the file in the process -- the review's probe, the start's completion of
// journals left -- drops every lock the process holds on it, and another
// lane takes a docket this lane has open.  So a process opens the file
// once, while any OpenDockets on it lives, and closes it with the last.
// The locks of one description (or of one process) never exclude each
// other, nor does a probe see them: which object holds which byte is kept
// here, and answers for this process before the kernel is asked about the
// others.  A forked child shares nothing with its parent's objects: it
// opens a description of its own.
struct OpenDockets::Shared {
    pid_t pid = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    int fd = -1;
    QHash<long long, const OpenDockets*> holders;   // byte: the object holding it

    ~Shared()
    {
        if (fd >= 0)
            ::close(fd);
    }
    const OpenDockets* holder(long long byte) const { return holders.value(byte, nullptr); }
};

namespace {

// Every use of a Shared, and the list of them, goes under this.
std::mutex sharedMutex;
std::vector<std::weak_ptr<OpenDockets::Shared>> sharedFiles;

// The description of the file at path this process has open, opened when
// none is; null with errno set when it cannot be.  Under sharedMutex.
std::shared_ptr<OpenDockets::Shared> sharedFile(const QString& path)
{
    const pid_t pid = ::getpid();
    const auto find = [&](dev_t dev, ino_t ino) -> std::shared_ptr<OpenDockets::Shared> {
        for (const std::weak_ptr<OpenDockets::Shared>& w : sharedFiles) {
            std::shared_ptr<OpenDockets::Shared> s = w.lock();
            if (s && s->pid == pid && s->dev == dev && s->ino == ino)
                return s;
        }
        return nullptr;
    };
    std::erase_if(sharedFiles, [](const std::weak_ptr<OpenDockets::Shared>& w) { return w.expired(); });
    // Looked for by a stat, which opens nothing: a second open and close
    // would be the very close that drops the locks.
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
        if (std::shared_ptr<OpenDockets::Shared> s = find(st.st_dev, st.st_ino))
            return s;
    const int fd = platform::openShared(path, O_NOFOLLOW);
    if (fd < 0)
        return nullptr;
    auto s = std::make_shared<OpenDockets::Shared>();
    s->pid = pid;
    s->fd = fd;
    if (::fstat(fd, &st) == 0) {
        s->dev = st.st_dev;
        s->ino = st.st_ino;
    }
    sharedFiles.push_back(s);
    return s;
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
    int err = 0;
    {
        const std::lock_guard lock(sharedMutex);
        shared_ = sharedFile(path_);
        err = errno;
    }
    if (!shared_)
        failed(reasonOf(err));
}

OpenDockets::~OpenDockets()
{
    if (!shared_)
        return;
    const std::lock_guard lock(sharedMutex);
    dropMark();
    if (slot_ >= 0 && shared_->pid == ::getpid()) {
        setLock(shared_->fd, F_UNLCK, slotByte(slot_));
        shared_->holders.remove(slotByte(slot_));
    }
    shared_.reset();   // the last object on the file closes it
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
        const long long byte = slotByte(slot);
        if (shared_->holder(byte))
            continue;   // another object of this process has it
        const int err = setLock(shared_->fd, F_WRLCK, byte);
        if (err == 0) {
            slot_ = slot;
            shared_->holders.insert(byte, this);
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
    (void)!::pwrite(shared_->fd, record.constData(), size_t(record.size()), off_t(slot_) * kRecordSize);
}

OpenDockets::Claim OpenDockets::claim(double slipNo, int coyCode)
{
    if (!shared_)
        return Claim::Unknown;
    const long long byte = byteOf(slipNo, coyCode);
    int err = 0;
    {
        const std::lock_guard lock(sharedMutex);
        if (marked_ == byte)
            return Claim::Claimed;
        err = takeSlot();
        if (err == 0) {
            if (shared_->holder(byte))
                return Claim::OpenElsewhere;   // another object of this process
            err = setLock(shared_->fd, F_WRLCK, byte);
            if (heldElsewhere(err))
                return Claim::OpenElsewhere;
            if (err == 0) {
                dropMark();
                marked_ = byte;
                shared_->holders.insert(byte, this);
                writeRecord(slipNo, coyCode);
                return Claim::Claimed;
            }
        }
        dropMark();
    }
    failed(reasonOf(err));
    return Claim::Unknown;
}

void OpenDockets::dropMark()
{
    // A forked child's copy of its parent's object drops nothing: the
    // description, and so the lock, is still the parent's.
    if (marked_ && shared_->pid == ::getpid()) {
        setLock(shared_->fd, F_UNLCK, *marked_);
        shared_->holders.remove(*marked_);
        if (slot_ >= 0) {
            const QByteArray blank(kRecordSize, '\0');
            (void)!::pwrite(shared_->fd, blank.constData(), size_t(blank.size()), off_t(slot_) * kRecordSize);
        }
    }
    marked_.reset();
}

void OpenDockets::release()
{
    if (!shared_)
        return;
    const std::lock_guard lock(sharedMutex);
    dropMark();
}

OpenDockets::Answer OpenDockets::openElsewhere(double slipNo, int coyCode) const
{
    if (!shared_)
        return Answer::Unknown;
    const long long byte = byteOf(slipNo, coyCode);
    int held = 0;
    {
        const std::lock_guard lock(sharedMutex);
        if (const OpenDockets* holder = shared_->holder(byte))
            return holder == this ? Answer::No : Answer::Yes;
        held = probe(shared_->fd, byte);
    }
    if (held < 0) {
        failed(reasonOf(-held));
        return Answer::Unknown;
    }
    return held ? Answer::Yes : Answer::No;
}

QString OpenDockets::laneWith(double slipNo, int coyCode) const
{
    if (!shared_)
        return {};
    const QByteArray key = docketKey(slipNo, coyCode).toUtf8() + '\t';
    for (int slot = 0; slot < kLaneSlots; ++slot) {
        {
            const std::lock_guard lock(sharedMutex);
            const OpenDockets* holder = shared_->holder(slotByte(slot));
            if (holder == this || (!holder && probe(shared_->fd, slotByte(slot)) != 1))
                continue;
        }
        QByteArray record(kRecordSize, '\0');
        const ssize_t got = ::pread(shared_->fd, record.data(), size_t(record.size()), off_t(slot) * kRecordSize);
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
