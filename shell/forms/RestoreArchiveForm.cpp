/*
 * Copies a saved set of shop files from a picked folder over the data folder. Picking a folder
 * fills sSourceDrive, realFolder_ and bCanCont, and BitBtn1Click works from these: it plans the
 * restore, asks about missing files, asks for confirmation and then copies. The plan is made again
 * after each missing-file answer, and the last plan made is the one restoreShop receives.
 */
#include "shell/forms/RestoreArchiveForm.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/WindowPlacement.h"
#include "shell/Passwords.h"
#include "shell/forms/DriveFolderPicker.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace brindle::shell {

namespace {
const QString kFailed = QStringLiteral("Recovery failed. Was the database in use?");
}

TRestoreArchiveForm::TRestoreArchiveForm(QWidget* parent)
    : CopyFolderForm(QStringLiteral("Select a drive/media to restore from"),
                     QStringLiteral("Select folder to restore from"), QStringLiteral("Restore"), parent)
{
    setObjectName(QStringLiteral("RestoreArchiveForm"));
    setWindowTitle(QStringLiteral("Varnok Sorrel: Restoring full system"));
    platform::WindowPlacement::keep(*this, QStringLiteral("RestoreArchiveForm"));
    Label2 = addLabel("Label2");
    Label4 = addLabel("Label4");
    connect(picker_, &DriveFolderPicker::folderChanged, this, &TRestoreArchiveForm::DirectoryListBox1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &TRestoreArchiveForm::BitBtn1Click);
}

void TRestoreArchiveForm::showEvent(QShowEvent* event)
{
    CopyFolderForm::showEvent(event);
    FormActivate();
}

void TRestoreArchiveForm::FormActivate()
{
    // The closing slash is for the label and the folder comparison; BitBtn1Click asks for the data
    // folder again and uses it without one.
    sDBDirectory = platform::paths().dataDir() + QLatin1Char('/');
    Label4->setText(QStringLiteral("Restoring to : ") + sDBDirectory);
}

void TRestoreArchiveForm::DirectoryListBox1Change(const QString& windowsFolder)
{
    const FolderChoice choice = FolderChoice::choose(drives_, windowsFolder, true);
    // folderText is what the user reads in labels and questions, realFolder is what the file work
    // uses; the two must come from the same choice.
    sSourceDrive = choice.folderText;
    realFolder_ = choice.realFolder;
    bCanCont = choice.bCanCont;
    Label2->setText(QStringLiteral("Recovering from  ") + sSourceDrive);
    // Restoring the data folder onto itself is refused by switching the button off. bCanCont and
    // sSourceDrive keep the picked folder, and the next folder change sets the button anew.
    if (bCanCont && sameFolder(realFolder_, sDBDirectory)) {
        platform::dialogs().showMessage(QStringLiteral("Cannot recover from the database!"));
        BitBtn1->setEnabled(false);
        return;
    }
    BitBtn1->setEnabled(bCanCont);
}

void TRestoreArchiveForm::BitBtn1Click()
{
    if (!bCanCont || sSourceDrive.isEmpty()) {
        platform::dialogs().showMessage(QStringLiteral("Choose the folder to restore from."));
        return;
    }
    const QString dataDir = platform::paths().dataDir();
    FileList->clear();
    Label5->setText(QStringLiteral("Recovering Cash Register database."));
    RestorePlan plan = planRestore(realFolder_, dataDir);
    if (!plan.hasCompany) {
        platform::dialogs().warning(
            QStringLiteral("The folder %1 holds no saved company record (JXCntrl.DBF).").arg(sSourceDrive));
        Label5->setText(kFailed);
        return;
    }
    // Each file the data folder has and the chosen folder lacks: the disk
    // may be the wrong one.  OK looks again and, when it is still missing,
    // keeps the data folder's own; Cancel stops with nothing changed.
    QStringList keptLive;
    // Copied because plan is replaced inside the loop while the names of the first plan are still
    // being walked.
    const QStringList missingFiles = plan.missing;
    for (const QString& missing : missingFiles) {
        const QString path = sSourceDrive + missing;
        if (platform::dialogs().ask(QStringLiteral("Please insert the correct ( ") + path
                                    + QStringLiteral(" ) disk in the drive. Click Ok when ready."))
            != platform::Answer::Ok) {
            Label5->setText(kFailed);
            return;
        }
        // Looks at the folder afresh, since OK may mean that the disk has been changed; a file now
        // found gets no line in keptLive.
        plan = planRestore(realFolder_, dataDir);
        // When the plan sets the live key aside, "left as it is" would be untrue of the password
        // key file, so that file gets its own note.
        if (plan.missing.contains(missing))
            keptLive << (missing == kPasswordKeyFile && plan.setsAsideLiveKey
                             ? liveKeySetAsideNote(plan)
                             : missing + QStringLiteral(": not in the saved copy; left as it is"));
    }
    if (platform::dialogs().ask(QStringLiteral("Replace the data of every lane with the copy in ") + sSourceDrive
                                + QStringLiteral("?  What was entered since it was saved will be lost."))
        != platform::Answer::Ok) {
        // Turning down the confirmation is no failure, so the status is blanked instead of showing
        // kFailed.
        Label5->clear();
        return;
    }
    const CopyReport report = runCopy(Label5, QStringLiteral("Restoring  "), [&](const CopyProgress& progress) {
        return restoreShop(realFolder_, dataDir, plan, progress);
    });
    // Shown for a failed copy as well as a completed one.
    FileList->addItems(keptLive + report.passedOver);
    if (report.ok()) {
        Label5->setText(QStringLiteral("Recovery completed."));
        return;
    }
    Label5->setText(kFailed);
    // A refusal is told in a message and ends here; otherwise the files that failed are added to
    // the list.
    if (!report.refusal.isEmpty()) {
        platform::dialogs().beep();
        platform::dialogs().warning(report.refusal);
        return;
    }
    FileList->addItems(report.failed);
}

} // namespace brindle::shell
