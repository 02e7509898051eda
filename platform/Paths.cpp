#include "platform/Paths.h"

#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

#include <dirent.h>

namespace brindle::platform {

namespace {

QString expandHome(const QString& path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

QString optionValue(const QStringList& arguments, const QString& option)
{
    const QString withEquals = option + QLatin1Char('=');
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == option && i + 1 < arguments.size())
            return arguments[i + 1];
        if (arguments[i].startsWith(withEquals))
            return arguments[i].mid(withEquals.size());
    }
    return {};
}

// The entry of folder whose name equals part without regard to case; part
// itself when none does.  Of several that match, the first by name.  The
// folder is read in one pass by name only, into a buffer of its own,
// nothing listed, sorted or allocated for a name that cannot match: a lane
// asks every poll tick after files of a terminal's exchange folder that
// are mostly not there.
QString onDisk(const QString& folder, const QString& part)
{
    if (part.isEmpty() || QFileInfo::exists(folder + QLatin1Char('/') + part))
        return part;
    // A poll asks for a file that is not there yet many times a second.
    const QString found = Paths::entryInAnyCase(folder, part);
    return found.isNull() ? part : found;
}

} // namespace

Paths::Paths(QString programDir, QString dataDir)
    : programDir_(QDir::cleanPath(std::move(programDir)))
    , dataDir_(QDir::cleanPath(std::move(dataDir)))
{
}

Paths Paths::resolve(const QStringList& arguments)
{
    QString program = optionValue(arguments, QStringLiteral("--program-dir"));
    if (program.isEmpty())
        program = qEnvironmentVariable("BRINDLE_PROGRAM_DIR");
    if (program.isEmpty())
        program = QDir::homePath() + QStringLiteral("/.config/brindle");
    program = QDir(expandHome(program)).absolutePath();

    const IniFile config(findFile(program, QStringLiteral("brindle.ini")));
    QString data = expandHome(config.readString(QStringLiteral("YWQ"), QStringLiteral("Path")));
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share/brindle/data");
    data = QDir(program).absoluteFilePath(data);
    return Paths(program, data);
}

QString Paths::findFile(const QString& folder, const QString& name)
{
    QString path = folder;
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        path += QLatin1Char('/') + onDisk(path, part);
    return path;
}

QString Paths::entryInAnyCase(const QString& folder, const QString& name, bool filesOnly)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return {};
    const QByteArray wanted = QFile::encodeName(name);
    const auto ascii = [](const char* s) {
        for (; *s; ++s)
            if (static_cast<unsigned char>(*s) >= 0x80)
                return false;
        return true;
    };
    const bool wantedAscii = ascii(wanted.constData());
    QString found;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        // Two names of plain ASCII are the same only if they are byte for
        // byte without regard to case: most names are passed unread.
        if (wantedAscii && ascii(e->d_name) && qstricmp(e->d_name, wanted.constData()) != 0)
            continue;
        const QString entry = QFile::decodeName(e->d_name);
        if (entry.compare(name, Qt::CaseInsensitive) != 0 || (!found.isNull() && entry >= found))
            continue;
        if (filesOnly && e->d_type != DT_REG
            && (e->d_type == DT_DIR || !QFileInfo(folder + QLatin1Char('/') + entry).isFile()))
            continue;
        found = entry;
    }
    ::closedir(dir);
    return found;
}

QString Paths::mapWindowsPath(const QString& path) const
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool hasDrive = p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter() && p[0].unicode() < 128;
    const bool rootedOnC = !hasDrive && path.startsWith(QLatin1Char('\\')) && !path.startsWith(QLatin1String("\\\\"));
    if (!hasDrive && !rootedOnC)
        return p;

    const QChar drive = hasDrive ? p[0].toLower() : QLatin1Char('c');
    // The parts below the drive's root; ".." cannot climb above it.
    QStringList parts;
    for (const QString& part : (hasDrive ? p.mid(2) : p).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (part != QLatin1String("."))
            parts.append(part);
    }
    QString rest = QLatin1Char('/') + parts.join(QLatin1Char('/'));
    QString root;
    const auto under = [&](QLatin1String folder) {
        return rest.compare(folder, Qt::CaseInsensitive) == 0
            || (rest.startsWith(folder, Qt::CaseInsensitive) && rest.size() > folder.size()
                && rest[folder.size()] == QLatin1Char('/'));
    };
    if (drive == QLatin1Char('c') && under(QLatin1String("/VRD/Database"))) {
        root = dataDir_;
        rest = rest.mid(13);
    } else if (drive == QLatin1Char('c') && under(QLatin1String("/VRD"))) {
        root = programDir_;
        rest = rest.mid(4);
    } else {
        root = findFile(programDir_, QStringLiteral("drives/") + drive);
    }
    return findFile(root, rest);
}

namespace {
Paths* g_paths = nullptr;
}

Paths& paths()
{
    if (g_paths)
        return *g_paths;
    static Paths real = Paths::resolve(QCoreApplication::arguments());
    return real;
}

void setPaths(Paths* replacement)
{
    g_paths = replacement;
}

} // namespace brindle::platform
