/*
 * Replaces a file whole, reads a plain file up to a limit, and removes an entry with what lies
 * below it. An EntryWriter goes through open, write as often as needed, then commit or release:
 * the bytes go to a temporary file beside path_, are synced and closed, then renamed over path_ or
 * handed on under the temporary name. fd_ and temp_ tell what is still to be closed and unlinked;
 * cancel settles both on failure, on reopening and on destruction.
 */
#include "platform/FolderEntry.h"
#include "platform/DurableSteps.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace brindle::platform {

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// A rename changes the folder, not the file, so syncing the file alone does not make the new name
// last. A failure here is not reported to the caller.
void syncFolderOf(const QString& path)
{
    const int fd = ::open(native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        durable::fsync(fd);
        ::close(fd);
    }
}

// Removes what the open folder dirFd holds, links as links; errno set on
// failure.
bool removeContents(int dirFd)
{
    // closedir closes the descriptor fdopendir was given, so the listing uses a duplicate and
    // dirFd stays open for the unlinkat calls.
    const int listFd = ::dup(dirFd);
    if (listFd < 0)
        return false;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return false;
    }
    // The names are taken first: a folder is not changed while it is listed.
    std::vector<QByteArray> names;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    for (const QByteArray& name : names) {
        // An entry that somebody else removed since the listing counts as removed.
        if (durable::unlinkat(dirFd, name.constData(), 0) == 0 || errno == ENOENT)
            continue;
        // Unlinking a folder gives EISDIR on Linux and EPERM under POSIX; other errors end the
        // removal, and what went before stays removed.
        if (errno != EISDIR && errno != EPERM)
            return false;
        // A folder (never a link: O_NOFOLLOW refuses one).
        const int child = ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0)
            return false;
        const bool emptied = removeContents(child);
        // close may change errno, which the caller turns into its message.
        const int saved = errno;
        ::close(child);
        if (!emptied) {
            errno = saved;
            return false;
        }
        if (durable::unlinkat(dirFd, name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            return false;
    }
    return true;
}

} // namespace

EntryWriter::EntryWriter(QString path) : path_(std::move(path)) {}

EntryWriter::~EntryWriter()
{
    cancel();
}

bool EntryWriter::fail(const char* verb)
{
    // The message is built before cancel, whose close and unlink may change errno.
    error_ = QStringLiteral("Cannot %1 %2: %3").arg(QLatin1String(verb), path_, errnoText(errno));
    cancel();
    return false;
}

bool EntryWriter::notOpen()
{
    // After a failure fd_ is already -1, so a later write or commit lands here and must keep the
    // first error.
    if (error_.isEmpty())
        error_ = QStringLiteral("Cannot write %1: it is not open").arg(path_);
    return false;
}

bool EntryWriter::open()
{
    cancel();
    error_.clear();
    struct stat old {};
    // lstat does not follow a link, so a link at path_ lends no mode; the rename replaces the link
    // itself.
    const bool replacesFile = ::lstat(native(path_).constData(), &old) == 0 && S_ISREG(old.st_mode);
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The number is padded to 16 hex digits: 255 for a.txt gives a.txt.~00000000000000ff.
        // O_EXCL refuses a name already taken, and another is drawn.
        const QString temp = QStringLiteral("%1.~%2").arg(path_).arg(QRandomGenerator::system()->generate64(), 16, 16,
                                                                     QLatin1Char('0'));
        fd_ = ::open(native(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temp_ = temp;
            break;
        }
        if (errno != EEXIST)
            return fail("write");
    }
    if (fd_ < 0)
        return fail("write");
    // The mode given to open is cut by the umask; fchmod is not, so the new file gets the old
    // one's permission bits exactly.
    if (replacesFile && ::fchmod(fd_, old.st_mode & 07777) != 0)
        return fail("write");
    return true;
}

bool EntryWriter::write(QByteArrayView bytes)
{
    if (fd_ < 0)
        return notOpen();
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    // A write may take fewer bytes than asked: of 10 bytes, 4 taken leaves 6 for the next round.
    while (left > 0) {
        const ssize_t n = durable::write(fd_, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so one is supplied for the message.
            if (n == 0)
                errno = ENOSPC;
            return fail("write");
        }
        data += n;
        left -= n;
    }
    return true;
}

bool EntryWriter::finish()
{
    if (fd_ < 0)
        return notOpen();
    const bool synced = durable::fsync(fd_) == 0;
    const int saved = errno;
    const bool closed = ::close(fd_) == 0;
    // Cleared before fail can run, or cancel would close the same number again. temp_ stays set
    // for the rename or for cancel to unlink.
    fd_ = -1;
    if (!synced || !closed) {
        if (!synced)
            errno = saved;
        return fail("write");
    }
    return true;
}

bool EntryWriter::commit()
{
    if (!finish())
        return false;
    if (durable::rename(native(temp_).constData(), native(path_).constData()) != 0)
        return fail("replace");
    // The temporary name is gone after the rename; forgetting it keeps cancel from unlinking it.
    temp_.clear();
    syncFolderOf(path_);
    return true;
}

QString EntryWriter::release()
{
    if (!finish())
        return {};
    // Emptying temp_ passes the file to the caller, who must rename or remove it; an empty result
    // means failure.
    return std::exchange(temp_, QString());
}

void EntryWriter::cancel()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.isEmpty()) {
        durable::unlink(native(temp_).constData());
        temp_.clear();
    }
}

bool writeEntry(const QString& path, QByteArrayView bytes, QString* error)
{
    EntryWriter out(path);
    if (out.open() && out.write(bytes) && out.commit())
        return true;
    if (error)
        *error = out.errorString();
    return false;
}

QString writeTempBeside(const QString& path, QByteArrayView bytes, QString* error)
{
    EntryWriter out(path);
    QString temp;
    if (out.open() && out.write(bytes))
        temp = out.release();
    if (temp.isEmpty() && error)
        *error = out.errorString();
    return temp;
}

std::optional<QByteArray> readPlainFile(const QString& path, qint64 maxBytes, QString* why)
{
    const auto refuse = [&](const QString& text) -> std::optional<QByteArray> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    const QByteArray name = native(path);
    struct stat st {};
    // Looked at before opening, so a device is not even opened; looked at
    // again on the open file, which may have been put in its place meanwhile.
    if (::stat(name.constData(), &st) != 0)
        return refuse(QStringLiteral("%1 cannot be read: %2").arg(path, errnoText(errno)));
    if (!S_ISREG(st.st_mode))
        return refuse(QStringLiteral("%1 is not a plain file").arg(path));
    // O_NONBLOCK keeps the open from waiting for a writer should a pipe have taken the file's
    // place.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuse(QStringLiteral("%1 cannot be read: %2").arg(path, errnoText(errno)));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(QStringLiteral("%1 is not a plain file").arg(path));
    }
    QByteArray bytes;
    char block[65536];
    // A longer file yields its first maxBytes bytes: with 100000, full reads ask for 65536 and
    // then 34464.
    while (bytes.size() < maxBytes) {
        const ssize_t n = ::read(fd, block, size_t(std::min<qint64>(sizeof block, maxBytes - bytes.size())));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int saved = errno;
            ::close(fd);
            return refuse(QStringLiteral("%1 cannot be read: %2").arg(path, errnoText(saved)));
        }
        if (n == 0)
            break;
        bytes.append(block, n);
    }
    ::close(fd);
    return bytes;
}

bool removeEntry(const QString& path, QString* error)
{
    const QByteArray name = native(path);
    struct stat st {};
    bool done = false;
    if (::lstat(name.constData(), &st) != 0) {
        // An entry that is already missing counts as removed.
        done = errno == ENOENT;
    } else if (!S_ISDIR(st.st_mode)) {
        done = durable::unlink(name.constData()) == 0 || errno == ENOENT;
    } else {
        const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            const bool emptied = removeContents(fd);
            const int saved = errno;
            ::close(fd);
            errno = saved;
            done = emptied && (::rmdir(name.constData()) == 0 || errno == ENOENT);
        }
    }
    if (!done && error)
        *error = QStringLiteral("%1 cannot be removed: %2").arg(path, errnoText(errno));
    return done;
}

} // namespace brindle::platform
