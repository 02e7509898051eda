#include "platform/WindowPlacement.h"

#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "support/QtPrinting.h"
#include "support/ScriptedDialogs.h"

#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brindle::platform;

namespace {

class WindowPlacementTest : public testing::Test {
protected:
    QTemporaryDir lane;
    QString ini = lane.filePath("YWQCash.ini");
    WindowPlacement store{ini};

    static QRect placement(const QWidget& w) { return QRect(w.pos(), w.size()); }
    static QRect screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    QByteArray file() const
    {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QByteArray& bytes)
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

} // namespace

TEST_F(WindowPlacementTest, RoundTripsThroughTheFile)
{
    QWidget a;
    a.setGeometry(0, 0, 10, 10);
    a.move(30, 40);
    a.resize(320, 210);
    ASSERT_TRUE(store.save(a, "StaffListForm"));
    EXPECT_EQ(file(), QByteArray("[StaffListForm]\r\nLeft=30\r\nTop=40\r\nWidth=320\r\nHeight=210\r\n"));

    QWidget b;
    b.move(5, 5);
    b.resize(100, 100);
    store.restore(b, "stafflistform");
    EXPECT_EQ(placement(b), QRect(30, 40, 320, 210));

    // A second form's section leaves the first as it was.
    b.move(50, 60);
    ASSERT_TRUE(store.save(b, "LogonForm"));
    QWidget c;
    store.restore(c, "StaffListForm");
    EXPECT_EQ(placement(c), QRect(30, 40, 320, 210));
}

TEST_F(WindowPlacementTest, FirstRunKeepsTheDesignExceptTheTopLeftForms)
{
    struct Case {
        const char* section;
        QRect expected;
    };
    const QRect design(60, 70, 300, 200);
    const Case cases[] = {
        {"StaffListForm", design},
        {"WZGlobalSettings", design},
        {"ListMatCodesForm", QRect(0, 0, 300, 200)},
        {"ListDisCodesForm", QRect(0, 0, 300, 200)},
        {"SuppRptDiaForm", QRect(0, 0, 300, 200)},
        {"RequisitionsDiaForm", QRect(0, 0, 300, 200)},
        {"POSStockListForm", QRect(0, 0, 300, 200)},
        {"POSListCodesForm", QRect(0, 0, 300, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        QWidget w;
        w.move(design.topLeft());
        w.resize(design.size());
        store.restore(w, c.section);
        EXPECT_EQ(placement(w), c.expected);
        ASSERT_TRUE(store.save(w, c.section));
        EXPECT_EQ(IniFile(ini).readInteger(c.section, "Left", -1), c.expected.x());
    }
    EXPECT_FALSE(file().contains("State="));
}

TEST_F(WindowPlacementTest, MissingOrBadValuesKeepTheWindowsOwn)
{
    write("[ContactForm]\r\nLeft=15\r\nTop=25\r\n"
          "[ListMatCodesForm]\r\nLeft=abc\r\nWidth=0\r\nHeight=-4\r\n");
    QWidget w;
    w.move(100, 100);
    w.resize(300, 200);
    store.restore(w, "ContactForm");
    EXPECT_EQ(placement(w), QRect(15, 25, 300, 200));

    QWidget p;
    p.move(100, 100);
    p.resize(300, 200);
    store.restore(p, "ListMatCodesForm");
    EXPECT_EQ(placement(p), QRect(0, 0, 300, 200));
}

TEST_F(WindowPlacementTest, SetUpMenuKeepsItsWindowState)
{
    QWidget menu;
    menu.move(20, 20);
    menu.resize(400, 300);
    menu.setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(store.save(menu, "JXSetupForm"));
    EXPECT_TRUE(file().endsWith("Height=" + QByteArray::number(menu.height()) + "\r\nState=2\r\n"));

    QWidget next;
    store.restore(next, "JXSetupForm");
    EXPECT_TRUE(next.windowState() & Qt::WindowMaximized);

    // Closed normal: opens normal.
    IniFile(ini).writeInteger("JXSetupForm", "State", 0);
    store.restore(next, "JXSetupForm");
    EXPECT_FALSE(next.windowState() & Qt::WindowMaximized);

    // Other forms neither write nor read a state.
    IniFile(ini).writeInteger("SecurityForm", "State", 2);
    QWidget other;
    store.restore(other, "SecurityForm");
    EXPECT_FALSE(other.windowState() & Qt::WindowMaximized);
    other.setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(store.save(other, "StaffDetailsForm"));
    EXPECT_EQ(IniFile(ini).readInteger("StaffDetailsForm", "State", -1), -1);
}

TEST_F(WindowPlacementTest, PlacementOffEveryScreenComesBack)
{
    const QRect s = screen();
    struct Case {
        const char* name;
        QRect stored;
        QRect expected;
    };
    const Case cases[] = {
        {"on screen stays", QRect(s.x() + 10, s.y() + 10, 200, 100), QRect(s.x() + 10, s.y() + 10, 200, 100)},
        {"partly on screen stays", QRect(s.right() - 40, s.y() + 10, 200, 100),
         QRect(s.right() - 40, s.y() + 10, 200, 100)},
        {"far right", QRect(s.right() + 5000, s.y() + 10, 200, 100),
         QRect(s.right() + 1 - 200, s.y() + 10, 200, 100)},
        {"above and left", QRect(s.x() - 3000, s.y() - 3000, 200, 100), QRect(s.x(), s.y(), 200, 100)},
        {"barely a sliver", QRect(s.right() - 5, s.bottom() - 5, 200, 100),
         QRect(s.right() + 1 - 200, s.bottom() + 1 - 100, 200, 100)},
        {"larger than the screen and off it", QRect(s.x() - 20000, s.y(), s.width() * 3, s.height() * 3), s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile f(ini);
        f.writeInteger("CustomerForm", "Left", c.stored.x());
        f.writeInteger("CustomerForm", "Top", c.stored.y());
        f.writeInteger("CustomerForm", "Width", c.stored.width());
        f.writeInteger("CustomerForm", "Height", c.stored.height());
        QWidget w;
        store.restore(w, "CustomerForm");
        EXPECT_EQ(placement(w), c.expected);
    }
}

TEST_F(WindowPlacementTest, MainMenuCreatesAMissingFileAndKeepsItsDesign)
{
    QTemporaryDir fresh;
    WindowPlacement newLane(fresh.filePath("lane/YWQCash.ini"));
    QWidget menu;
    menu.move(11, 12);
    menu.resize(640, 480);
    EXPECT_FALSE(newLane.restoreOrCreate(menu, "WZMainForm"));
    EXPECT_TRUE(QFile::exists(fresh.filePath("lane/YWQCash.ini")));
    EXPECT_EQ(QFileInfo(fresh.filePath("lane/YWQCash.ini")).size(), 0);
    EXPECT_EQ(placement(menu), QRect(11, 12, 640, 480));

    ASSERT_TRUE(newLane.save(QWidget(), "Unrelated"));
    IniFile(newLane.path()).writeInteger("WZMainForm", "Left", 33);
    EXPECT_TRUE(newLane.restoreOrCreate(menu, "WZMainForm"));
    EXPECT_EQ(menu.x(), 33);
}

TEST_F(WindowPlacementTest, ExtraValuesShareTheFormsSection)
{
    QWidget w;
    w.move(1, 2);
    ASSERT_TRUE(store.save(w, "JXArchiveForm"));
    ASSERT_TRUE(store.writeText("JXArchiveForm", "Drive", "E:"));
    ASSERT_TRUE(store.writeText("JXArchiveForm", "Folder", "\\Backups\\Shop"));
    ASSERT_TRUE(store.save(w, "JXArchiveForm"));  // saving again keeps them
    EXPECT_EQ(store.readText("JXArchiveForm", "Drive"), "E:");
    EXPECT_EQ(store.readText("JXArchiveForm", "Folder"), "\\Backups\\Shop");
    EXPECT_EQ(store.readText("EmailOrderForm", "Name"), "");
    EXPECT_TRUE(file().startsWith("[JXArchiveForm]\r\nLeft=1\r\nTop=2\r\n"));
}

TEST_F(WindowPlacementTest, KeptFormRestoresWhenShownAndSavesWhenClosed)
{
    Paths lanePaths(lane.path(), lane.filePath("data"));
    setPaths(&lanePaths);
    brindle::testing::ScriptedDialogs dialogs;
    write("[YWQDBRebuildForm]\r\nLeft=44\r\nTop=55\r\nWidth=333\r\nHeight=222\r\n");

    QDialog form;
    form.move(0, 0);
    form.resize(100, 100);
    WindowPlacement::keep(form, "YWQDBRebuildForm");
    QRect seen;
    dialogs.onModal([&](QDialog& d) {
        seen = placement(d);
        d.move(70, 80);  // the user moves it, then closes it
        d.reject();
        return 0;
    });
    brindle::platform::dialogs().runModal(form);
    setPaths(nullptr);

    EXPECT_EQ(seen, QRect(44, 55, 333, 222));
    EXPECT_EQ(IniFile(ini).readInteger("YWQDBRebuildForm", "Left", 0), 70);
    EXPECT_EQ(IniFile(ini).readInteger("YWQDBRebuildForm", "Top", 0), 80);
    EXPECT_EQ(IniFile(ini).readInteger("YWQDBRebuildForm", "Width", 0), 333);
}
