// The item picture form's rules: which file it shows, the extension rules,
// pictures that cannot be read, the Imageloc.ini look-up, "Load" and
// "Clear".
#include "stock/ItemPicture.h"

#include "platform/IniFile.h"
#include "stock_fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace item_picture_test {

// Each test builds its own shop, with real image files written by the constructor. The files
// differ in whether name, extension and content agree, which is what the cases rely on.
struct PictureShop : StockShop {
    QString images;
    PictureShop()
    {
        images = data.path() + "/images";
        QDir().mkpath(images);
        QImage red(40, 20, QImage::Format_RGB32);
        red.fill(Qt::red);
        red.save(images + "/apple.png", "PNG");
        red.save(images + "/apple.jpg", "JPEG");
        red.save(images + "/apple.bmp", "BMP");
        red.save(images + "/Mixed.PNG", "PNG");
        // The bytes start with the PNG signature but no valid chunk follows, so the file looks
        // like a PNG and still fails to decode. The data reaches the disk at the latest when the
        // QFile goes out of scope at the end of the constructor.
        QFile corrupt(images + "/corrupt.png");
        corrupt.open(QIODevice::WriteOnly);
        corrupt.write("\x89PNG\r\n\x1a\n this is not a picture");
        QFile gif(images + "/apple.gif");
        gif.open(QIODevice::WriteOnly);
        gif.write("GIF89a");
        // Has to follow the saving of apple.jpg, since it copies those JPEG bytes under a .png
        // name.
        QFile::copy(images + "/apple.jpg", images + "/jpeg-named.png");
    }
    // The last field, the folder of Imageloc.ini, stays empty, so the path is the only source for
    // the picture.
    ItemImageRequest request(const QString& path) const
    {
        return {"Picture of stock item:  APPLE", "APPLE-1", path, {}};
    }
};

TEST(ItemPicture, ShowsPicturesByTheirExtensionAndReportsThoseThatCannotBeRead)
{
    PictureShop shop;
    // Two flags are needed because an empty area has two forms: silent for an extension without a
    // reader, and with a message for a file that fails to read.
    struct Case {
        QString file;
        bool shown;
        bool message;
    };
    const Case cases[] = {
        {"apple.png", true, false},
        {"apple.jpg", true, false},
        {"apple.bmp", true, false},
        {"Mixed.PNG", true, false},
        {"apple.gif", false, false},        // no reader for the extension: an empty area, no message
        {"apple.Jpg", false, false},        // the extensions are compared exactly
        {"corrupt.png", false, true},
        {"jpeg-named.png", false, true},    // a .png is read as a PNG picture only
        {"moved-away.png", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // The dialog record is shared by all cases. Without this, jpeg-named.png would also see
        // the message and the two beeps left by corrupt.png.
        shop.dialogs.clearRecord();
        const QString path = shop.images + "/" + c.file;
        ItemPicture p(shop.request(path));
        p.FormActivate();
        EXPECT_EQ(!p.picture().isNull(), c.shown);
        if (c.message) {
            // Comparing the whole list also proves that the message appears only once.
            EXPECT_EQ(shop.dialogs.texts(), QStringList{"Could not find picture  " + path + ". You need to reload!"});
            EXPECT_EQ(shop.dialogs.beeps(), 2);
        } else {
            EXPECT_TRUE(shop.dialogs.texts().isEmpty());
        }
        EXPECT_FALSE(p.bNewImage);
    }
}

TEST(ItemPicture, StoredPathsAreMappedAndFoundInAnyLetterCase)
{
    PictureShop shop;
    // The first path has a drive folder that must be mapped to the shop's images, the second has
    // the real folder in capitals, and the third has spaces around it. The extensions keep an
    // accepted spelling, as those are compared exactly.
    for (const QString& stored : {QString("C:\\VRD\\DATABASE\\IMAGES\\apple.png"), shop.images.toUpper() + "/APPLE.png",
                                  QString(" C:\\vrd\\database\\images\\Mixed.PNG ")}) {
        SCOPED_TRACE(stored.toStdString());
        ItemPicture p(shop.request(stored));
        p.FormActivate();
        EXPECT_FALSE(p.picture().isNull());
    }
    EXPECT_TRUE(shop.dialogs.texts().isEmpty());
}

TEST(ItemPicture, WithoutAPathTheItemIsLookedUpInImagelocIni)
{
    PictureShop shop;
    // Three missing levels, so the parent folders have to be made as well.
    const QString iniFolder = shop.data.root() + "/not/yet/made";
    ItemPicture missing({"", "APPLE-1", {}, iniFolder});
    missing.FormActivate();
    EXPECT_TRUE(QDir(iniFolder).exists()) << "the folder is made";
    // A folder without an entry for the item marks the image as new, unlike the last case below,
    // which has no folder at all.
    EXPECT_TRUE(missing.bNewImage);
    EXPECT_TRUE(missing.picture().isNull());

    // The entry is found by the item number and must be written before FormActivate looks it up.
    platform::IniFile(shop.images + "/Imageloc.ini").writeString("APPLE-1", "ImageLoc", shop.images + "/apple.bmp");
    ItemPicture found({"", "APPLE-1", {}, shop.images});
    found.FormActivate();
    EXPECT_EQ(found.sImageLoc, shop.images + "/apple.bmp");
    EXPECT_EQ(found.sDataPath, found.sImageLoc);
    EXPECT_FALSE(found.picture().isNull());

    ItemPicture nowhere({"", "APPLE-1", {}, {}});
    nowhere.FormActivate();
    EXPECT_FALSE(nowhere.bNewImage);
    EXPECT_TRUE(nowhere.picture().isNull());
    EXPECT_TRUE(shop.dialogs.texts().isEmpty());
}

TEST(ItemPicture, LoadAndClearChangeOnlyWhatIsShown)
{
    PictureShop shop;
    ItemPicture p(shop.request(shop.images + "/apple.png"));
    p.FormActivate();
    p.LoadClick(false, {});
    // The path came with the request and not from the ini file, so this stays empty.
    EXPECT_TRUE(p.sImageLoc.isEmpty());
    EXPECT_EQ(p.sDataPath, shop.images + "/apple.png") << "nothing chosen: nothing changes";

    p.LoadClick(true, shop.images + "/corrupt.png");
    EXPECT_FALSE(p.picture().isNull()) << "the picture shown stays";
    EXPECT_EQ(p.sDataPath, shop.images + "/apple.png");
    // The count covers the whole test so far, so opening the form and the cancelled Load made no
    // sound.
    EXPECT_EQ(shop.dialogs.beeps(), 2);

    p.LoadClick(true, shop.images + "/apple.jpg");
    EXPECT_EQ(p.sDataPath, shop.images + "/apple.jpg");
    EXPECT_TRUE(p.bNewImage);
    EXPECT_FALSE(p.picture().isNull());

    p.ClearClick();
    EXPECT_TRUE(p.sDataPath.isEmpty());
    EXPECT_FALSE(p.pictureVisible());
    EXPECT_FALSE(QFile::exists(shop.images + "/Imageloc.ini")) << "nothing is written";
    EXPECT_EQ(shop.data.recordCount("Materials.DBF"), 8u);
}

} // namespace item_picture_test
