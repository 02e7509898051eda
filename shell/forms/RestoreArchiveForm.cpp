#include "shell/forms/RestoreArchiveForm.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/WindowPlacement.h"
#include "shell/SystemSave.h"
#include "shell/forms/DriveFolderPicker.h"
#include "shell/forms/FormProgress.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::shell {

namespace {
const QString kFailed = QStringLiteral("Recovery failed. Was the database in use?");
}

TRestoreArchiveForm::TRestoreArchiveForm(QWidget* parent)
    : QDialog(parent)
    , drives_(platform::paths())
{
    setObjectName(QStringLiteral("RestoreArchiveForm"));
    setWindowTitle(QStringLiteral("Varnok Sorrel: Restoring full system"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    platform::WindowPlacement::keep(*this, QStringLiteral("RestoreArchiveForm"));

    picker_ = new DriveFolderPicker(drives_, QStringLiteral("Select a drive/media to restore from"),
                                    QStringLiteral("Select folder to restore from"), this);
    const auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(true);
        return l;
    };
    Label2 = label("Label2");
    Label4 = label("Label4");
    Label5 = label("Label5");
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    FileList = new QListWidget(this);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->setMaximumHeight(120);
    BitBtn1 = new QPushButton(QStringLiteral("Restore"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setEnabled(false);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto* help = new QLabel(QStringLiteral("F1 - Help"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picker_, 1);
    layout->addWidget(Label2);
    layout->addWidget(Label4);
    layout->addWidget(ProgressBar1);
    layout->addWidget(Label5);
    layout->addWidget(FileList);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    resize(560, 600);

    connect(picker_, &DriveFolderPicker::folderChanged, this, &TRestoreArchiveForm::DirectoryListBox1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &TRestoreArchiveForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TRestoreArchiveForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TRestoreArchiveForm::FormActivate()
{
    sDBDirectory = platform::paths().dataDir() + QLatin1Char('/');
    Label4->setText(QStringLiteral("Restoring to : ") + sDBDirectory);
}

void TRestoreArchiveForm::DirectoryListBox1Change(const QString& windowsFolder)
{
    const FolderChoice choice = FolderChoice::choose(drives_, windowsFolder, true);
    sSourceDrive = choice.folderText;
    realFolder_ = choice.realFolder;
    bCanCont = choice.bCanCont;
    Label2->setText(QStringLiteral("Recovering from  ") + sSourceDrive);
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
    const QStringList missingFiles = plan.missing;
    for (const QString& missing : missingFiles) {
        const QString path = sSourceDrive + missing;
        if (platform::dialogs().ask(QStringLiteral("Please insert the correct ( ") + path
                                    + QStringLiteral(" ) disk in the drive. Click Ok when ready."))
            != platform::Answer::Ok) {
            Label5->setText(kFailed);
            return;
        }
        plan = planRestore(realFolder_, dataDir);
        if (plan.missing.contains(missing))
            keptLive << missing + QStringLiteral(": not in the saved copy; left as it is");
    }
    if (platform::dialogs().ask(QStringLiteral("Replace the data of every lane with the copy in ") + sSourceDrive
                                + QStringLiteral("?  What was entered since it was saved will be lost."))
        != platform::Answer::Ok) {
        Label5->clear();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(false);
    picker_->setEnabled(false);
    const CopyReport report = restoreShop(realFolder_, dataDir, plan, [this](const QString& file, int n, int count) {
        Label5->setText(QStringLiteral("Restoring  ") + file);
        ProgressBar1->setMaximum(count);
        ProgressBar1->setValue(n);
        keepWindowPainting();
    });
    QApplication::restoreOverrideCursor();
    picker_->setEnabled(true);
    BitBtn1->setEnabled(true);
    BitBtn2->setEnabled(true);
    FileList->addItems(keptLive + report.passedOver);
    if (report.ok()) {
        Label5->setText(QStringLiteral("Recovery completed."));
        return;
    }
    Label5->setText(kFailed);
    if (!report.refusal.isEmpty()) {
        platform::dialogs().beep();
        platform::dialogs().warning(report.refusal);
        return;
    }
    FileList->addItems(report.failed);
}

} // namespace brindle::shell
