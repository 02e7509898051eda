#include "shell/forms/ArchiveForm.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/WindowPlacement.h"
#include "shell/forms/DriveFolderPicker.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace brindle::shell {

namespace {
const QString kSection = QStringLiteral("JXArchiveForm");
}

TJXArchiveForm::TJXArchiveForm(QWidget* parent)
    : CopyFolderForm(QStringLiteral("Select a drive to save to"), QStringLiteral("Double click to select a folder"),
                     QStringLiteral("Back up"), parent)
{
    setObjectName(QStringLiteral("JXArchiveForm"));
    setWindowTitle(QStringLiteral("Brindle Pellam - system save."));
    Label4 = addLabel("Label4");
    Label2 = addLabel("Label2");
    Label7 = addLabel("Label7");
    Label6 = addLabel("Label6");
    connect(picker_, &DriveFolderPicker::folderChanged, this, &TJXArchiveForm::DirectoryListBox1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &TJXArchiveForm::BitBtn1Click);
}

void TJXArchiveForm::showEvent(QShowEvent* event)
{
    CopyFolderForm::showEvent(event);
    platform::WindowPlacement placement;
    placement.restore(*this, kSection);
    sDrive = placement.readText(kSection, QStringLiteral("Drive"), sDrive);
    sDriveStr = placement.readText(kSection, QStringLiteral("Folder"), sDriveStr);
    FormActivate();
}

void TJXArchiveForm::FormActivate()
{
    Label7->clear();
    Label6->clear();
    sSourceDir = platform::paths().dataDir() + QLatin1Char('/');
    Label4->setText(QStringLiteral("Source Database is : ") + sSourceDir);
}

void TJXArchiveForm::DirectoryListBox1Change(const QString& windowsFolder)
{
    sDriveStr.clear();
    const FolderChoice choice = FolderChoice::choose(drives_, windowsFolder, false);
    bCanCont = choice.bCanCont;
    realFolder_ = choice.realFolder;
    if (!choice.isRoot) {
        sDriveStr = choice.folderText;
        sDrive = choice.drive;
    }
    if (bCanCont) {
        Label2->setText(QStringLiteral("Archiving to ") + sDriveStr);
        Label7->setText(QStringLiteral("Space on drive is...") + QString::number(choice.driveSize / 1024)
                        + QStringLiteral("Kbytes."));
    }
    if (bCanCont && sameFolder(realFolder_, sSourceDir)) {
        platform::dialogs().showMessage(QStringLiteral("Cannot archive to the same folder as the database!"));
        BitBtn1->setEnabled(false);
        return;
    }
    BitBtn1->setEnabled(bCanCont);
}

void TJXArchiveForm::BitBtn1Click()
{
    if (!bCanCont) {
        platform::dialogs().showMessage(QStringLiteral("There's a problem.  Make sure both lists show the correct drive."));
        return;
    }
    if (sameFolder(realFolder_, sSourceDir)) {
        platform::dialogs().showMessage(QStringLiteral("Cannot archive to same folder as database. Please change folder."));
        return;
    }
    Label5->setText(QStringLiteral("Archiving. Please wait."));
    Label5->setText(QStringLiteral("Please wait...archiving. "));
    const CopyReport report = runCopy(Label6, QStringLiteral("Archiving "), [this](const CopyProgress& progress) {
        return saveShop(platform::paths().dataDir(), realFolder_, progress);
    });
    if (report.ok()) {
        Label6->setText(QStringLiteral("Archiving complete."));
        Label5->setText(QStringLiteral("Archive finished successfully."));
        return;
    }
    Label5->setText(QStringLiteral("Archive failed!"));
    if (!report.refusal.isEmpty()) {
        Label6->setText(report.refusal);
        platform::dialogs().beep();
        platform::dialogs().warning(report.refusal);
        return;
    }
    Label6->setText(QStringLiteral("Unable to proceed with archive! Failed on ")
                    + report.failed.first().section(QStringLiteral(": "), 0, 0));
    FileList->addItems(report.failed);
}

void TJXArchiveForm::done(int result)
{
    platform::WindowPlacement placement;
    placement.save(*this, kSection);
    placement.writeText(kSection, QStringLiteral("Drive"), sDrive);
    placement.writeText(kSection, QStringLiteral("Folder"), sDriveStr);
    CopyFolderForm::done(result);
}

} // namespace brindle::shell
