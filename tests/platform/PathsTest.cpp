#include "platform/Paths.h"

#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "support/QtPrinting.h"
#include <gtest/gtest.h>

using brindle::platform::IniFile;
using brindle::platform::Paths;

namespace {

// Sets an environment variable for the life of the object.
class EnvGuard {
public:
    EnvGuard(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvGuard()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(Paths, ProgramFolderFromCommandLineThenEnvironmentThenHome)
{
    QTemporaryDir home;
    EnvGuard homeEnv("HOME", home.path().toLocal8Bit());
    {
        EnvGuard env("BRINDLE_PROGRAM_DIR", QByteArray());
        const Paths p = Paths::resolve({"brindle"});
        EXPECT_EQ(p.programDir(), home.path() + "/.config/brindle");
        EXPECT_EQ(p.dataDir(), home.path() + "/.local/share/brindle/data");
    }
    EnvGuard env("BRINDLE_PROGRAM_DIR", "/srv/lane2");
    EXPECT_EQ(Paths::resolve({"brindle"}).programDir(), "/srv/lane2");
    EXPECT_EQ(Paths::resolve({"brindle", "--program-dir", "/srv/lane3"}).programDir(), "/srv/lane3");
    EXPECT_EQ(Paths::resolve({"brindle", "--program-dir=/srv/lane4/"}).programDir(), "/srv/lane4");
    EXPECT_EQ(Paths::resolve({"brindle", "--program-dir=~/lane5"}).programDir(), home.path() + "/lane5");
}

TEST(Paths, DataFolderFromTheConfigurationFileInTheProgramFolder)
{
    QTemporaryDir lane;
    QTemporaryDir home;
    EnvGuard homeEnv("HOME", home.path().toLocal8Bit());
    struct Case {
        const char* configured;
        QString expected;
    };
    const Case cases[] = {
        {"/srv/shared/data", "/srv/shared/data"},
        {"shop/data", lane.path() + "/shop/data"},
        {"~/till", home.path() + "/till"},
        {"  /srv/x/  ", "/srv/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured);
        QFile::remove(lane.filePath("Brindle.INI"));
        // Found whatever the letter case of the file, section and key.
        ASSERT_TRUE(IniFile(lane.filePath("Brindle.INI")).writeString("ywq", "PATH", c.configured));
        EXPECT_EQ(Paths::resolve({"brindle", "--program-dir", lane.path()}).dataDir(), c.expected);
    }
}

TEST(Paths, FindsFilesWithoutRegardToLetterCase)
{
    QTemporaryDir data;
    touch(data.filePath("Materials.DBF"));
    touch(data.filePath("images/Imageloc.ini"));
    const Paths p("/nowhere", data.path());
    EXPECT_EQ(p.dataFile("materials.dbf"), data.filePath("Materials.DBF"));
    EXPECT_EQ(p.dataFile("MATERIALS.DBF"), data.filePath("Materials.DBF"));
    EXPECT_EQ(p.dataFile("Materials.DBF"), data.filePath("Materials.DBF"));
    EXPECT_EQ(p.dataFile("IMAGES/imageloc.INI"), data.filePath("images/Imageloc.ini"));
    // Absent: the path to create, as given.
    EXPECT_EQ(p.dataFile("HospBtn.dbf"), data.filePath("HospBtn.dbf"));
    EXPECT_EQ(p.dataFile("Images/New/Logo.bmp"), data.filePath("images/New/Logo.bmp"));
}

TEST(Paths, ExactNameWinsWhenSeveralSpellingsExist)
{
    QTemporaryDir data;
    touch(data.filePath("StkItems.dbf"));
    touch(data.filePath("STKITEMS.DBF"));
    const Paths p("/nowhere", data.path());
    EXPECT_EQ(p.dataFile("STKITEMS.DBF"), data.filePath("STKITEMS.DBF"));
    EXPECT_EQ(p.dataFile("StkItems.dbf"), data.filePath("StkItems.dbf"));
    // Neither exact: the first in name order, the same every time.
    EXPECT_EQ(p.dataFile("stkitems.dbf"), data.filePath("STKITEMS.DBF"));
}

TEST(Paths, FindsANameAmongManyAndBeyondPlainAscii)
{
    // More entries than one read of the folder brings back; names of
    // other letters than ASCII's compared without regard to case too.
    QTemporaryDir data;
    for (int k = 0; k < 300; ++k)
        touch(data.filePath(QStringLiteral("Entry-with-a-long-name-to-fill-the-folder-%1.txt").arg(k)));
    touch(data.filePath(QStringLiteral("Zz-Last.DBF")));
    touch(data.filePath(QStringLiteral("Überweisung.TXT")));
    const Paths p("/nowhere", data.path());
    EXPECT_EQ(p.dataFile("ZZ-LAST.dbf"), data.filePath("Zz-Last.DBF"));
    EXPECT_EQ(p.dataFile(QStringLiteral("üBERWEISUNG.txt")), data.filePath(QStringLiteral("Überweisung.TXT")));
    EXPECT_EQ(p.dataFile("ENTRY-WITH-A-LONG-NAME-TO-FILL-THE-FOLDER-299.TXT"),
              data.filePath("Entry-with-a-long-name-to-fill-the-folder-299.txt"));
    EXPECT_EQ(p.dataFile("Uberweisung.txt"), data.filePath("Uberweisung.txt"));
}

TEST(Paths, MapsWindowsPathsByOneRule)
{
    QTemporaryDir lane;
    touch(lane.filePath("Images/Logo.bmp"));
    touch(lane.filePath("drives/e/Backup/JXCntrl.DBF"));
    QTemporaryDir shared;
    touch(shared.filePath("images/Logo.bmp"));
    const QString l = lane.path();
    const QString d = shared.path();
    const Paths p(l, d);
    struct Case {
        const char* windows;
        QString expected;
    };
    const Case cases[] = {
        {"C:\\VRD\\JXQuelp.chm", l + "/JXQuelp.chm"},
        {"c:\\vrd\\images\\LOGO.BMP", l + "/Images/Logo.bmp"},
        {"C:\\VRD", l},
        {"C:/VRD/WZGlobal.dbf", l + "/WZGlobal.dbf"},
        {"\\VRD\\YWQCash.ini", l + "/YWQCash.ini"},
        {"C:\\VRDX\\a.txt", l + "/drives/c/VRDX/a.txt"},
        {"C:\\VRD\\DATABASE\\IMAGES\\LOGO.BMP", d + "/images/Logo.bmp"},
        {"c:\\vrd\\database", d},
        {"C:\\VRD\\Databases\\x.dbf", l + "/Databases/x.dbf"},
        {"C:\\Temp\\x.txt", l + "/drives/c/Temp/x.txt"},
        {"e:\\BACKUP\\jxcntrl.dbf", l + "/drives/e/Backup/JXCntrl.DBF"},
        {"E:", l + "/drives/e"},
        {"D:\\..\\..\\etc\\passwd", l + "/drives/d/etc/passwd"},
        {"C:\\VRD\\..\\Windows", l + "/drives/c/Windows"},
        {"Images\\item.jpg", "Images/item.jpg"},
        {"/home/shop/pic.png", "/home/shop/pic.png"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        EXPECT_EQ(p.mapWindowsPath(c.windows), c.expected);
    }
}

TEST(Paths, ProcessWideFoldersCanBeReplacedAndRestored)
{
    Paths& real = brindle::platform::paths();
    Paths fake("/lane", "/data");
    brindle::platform::setPaths(&fake);
    EXPECT_EQ(brindle::platform::paths().programDir(), "/lane");
    brindle::platform::setPaths(nullptr);
    EXPECT_EQ(&brindle::platform::paths(), &real);
}
