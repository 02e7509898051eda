#include "support/SyncedDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <stdexcept>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace brindle::testing {

namespace {

std::mutex watchMutex;
SyncedDisk* watching = nullptr;

QByteArray wholeFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void noteSyncOf(int fd)
{
    std::lock_guard<std::mutex> hold(watchMutex);
    if (watching)
        watching->noteSync(fd);
}

} // namespace

SyncedDisk::SyncedDisk(const QString& folder) : folder_(QDir(folder).canonicalPath())
{
    for (const QString& name : QDir(folder_).entryList(QDir::Files))
        image_[name] = wholeFile(QDir(folder_).filePath(name));
    std::lock_guard<std::mutex> hold(watchMutex);
    if (watching)
        throw std::logic_error("one synced disk at a time");
    watching = this;
}

SyncedDisk::~SyncedDisk()
{
    std::lock_guard<std::mutex> hold(watchMutex);
    watching = nullptr;
}

void SyncedDisk::noteSync(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    char link[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
    if (n <= 0)
        return;
    const QFileInfo file(QString::fromLocal8Bit(link, int(n)));
    if (file.absolutePath() != folder_)
        return;
    image_[file.fileName()] = wholeFile(file.absoluteFilePath());
    ++syncs_[file.fileName()];
}

void SyncedDisk::cutTo(const QString& to) const
{
    if (!QDir().mkpath(to))
        throw std::runtime_error("cannot make " + to.toStdString());
    for (const auto& [name, bytes] : image_) {
        QFile f(QDir(to).filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write " + f.fileName().toStdString());
    }
}

int SyncedDisk::syncsOf(const QString& fileName) const
{
    std::lock_guard<std::mutex> hold(watchMutex);
    const auto it = syncs_.find(fileName);
    return it == syncs_.end() ? 0 : it->second;
}

} // namespace brindle::testing

// The program's syncs: noted by the disk watching, then made.
extern "C" int fdatasync(int fd)
{
    brindle::testing::noteSyncOf(fd);
    return int(::syscall(SYS_fdatasync, fd));
}

extern "C" int fsync(int fd)
{
    brindle::testing::noteSyncOf(fd);
    return int(::syscall(SYS_fsync, fd));
}
