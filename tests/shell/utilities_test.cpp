// The utilities menu and its four screens: the system save, the restore,
// packing and the index rebuild, driven through their widgets.
#include "shell/forms/ArchiveForm.h"
#include "shell/forms/DriveFolderPicker.h"
#include "shell/forms/RepairForms.h"
#include "shell/forms/RestoreArchiveForm.h"
#include "shell/forms/UtilitiesForm.h"

#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "shell/DriveFolders.h"
#include "shell/TableRepair.h"
#include "support/DataFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/SourceTree.h"
#include "main_menu_fixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <sys/statvfs.h>

namespace utilities_test {

using namespace brindle;
using namespace brindle::shell;
using brindle::platform::Answer;
using brindle::testing::DataFixture;
using brindle::testing::ScriptedDialogs;
using brindle::testing::child;
using brindle::testing::click;

namespace {

// A lane with a data folder holding the tables the utilities work on, a
// program folder with drive E (drives/e) holding a folder Backup.
struct Lane {
    // The members are destroyed in reverse order, so the dialogs and the paths go first and the
    // data folder they refer to goes last.
    DataFixture data;
    QString programDir;
    QString driveE;
    std::unique_ptr<platform::Paths> paths;
    ScriptedDialogs dialogs;

    explicit Lane(const QStringList& leaveOutAlso = {})
    {
        // Names here need not match the catalogue's letter case, because the filter below compares
        // without regard to case. Materials.dbf in one list and Materials.DBF in another count as
        // the same table.
        QStringList keep = {"JXCntrl.DBF", "StkCntrl.DBF", "Vuxpword.DBF", "Seclog.DBF", "WZStaff.dbf"};
        // The packing and rebuild tables are taken from the step lists of the utilities
        // themselves, so a step added there gets its table in this fixture without a change here.
        for (const auto& s : TablePacking(QString()).steps())
            keep << s.table;
        keep << "WZBuckPr.dbf" << "WZBuckCode.dbf" << "HospBtn.dbf" << "HospBtnLnk.dbf";
        for (const auto& s : IndexRebuild::steps())
            keep << s.table;
        // The caller's names go in first and the loop only adds to them. A table a test asks to
        // leave out therefore stays out even when it is also in keep, which is how a test gets a
        // missing table.
        QStringList leaveOut = leaveOutAlso;
        for (const auto& t : data::schema::catalogue()) {
            const QString name = QString::fromStdString(t.fileName);
            if (!keep.contains(name, Qt::CaseInsensitive))
                leaveOut << name;
        }
        data.create({.leaveOut = leaveOut});
        data.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Corner Dairy"}});
        programDir = data.root() + "/program";
        driveE = programDir + "/drives/e";
        // mkpath creates every missing parent as well, so this one call makes the program folder,
        // drives, e and Backup.
        QDir().mkpath(driveE + "/Backup");
        paths = std::make_unique<platform::Paths>(programDir, data.path());
        // The program is handed a raw pointer while the lane stays the owner, so the paths must be
        // in place before a form is built and must be withdrawn before the lane frees them.
        platform::setPaths(paths.get());
    }
    // The destructor body runs before the members are destroyed, so the global pointer is cleared
    // while the Paths object still exists.
    ~Lane() { platform::setPaths(nullptr); }

    QString backupFolder() const { return driveE + "/Backup"; }
};

QString text(QWidget& form, const char* label)
{
    return child<QLabel>(form, label)->text();
}

// The lines come back in the order shown, so a test can compare the whole list and thereby also
// prove that nothing else was reported. All four utilities name this widget FileList, which lets
// one helper serve them.
QStringList listed(QWidget& form)
{
    QStringList out;
    auto* list = child<QListWidget>(form, "FileList");
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The system save of the lane's data into E:\Backup.
void saveToDriveE()
{
    // A Lane must be alive when this is called, since E: exists only as a folder inside the lane's
    // program folder.
    TJXArchiveForm save;
    save.show();
    // The folder has to be set before the click, because the button stays disabled until the form
    // has accepted a folder.
    save.picker()->setFolder("E:\\Backup\\");
    click(save, "BitBtn1");
    EXPECT_EQ(text(save, "Label5"), "Archive finished successfully.");
    EXPECT_EQ(text(save, "Label6"), "Archiving complete.");
    // The list names the files that failed, so a complete save leaves it empty.
    EXPECT_TRUE(listed(save).isEmpty());
    save.reject();
}

// Opens the table afresh on each call and reads by record number, not by key, so the result shows
// where a row physically stands. Numbers start at 1: the first row inserted is recno 1.
QVariant value(const QString& folder, const QString& table, uint32_t recno, const QString& column)
{
    data::Table t;
    t.open(folder, table);
    t.goTo(recno);
    return t.field(column).value();
}

// Runs the check over the whole folder and keeps only the lines for one table. An empty result
// means that no difference was reported under that name, so the name must be spelled as the check
// gives it, apart from letter case.
QStringList differencesOf(const QString& folder, const QString& table)
{
    QStringList out;
    for (const auto& d : data::checkDataFolder(folder))
        if (d.table.compare(table, Qt::CaseInsensitive) == 0)
            out << d.text;
    return out;
}

QString runProgram(const QString& program, const QStringList& args)
{
    // Output and error text are joined, so when the program complains instead of answering, the
    // complaint lands in the compared string and shows up in the failed check. If it cannot be
    // started, the result is empty.
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

} // namespace

TEST(Utilities, MenuOpensEachScreen)
{
    Lane lane;
    TJXToolsForm menu;
    EXPECT_EQ(menu.windowTitle(), "Brindle Cash Register - Tools");
    const struct {
        const char* button;
        const char* form;
    } cases[] = {{"BitBtn1", "brindle::shell::TJXArchiveForm"},
                 {"BitBtn2", "brindle::shell::TRestoreArchiveForm"},
                 {"BitBtn3", "brindle::shell::TRebuildIndexForm"},
                 {"BitBtn4", "brindle::shell::TYWQDBRebuildForm"}};
    for (const auto& c : cases) {
        // The handler must be registered before the click, because a modal screen holds up the
        // click until it is closed. It is tied to the class name, and answering Rejected closes
        // the screen without using it.
        lane.dialogs.onModal([](QDialog&) { return int(QDialog::Rejected); }, c.form);
        click(menu, c.button);
    }
    EXPECT_EQ(lane.dialogs.modalForms().size(), 4);
}

TEST(Utilities, SaveNeedsAFolderBelowADriveRoot)
{
    Lane lane;
    TJXArchiveForm form;
    form.show();
    // Qt gives the data path without a closing slash, so the test adds the one the label shows.
    EXPECT_EQ(text(form, "Label4"), "Source Database is : " + lane.data.path() + "/");
    auto* backUp = child<QPushButton>(form, "BitBtn1");
    EXPECT_FALSE(backUp->isEnabled());
    // A bare drive root is not enough: both the flag and the button stay off until a folder below
    // the root is named.
    form.picker()->setFolder("E:\\");
    EXPECT_FALSE(form.bCanCont);
    EXPECT_FALSE(backUp->isEnabled());
    form.picker()->setFolder("E:\\Backup");
    EXPECT_TRUE(form.bCanCont);
    EXPECT_TRUE(backUp->isEnabled());
    // The folder was given without a closing backslash, and the form adds it. The drive is kept
    // apart as the letter alone, without its colon.
    EXPECT_EQ(form.sDriveStr, "E:\\Backup\\");
    EXPECT_EQ(form.sDrive, "E");
    EXPECT_EQ(text(form, "Label2"), "Archiving to E:\\Backup\\");
    struct statvfs s {};
    // The expected figure is worked out from the real folder behind E:. It is the size of the
    // whole file system, not the free part: 1000 blocks of 4096 bytes would read as 4000 Kbytes.
    // Widening to qint64 comes before the multiplication so that a large disk does not overflow.
    ASSERT_EQ(statvfs(QFile::encodeName(lane.backupFolder()).constData(), &s), 0);
    EXPECT_EQ(text(form, "Label7"),
              QString("Space on drive is...%1Kbytes.").arg(qint64(s.f_blocks) * qint64(s.f_frsize) / 1024));
    // A drive whose folder does not exist does not answer.
    form.picker()->setFolder("Q:\\Backup");
    EXPECT_FALSE(backUp->isEnabled());
    // The program folder, with the lane's own settings table, is no place
    // for a save.
    form.picker()->setFolder("C:\\VRD");
    EXPECT_FALSE(form.bCanCont);
    // The link makes E:\Lane lead to the program folder. The path looks like an ordinary folder
    // below a drive root, so it can only be refused by looking at what the folder holds or where
    // it leads.
    ASSERT_TRUE(QFile::link(lane.programDir, lane.driveE + "/Lane"));
    form.picker()->setFolder("E:\\Lane");
    EXPECT_FALSE(form.bCanCont);
    EXPECT_FALSE(backUp->isEnabled());
}

TEST(Utilities, SaveCopiesTheShopAndRemembersTheFolder)
{
    Lane lane;
    saveToDriveE();
    EXPECT_EQ(value(lane.backupFolder(), "JXCntrl", 1, "BUSNAME").toString(), "Corner Dairy");
    EXPECT_TRUE(QFile::exists(lane.backupFolder() + "/StkCntrl.DBF"));
    // The save form is already gone at this point, so these values come from the settings file and
    // not from the form's memory. The folder is stored in the form with the closing backslash.
    platform::IniFile ini(lane.programDir + "/YWQCash.ini");
    EXPECT_EQ(ini.readString("JXArchiveForm", "Drive", ""), "E");
    EXPECT_EQ(ini.readString("JXArchiveForm", "Folder", ""), "E:\\Backup\\");
}

TEST(Utilities, SaveThatCannotCopyEverythingListsWhatFailed)
{
    Lane lane;
    // A directory takes the name under which the copy of Materials.DBF is first written, so that
    // file cannot be created. The folder x inside keeps the directory from being empty, so a plain
    // directory removal would not clear the way either.
    QDir().mkpath(lane.backupFolder() + "/Materials.DBF.copying/x");   // in the way of one copy
    TJXArchiveForm form;
    form.show();
    form.picker()->setFolder("E:\\Backup\\");
    click(form, "BitBtn1");
    EXPECT_EQ(text(form, "Label5"), "Archive failed!");
    EXPECT_EQ(text(form, "Label6"), "Unable to proceed with archive! Failed on Materials.DBF");
    // Asserted, not merely expected, because first() on an empty list is not allowed.
    ASSERT_EQ(listed(form).size(), 1);
    EXPECT_TRUE(listed(form).first().startsWith("Materials.DBF: it cannot be written"));
    EXPECT_FALSE(QFile::exists(lane.backupFolder() + "/JXCntrl.DBF"));   // nothing half-saved
}

TEST(Utilities, SaveIntoTheDataFolderIsRefused)
{
    Lane lane;
    // Through the link the chosen folder has a different name from the data folder but is the same
    // place, so comparing the two path texts would not catch it.
    ASSERT_TRUE(QFile::link(lane.data.path(), lane.driveE + "/Data"));
    TJXArchiveForm form;
    form.show();
    form.picker()->setFolder("E:\\Data\\");
    // The refusal comes when the folder is chosen, before any click. Comparing the whole list of
    // texts also proves that it was the only dialog.
    EXPECT_EQ(lane.dialogs.texts(), QStringList{"Cannot archive to the same folder as the database!"});
    EXPECT_FALSE(child<QPushButton>(form, "BitBtn1")->isEnabled());
}

TEST(Utilities, RestoreAsksForMissingFilesAndConfirmation)
{
    Lane lane;
    saveToDriveE();
    // Table and index are both removed, so the saved copy lacks StkCntrl altogether.
    QFile::remove(lane.backupFolder() + "/StkCntrl.DBF");
    QFile::remove(lane.backupFolder() + "/StkCntrl.CDX");
    // This row is added after the save and tells the two states apart: two records mean the shop's
    // data is untouched, one means the saved copy has replaced it.
    lane.data.insert("JXCntrl.DBF", {{"COYCODE", 2}, {"BUSNAME", "Second Shop"}});

    TRestoreArchiveForm form;
    form.show();
    auto* restore = child<QPushButton>(form, "BitBtn1");
    EXPECT_FALSE(restore->isEnabled());   // no folder chosen yet
    form.picker()->setFolder("E:\\Backup\\");
    EXPECT_EQ(text(form, "Label2"), "Recovering from  E:\\Backup\\");
    EXPECT_TRUE(restore->isEnabled());

    const QString insertDisk = "Please insert the correct ( E:\\Backup\\StkCntrl.DBF ) disk in the drive. Click Ok when ready.";
    // Answers are lined up before the click, since the dialogs open and close while the click is
    // being handled. The first run cancels at the missing file and must leave both records in
    // place.
    lane.dialogs.answer(Answer::Cancel, insertDisk);
    click(form, "BitBtn1");
    EXPECT_EQ(text(form, "Label5"), "Recovery failed. Was the database in use?");
    EXPECT_EQ(lane.data.recordCount("JXCntrl.DBF"), 2u);

    // Ok at the missing file leads on to the confirmation, so the order of these two answers
    // matters. Refusing the second must still leave both records.
    lane.dialogs.answer(Answer::Ok, insertDisk);
    lane.dialogs.answer(Answer::Cancel);   // the confirmation
    click(form, "BitBtn1");
    EXPECT_EQ(lane.data.recordCount("JXCntrl.DBF"), 2u);

    // Ok is answered although the file is still missing. The restore then goes on without it,
    // reports the table as left alone and keeps the shop's own StkCntrl.
    lane.dialogs.answer(Answer::Ok, insertDisk);
    lane.dialogs.answer(Answer::Ok);
    click(form, "BitBtn1");
    EXPECT_EQ(text(form, "Label5"), "Recovery completed.");
    EXPECT_EQ(lane.data.recordCount("JXCntrl.DBF"), 1u);
    EXPECT_TRUE(listed(form).contains("StkCntrl.DBF: not in the saved copy; left as it is"));
    EXPECT_TRUE(QFile::exists(lane.data.path() + "/StkCntrl.DBF"));
}

TEST(Utilities, RestoreIsRefusedWhileATableIsOpen)
{
    Lane lane;
    // Every file is copied, so no missing file is asked for and the single Ok below goes to the
    // confirmation.
    for (const QString& f : QDir(lane.data.path()).entryList(QDir::Files))
        QFile::copy(lane.data.path() + "/" + f, lane.backupFolder() + "/" + f);
    // This handle has to live until after the click, as it is what makes the table count as in
    // use.
    data::Table open;   // as another lane would
    open.open(lane.data.path(), "Materials");
    TRestoreArchiveForm form;
    form.show();
    form.picker()->setFolder("E:\\Backup\\");
    lane.dialogs.answer(Answer::Ok);
    click(form, "BitBtn1");
    EXPECT_EQ(text(form, "Label5"), "Recovery failed. Was the database in use?");
    // Label5 reads the same after a cancelled restore, so the dialog text is what proves that the
    // open table was the cause.
    EXPECT_TRUE(lane.dialogs.texts().contains("The table Materials is open on another lane.  Close Brindle Cash "
                                              "Register on every other lane and try again."))
        << lane.dialogs.texts().join("\n").toStdString();
}

TEST(Utilities, PackingRemovesDeletedRowsAndPassesOverMissingOptionalTables)
{
    // Rizavaspl is one of the tables packing works on but may do without. The name differs in case
    // from the one packing reports, which the fixture accepts.
    Lane lane({"rizavaspl.DBF"});
    for (const char* code : {"A1", "B2", "C3", "D4", "E5"})
        lane.data.insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", code}, {"MATCODECOY", QString(code) + "-1"}});
    {
        // The block closes the table before the form runs, because packing refuses a table that is
        // open. Deleting only marks a row and moves nothing, so record 4 is still D4 after record
        // 2 (B2) has been marked.
        data::Table t;
        t.open(lane.data.path(), "Materials");
        for (uint32_t r : {2u, 4u}) {
            t.goTo(r);
            t.deleteRecord();
        }
    }
    TYWQDBRebuildForm form;
    form.show();
    click(form, "BitBtn1");
    EXPECT_EQ(text(form, "StatusBar1"), "Rebuild successful.");
    EXPECT_TRUE(listed(form).contains("Rizavaspl.dbf: not in the data folder; passed over"));
    EXPECT_TRUE(listed(form).contains("Materials.dbf: packed"));
    // Five rows less two marked ones leaves three. C3 moves up from record 3 to record 2, which
    // shows that the rows were closed up and not merely hidden.
    EXPECT_EQ(lane.data.recordCount("Materials.DBF"), 3u);
    EXPECT_EQ(value(lane.data.path(), "Materials", 2, "MATCODE").toString(), "C3");
    EXPECT_TRUE(differencesOf(lane.data.path(), "Materials.DBF").isEmpty());
    // Readers that share no code with ours agree: three rows, three keys.
    const QString dbf = data::findTableFile(lane.data.path(), "Materials");
    // trimmed() takes off the newline that print adds, which would otherwise make the comparison
    // fail.
    EXPECT_EQ(runProgram("/usr/bin/python3",
                         {"-c", "import sys, dbfread; print(len(dbfread.DBF(sys.argv[1]).records))", dbf})
                  .trimmed(),
              "3");
    // The index is counted separately from the table, because keys of the two removed rows could
    // remain in it even when the table itself is right. The dump gives one line for each key.
    const QString keys = runProgram("perl", {brindle::testing::sourceFile("tests/data/oracle/cdx_dump.pl"),
                                             lane.data.path() + "/Materials.CDX", "MATCODE", "raw"});
    EXPECT_EQ(keys.split('\n', Qt::SkipEmptyParts).size(), 3) << keys.toStdString();
    EXPECT_TRUE(child<QPushButton>(form, "BitBtn2")->isEnabled());
}

TEST(Utilities, PackingStopsAtATableInUse)
{
    Lane lane;
    // The handle stays open through the click, so Receipt is in use when packing reaches for it.
    data::Table open;
    open.open(lane.data.path(), "Receipt");
    TYWQDBRebuildForm form;
    form.show();
    click(form, "BitBtn1");
    EXPECT_EQ(text(form, "StatusBar1"), "Rebuild did not succeed.  Was someone else using the program?");
    // The whole list is compared: the message is its only line, so no table was reported as packed
    // before the stop.
    EXPECT_EQ(listed(form), QStringList{"The table Receipt is open on another lane.  Close Brindle Cash Register on "
                                        "every other lane and try again."});
}

TEST(Utilities, IndexRebuildMendsADamagedIndex)
{
    // Both tables are ones the rebuild may pass over, so their absence must not stop it from
    // reaching its end.
    Lane lane({"HospBtn.dbf", "HospBtnLnk.dbf"});
    const QString cdx = lane.data.path() + "/Materials.CDX";
    for (const char* code : {"A1", "B2", "C3"})
        lane.data.insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", code}, {"MATCODECOY", QString(code) + "-1"}});
    {
        // Damaged past what a lane mends by itself: left half written, with
        // the tag directory's root pointing into nowhere.
        QFile f(cdx);
        // ReadWrite keeps the existing contents, so only the two bytes written below change. The
        // file is closed at the end of the block, which puts the bytes on disk before the check
        // that follows.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(0));
        f.write("\x40", 1);
        ASSERT_TRUE(f.seek(0x104));
        f.write("\x01", 1);
    }
    // Proves that the damage is seen at all. Without this, the empty result after the rebuild
    // would show nothing.
    ASSERT_FALSE(differencesOf(lane.data.path(), "Materials.DBF").isEmpty());
    TRebuildIndexForm form;
    form.show();
    click(form, "OkBtn");
    EXPECT_EQ(text(form, "Label4"), "Rebuild complete.");
    EXPECT_EQ(child<QPushButton>(form, "CancelBtn")->text(), "Exit");
    EXPECT_TRUE(listed(form).contains("HospBtn.dbf: not in the data folder; passed over"));
    EXPECT_TRUE(differencesOf(lane.data.path(), "Materials.DBF").isEmpty())
        << differencesOf(lane.data.path(), "Materials.DBF").join("\n").toStdString();
    // Looks a row up through the rebuilt tag as well, so the index is shown to work in use and not
    // only to pass the folder check.
    data::Table t;
    t.open(lane.data.path(), "Materials");
    t.setOrder("MATCODE");
    EXPECT_TRUE(t.seek({"B2"}));
}

TEST(Utilities, IndexRebuildStopsAtAMissingTable)
{
    // Unlike HospBtn in the test above, this table is one the rebuild cannot do without.
    Lane lane({"XTabAct1.dbf"});
    TRebuildIndexForm form;
    form.show();
    click(form, "OkBtn");
    EXPECT_EQ(lane.dialogs.texts(), QStringList{"Unable to rebuild Actuals Report table"});
    EXPECT_EQ(text(form, "Label4"), "Rebuild did not complete.");
    // The count depends on the order of the rebuild steps: a step added ahead of this table
    // changes it.
    EXPECT_EQ(listed(form).size(), 5);   // four tables rebuilt, then the failure
}

TEST(Utilities, IndexRebuildTouchesNothingWhileATableIsInUse)
{
    Lane lane;
    data::Table open;   // as another lane would
    open.open(lane.data.path(), "WZGlobal");
    // The lambda closes the file again as soon as it is read, so the test's own handle is not in
    // the way of the rebuild.
    const QByteArray before = [&] {
        QFile f(lane.data.path() + "/JXCoy.CDX");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // A failed read would give an empty array, and two empty arrays would compare equal at the
    // end.
    ASSERT_FALSE(before.isEmpty());
    TRebuildIndexForm form;
    form.show();
    click(form, "OkBtn");
    EXPECT_EQ(lane.dialogs.texts(), QStringList{"Unable to rebuild indexes.  Make sure no one is using the database!"});
    EXPECT_EQ(lane.dialogs.beeps(), 1);
    EXPECT_EQ(text(form, "Label4"), "Rebuild did not complete.");
    EXPECT_EQ(listed(form), QStringList{"The table WZGlobal is open on another lane.  Close Brindle Cash Register "
                                        "on every other lane and try again."});
    QFile f(lane.data.path() + "/JXCoy.CDX");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The index compared belongs to a table that is not the open one. Its bytes are unchanged, so
    // the refusal left that other table alone too.
    EXPECT_EQ(f.readAll(), before);
}

} // namespace utilities_test
