#include "shell/AutoBackup.h"

#include "data/DataError.h"
#include "platform/FolderEntry.h"
#include "platform/Paths.h"
#include "shell/DriveFolders.h"
#include "shell/Settings.h"
#include "shell/SystemSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace brindle::shell {

QString AutoBackup::datedFolderName(const QDate& day)
{
    return kBackupFolderPrefix + day.toString(QStringLiteral("yyyy-MM-dd"));
}

AutoBackup::Plan AutoBackup::readPlan()
{
    Plan plan;
    std::optional<PosSettings> s;
    try {
        s = readFirstSettingsRow(paths_.dataDir());
    } catch (const data::DataError&) {
    }
    if (!s || s->buAuto != 1 || s->buDrive.trimmed().isEmpty())
        return plan;
    plan.start = QTime::fromString(s->buTime.trimmed(), QStringLiteral("HH:mm:ss"));
    if (!plan.start.isValid())
        plan.start = QTime::fromString(s->buTime.trimmed(), QStringLiteral("H:mm"));
    plan.folder = paths_.mapWindowsPath(DriveFolders::locationText(s->buDrive.trimmed()));
    plan.on = plan.start.isValid();
    return plan;
}

AutoBackup::Outcome AutoBackup::tick(const QDateTime& now)
{
    const Plan plan = readPlan();
    if (!plan.on)
        return Outcome::Off;
    if (now.time() < plan.start)
        return Outcome::NotDue;
    if (QFileInfo(QDir(plan.folder).filePath(datedFolderName(now.date()))).isDir())
        return Outcome::DoneToday;
    return save(plan, now);
}

AutoBackup::Outcome AutoBackup::saveNow(const QDateTime& now)
{
    const Plan plan = readPlan();
    if (plan.folder.isEmpty())
        return Outcome::Off;
    return save(plan, now);
}

bool AutoBackup::renameFolder(const QString& from, const QString& to)
{
    return QDir().rename(from, to);
}

QString AutoBackup::replaceCopy(const QString& working, const QString& finished)
{
    // The day's earlier copy is moved aside, not deleted, until the new one
    // carries the dated name: whatever fails on the way, the day keeps a
    // whole copy under that name.
    const QString aside = finished + QStringLiteral(".old");
    const bool hadCopy = QFileInfo(finished).isDir();
    platform::removeEntry(aside);
    if (hadCopy && !renameFolder(finished, aside))
        return QStringLiteral("the folder %1 cannot be named %2").arg(finished, aside);
    if (!renameFolder(working, finished)) {
        if (hadCopy && !renameFolder(aside, finished))
            return QStringLiteral("the folder %1 cannot be named %2, and the earlier copy is left as %3")
                .arg(working, finished, aside);
        return QStringLiteral("the folder %1 cannot be named %2").arg(working, finished);
    }
    if (hadCopy)
        platform::removeEntry(aside);
    return {};
}

AutoBackup::Outcome AutoBackup::save(const Plan& plan, const QDateTime& now)
{
    const QString finished = QDir(plan.folder).filePath(datedFolderName(now.date()));
    // A save stopped between moving the day's copy aside and naming the new
    // one left the copy aside: it takes its name back first.
    const QString aside = finished + QStringLiteral(".old");
    if (!QFileInfo(finished).exists() && QFileInfo(aside).isDir() && !QFileInfo(aside).isSymLink())
        renameFolder(aside, finished);
    // The copy is made in a working folder that takes the dated name only
    // when complete, so a dated folder always holds a whole save.
    const QString working = finished + QStringLiteral(".saving");
    platform::removeEntry(working);
    QString failure;
    if (!QFileInfo(plan.folder).isDir())
        failure = QStringLiteral("the backup folder %1 does not exist").arg(plan.folder);
    else if (!QDir().mkpath(working))
        failure = QStringLiteral("the folder %1 cannot be made").arg(working);
    CopyReport report;
    if (failure.isEmpty()) {
        report = saveShop(paths_.dataDir(), working);
        if (!report.refusal.isEmpty())
            failure = report.refusal;
        else if (!report.failed.isEmpty())
            failure = report.failed.join(QStringLiteral("; "));
    }
    if (failure.isEmpty())
        failure = replaceCopy(working, finished);
    if (!failure.isEmpty()) {
        platform::removeEntry(working);
        // A failure that repeats every minute is logged once.
        if (failure != lastFailure_)
            log(now, QStringLiteral("Save failed: ") + failure);
        lastFailure_ = failure;
        return Outcome::Failed;
    }
    lastFailure_.clear();
    log(now, QStringLiteral("Saved %1 files to %2").arg(report.copied.size()).arg(finished));
    removeOldCopies(plan.folder, now);
    return Outcome::Saved;
}

void AutoBackup::removeOldCopies(const QString& folder, const QDateTime& now)
{
    QStringList copies;
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (name.startsWith(kBackupFolderPrefix)
            && QDate::fromString(name.mid(kBackupFolderPrefix.size()), QStringLiteral("yyyy-MM-dd")).isValid())
            copies << name;
    }
    // The names sort by date.
    while (copies.size() > kKeptCopies) {
        const QString oldest = copies.takeFirst();
        const QString path = QDir(folder).filePath(oldest);
        // A link in the backup folder goes as a link: what it points at is
        // no copy of this backup's and is left alone.
        const bool link = QFileInfo(path).isSymLink();
        if (platform::removeEntry(path))
            log(now, link ? QStringLiteral("Removed the link %1 (what it points at is left as it was)").arg(oldest)
                          : QStringLiteral("Removed the old copy ") + oldest);
        else
            log(now, QStringLiteral("The old copy %1 could not be removed").arg(oldest));
    }
}

void AutoBackup::log(const QDateTime& now, const QString& text)
{
    lastLine_ = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(' ') + text;
    QFile file(paths_.programFile(kBackupLogFile));
    if (file.open(QIODevice::Append | QIODevice::Text))
        QTextStream(&file) << lastLine_ << '\n';
}

} // namespace brindle::shell
