/*
 * Turns a stored picture path into an image for a form to show. FormActivate and LoadClick both go
 * through load, which picks the expected kind from the extension and then checks it against the
 * file's content. They differ in what a failure leaves behind: FormActivate has already emptied
 * the picture, while LoadClick keeps the one shown and its sDataPath.
 */
#include "stock/ItemPicture.h"

#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace brindle::stock {

namespace {

const QString kPictureIni = QStringLiteral("Imageloc.ini");

} // namespace

PictureKind pictureKindOf(const QString& path)
{
    static const char* const kJpegOrBitmap[] = {".JPG", ".jpg", ".BMP", ".bmp", ".JPEG", ".jpeg"};
    static const char* const kPng[] = {".png", ".PNG"};
    for (const char* ext : kJpegOrBitmap)
        if (path.endsWith(QLatin1String(ext)))
            return PictureKind::JpegOrBitmap;
    for (const char* ext : kPng)
        if (path.endsWith(QLatin1String(ext)))
            return PictureKind::Png;
    return PictureKind::None;
}

QString localPictureFile(const QString& storedPath)
{
    const QString mapped = platform::paths().mapWindowsPath(storedPath.trimmed());
    // An empty path, an existing file and a relative path come back as they are. Only an absolute
    // path with no file behind it is searched from the root, and mid(1) drops its leading slash to
    // make it relative to "/".
    if (mapped.isEmpty() || QFileInfo(mapped).isFile() || !QDir::isAbsolutePath(mapped))
        return mapped;
    // Every part of the path matched without regard to letter case.
    return platform::Paths::findFile(QStringLiteral("/"), mapped.mid(1));
}

QString PictureText::notFound(const QString& path)
{
    return QStringLiteral("Could not find picture  ") + path + QStringLiteral(". You need to reload!");
}

QString PictureText::pathTooLong(const QString& path, int width)
{
    return QStringLiteral("The picture's path %1 is longer than the %2 characters an item can keep. "
                          "Move the picture to a folder with a shorter path.")
        .arg(path)
        .arg(width);
}

ItemPicture::ItemPicture(const ItemImageRequest& request)
    : sMatCodeCoy(request.sMatCodeCoy), sDataPath(request.sDataPath), sIniLoc(request.sIniLoc),
      caption_(request.caption)
{
}

bool ItemPicture::load(const QString& path, QImage* into) const
{
    const PictureKind kind = pictureKindOf(path.trimmed());
    // An unknown extension counts as success with a null image, so LoadClick on "a.Jpg" replaces
    // the shown picture with nothing and still takes the path.
    if (kind == PictureKind::None) {
        *into = QImage();
        return true;
    }
    QImageReader reader(localPictureFile(path));
    // With the name ignored, PNG data in a file called "a.jpg" reports "png" and is refused below,
    // while a bitmap under that name passes.
    reader.setDecideFormatFromContent(true);
    // The format the content shows, known before the read (not after it).
    const QByteArray format = reader.format().toLower();
    QImage image = reader.read();
    const bool expected = kind == PictureKind::Png ? format == "png" : (format == "jpeg" || format == "jpg"
                                                                        || format == "bmp");
    if (image.isNull() || !expected) {
        platform::dialogs().beep();
        platform::dialogs().beep();
        platform::dialogs().showMessage(PictureText::notFound(path));
        return false;
    }
    *into = std::move(image);
    return true;
}

void ItemPicture::FormActivate()
{
    // bNewImage is set whatever the look-up returned. Once a path is found, later activations skip
    // the look-up.
    if (sDataPath.isEmpty() && !sIniLoc.isEmpty()) {
        const QString folder = platform::paths().mapWindowsPath(sIniLoc);
        QDir().mkpath(folder);
        sImageLoc = platform::IniFile(platform::Paths::findFile(folder, kPictureIni))
                        .readString(sMatCodeCoy, QStringLiteral("ImageLoc"));
        sDataPath = sImageLoc;
        bNewImage = true;
    }
    visible_ = true;
    picture_ = QImage();
    if (sDataPath.isEmpty())
        return;
    QImage image;
    if (load(sDataPath, &image))
        picture_ = std::move(image);
}

void ItemPicture::LoadClick(bool fileChosen, const QString& chosenPath)
{
    // A cancelled choice leaves sImageLoc empty; a refused file leaves its path there, while
    // sDataPath stays unchanged.
    sImageLoc.clear();
    if (!fileChosen || chosenPath.isEmpty())
        return;
    sImageLoc = chosenPath;
    QImage image;
    if (!load(sImageLoc, &image))
        return;
    picture_ = std::move(image);
    visible_ = true;
    sDataPath = sImageLoc;
    bNewImage = true;
}

void ItemPicture::ClearClick()
{
    sDataPath.clear();
    bNewImage = true;
    // picture_ keeps its image here; only this flag hides it.
    visible_ = false;
}

} // namespace brindle::stock
