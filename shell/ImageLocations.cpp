#include "shell/ImageLocations.h"

#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace brindle::shell {

namespace {

const QString kLogoKey = QStringLiteral("Logo");
const QString kReceiptLogoKey = QStringLiteral("Logoss");
const QString kPictureKey = QStringLiteral("ImageLoc");
const QString kWindowsImagesFolder = QStringLiteral("C:\\VRD\\DATABASE\\IMAGES\\");

} // namespace

ImageLocations::ImageLocations(QString dataDir) : dataDir_(std::move(dataDir)) {}

QString ImageLocations::imagesFolder() const
{
    return platform::Paths::findFile(dataDir_, QStringLiteral("images"));
}

bool ImageLocations::ensureImagesFolder() const
{
    return QDir().mkpath(imagesFolder());
}

QString ImageLocations::iniPath() const
{
    return platform::Paths::findFile(imagesFolder(), QStringLiteral("Imageloc.ini"));
}

QString ImageLocations::companyLogoFile() const
{
    return platform::Paths::findFile(imagesFolder(), QStringLiteral("logo.bmp"));
}

QString ImageLocations::receiptLogoFile() const
{
    return platform::Paths::findFile(imagesFolder(), QStringLiteral("logoss.bmp"));
}

QString ImageLocations::companyLogo(const QString& coyCode) const
{
    return platform::IniFile(iniPath()).readString(coyCode, kLogoKey);
}

bool ImageLocations::setCompanyLogo(const QString& coyCode, const QString& path) const
{
    return ensureImagesFolder() && platform::IniFile(iniPath()).writeString(coyCode, kLogoKey, path);
}

// The profile file has no key removal: an emptied key reads as not set,
// which is all any reader asks.
bool ImageLocations::clearCompanyLogo(const QString& coyCode) const
{
    return ensureImagesFolder() && platform::IniFile(iniPath()).writeString(coyCode, kLogoKey, QString());
}

QString ImageLocations::receiptLogo(const QString& coyCode) const
{
    return platform::IniFile(iniPath()).readString(coyCode, kReceiptLogoKey);
}

bool ImageLocations::setReceiptLogo(const QString& coyCode, const QString& path) const
{
    return ensureImagesFolder() && platform::IniFile(iniPath()).writeString(coyCode, kReceiptLogoKey, path);
}

bool ImageLocations::clearReceiptLogo(const QString& coyCode) const
{
    return ensureImagesFolder()
        && platform::IniFile(iniPath()).writeString(coyCode, kReceiptLogoKey, QString());
}

QString ImageLocations::pictureFor(const QString& rowKey) const
{
    return platform::IniFile(iniPath()).readString(rowKey, kPictureKey);
}

bool ImageLocations::isCompanyLogoFile(const QString& chosenPath) const
{
    return isImagesFile(chosenPath, QStringLiteral("logo.bmp"));
}

bool ImageLocations::isReceiptLogoFile(const QString& chosenPath) const
{
    return isImagesFile(chosenPath, QStringLiteral("logoss.bmp"));
}

bool ImageLocations::isImagesFile(const QString& chosenPath, const QString& fileName) const
{
    const QString chosen = chosenPath.trimmed();
    if (chosen.compare(kWindowsImagesFolder + fileName, Qt::CaseInsensitive) == 0)
        return true;
    const QFileInfo file(localPicturePath(chosen));
    if (file.fileName().compare(fileName, Qt::CaseInsensitive) != 0)
        return false;
    // The same folder on disk, however it was reached (links, "..").
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return !folder.isEmpty() && folder == QFileInfo(imagesFolder()).canonicalFilePath();
}

QString localPicturePath(const QString& storedPath)
{
    const QString path = storedPath.trimmed();
    if (path.isEmpty())
        return {};
    return platform::paths().mapWindowsPath(path);
}

QImage loadPicture(const QString& storedPath)
{
    const QString path = localPicturePath(storedPath);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

bool isPictureFileName(const QString& fileName)
{
    static const char* const kExtensions[] = {".jpg", ".jpeg", ".bmp", ".png"};
    for (const char* ext : kExtensions)
        if (fileName.endsWith(QLatin1String(ext), Qt::CaseInsensitive))
            return true;
    return false;
}

QString fileNamePart(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

} // namespace brindle::shell
