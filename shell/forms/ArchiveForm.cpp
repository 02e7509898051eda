#include "shell/forms/ArchiveForm.h"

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
const QString kSection = QStringLiteral("JXArchiveForm");
}

TJXArchiveForm::TJXArchiveForm(QWidget* parent)
    : QDialog(parent)
    , drives_(platform::paths())
{
    setObjectName(QStringLiteral("JXArchiveForm"));
    setWindowTitle(QStringLiteral("Brindle Pellam - system save."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    picker_ = new DriveFolderPicker(drives_, QStringLiteral("Select a drive to save to"),
                                    QStringLiteral("Double click to select a folder"), this);
    const auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(true);
        return l;
    };
    Label4 = label("Label4");
    Label2 = label("Label2");
    Label7 = label("Label7");
    Label6 = label("Label6");
    Label5 = label("Label5");
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    FileList = new QListWidget(this);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->setMaximumHeight(120);
    BitBtn1 = new QPushButton(QStringLiteral("Back up"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setEnabled(false);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto* help = new QLabel(QStringLiteral("F1 - Help"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picker_, 1);
    for (QLabel* l : {Label4, Label2, Label7, Label6})
        layout->addWidget(l);
    layout->addWidget(ProgressBar1);
    layout->addWidget(Label5);
    layout->addWidget(FileList);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    resize(560, 620);

    connect(picker_, &DriveFolderPicker::folderChanged, this, &TJXArchiveForm::DirectoryListBox1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &TJXArchiveForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TJXArchiveForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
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
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FileList->clear();
    Label5->setText(QStringLiteral("Archiving. Please wait."));
    Label5->setText(QStringLiteral("Please wait...archiving. "));
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(false);
    picker_->setEnabled(false);
    const CopyReport report = saveShop(platform::paths().dataDir(), realFolder_, [this](const QString& file, int n, int count) {
        Label6->setText(QStringLiteral("Archiving ") + file);
        ProgressBar1->setMaximum(count);
        ProgressBar1->setValue(n);
        keepWindowPainting();
    });
    QApplication::restoreOverrideCursor();
    picker_->setEnabled(true);
    BitBtn1->setEnabled(true);
    BitBtn2->setEnabled(true);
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
    QDialog::done(result);
}

} // namespace brindle::shell
