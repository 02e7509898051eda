/*
 * Follows a customer's picture from the file the user picks to the path stored in the customer's
 * record. setUp() makes the images folder and finds the path to start from, load() copies a picked
 * file into that folder and puts the copy's path in sImageLoc, and CustomerContext::setPhoto()
 * writes that path to the record. The flag bImageAlloc is true while sImageLoc holds a path that
 * is still to be stored. Each test builds its own folder, so no picture or record passes from one
 * to the next.
 */
#include "customers/CustomerContext.h"
#include "customers/CustomerPhoto.h"
#include "customer_fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace brindle::customers;
using brindle::testing::CustomerFolder;

namespace {

// Makes the parent folders first, because QImage::save() does not create them. The format is
// passed explicitly, so the extension in the path can have any case. Pictures of different colours
// differ in their bytes, which the tests on name clashes rely on.
QString writePicture(const QString& path, QRgb colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(colour);
    img.save(path, "PNG");
    return path;
}

QByteArray bytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Source pictures go to a pick folder apart from images(), so loading one needs a real copy.
struct PhotoFolder : CustomerFolder {
    PhotoFolder()
    {
        customer("SMITH", 1, "John", "Smith");
        customer("JONES", 1, "Ann", "Jones");
    }
    QString images() const { return path() + "/images"; }
    QString outside(const QString& name) const { return data.root() + "/pick/" + name; }
};

} // namespace

TEST(CustomerPhoto, LoadedPictureIsCopiedIntoTheImagesFolderKeepingItsCase)
{
    PhotoFolder f;
    CustomerPhoto photo(f.path(), "SMITH-1");
    photo.setUp();
    EXPECT_TRUE(QDir(f.images()).exists());   // made when missing
    EXPECT_FALSE(photo.bImageAlloc);
    const QString src = writePicture(f.outside("John.PNG"), qRgb(255, 0, 0));
    ASSERT_TRUE(photo.load(src)) << photo.error.toStdString();
    EXPECT_EQ(photo.sImageLoc, f.images() + "/John.PNG");
    EXPECT_EQ(bytes(photo.sImageLoc), bytes(src));
    EXPECT_TRUE(photo.bImageAlloc);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(f.images()).entryList(QDir::Files | QDir::Hidden), QStringList{"John.PNG"});
}

TEST(CustomerPhoto, NameTakenByAnotherPictureGetsANewName)
{
    // Regression: another customer's photo of the same name was overwritten.
    PhotoFolder f;
    // Written straight into the images folder, this is the picture whose name is already taken
    // when SMITH's arrives.
    const QString jones = writePicture(f.images() + "/photo.png", qRgb(0, 0, 255));
    const QByteArray jonesBytes = bytes(jones);
    CustomerPhoto photo(f.path(), "SMITH-1");
    photo.setUp();
    const QString src = writePicture(f.outside("photo.png"), qRgb(0, 255, 0));
    ASSERT_TRUE(photo.load(src));
    // The number goes before the extension: photo.png is taken by other content, so the copy
    // becomes photo-1.png.
    EXPECT_EQ(photo.sImageLoc, f.images() + "/photo-1.png");
    EXPECT_EQ(bytes(jones), jonesBytes);
    EXPECT_EQ(bytes(photo.sImageLoc), bytes(src));
    // Loading the same picture again finds the copy made before.
    CustomerPhoto again(f.path(), "SMITH-1");
    // photo.png still differs from the source but photo-1.png has the same bytes, so it is used
    // again and no photo-2.png is made.
    ASSERT_TRUE(again.load(src));
    EXPECT_EQ(again.sImageLoc, f.images() + "/photo-1.png");
}

TEST(CustomerPhoto, PictureAlreadyInTheImagesFolderIsUsedWhereItLies)
{
    PhotoFolder f;
    const QString inside = writePicture(f.images() + "/Logo Smith.png", qRgb(1, 2, 3));
    CustomerPhoto photo(f.path(), "SMITH-1");
    photo.setUp();
    ASSERT_TRUE(photo.load(inside));
    EXPECT_EQ(photo.sImageLoc, inside);
    // The Hidden filter also counts names that begin with a dot, so a temporary file left in the
    // folder would make this 2.
    EXPECT_EQ(QDir(f.images()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(CustomerPhoto, UnreadablePictureIsReportedAndNothingIsChosen)
{
    // Regression: a failed copy still stored the path.
    PhotoFolder f;
    CustomerPhoto photo(f.path(), "SMITH-1");
    photo.setUp();
    EXPECT_FALSE(photo.load(f.outside("missing.png")));
    EXPECT_FALSE(photo.error.isEmpty());
    if (geteuid() != 0) {   // root reads any file
        const QString locked = writePicture(f.outside("locked.png"), qRgb(9, 9, 9));
        ::chmod(QFile::encodeName(locked).constData(), 0);
        EXPECT_FALSE(photo.load(locked));
    }
    // Both failed loads must leave the state that setUp() gave, or a later save would store a path
    // with no picture behind it.
    EXPECT_FALSE(photo.bImageAlloc);
    EXPECT_TRUE(photo.sImageLoc.isEmpty());
    EXPECT_TRUE(QDir(f.images()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(CustomerPhoto, FallbackEntryIsChosenUntilAPhotoIsStored)
{
    PhotoFolder f;
    QDir().mkpath(f.images());
    {
        // The block closes the file, which flushes its buffer to disk, before setUp() reads it.
        // The section name is the customer's key, code and company number together.
        QFile ini(f.images() + "/Imageloc.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[SMITH-1]\nImageLoc=/pictures/old.png\n");
    }
    CustomerContext ctx(f.path(), 1);
    CustomerPhoto photo(f.path(), "SMITH-1");
    photo.setUp();
    // A path taken from the ini file is not in the record yet, so it counts as new and is stored
    // by the call below.
    EXPECT_TRUE(photo.bImageAlloc);
    EXPECT_EQ(photo.sImageLoc, "/pictures/old.png");
    ASSERT_TRUE(ctx.setPhoto("SMITH-1", photo.sImageLoc).saved());

    // Cleared: PHOTOLOC empty, and the entry comes back next time.
    CustomerPhoto cleared(f.path(), "SMITH-1");
    cleared.setUp();
    EXPECT_FALSE(cleared.bImageAlloc);   // the stored path: nothing new to store
    cleared.clear();
    ASSERT_TRUE(ctx.setPhoto("SMITH-1", cleared.sImageLoc).saved());
    EXPECT_TRUE(readCustomer(f.path(), "SMITH-1")->header.photoLoc.isEmpty());
    // With PHOTOLOC empty again, setUp() falls back to the ini entry, so clearing a photo does not
    // last while that entry exists.
    CustomerPhoto back(f.path(), "SMITH-1");
    back.setUp();
    EXPECT_EQ(back.sImageLoc, "/pictures/old.png");
}

TEST(CustomerPhoto, PathLongerThanItsColumnIsRefused)
{
    PhotoFolder f;
    CustomerContext ctx(f.path(), 1);
    // The path has 1 + 260 + 4 = 265 characters. It must be refused whole, since a path cut to fit
    // would point to no file; the next check shows that nothing was written.
    EXPECT_FALSE(ctx.setPhoto("SMITH-1", "/" + QString(260, 'p') + ".png").saved());
    EXPECT_TRUE(readCustomer(f.path(), "SMITH-1")->header.photoLoc.isEmpty());
    EXPECT_EQ(missingPictureMessage("/x.png"), "Could not find the picture  /x.png. You need to reload!");
}
