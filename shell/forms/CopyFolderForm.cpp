/*
 * Lays out a folder picker, progress bar, result list and two buttons for derived copy screens,
 * and wraps the copy itself. A derived class adds its own labels through addLabel, then hands
 * runCopy a function that does the work and reports progress through a callback. runCopy blocks
 * until that function returns and passes its report straight on.
 */
#include "shell/forms/CopyFolderForm.h"

#include "platform/Paths.h"
#include "shell/forms/DriveFolderPicker.h"
#include "shell/forms/FormParts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

namespace brindle::shell {

CopyFolderForm::CopyFolderForm(const QString& driveCaption, const QString& folderCaption, const QString& action,
                               QWidget* parent)
    : QDialog(parent)
    , drives_(platform::paths())
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);   // no close icon
    // The picker keeps a reference to drives_, so it must be given the member and not a temporary.
    picker_ = new DriveFolderPicker(drives_, driveCaption, folderCaption, this);
    Label5 = formparts::label(this, "Label5");
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    FileList = formparts::resultList(this);
    BitBtn1 = formparts::button(this, "BitBtn1", action);
    BitBtn1->setEnabled(false);
    BitBtn2 = formparts::button(this, "BitBtn2", QStringLiteral("Cancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picker_, 1);
    // Left empty here to hold a place between the picker and the progress bar, where addLabel puts
    // labels after the layout is finished.
    labels_ = new QVBoxLayout;
    layout->addLayout(labels_);
    layout->addWidget(ProgressBar1);
    layout->addWidget(Label5);
    layout->addWidget(FileList);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("F1 - Help"), this));
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    resize(560, 620);

    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

QLabel* CopyFolderForm::addLabel(const char* name)
{
    QLabel* l = formparts::label(this, name);
    labels_->addWidget(l);
    return l;
}

CopyReport CopyFolderForm::runCopy(QLabel* fileLabel, const QString& filePrefix,
                                   const std::function<CopyReport(const CopyProgress&)>& copy)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FileList->clear();
    for (QWidget* w : {static_cast<QWidget*>(picker_), static_cast<QWidget*>(BitBtn1), static_cast<QWidget*>(BitBtn2)})
        w->setEnabled(false);
    // The lambda captures by reference, so copy may call it only while runCopy is running.
    // QProgressBar ignores a value outside its range, hence the maximum goes first: at the default
    // 0 to 100, a first report of 120 of 400 would otherwise be dropped.
    const CopyReport report = copy([&](const QString& file, int n, int count) {
        fileLabel->setText(filePrefix + file);
        ProgressBar1->setMaximum(count);
        ProgressBar1->setValue(n);
        formparts::keepWindowPainting();
    });
    for (QWidget* w : {static_cast<QWidget*>(picker_), static_cast<QWidget*>(BitBtn1), static_cast<QWidget*>(BitBtn2)})
        w->setEnabled(true);
    // Qt stacks override cursors, so each set needs exactly one restore.
    QApplication::restoreOverrideCursor();
    return report;
}

} // namespace brindle::shell
