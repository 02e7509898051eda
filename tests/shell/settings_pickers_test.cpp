// The settings form's pickers: departments, configuration file, serial
// port and backup drive.
#include "shell/forms/SettingsPickers.h"

#include "company_fixture.h"
#include "main_menu_fixture.h"
#include "support/ScriptedDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::shell;
using brindle::testing::CompanyFolders;
using brindle::testing::ScriptedDialogs;
using brindle::testing::child;
using brindle::testing::click;

TEST(DeptViewForm, ListsTheCompanysDepartmentsByName)
{
    CompanyFolders f;
    // Company 1's codes run against its names: Z1 is Bakery and A1 is Wines. A list sorted by code
    // would put Wines first and fail the row checks, and X9 must not appear at all because it
    // belongs to company 2.
    f.data.insertRows("JXCoy.DBF", {{{"COYCODE", 1}, {"DEPTCODE", "Z1"}, {"BUSNAME", "Bakery"}},
                                    {{"COYCODE", 2}, {"DEPTCODE", "X9"}, {"BUSNAME", "Other company"}},
                                    {{"COYCODE", 1}, {"DEPTCODE", "A1"}, {"BUSNAME", "Wines"}}});
    ScriptedDialogs dialogs;
    // Row 1 is selected in both rounds, so the button alone decides whether the choice is handed
    // over.
    for (const char* button : {"SelectBtn", "CloseBtn"}) {
        // The handler is registered before runModal because it acts on the dialog while that call
        // is running. Capturing button by reference is fine, since the handler runs within the
        // same round of the loop.
        dialogs.onModal([&](QDialog& picker) {
            auto* grid = child<QTableWidget>(picker, "DeptGrid");
            EXPECT_EQ(grid->rowCount(), 2);
            EXPECT_EQ(grid->item(0, 0)->text(), "Bakery");
            EXPECT_EQ(grid->item(1, 0)->text(), "Wines");
            grid->selectRow(1);
            click(picker, button);
            return int(QDialog::Rejected);
        });
        TDeptViewForm picker;
        picker.iCoyCode = 1;
        platform::dialogs().runModal(picker);
        // The std::string makes this a comparison of text; two const char pointers would be
        // compared by address.
        const bool selected = std::string(button) == "SelectBtn";
        EXPECT_EQ(picker.bSelected, selected);
        EXPECT_EQ(picker.CodeHolder, selected ? "A1" : "");
    }
}

TEST(FindTextXMLFile, ConfirmsTheTrimmedPathWithItsLetterCase)
{
    CompanyFolders f;
    ScriptedDialogs dialogs;
    // Mixed case in the folder and file name, so a picker that folds the case returns a different
    // string.
    const QString config = f.programDir() + "/DPS/PxPP_Cfg.TXT";
    // QFile::open creates a missing file but not a missing folder.
    QDir().mkpath(f.programDir() + "/DPS");
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // Typed, with blanks around it.
    dialogs.onModal([](QDialog& picker) {
        EXPECT_EQ(picker.windowTitle(), "Finding DPS Express configuration file");
        child<QLineEdit>(picker, "PathEdit")->setText("  /opt/Dps/Config.txt ");
        click(picker, "ConfirmBtn");
        return int(QDialog::Rejected);
    });
    {
        TFindTextXMLFile picker;
        platform::dialogs().runModal(picker);
        EXPECT_TRUE(picker.bFileSel);
        EXPECT_EQ(picker.sFileLoc, "/opt/Dps/Config.txt");
        // sFileName carries the whole path as well, not just the last part of it.
        EXPECT_EQ(picker.sFileName, "/opt/Dps/Config.txt");
    }

    // Browsed: the chosen file's path as it is on disk.
    dialogs.onModal([](QDialog& picker) {
        // This click brings up the chooser, which the second handler below answers. Both handlers
        // therefore have to be registered before the picker runs.
        click(picker, "BrowseBtn");
        EXPECT_EQ(picker.windowTitle(), "You are looking for ");
        click(picker, "ConfirmBtn");
        return int(QDialog::Rejected);
    });
    dialogs.onModal([&](QDialog& chooser) {
        // The user types the file's name into the chooser and opens it.
        auto* name = chooser.findChild<QLineEdit*>("fileNameEdit");
        // ASSERT_TRUE cannot be used here because it returns without a value and the lambda
        // returns int. The null check below does its job.
        EXPECT_TRUE(name);
        if (name)
            name->setText(config);
        // Called through QDialog, where accept() is public; QFileDialog overrides it as protected.
        chooser.accept();
        return int(QDialog::Rejected);
    }, "QFileDialog");
    {
        TFindTextXMLFile picker;
        platform::dialogs().runModal(picker);
        EXPECT_TRUE(picker.bFileSel);
        EXPECT_EQ(picker.sFileLoc, config);
    }

    // Nothing chosen: a warning, and the picker closes without a file.
    dialogs.onModal([](QDialog& picker) {
        click(picker, "ConfirmBtn");
        EXPECT_FALSE(picker.isVisible());
        return int(QDialog::Rejected);
    });
    TFindTextXMLFile picker;
    platform::dialogs().runModal(picker);
    EXPECT_FALSE(picker.bFileSel);
    // The list is compared whole, so a second message would fail the test as well.
    EXPECT_EQ(dialogs.texts(), QStringList{"No file selected."});
}

TEST(SerialSectionForm, AcceptGivesTheSelectedPortOrNothing)
{
    // An ordinary folder with empty files takes the place of the device folder, so no serial
    // hardware is needed.
    QTemporaryDir dev;
    for (const char* name : {"ttyUSB0", "ttyS1"}) {
        QFile port(dev.filePath(QLatin1String(name)));
        ASSERT_TRUE(port.open(QIODevice::WriteOnly));
    }
    QTemporaryDir none;
    ScriptedDialogs dialogs;
    struct Case {
        QString folder;
        QString expected;
    };
    // The handler selects no port itself. With two files ttyS1 is expected although ttyUSB0 was
    // created first, and with an empty folder the port is an empty string.
    for (const Case& c : {Case{dev.path(), dev.filePath("ttyS1")}, Case{none.path(), QString()}}) {
        dialogs.onModal([](QDialog& picker) {
            EXPECT_EQ(picker.windowTitle(), "SerialSectionForm");
            click(picker, "AcceptBtn");
            return int(QDialog::Rejected);
        });
        TSerialSectionForm picker(nullptr, c.folder);
        platform::dialogs().runModal(picker);
        // bOk is true even when there was no port to select, so it only tells that Accept was
        // clicked; a caller has to look at sCommPort too.
        EXPECT_TRUE(picker.bOk);
        EXPECT_EQ(picker.sCommPort, c.expected);
    }
    dialogs.onModal([](QDialog& picker) {
        click(picker, "CancelBtn");
        return int(QDialog::Rejected);
    });
    TSerialSectionForm picker(nullptr, dev.path());
    platform::dialogs().runModal(picker);
    EXPECT_FALSE(picker.bOk);
    // Ports were available in this folder, yet Cancel must not leave one of them in sCommPort.
    EXPECT_TRUE(picker.sCommPort.isEmpty());
}

TEST(GetBackupDrive, DriveGivesItsLetterAloneAndAFolderItsPath)
{
    CompanyFolders f;
    // The folder drives/d under the program folder appears in the picker as drive D, and Backups
    // is a folder on it.
    QDir().mkpath(f.programDir() + "/drives/d/Backups");
    ScriptedDialogs dialogs;
    for (bool folder : {false, true}) {
        dialogs.onModal([&](QDialog& picker) {
            EXPECT_EQ(picker.windowTitle(), "Select drive to back up the database to");
            auto* drives = child<QComboBox>(picker, "DriveComboBox1");
            // findData searches the items' user data, not the text shown, and gives -1 when
            // nothing matches.
            const int d = drives->findData("D");
            EXPECT_GE(d, 0);
            drives->setCurrentIndex(d);
            // setCurrentIndex does not send activated, which Qt keeps for a choice made by the
            // user, so the test sends it by hand.
            emit drives->activated(d);
            EXPECT_EQ(child<QLineEdit>(picker, "DriveEdit")->text(), "D");
            if (folder) {
                auto* list = child<QListWidget>(picker, "DirectoryListBox1");
                const auto found = list->findItems("Backups", Qt::MatchExactly);
                EXPECT_EQ(found.size(), 1);
                // EXPECT_EQ does not stop the handler, and first() on an empty list is not
                // allowed.
                if (!found.isEmpty())
                    emit list->itemActivated(found.first());
            }
            click(picker, "ConfirmBtn");
            return int(QDialog::Rejected);
        });
        TGetBackupDrive picker;
        platform::dialogs().runModal(picker);
        EXPECT_TRUE(picker.bFileSel);
        // The folder round gives a Windows path ending in a backslash, whereas the drive round
        // gives the bare letter without a colon.
        EXPECT_EQ(picker.sDrive, folder ? "D:\\Backups\\" : "D");
    }
    dialogs.onModal([](QDialog& picker) {
        // Blanks alone count as no drive, so Confirm ends in the warning and bFileSel stays false.
        child<QLineEdit>(picker, "DriveEdit")->setText("   ");
        click(picker, "ConfirmBtn");
        return int(QDialog::Rejected);
    });
    TGetBackupDrive picker;
    platform::dialogs().runModal(picker);
    EXPECT_FALSE(picker.bFileSel);
    EXPECT_EQ(dialogs.texts(), QStringList{"No drive selected."});
}
