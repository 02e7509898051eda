#include "data/dbf/TableFiles.h"
#include "platform/DurableSteps.h"

#include "data/DataError.h"
#include "data/dbf/FileIo.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace brindle::data::dbf {

namespace {

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

void syncFolderOf(const std::string& path)
{
    const std::string folder = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        platform::durable::fsync(fd);
        ::close(fd);
    }
}

void renameOver(const std::string& from, const std::string& to)
{
    if (platform::durable::rename(from.c_str(), to.c_str()) != 0 && errno != ENOENT)
        throw DataError("Could not replace " + to + ": " + std::strerror(errno));
}

// The replacement takes the mode of the file it replaces (or of the table
// file, for a memo file that did not exist), so lanes sharing the folder
// through group permissions keep their access.
void keepMode(const std::string& replaced, const std::string& fallback, const std::string& replacement)
{
    struct stat st;
    if (::stat(replaced.c_str(), &st) != 0 && ::stat(fallback.c_str(), &st) != 0)
        return;   // a new table: the mode a new file gets
    if (::chmod(replacement.c_str(), st.st_mode & 07777) != 0)
        throw DataError("Could not replace " + replaced + ": " + std::strerror(errno));
}

// Names found by listing a folder, kept for the process: a lane opens the
// same tables again and again, and a folder of a few hundred files takes far
// longer to list than to look one name up in.  A kept name is used only
// while a file of that name is still there (one look-up, as for the exact
// name); otherwise the folder is listed again.  Names not found are not
// kept, so a file that appears later is found.
struct ResolvedNames {
    std::mutex mutex;
    QHash<QString, QString> byName;   // folder + "/" + the name in lower case -> the path on disk
};

ResolvedNames& resolvedNames()
{
    static ResolvedNames names;
    return names;
}

constexpr qsizetype kMaxResolvedNames = 4096;

} // namespace

std::string findFile(const QString& folder, const QString& fileName)
{
    QDir dir(folder);
    const QString exact = dir.filePath(fileName);
    if (QFileInfo::exists(exact))
        return exact.toStdString();
    ResolvedNames& names = resolvedNames();
    const QString key = folder + QLatin1Char('/') + fileName.toLower();
    {
        std::lock_guard<std::mutex> lock(names.mutex);
        const auto known = names.byName.constFind(key);
        if (known != names.byName.constEnd() && QFileInfo::exists(known.value()))
            return known.value().toStdString();
    }
    const QString entry = platform::Paths::entryInAnyCase(folder, fileName, true);
    if (entry.isNull())
        return std::string();
    const QString found = dir.filePath(entry);
    std::lock_guard<std::mutex> lock(names.mutex);
    if (names.byName.size() >= kMaxResolvedNames)
        names.byName.clear();
    names.byName.insert(key, found);
    return found.toStdString();
}

QString tableBaseName(const QString& name)
{
    QString base = QFileInfo(name).fileName();
    if (base.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
        base.chop(4);
    return base;
}

TableFiles locateTable(const QString& folder, const QString& name)
{
    TableFiles f;
    const QString base = tableBaseName(name);
    f.dbf = findFile(folder, base + QLatin1String(".dbf"));
    f.dbfExists = !f.dbf.empty();
    if (!f.dbfExists)
        f.dbf = QDir(folder).filePath(base + QLatin1String(".dbf")).toStdString();
    f.base = f.dbf.substr(0, f.dbf.size() - 4);
    const QString ext = QString::fromStdString(f.dbf.substr(f.dbf.size() - 4));
    const QString baseName = QFileInfo(QString::fromStdString(f.base)).fileName();
    f.fpt = findFile(folder, baseName + QLatin1String(".fpt"));
    f.fptExists = !f.fpt.empty();
    if (!f.fptExists)
        f.fpt = f.base + (ext == QLatin1String(".DBF") ? ".FPT" : ".fpt");
    return f;
}

bool rollForward(const TableFiles& files)
{
    const std::string mark = files.base + ".swap";
    if (!exists(mark))
        return false;
    if (exists(files.fpt + ".new"))
        renameOver(files.fpt + ".new", files.fpt);
    if (exists(files.dbf + ".new"))
        renameOver(files.dbf + ".new", files.dbf);
    platform::durable::unlink(mark.c_str());
    syncFolderOf(files.dbf);
    return true;
}

namespace {

void syncOpened(const std::string& path, int (*sync)(int))
{
    const int fd = platform::openSharedFile(path, O_RDONLY);
    if (fd < 0)
        throw DataError("Could not open " + path + ": " + std::strerror(errno));
    const int rc = sync(fd);
    platform::closeSharedFile(fd);
    if (rc != 0)
        throw DataError("Could not write " + path + ": " + std::strerror(errno));
}

} // namespace

void syncFile(const std::string& path)
{
    syncOpened(path, platform::durable::fsync);
}

namespace {

// A file's times as its last sync by this process found them.
struct SyncedTimes {
    timespec modified;
    timespec changed;
};

std::mutex syncedMutex;
std::map<std::pair<dev_t, ino_t>, SyncedTimes> syncedFiles;

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// File systems whose times this machine's own clock sets.
bool localFileSystem(int fd)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:   // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
        return true;
    default:
        return false;
    }
}

// Whether the file of st is as this process last synced it.
bool syncedAsIs(const struct stat& st)
{
    std::lock_guard<std::mutex> lock(syncedMutex);
    const auto it = syncedFiles.find({st.st_dev, st.st_ino});
    return it != syncedFiles.end() && sameTime(it->second.modified, st.st_mtim)
        && sameTime(it->second.changed, st.st_ctim);
}

} // namespace

bool mayNeedSync(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) != 0 || !syncedAsIs(st);
}

bool mayNeedSync(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 || !syncedAsIs(st);
}

int syncChangedData(int fd)
{
    // Longer than any file system's time step (whole seconds where the
    // inode has no room for more) and the coarse clock's lag behind now.
    constexpr time_t kQuietSeconds = 3;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return platform::durable::fdatasync(fd);
    const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
    if (syncedAsIs(st))
        return 0;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const bool quiet = now.tv_sec - st.st_mtim.tv_sec > kQuietSeconds && localFileSystem(fd);
    const int rc = platform::durable::fdatasync(fd);
    std::lock_guard<std::mutex> lock(syncedMutex);
    if (rc == 0 && quiet)
        syncedFiles[id] = {st.st_mtim, st.st_ctim};
    else
        syncedFiles.erase(id);
    return rc;
}

void syncIndexBetweenChanges(const std::string& path, int waitMs, const std::function<bool(int fd)>& beforeSync,
                             const std::function<void(int fd)>& afterSync)
{
    int fd = platform::openSharedFile(path, O_RDWR);
    if (fd < 0)
        fd = platform::openSharedFile(path, O_RDONLY);
    if (fd < 0)
        throw DataError("Could not open " + path + ": " + std::strerror(errno));
    if (!lockWithin(fd, LockKind::Read, kHeaderLockOffset, 1, waitMs)) {
        platform::closeSharedFile(fd);
        throw DataError("The index file " + path + " is locked by another lane.");
    }
    struct Release {
        int fd;
        ~Release()
        {
            unlock(fd, kHeaderLockOffset, 1);
            platform::closeSharedFile(fd);
        }
    } release{fd};
    if (beforeSync && !beforeSync(fd))
        return;
    const int rc = syncChangedData(fd);
    const int error = errno;
    if (rc == 0 && afterSync)
        afterSync(fd);
    if (rc != 0)
        throw DataError("Could not write " + path + ": " + std::strerror(error));
}

void commitSwap(const TableFiles& files, bool withMemo)
{
    keepMode(files.dbf, files.dbf, files.dbf + ".new");
    if (withMemo)
        keepMode(files.fpt, files.dbf, files.fpt + ".new");
    syncFile(files.dbf + ".new");
    if (withMemo)
        syncFile(files.fpt + ".new");
    const std::string mark = files.base + ".swap";
    const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw DataError("Could not replace " + files.dbf + ": " + std::strerror(errno));
    platform::durable::fsync(fd);
    ::close(fd);
    syncFolderOf(files.dbf);
    // From here on the change is committed: the renames are finished by
    // rollForward if this process dies.
    if (withMemo)
        renameOver(files.fpt + ".new", files.fpt);
    renameOver(files.dbf + ".new", files.dbf);
    platform::durable::unlink(mark.c_str());
    syncFolderOf(files.dbf);
}

} // namespace brindle::data::dbf
