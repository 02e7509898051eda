#include "shell/SystemSave.h"

#include "data/catalogue/Catalogue.h"
#include "data/dbf/FileIo.h"
#include "platform/Paths.h"
#include "shell/Passwords.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace brindle::shell {

namespace {

const QString kCopyingSuffix = QStringLiteral(".copying");
const QString kReplacedSuffix = QStringLiteral(".replaced");
constexpr qint64 kBlockSize = 1 << 20;
const char* const kCompanionExtensions[] = {".cdx", ".fpt"};

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

QString baseName(const QString& tableFile)
{
    const int dot = tableFile.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? tableFile : tableFile.left(dot);
}

// The name a file takes in folder: as spelled there when it exists in any
// letter case, otherwise as given.
QString nameIn(const QString& folder, const QString& name)
{
    return fileNameOf(platform::Paths::findFile(folder, name));
}

bool existsIn(const QString& folder, const QString& name)
{
    return QFileInfo(platform::Paths::findFile(folder, name)).isFile();
}

// Writes all of data to fd; false with errno set on failure.
bool writeAll(int fd, const char* data, qint64 length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, size_t(length));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        length -= n;
    }
    return true;
}

// Copies source to target (a new file) and checks the copy by reading it
// back; empty on success, otherwise the reason.
QString copyOneFile(const QString& source, const QString& target, const std::function<void()>& tick)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be read (%1)").arg(in.errorString());
    const QByteArray targetPath = QFile::encodeName(target);
    ::unlink(targetPath.constData());
    const int fd = ::open(targetPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0664);
    if (fd < 0)
        return QStringLiteral("it cannot be written (%1)").arg(errnoText());
    QCryptographicHash written(QCryptographicHash::Sha256);
    qint64 total = 0;
    QString failure;
    for (;;) {
        const QByteArray block = in.read(kBlockSize);
        if (block.isEmpty()) {
            if (!in.atEnd())
                failure = QStringLiteral("it cannot be read (%1)").arg(in.errorString());
            break;
        }
        if (!writeAll(fd, block.constData(), block.size())) {
            failure = QStringLiteral("it cannot be written (%1)").arg(errnoText());
            break;
        }
        written.addData(block);
        total += block.size();
        if (tick)
            tick();
    }
    if (failure.isEmpty() && ::fsync(fd) != 0)
        failure = QStringLiteral("it cannot be written (%1)").arg(errnoText());
    if (::close(fd) != 0 && failure.isEmpty())
        failure = QStringLiteral("it cannot be written (%1)").arg(errnoText());
    if (!failure.isEmpty())
        return failure;
    // Read back what reached the disk.
    QFile back(target);
    if (!back.open(QIODevice::ReadOnly))
        return QStringLiteral("the copy cannot be read back (%1)").arg(back.errorString());
    QCryptographicHash read(QCryptographicHash::Sha256);
    if (!read.addData(&back) || back.size() != total || read.result() != written.result())
        return QStringLiteral("the copy does not match the original");
    return {};
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool renamePath(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

// ------------------------------------------------------------ the file list

std::vector<ShopTable> shopTables(const QString& folder)
{
    std::vector<ShopTable> out;
    for (const auto& def : data::schema::catalogue()) {
        const QString table = QString::fromStdString(def.fileName);
        if (!existsIn(folder, table))
            continue;
        ShopTable t{table, def.optional, {nameIn(folder, table)}};
        for (const char* ext : kCompanionExtensions) {
            const QString companion = baseName(table) + QLatin1String(ext);
            if (existsIn(folder, companion))
                t.files << nameIn(folder, companion);
        }
        out.push_back(std::move(t));
    }
    return out;
}

std::vector<CopyEntry> shopCopyEntries(const QString& sourceDir, const std::vector<ShopTable>& tables,
                                       const QString& destDir)
{
    std::vector<CopyEntry> entries;
    for (const ShopTable& t : tables) {
        const QString base = baseName(t.table);
        entries.push_back({platform::Paths::findFile(sourceDir, t.table), nameIn(destDir, t.files.first())});
        for (const char* ext : kCompanionExtensions) {
            const QString companion = base + QLatin1String(ext);
            if (existsIn(sourceDir, companion))
                entries.push_back({platform::Paths::findFile(sourceDir, companion),
                                   nameIn(destDir, nameIn(sourceDir, companion))});
            else if (existsIn(destDir, companion))
                entries.push_back({QString(), nameIn(destDir, companion)});
        }
    }
    if (existsIn(sourceDir, kPasswordKeyFile))
        entries.push_back({platform::Paths::findFile(sourceDir, kPasswordKeyFile),
                           nameIn(destDir, nameIn(sourceDir, kPasswordKeyFile))});
    return entries;
}

// ------------------------------------------------------------ the copy

CopyReport copyChecked(const QString& destDir, const std::vector<CopyEntry>& entries,
                       const CopyProgress& progress)
{
    CopyReport report;
    if (!QFileInfo(destDir).isDir()) {
        report.refusal = QStringLiteral("The folder %1 does not exist.").arg(destDir);
        return report;
    }
    const QDir dest(destDir);
    const int count = int(entries.size());

    // 1. Every file to its ".copying" name, checked.
    QStringList made;
    for (int i = 0; i < count; ++i) {
        const CopyEntry& e = entries[size_t(i)];
        if (e.sourcePath.isEmpty())
            continue;
        const QString shown = fileNameOf(e.sourcePath);
        if (progress)
            progress(shown, i + 1, count);
        const QString target = dest.filePath(e.destName + kCopyingSuffix);
        const QString failure = copyOneFile(e.sourcePath, target, [&] {
            if (progress)
                progress(shown, i + 1, count);
        });
        made << target;
        if (failure.isEmpty())
            report.copied << e.destName;
        else
            report.failed << shown + QStringLiteral(": ") + failure;
    }
    if (!report.failed.isEmpty()) {
        for (const QString& m : made)
            QFile::remove(m);
        report.copied.clear();
        return report;
    }

    // 2. Into place, each live file moved aside first.
    struct Done {
        QString live;
        bool movedAside = false;
        bool placed = false;
    };
    std::vector<Done> done;
    QString failure;
    for (const CopyEntry& e : entries) {
        Done d{dest.filePath(e.destName)};
        if (QFileInfo::exists(d.live) || QFileInfo(d.live).isSymLink()) {
            if (!renamePath(d.live, d.live + kReplacedSuffix)) {
                failure = e.destName + QStringLiteral(": it cannot be replaced (%1)").arg(errnoText());
                break;
            }
            d.movedAside = true;
        }
        if (!e.sourcePath.isEmpty()) {
            if (!renamePath(d.live + kCopyingSuffix, d.live)) {
                failure = e.destName + QStringLiteral(": it cannot be put in place (%1)").arg(errnoText());
                done.push_back(d);
                break;
            }
            d.placed = true;
        }
        done.push_back(d);
    }
    if (!failure.isEmpty()) {
        // Put back what was there.
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            if (it->placed)
                ::unlink(QFile::encodeName(it->live).constData());
            if (it->movedAside)
                renamePath(it->live + kReplacedSuffix, it->live);
        }
        for (const QString& m : made)
            QFile::remove(m);
        report.copied.clear();
        report.failed << failure;
        return report;
    }
    for (const Done& d : done)
        if (d.movedAside)
            ::unlink(QFile::encodeName(d.live + kReplacedSuffix).constData());
    syncFolder(destDir);
    return report;
}

// ------------------------------------------------------------ locks

struct TableLocks::Held {
    int fd = -1;
    data::dbf::LockGuard open;
    data::dbf::LockGuard rows;
    ~Held()
    {
        open.release();
        rows.release();
        if (fd >= 0)
            ::close(fd);
    }
};

TableLocks::TableLocks() = default;

TableLocks::~TableLocks()
{
    release();
}

void TableLocks::release()
{
    held_.clear();
}

QString TableLocks::acquire(const QStringList& tableFiles, Mode mode, int waitMs)
{
    using namespace data::dbf;
    release();
    for (const QString& path : tableFiles) {
        const QString table = baseName(fileNameOf(path));
        auto h = std::make_unique<Held>();
        h->fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        if (h->fd < 0) {
            const QString reason = errnoText();
            release();
            return QStringLiteral("The table %1 cannot be opened: %2.").arg(table, reason);
        }
        if (mode == Mode::Exclusive) {
            if (!tryLock(h->fd, LockKind::Write, kOpenLockOffset, 1)) {
                release();
                return QStringLiteral("The table %1 is open on another lane.  Close Brindle Cash Register on "
                                      "every other lane and try again.")
                    .arg(table);
            }
            h->open = LockGuard(h->fd, kOpenLockOffset, 1);
        } else {
            if (!tryLock(h->fd, LockKind::Read, kOpenLockOffset, 1)) {
                release();
                return QStringLiteral("The table %1 is being packed or re-indexed on another lane.  Try again "
                                      "when that has finished.")
                    .arg(table);
            }
            h->open = LockGuard(h->fd, kOpenLockOffset, 1);
            // Every record lock and the header lock, in one range.
            if (!lockWithin(h->fd, LockKind::Write, kFileLockStart, kFileLockLength + 1, waitMs)) {
                release();
                return QStringLiteral("The table %1 is being changed on another lane.  Try again in a moment.")
                    .arg(table);
            }
            h->rows = LockGuard(h->fd, kFileLockStart, kFileLockLength + 1);
        }
        held_.push_back(std::move(h));
    }
    return {};
}

// ------------------------------------------------------------ save and restore

bool sameFolder(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (ca.isEmpty() || cb.isEmpty())
        return QDir::cleanPath(a) == QDir::cleanPath(b);
    return ca == cb;
}

namespace {

QStringList tableFilePaths(const QString& folder, const std::vector<ShopTable>& tables)
{
    QStringList paths;
    for (const ShopTable& t : tables)
        if (existsIn(folder, t.table))
            paths << platform::Paths::findFile(folder, t.table);
    return paths;
}

} // namespace

CopyReport saveShop(const QString& dataDir, const QString& destDir, const CopyProgress& progress, int lockWaitMs)
{
    CopyReport report;
    if (!QFileInfo(destDir).isDir()) {
        report.refusal = QStringLiteral("The folder %1 does not exist.").arg(destDir);
        return report;
    }
    if (sameFolder(dataDir, destDir)) {
        report.refusal = QStringLiteral("Cannot archive to same folder as database. Please change folder.");
        return report;
    }
    const std::vector<ShopTable> tables = shopTables(dataDir);
    if (tables.empty()) {
        report.refusal = QStringLiteral("The data folder %1 holds no tables.").arg(dataDir);
        return report;
    }
    TableLocks locks;
    report.refusal = locks.acquire(tableFilePaths(dataDir, tables), TableLocks::Mode::NoWriters, lockWaitMs);
    if (!report.refusal.isEmpty())
        return report;
    return copyChecked(destDir, shopCopyEntries(dataDir, tables, destDir), progress);
}

RestorePlan planRestore(const QString& sourceDir, const QString& dataDir)
{
    RestorePlan plan;
    plan.tables = shopTables(sourceDir);
    const std::vector<ShopTable> live = shopTables(dataDir);
    for (const ShopTable& t : live) {
        const bool inSource = std::any_of(plan.tables.begin(), plan.tables.end(),
                                          [&](const ShopTable& s) { return s.table == t.table; });
        if (inSource)
            continue;
        if (t.optional)
            plan.passedOver << t.files.first() + QStringLiteral(": not in the saved copy; left as it is");
        else
            plan.missing << t.table;
    }
    if (existsIn(dataDir, kPasswordKeyFile) && !existsIn(sourceDir, kPasswordKeyFile))
        plan.missing << kPasswordKeyFile;
    plan.hasCompany = existsIn(sourceDir, QStringLiteral("JXCntrl.DBF"));
    return plan;
}

CopyReport restoreShop(const QString& sourceDir, const QString& dataDir, const RestorePlan& plan,
                       const CopyProgress& progress)
{
    CopyReport report;
    if (sourceDir.isEmpty() || !QFileInfo(sourceDir).isDir()) {
        report.refusal = QStringLiteral("Choose the folder to restore from.");
        return report;
    }
    if (sameFolder(sourceDir, dataDir)) {
        report.refusal = QStringLiteral("Cannot recover from the database!");
        return report;
    }
    if (!plan.hasCompany) {
        report.refusal = QStringLiteral("The folder %1 holds no saved company record (JXCntrl.DBF).").arg(sourceDir);
        return report;
    }
    TableLocks locks;
    report.refusal = locks.acquire(tableFilePaths(dataDir, plan.tables), TableLocks::Mode::Exclusive, 0);
    if (!report.refusal.isEmpty())
        return report;
    report = copyChecked(dataDir, shopCopyEntries(sourceDir, plan.tables, dataDir), progress);
    report.passedOver = plan.passedOver;
    return report;
}

} // namespace brindle::shell
