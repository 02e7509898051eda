/*
 * Copies the shop's tables, their companion files and the password key between folders so that a
 * half-made change can be finished or undone. saveShop and restoreShop check the folders, take the
 * folder lock and then the table locks, turn the table list into copy entries and hand them to
 * copyChecked. That writes temporary copies, then a journal, then renames, and drops the journal
 * last. finishCopy reads the same journal after an interruption and decides from the files present
 * which way to go, so suffixes, rename order and the moment the journal goes must stay in step
 * between the two.
 */
#include "shell/SystemSave.h"

#include "data/FolderLock.h"
#include "data/PlanJournal.h"
#include "data/catalogue/Catalogue.h"
#include "data/dbf/FileIo.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "shell/CashierTables.h"
#include "shell/Passwords.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <optional>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace brindle::shell {

namespace {

// Both suffixes are appended to the live file's full name in the same folder, so each step into
// place is a plain rename and moves no data.
const QString kCopyingSuffix = QStringLiteral(".copying");
const QString kReplacedSuffix = QStringLiteral(".replaced");
// 1 << 20 is 1048576 bytes. A larger block means fewer progress ticks, since copyOneFile ticks
// once per block written.
constexpr qint64 kBlockSize = 1 << 20;
const char* const kCompanionExtensions[] = {".cdx", ".fpt"};

// Reads errno as it stands, so it has to be called before any other call that may change it.
QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Cuts at the last dot: "Materials.DBF" gives "Materials", and a name without a dot comes back
// unchanged. Companion names are built by adding an extension to the result.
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

// A folder or a missing path does not count; the name has to lead to a regular file.
bool existsIn(const QString& folder, const QString& name)
{
    return QFileInfo(platform::Paths::findFile(folder, name)).isFile();
}

// Writes all of data to fd; false with errno set on failure.
bool writeAll(int fd, const char* data, qint64 length)
{
    // write() may take fewer bytes than asked, so the pointer and the remaining length advance by
    // what was taken until nothing is left. A length of 0 succeeds at once.
    while (length > 0) {
        const ssize_t n = ::write(fd, data, size_t(length));
        if (n < 0) {
            // A signal arrived before anything was written; the same bytes are tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        // Without this case a write that takes nothing would repeat forever. errno is set by hand
        // because the caller builds its message from it.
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
    // A ".copying" file left by an earlier run has to go first, since O_EXCL below refuses a name
    // that exists.
    const QByteArray targetPath = QFile::encodeName(target);
    ::unlink(targetPath.constData());
    // O_EXCL and O_NOFOLLOW make sure the bytes go into a file created here, not into an existing
    // one or through a link. The process umask still narrows the 0664.
    const int fd = ::open(targetPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0664);
    if (fd < 0)
        return QStringLiteral("it cannot be written (%1)").arg(errnoText());
    QCryptographicHash written(QCryptographicHash::Sha256);
    qint64 total = 0;
    QString failure;
    for (;;) {
        const QByteArray block = in.read(kBlockSize);
        // An empty block means either the end of the file or a read error, and atEnd() tells the
        // two apart. An empty source file passes through here at once and gives a valid empty
        // copy.
        if (block.isEmpty()) {
            if (!in.atEnd())
                failure = QStringLiteral("it cannot be read (%1)").arg(in.errorString());
            break;
        }
        if (!writeAll(fd, block.constData(), block.size())) {
            failure = QStringLiteral("it cannot be written (%1)").arg(errnoText());
            break;
        }
        // The digest is taken from the very bytes handed to write(), so the source is read just
        // once and the read-back is compared with what was read then.
        written.addData(block);
        total += block.size();
        if (tick)
            tick();
    }
    // Flushed before the journal can name this copy; otherwise a power cut could leave a journal
    // pointing at a file whose contents were not stored.
    if (failure.isEmpty() && ::fsync(fd) != 0)
        failure = QStringLiteral("it cannot be written (%1)").arg(errnoText());
    // close() stands first in the condition so that the descriptor is closed after a failure too,
    // while the earlier reason is kept. A failed close counts as a failed write.
    if (::close(fd) != 0 && failure.isEmpty())
        failure = QStringLiteral("it cannot be written (%1)").arg(errnoText());
    // The partial target stays on disk here; copyChecked lists it among the files it made and
    // removes it.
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

// Flushing a file does not make its directory entry durable, so renames and removals need the
// folder flushed as well. This is best effort: a failure is not reported.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// rename() replaces an existing target in one step, so a name being overwritten refers to the old
// file or the new one at every moment. errno is left set for the caller's message.
bool renamePath(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// exists() follows links and is false for a link whose target is gone. The second test catches
// that case, so a dangling link is moved aside like a file.
bool existsOrLink(const QString& path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// One file of a copy's journal: the file at the destination, whether a
// copy takes its place (or it is only removed), and whether it was there
// before the copy began.
struct JournalEntry {
    QString name;
    bool copied = false;
    bool hadLive = false;
};

QString journalPath(const QString& folder)
{
    return QDir(folder).filePath(kCopyJournalFile);
}

const QByteArray kCopyJournalMark = QByteArrayLiteral("BRCOPY01");

// Turns an exception from the journal writer into a message, so copyChecked can clean up its
// copies along its usual failure path. One entry looks like
// {"copied":true,"hadLive":true,"name":"Materials.DBF"}.
QString writeJournal(const QString& folder, const std::vector<JournalEntry>& entries)
{
    QJsonArray files;
    for (const JournalEntry& e : entries)
        files.append(QJsonObject{{"name", e.name}, {"copied", e.copied}, {"hadLive", e.hadLive}});
    try {
        data::writeJournalFile(journalPath(folder), kCopyJournalMark,
                               QJsonDocument(QJsonObject{{"files", files}}).toJson(QJsonDocument::Compact));
    } catch (const std::exception& e) {
        return kCopyJournalFile + QStringLiteral(": it cannot be written (%1)").arg(QString::fromUtf8(e.what()));
    }
    return {};
}

// The journal's entries; nullopt when the file cannot be read as one (the
// builds before wrote the JSON alone).
std::optional<std::vector<JournalEntry>> readJournal(const QString& folder)
{
    std::optional<QByteArray> bytes;
    try {
        bytes = data::readJournalFile(journalPath(folder), {kCopyJournalMark}, true);
    } catch (const std::exception&) {
    }
    // Reached with no bytes both when the reader threw and when it returned nothing; the callers
    // treat the two alike.
    if (!bytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    // A document that is not an object yields an empty object, whose "files" is no array, so that
    // case is refused here too.
    if (error.error != QJsonParseError::NoError || !doc.object().value("files").isArray())
        return std::nullopt;
    std::vector<JournalEntry> entries;
    for (const QJsonValue& v : doc.object().value("files").toArray()) {
        const QJsonObject o = v.toObject();
        // The names become paths that are renamed and unlinked, so one unusable name rejects the
        // whole journal instead of being skipped. A value that is not a string reads as empty and
        // is refused as well.
        const QString name = o.value("name").toString();
        // A bare file name of the folder, nothing else.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".")
            || name == QLatin1String(".."))
            return std::nullopt;
        entries.push_back({name, o.value("copied").toBool(), o.value("hadLive").toBool()});
    }
    return entries;
}

// Removing the journal is what commits a copy or its undoing: from then on finishCopy finds
// nothing to do in the folder.
void removeJournal(const QString& folder)
{
    data::removeJournalFile(journalPath(folder), true);
}

// Completes the copy a journal in folder names, or, when a copy it needs
// is gone, puts back every file it replaced.  The caller holds whatever
// keeps others out of the folder.
InterruptedCopy finishCopy(const QString& folder)
{
    InterruptedCopy out;
    if (!QFileInfo::exists(journalPath(folder)))
        return out;
    const std::optional<std::vector<JournalEntry>> entries = readJournal(folder);
    // With no list of files there is no telling which ones belong together, so nothing is touched
    // and the journal stays.
    if (!entries) {
        out.outcome = InterruptedCopy::Outcome::Failed;
        out.text = QStringLiteral("The journal %1 of a copy into %2 that stopped part way cannot be read; the "
                                  "copy is neither completed nor undone.")
                       .arg(kCopyJournalFile, folder);
        return out;
    }
    const QDir dir(folder);
    const auto live = [&](const JournalEntry& e) { return dir.filePath(e.name); };
    const auto copying = [&](const JournalEntry& e) { return live(e) + kCopyingSuffix; };
    const auto replaced = [&](const JournalEntry& e) { return live(e) + kReplacedSuffix; };
    // Forward when every copy is either in place (the file it replaced
    // still aside) or still waiting beside the file it replaces.
    const auto placed = [&](const JournalEntry& e) {
        return existsOrLink(live(e)) && (!e.hadLive || existsOrLink(replaced(e)));
    };
    // Take an entry with copied and hadLive both true. Before its renames the live and ".copying"
    // files exist, between them ".replaced" and ".copying", after them ".replaced" and live: each
    // state allows going forward. With ".copying" gone and no ".replaced" either, the new file was
    // lost before it was placed, and the whole set goes back. Removals need no copy and do not
    // block the way forward.
    const bool forward = std::all_of(entries->begin(), entries->end(), [&](const JournalEntry& e) {
        return !e.copied || QFileInfo::exists(copying(e)) || placed(e);
    });
    QString failure;
    // After the first failure every later move is skipped, which leaves the files in a state the
    // journal still describes, so a later call can try again.
    const auto move = [&](const QString& from, const QString& to) {
        if (failure.isEmpty() && !renamePath(from, to))
            failure = QStringLiteral("%1 cannot be renamed %2 (%3)").arg(from, fileNameOf(to), errnoText());
    };
    if (forward) {
        for (const JournalEntry& e : *entries) {
            // Without this skip, the new file already in place would be moved to ".replaced" over
            // the old one, destroying what an undo would need.
            if (e.copied && !QFileInfo::exists(copying(e)))
                continue;   // in place already
            // Here the live name still holds the old file, as its copy is waiting or the entry is
            // a removal. If the interruption came after this rename, the live name is empty and
            // the step is passed over.
            if (existsOrLink(live(e)))
                move(live(e), replaced(e));
            if (e.copied)
                move(copying(e), live(e));
        }
    } else {
        // Undoes in the reverse of the order in which copyChecked worked.
        for (auto it = entries->rbegin(); it != entries->rend(); ++it) {
            const JournalEntry& e = *it;
            // A file set aside is the original, and renaming it back overwrites a new file
            // standing in its place. With no file aside, the live one is removed just when the
            // journal says none was there before and the ".copying" file is gone, because it must
            // then be the copy itself. An entry with hadLive and nothing aside was not touched yet
            // and is left alone.
            if (existsOrLink(replaced(e))) {
                move(replaced(e), live(e));
            } else if (e.copied && !e.hadLive && !QFileInfo::exists(copying(e)) && existsOrLink(live(e))) {
                if (failure.isEmpty() && ::unlink(QFile::encodeName(live(e)).constData()) != 0)
                    failure = QStringLiteral("%1 cannot be removed (%2)").arg(live(e), errnoText());
            }
        }
    }
    // The journal is kept on this path, so the next start or the next copy into the folder tries
    // again.
    if (!failure.isEmpty()) {
        out.outcome = InterruptedCopy::Outcome::Failed;
        out.text = QStringLiteral("A copy into %1 stopped part way and cannot be %2: %3.")
                       .arg(folder, forward ? QStringLiteral("completed") : QStringLiteral("undone"), failure);
        return out;
    }
    // The renames must be durable before the journal goes; otherwise a power cut could lose some
    // of them with no record left to repeat them.
    syncFolder(folder);
    removeJournal(folder);
    // Clears what is left over: the old files after going forward, the unused copies after an
    // undo. An unlink of a name that does not exist simply fails and is ignored.
    for (const JournalEntry& e : *entries) {
        ::unlink(QFile::encodeName(replaced(e)).constData());
        ::unlink(QFile::encodeName(copying(e)).constData());
    }
    syncFolder(folder);
    out.outcome = forward ? InterruptedCopy::Outcome::Completed : InterruptedCopy::Outcome::Undone;
    out.text = forward ? QStringLiteral("A copy into %1 had stopped part way; it was completed (%2 files).")
                             .arg(folder)
                             .arg(entries->size())
                       : QStringLiteral("A copy into %1 had stopped part way and one of its copies is gone; the "
                                        "files it had replaced were put back.")
                             .arg(folder);
    return out;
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
        // The table's own file goes in first, and shopCopyEntries relies on that when it takes
        // files.first() for the destination name.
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

// Builds the list without touching a file. Destination names use the spelling already found there,
// because on a file system that tells letter case apart a different spelling would add a second
// file instead of replacing the first.
std::vector<CopyEntry> shopCopyEntries(const QString& sourceDir, const std::vector<ShopTable>& tables,
                                       const QString& destDir)
{
    std::vector<CopyEntry> entries;
    for (const ShopTable& t : tables) {
        const QString base = baseName(t.table);
        entries.push_back({platform::Paths::findFile(sourceDir, t.table), nameIn(destDir, t.files.first())});
        for (const char* ext : kCompanionExtensions) {
            const QString companion = base + QLatin1String(ext);
            // The inner nameIn gives the source's spelling and the outer one lets the
            // destination's win: "materials.CDX" copied over "Materials.cdx" keeps
            // "Materials.cdx", and with no such file there it stays "materials.CDX". When just the
            // destination has the companion, an entry with an empty source path asks for its
            // removal.
            if (existsIn(sourceDir, companion))
                entries.push_back({platform::Paths::findFile(sourceDir, companion),
                                   nameIn(destDir, nameIn(sourceDir, companion))});
            else if (existsIn(destDir, companion))
                entries.push_back({QString(), nameIn(destDir, companion)});
        }
    }
    // A source without the key produces no removal entry, so a key at the destination stays;
    // restoreShop adds entries of its own when the live key has to move.
    if (existsIn(sourceDir, kPasswordKeyFile))
        entries.push_back({platform::Paths::findFile(sourceDir, kPasswordKeyFile),
                           nameIn(destDir, nameIn(sourceDir, kPasswordKeyFile))});
    return entries;
}

// ------------------------------------------------------------ the copy

CopyReport copyChecked(const QString& destDir, const std::vector<CopyEntry>& entries,
                       const CopyProgress& progress, const AfterRename& afterRename)
{
    CopyReport report;
    if (!QFileInfo(destDir).isDir()) {
        report.refusal = QStringLiteral("The folder %1 does not exist.").arg(destDir);
        return report;
    }
    // This must come before any new ".copying" file is made: the earlier journal may still need
    // the ones lying there, and copyOneFile would delete them.
    const InterruptedCopy earlier = finishCopy(destDir);
    if (earlier.outcome == InterruptedCopy::Outcome::Failed) {
        report.refusal = earlier.text;
        return report;
    }
    if (earlier.outcome != InterruptedCopy::Outcome::None)
        qWarning("%s", qPrintable(earlier.text));
    const QDir dest(destDir);
    const int count = int(entries.size());

    // 1. Every file to its ".copying" name, checked.
    QStringList made;
    // The number shown counts every entry, removals included, though those report nothing. With a
    // removal second of three, the caller sees 1 of 3 and then 3 of 3.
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
        // Recorded before the result is looked at, so a partly written target is cleaned up too.
        made << target;
        if (failure.isEmpty())
            report.copied << e.destName;
        else
            report.failed << shown + QStringLiteral(": ") + failure;
    }
    // No live file has been touched yet, so deleting the temporary copies is a complete undo.
    if (!report.failed.isEmpty()) {
        for (const QString& m : made)
            QFile::remove(m);
        report.copied.clear();
        return report;
    }

    // 2. The journal, naming every file about to be replaced, once the
    //    copies' names are on the disk.
    std::vector<JournalEntry> journal;
    // A stale ".replaced" file has to go before the journal is written, because finishCopy takes
    // one as proof that this copy moved the live file aside and could put the wrong file back.
    // hadLive is noted here as well, while no rename has happened yet.
    for (const CopyEntry& e : entries) {
        const QString live = dest.filePath(e.destName);
        ::unlink(QFile::encodeName(live + kReplacedSuffix).constData());
        journal.push_back({e.destName, !e.sourcePath.isEmpty(), existsOrLink(live)});
    }
    syncFolder(destDir);
    QString failure = writeJournal(destDir, journal);
    if (!failure.isEmpty()) {
        for (const QString& m : made)
            QFile::remove(m);
        report.copied.clear();
        report.failed << failure;
        return report;
    }

    // 3. Into place, each live file moved aside first.
    struct Done {
        QString live;
        bool movedAside = false;
        bool placed = false;
    };
    std::vector<Done> done;
    const auto renamed = [&] {
        if (afterRename)
            afterRename();
    };
    for (const CopyEntry& e : entries) {
        Done d{dest.filePath(e.destName)};
        if (existsOrLink(d.live)) {
            // Breaking off without adding d to the list is right here: nothing has changed for
            // this entry, so there is nothing to reverse.
            if (!renamePath(d.live, d.live + kReplacedSuffix)) {
                failure = e.destName + QStringLiteral(": it cannot be replaced (%1)").arg(errnoText());
                break;
            }
            d.movedAside = true;
            renamed();
        }
        if (!e.sourcePath.isEmpty()) {
            // Here the live file may already be aside, so d is added before leaving; otherwise the
            // rollback would miss it and the name would stay empty.
            if (!renamePath(d.live + kCopyingSuffix, d.live)) {
                failure = e.destName + QStringLiteral(": it cannot be put in place (%1)").arg(errnoText());
                done.push_back(d);
                break;
            }
            d.placed = true;
            renamed();
        }
        done.push_back(d);
    }
    if (!failure.isEmpty()) {
        // Put back what was there.
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            // The new file is unlinked first, which matters where nothing was there before. For a
            // removal, placed is false and just the rename back applies.
            if (it->placed)
                ::unlink(QFile::encodeName(it->live).constData());
            if (it->movedAside)
                renamePath(it->live + kReplacedSuffix, it->live);
        }
        // Copies already renamed into place no longer exist under these names, and removing them
        // does nothing.
        for (const QString& m : made)
            QFile::remove(m);
        syncFolder(destDir);
        removeJournal(destDir);
        report.copied.clear();
        report.failed << failure;
        return report;
    }
    // 4. Done once the journal is gone; then the old files go.
    syncFolder(destDir);
    // The old files may go only after the journal. If a ".replaced" file vanished while the
    // journal still stood, finishCopy would see hadLive with nothing aside, take the finished copy
    // for a lost one and start undoing it.
    removeJournal(destDir);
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
        // The guards are released by hand because their own destructors run after this body, when
        // the descriptor they refer to is already closed.
        open.release();
        rows.release();
        if (fd >= 0)
            ::close(fd);
    }
};

// Constructor and destructor are defined here rather than in the header because destroying the
// vector of unique_ptr needs the complete Held type.
TableLocks::TableLocks() = default;

TableLocks::~TableLocks()
{
    release();
}

void TableLocks::release()
{
    held_.clear();
}

// Locks the tables one after another and gives up at the first that cannot be had. waitMs is
// passed afresh for each table's row lock, so the total wait can exceed it when several tables are
// busy. Exclusive mode does not use it.
QString TableLocks::acquire(const QStringList& tableFiles, Mode mode, int waitMs)
{
    using namespace data::dbf;
    // Drops an earlier set first, so a second call replaces the locks held instead of adding to
    // them.
    release();
    for (const QString& path : tableFiles) {
        const QString table = baseName(fileNameOf(path));
        auto h = std::make_unique<Held>();
        h->fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        if (h->fd < 0) {
            // The text is taken before release(), whose close calls could overwrite errno.
            const QString reason = errnoText();
            release();
            return QStringLiteral("The table %1 cannot be opened: %2.").arg(table, reason);
        }
        if (mode == Mode::Exclusive) {
            // A write lock on the one byte at kOpenLockOffset conflicts with the read lock that
            // the other mode takes on it, so a single holder of the read lock is enough to refuse.
            // On refusal release() frees the earlier tables, and h closes its own descriptor as it
            // goes out of scope.
            if (!tryLock(h->fd, LockKind::Write, kOpenLockOffset, 1)) {
                release();
                return QStringLiteral("The table %1 is open on another lane.  Close Brindle Cash Register on "
                                      "every other lane and try again.")
                    .arg(table);
            }
            h->open = LockGuard(h->fd, kOpenLockOffset, 1);
        } else {
            // A read lock can be shared, so lanes that merely have the table open do not stop a
            // save; a holder of the write lock does.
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
    // canonicalFilePath() is empty for a path that does not exist. The comparison then falls back
    // to the cleaned text, where "/shop/x/../data" equals "/shop/data" but links are not followed.
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (ca.isEmpty() || cb.isEmpty())
        return QDir::cleanPath(a) == QDir::cleanPath(b);
    return ca == cb;
}

namespace {

QStringList tableFilePaths(const QString& folder, const std::vector<ShopTable>& tables)
{
    // A table the restore brings in anew has no live file to open, so it is left out; otherwise
    // acquire() would refuse for a missing file.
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
    // Also catches a link to the data folder, where each table would otherwise be copied onto
    // itself.
    if (sameFolder(dataDir, destDir)) {
        report.refusal = QStringLiteral("Cannot archive to same folder as database. Please change folder.");
        return report;
    }
    const std::vector<ShopTable> tables = shopTables(dataDir);
    if (tables.empty()) {
        report.refusal = QStringLiteral("The data folder %1 holds no tables.").arg(dataDir);
        return report;
    }
    // No sale half stored, then no row half changed.
    data::FolderLock folder;
    // acquire() returns the reason for a refusal, and an empty text means the lock is held. The
    // folder lock is taken before the table locks here, in restoreShop and in
    // completeInterruptedRestore; keep that order the same in all three.
    report.refusal = folder.acquire(dataDir, data::FolderLock::Mode::Exclusive, lockWaitMs);
    if (!report.refusal.isEmpty())
        return report;
    // Declared after the folder lock, so on return the tables are released first. Both locks last
    // until copyChecked has finished, including its clean-up.
    TableLocks locks;
    report.refusal = locks.acquire(tableFilePaths(dataDir, tables), TableLocks::Mode::NoWriters, lockWaitMs);
    if (!report.refusal.isEmpty())
        return report;
    return copyChecked(destDir, shopCopyEntries(dataDir, tables, destDir), progress);
}

namespace {

// The saved copy holds a password key but not the password table it made,
// while the data folder has passwords: the copy's key put in place would
// check none of the live passwords (every cashier refused, the live key
// gone), so the live key stays.
bool copyKeyWithoutItsTable(const QString& sourceDir, const QString& dataDir)
{
    return existsIn(sourceDir, kPasswordKeyFile) && !existsIn(sourceDir, kPasswordTable)
        && existsIn(dataDir, kPasswordTable);
}

// Why the saved copy's password key, about to be put in place, cannot
// be: it cannot be read or is damaged, so neither the copy's passwords nor
// the live ones would log on under it.  Empty when it is sound or stays
// where it is.
QString copyKeyFault(const QString& sourceDir, const QString& dataDir)
{
    if (!existsIn(sourceDir, kPasswordKeyFile) || copyKeyWithoutItsTable(sourceDir, dataDir))
        return {};
    // The key itself is not used; the call is made for the exception it throws when the file is no
    // good. This runs before any lock is taken or file written.
    try {
        readPasswordKey(platform::Paths::findFile(sourceDir, kPasswordKeyFile));
    } catch (const data::DataError& e) {
        return QStringLiteral("The saved copy in %1 cannot be restored: %2  No password would log on under it, "
                              "so nothing was changed.  Choose another copy.")
            .arg(sourceDir, QString::fromStdString(e.what()));
    }
    return {};
}

} // namespace

QString liveKeySetAsideNote(const RestorePlan& plan)
{
    return QStringLiteral("%1: not in the saved copy, and none of the copy's passwords is stored as this data "
                          "stores it; set aside as %2.  The first logon whose password it checks puts it back; "
                          "if none does, user 100 logs on with the AdminPassword setting of brindle.ini and "
                          "sets the other passwords again")
        .arg(kPasswordKeyFile, plan.liveKeySetAsideAs);
}

// Compares the two folders and changes nothing in either. restoreShop trusts the flags gathered
// here, so the plan has to be made for the same pair of folders it is later used with.
RestorePlan planRestore(const QString& sourceDir, const QString& dataDir)
{
    RestorePlan plan;
    plan.tables = shopTables(sourceDir);
    const std::vector<ShopTable> live = shopTables(dataDir);
    for (const ShopTable& t : live) {
        // Matched by the catalogued name, so a different spelling on disk does not make a table
        // look missing.
        const bool inSource = std::any_of(plan.tables.begin(), plan.tables.end(),
                                          [&](const ShopTable& s) { return s.table == t.table; });
        if (inSource)
            continue;
        if (t.optional)
            plan.passedOver << t.files.first() + QStringLiteral(": not in the saved copy; left as it is");
        else
            plan.missing << t.table;
    }
    if (existsIn(dataDir, kPasswordKeyFile) && !existsIn(sourceDir, kPasswordKeyFile)) {
        plan.missing << kPasswordKeyFile;
        try {
            // If this throws, the flag stays false and the live key stays where it is. If the
            // naming below throws, the flag is true but the name is empty, which is why
            // restoreShop tests both.
            plan.setsAsideLiveKey = !passwordsShareKey(sourceDir, dataDir);
            if (plan.setsAsideLiveKey)
                plan.liveKeySetAsideAs = setAsidePasswordKeyName(dataDir, platform::appClock().now());
        } catch (const data::DataError&) {
            // a password table that cannot be read: the copy's own check
            // of its files says so
        }
    }
    if (copyKeyWithoutItsTable(sourceDir, dataDir))
        plan.passedOver << QStringLiteral("%1: the saved copy has no password table (%2) for it to check, so it is "
                                          "not put under this data's passwords; the live key is kept")
                               .arg(kPasswordKeyFile, kPasswordTable);
    plan.hasCompany = existsIn(sourceDir, QStringLiteral("JXCntrl.DBF"));
    // A journal is still present in a folder whose copy did not get to its end, so its tables may
    // come from two different saves.
    plan.unfinished = QFileInfo::exists(journalPath(sourceDir));
    return plan;
}

// Runs the checks that need no lock first, then locks, then copies. plan.missing does not lead to
// a refusal here, and live tables the source lacks are left alone; a caller that wants to stop or
// ask because of them has to do so beforehand.
CopyReport restoreShop(const QString& sourceDir, const QString& dataDir, const RestorePlan& plan,
                       const CopyProgress& progress, const AfterRename& afterRename)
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
    if (plan.unfinished) {
        report.refusal = QStringLiteral("The saved copy in %1 was not finished (the save stopped part way), so it "
                                        "cannot be restored.  Choose another copy.")
                             .arg(sourceDir);
        return report;
    }
    report.refusal = copyKeyFault(sourceDir, dataDir);
    if (!report.refusal.isEmpty())
        return report;
    data::FolderLock folder;
    // A wait of 0: a restore refuses at once when the folder is busy, where a save waits.
    report.refusal = folder.acquire(dataDir, data::FolderLock::Mode::Exclusive, 0);
    if (!report.refusal.isEmpty())
        return report;
    TableLocks locks;
    report.refusal = locks.acquire(tableFilePaths(dataDir, plan.tables), TableLocks::Mode::Exclusive, 0);
    if (!report.refusal.isEmpty())
        return report;
    std::vector<CopyEntry> entries = shopCopyEntries(sourceDir, plan.tables, dataDir);
    // The comparison below ignores letter case because destName carries the spelling found in the
    // data folder.
    if (copyKeyWithoutItsTable(sourceDir, dataDir))
        std::erase_if(entries, [&](const CopyEntry& e) {
            return e.destName.compare(kPasswordKeyFile, Qt::CaseInsensitive) == 0;
        });
    // The plan may be older than the files, so both key files are looked up again now that the
    // locks are held. With the key already gone from the data folder there is nothing to set
    // aside.
    const bool setAside = plan.setsAsideLiveKey && !plan.liveKeySetAsideAs.isEmpty() &&
                          !existsIn(sourceDir, kPasswordKeyFile) && existsIn(dataDir, kPasswordKeyFile);
    if (setAside) {
        // Copied to its set-aside name before it leaves its place, in the
        // same journalled copy: a cut-short restore never loses it.
        entries.push_back({platform::Paths::findFile(dataDir, kPasswordKeyFile), plan.liveKeySetAsideAs});
        entries.push_back({QString(), nameIn(dataDir, kPasswordKeyFile)});
    }
    // This overwrites the whole report, so passedOver has to be filled in afterwards.
    report = copyChecked(dataDir, entries, progress, afterRename);
    if (setAside && report.ok())
        qWarning("Restore from %s: the password key %s was set aside as %s in %s, since none of the restored "
                 "passwords is stored as before.",
                 qPrintable(sourceDir), qPrintable(kPasswordKeyFile), qPrintable(plan.liveKeySetAsideAs),
                 qPrintable(dataDir));
    report.passedOver = plan.passedOver;
    return report;
}

InterruptedCopy completeInterruptedRestore(const QString& dataDir)
{
    // A quick look without a lock, so a normal start does not wait. finishCopy looks again under
    // the locks and returns None if another lane has finished the copy in the meantime.
    if (!QFileInfo::exists(journalPath(dataDir)))
        return {};
    InterruptedCopy out;
    // Set in advance, so that a refusal from either lock below is reported as Failed with its
    // text; finishCopy replaces the whole result once the locks are held.
    out.outcome = InterruptedCopy::Outcome::Failed;
    data::FolderLock folder;
    out.text = folder.acquire(dataDir, data::FolderLock::Mode::Exclusive, kSaveLockWaitMs);
    if (out.text.isEmpty()) {
        // Every table the restore may still replace, as the restore held them.
        QStringList tables;
        // An unreadable journal leaves the list empty, and finishCopy then reports the failure
        // itself.
        if (const auto entries = readJournal(dataDir)) {
            for (const JournalEntry& e : *entries) {
                // A table caught between its two renames has no file under its live name, and
                // asking for its lock would end in a refusal that blocks the recovery.
                const QString path = QDir(dataDir).filePath(e.name);
                if (e.name.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive) && QFileInfo::exists(path))
                    tables << path;
            }
        }
        TableLocks locks;
        out.text = locks.acquire(tables, TableLocks::Mode::Exclusive, 0);
        if (out.text.isEmpty())
            out = finishCopy(dataDir);
    }
    if (out.outcome == InterruptedCopy::Outcome::Failed)
        qWarning("A restore into %s stopped part way and could not be finished yet: %s", qPrintable(dataDir),
                 qPrintable(out.text));
    else if (out.outcome != InterruptedCopy::Outcome::None)
        qWarning("%s", qPrintable(out.text));
    return out;
}

} // namespace brindle::shell
