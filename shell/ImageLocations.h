#pragma once
// Where the pictures of the system are kept: Imageloc.ini in the "images"
// folder of the data folder, and the fixed logo files beside it.
//
// Imageloc.ini has one section per company, named by the company number in
// decimal ("1"), with the key Logo (the company logo's path, written by the
// company logo dialog) and Logoss (the receipt logo's path, written by the
// receipt logo dialog); and one section per item or customer, named by its
// code, "-" and the company number, whose key ImageLoc is the picture's path
// when the row itself names none.  A key that is empty counts as not set.
//
// The logos always print and show from the fixed files logo.bmp and
// logoss.bmp in the images folder (letter case ignored); their keys only say
// that a logo has been chosen.
//
// Picture paths stored in tables and INI files may be Windows paths; they
// are mapped to this computer by platform::Paths::mapWindowsPath.
#include <QImage>
#include <QString>

namespace brindle::shell {

class ImageLocations {
public:
    explicit ImageLocations(QString dataDir);

    // <data folder>/images, spelled as on disk when it exists.
    QString imagesFolder() const;
    // Creates the images folder when it is missing; false when it cannot.
    bool ensureImagesFolder() const;
    // The Imageloc.ini file (spelled as on disk when it exists).
    QString iniPath() const;

    // The fixed logo files in the images folder.
    QString companyLogoFile() const;
    QString receiptLogoFile() const;

    // Key Logo of the company's section.
    QString companyLogo(const QString& coyCode) const;
    // Each returns false when the file could not be written.
    bool setCompanyLogo(const QString& coyCode, const QString& path) const;
    bool clearCompanyLogo(const QString& coyCode) const;

    // Key Logoss of the company's section.
    QString receiptLogo(const QString& coyCode) const;
    bool setReceiptLogo(const QString& coyCode, const QString& path) const;
    bool clearReceiptLogo(const QString& coyCode) const;

    // Key ImageLoc of an item's or customer's section (code "-" company).
    QString pictureFor(const QString& rowKey) const;

    // Whether a chosen path names the company logo file: logo.bmp, in any
    // letter case, in the data folder's images folder, or the Windows path
    // C:\VRD\DATABASE\IMAGES\LOGO.BMP in any letter case.
    bool isCompanyLogoFile(const QString& chosenPath) const;
    // The same for the receipt logo file logoss.bmp (the Windows path
    // C:\VRD\DATABASE\IMAGES\LOGOSS.BMP in any letter case).
    bool isReceiptLogoFile(const QString& chosenPath) const;

private:
    bool isImagesFile(const QString& chosenPath, const QString& fileName) const;

    QString dataDir_;
};

// A picture path as stored (Windows paths mapped, blanks trimmed).
QString localPicturePath(const QString& storedPath);
// Loads the picture a stored path names; a null image when the path is
// empty or the file is missing or cannot be read as a picture.
QImage loadPicture(const QString& storedPath);
// Whether the file name ends in .jpg, .jpeg, .bmp or .png (any letter case).
bool isPictureFileName(const QString& fileName);
// The file-name part of a path: everything after the last "\" or "/".
QString fileNamePart(const QString& path);

} // namespace brindle::shell
