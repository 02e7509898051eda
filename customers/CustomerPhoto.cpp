/*
 * Finds the picture path of one customer and brings picked pictures into the images folder.
 * setUp() takes the stored path or a fallback, load() replaces it and clear() empties it; each
 * leaves its result in sImageLoc. bImageAlloc goes up when that result may differ from the
 * customer record, and storing it is left to the caller.
 */
#include "customers/CustomerPhoto.h"

#include "customers/CustomerTables.h"
#include "shell/ImageLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace brindle::customers {

CustomerPhoto::CustomerPhoto(QString dataDir, QString clientCoy) : dataDir_(std::move(dataDir)), key_(std::move(clientCoy)) {}

QString CustomerPhoto::imagesFolder() const
{
    return shell::ImageLocations(dataDir_).imagesFolder();
}

QString missingPictureMessage(const QString& path)
{
    return QStringLiteral("Could not find the picture  ") + path + QStringLiteral(". You need to reload!");
}

void CustomerPhoto::setUp()
{
    sImageLoc.clear();
    if (const auto c = readCustomer(dataDir_, key_); c && !c->header.photoLoc.isEmpty())
        sImageLoc = c->header.photoLoc;
    const shell::ImageLocations images(dataDir_);
    images.ensureImagesFolder();
    if (sImageLoc.isEmpty()) {
        const QString fallback = images.pictureFor(key_);
        if (!fallback.isEmpty()) {
            sImageLoc = fallback;
            bImageAlloc = true;
        }
    }
}

namespace {

// Sizes are compared before anything is read, so pictures of different length cost no reading. A
// file that cannot be opened counts as different, which sends load() on to the next name.
bool sameContents(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    return fa.readAll() == fb.readAll();
}

// The suffix is what follows the last dot, and one more character is cut for the dot itself:
// "a.b.png" with 2 gives "a.b-2.png", "smith" with 1 gives "smith-1".
QString numbered(const QFileInfo& name, int n)
{
    const QString suffix = name.suffix();
    const QString base = suffix.isEmpty() ? name.fileName() : name.fileName().chopped(suffix.size() + 1);
    return suffix.isEmpty() ? QStringLiteral("%1-%2").arg(base).arg(n) : QStringLiteral("%1-%2.%3").arg(base).arg(n).arg(suffix);
}

} // namespace

bool CustomerPhoto::load(const QString& pickedPath)
{
    error.clear();
    const QString source = shell::localPicturePath(pickedPath);
    const QFileInfo src(source);
    const QString folder = imagesFolder();
    if (!src.isFile()) {
        error = QStringLiteral("The picture %1 could not be read.").arg(pickedPath);
        return false;
    }
    // Canonical paths resolve symbolic links, so the folder is recognised however the picker
    // reached it.
    if (QFileInfo(src.absolutePath()).canonicalFilePath() == QFileInfo(folder).canonicalFilePath()) {
        sImageLoc = pickedPath;
        bImageAlloc = true;
        return true;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("The picture %1 could not be read: %2").arg(pickedPath, in.errorString());
        return false;
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFile::NoError) {
        error = QStringLiteral("The picture %1 could not be read: %2").arg(pickedPath, in.errorString());
        return false;
    }
    // A hard link cannot cross file systems, so the temporary file must be in the target folder.
    // It is removed when temp goes out of scope; a name linked to it keeps the data.
    QTemporaryFile temp(QDir(folder).filePath(QStringLiteral(".photo-XXXXXX")));
    // flush() empties Qt's buffer and fsync() waits for the disk, so no picture name appears
    // before its bytes are written.
    if (!temp.open() || temp.write(bytes) != bytes.size() || !temp.flush() || ::fsync(temp.handle()) != 0) {
        error = QStringLiteral("The picture could not be copied to %1: %2").arg(folder, temp.errorString());
        return false;
    }
    for (int n = 0; n < 1000; ++n) {
        const QString dest = QDir(folder).filePath(n == 0 ? src.fileName() : numbered(src, n));
        if (QFileInfo::exists(dest)) {
            if (sameContents(dest, source)) {   // this very picture was loaded before
                sImageLoc = dest;
                bImageAlloc = true;
                return true;
            }
            continue;
        }
        if (::link(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(dest).constData()) == 0) {
            sImageLoc = dest;
            bImageAlloc = true;
            return true;
        }
        // EEXIST means the name was taken after the exists() test, so the loop tries the next
        // number; another error ends the load.
        if (errno != EEXIST) {
            error = QStringLiteral("The picture could not be copied to %1: %2").arg(dest, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    error = QStringLiteral("The picture could not be copied to %1: every name is taken.").arg(folder);
    return false;
}

void CustomerPhoto::clear()
{
    bImageAlloc = true;
    sImageLoc.clear();
}

} // namespace brindle::customers
