#pragma once
// The item picture form TItemImageForm without widgets (stock/forms/
// ItemImageForm.h shows it): which picture file an item has, loading it
// under the extension rules, "Load" and "Clear".
//
//   ItemPicture p({"Picture of stock item:  APPLE", "APPLE-1", item.imageLoc, {}});
//   p.FormActivate();                 // the picture, or the message and none
//   if (!p.picture().isNull()) show(p.picture());
//
// The path comes from the caller (Materials.DBF IMAGELOC) or, when none is
// handed over, from Imageloc.ini in the folder sIniLoc (section sMatCodeCoy,
// key ImageLoc).  A stored path may be a Windows path: it is mapped by
// platform::Paths::mapWindowsPath, and its file name found without regard
// to letter case (Paths::findFile).  Which reader a file gets goes by its
// extension, compared exactly: .JPG .jpg .JPEG .jpeg .BMP .bmp as a JPEG or
// bitmap picture, .png .PNG as a PNG picture; any other (.Jpg too) shows
// nothing.  A file that is missing, unreadable or not a picture gives two
// beeps and the message naming it, and shows nothing; nothing here throws.
// "Load" and "Clear" change only what is shown: nothing is written to a
// table or file.
#include <QImage>
#include <QString>

#include <functional>

namespace brindle::stock {

// What an opener hands the picture form.
struct ItemImageRequest {
    QString caption;
    QString sMatCodeCoy;      // item code, "-" and company
    QString sDataPath;        // the picture file; empty: look it up in Imageloc.ini
    QString sIniLoc;          // the folder of that Imageloc.ini; empty: no look-up
};

// How a picture file's extension is read.
enum class PictureKind { JpegOrBitmap, Png, None };
PictureKind pictureKindOf(const QString& path);

// The path on this computer of a stored picture path: Windows paths
// mapped, the file name matched without regard to letter case.
QString localPictureFile(const QString& storedPath);

namespace PictureText {
inline const QString LoadCaption = QStringLiteral("Load stock item picture.");
// "Could not find picture  " + the path + ". You need to reload!"
QString notFound(const QString& path);
// A picture whose path is longer than the item's picture column holds.
QString pathTooLong(const QString& path, int width);
} // namespace PictureText

class ItemPicture {
public:
    explicit ItemPicture(const ItemImageRequest& request);

    // Public fields.
    QString sMatCodeCoy;
    QString sDataPath;
    QString sIniLoc;
    QString sImageLoc;
    bool bNewImage = false;

    QString caption() const { return caption_; }
    // The activation steps: the look-up when no path was handed over, then
    // the picture.
    void FormActivate();
    // "Load" with the path the image file picker returned (bFileSel false:
    // an empty path): the file under the extension rules.  A file that
    // cannot be read keeps the picture shown and gives the message.
    void LoadClick(bool fileChosen, const QString& chosenPath);
    // "Clear": no path, no picture.
    void ClearClick();

    const QImage& picture() const { return picture_; }
    bool pictureVisible() const { return visible_; }

private:
    // The file under the extension rules; false (with the message) when it
    // could not be read.
    bool load(const QString& path, QImage* into) const;

    QString caption_;
    QImage picture_;
    bool visible_ = true;
};

} // namespace brindle::stock
