#pragma once
// A customer's photo (TCustomerImageForm shows it): the path stored in
// Clients.DBF PHOTOLOC, the older Imageloc.ini entry read as a fallback,
// and the copy of a loaded picture into the data folder's images folder,
// where every lane finds it.
//
//   CustomerPhoto photo(dataDir, "SMITH-1");
//   photo.setUp();                       // sImageLoc, bImageAlloc
//   if (photo.load("/home/me/smith.png")) ... photo.sImageLoc
//   if (photo.bImageAlloc) ctx.setPhoto(key, photo.sImageLoc);
//
// Loading: a picture already in the images folder is used where it lies.
// Any other is copied there under its own file name, or, when a different
// file already has that name, under the name with "-1", "-2", ... before
// its extension.  The copy is written to a temporary file in the images
// folder and then linked under its name, which fails rather than replace a
// file another lane put there meanwhile; a picture that cannot be read or
// copied is reported and nothing is chosen.  The picked path is kept as
// given, letter case and all.
#include <QString>

namespace brindle::customers {

class CustomerPhoto {
public:
    CustomerPhoto(QString dataDir, QString clientCoy);

    // The images folder (sDataPath): the data folder's "images".
    QString imagesFolder() const;

    // Setting up: PHOTOLOC, else the fallback entry (which sets
    // bImageAlloc); creates the images folder when missing.
    void setUp();
    // "Load" with the picker's path.  False, with error set, when the
    // picture could not be copied; nothing changes then.
    bool load(const QString& pickedPath);
    // "Clear".
    void clear();

    bool bImageAlloc = false;
    QString sImageLoc;
    QString error;

private:
    QString dataDir_;
    QString key_;
};

// The message shown when the stored picture cannot be shown.
QString missingPictureMessage(const QString& path);

} // namespace brindle::customers
