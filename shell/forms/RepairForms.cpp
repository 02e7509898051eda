/*
 * Runs the two table repairs, packing and index rebuilding, each from its own window, and lists
 * what became of every table reported. A click makes the repair object over the data folder and
 * calls run, whose callback moves the progress bar and gives the window its chance to repaint. The
 * RepairOutcome that comes back feeds repairLines for the list and outcome.success() for the
 * closing status. Both runs take place inside the click handler, so control returns to the user
 * when the whole run has ended.
 */
#include "shell/forms/RepairForms.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/WindowPlacement.h"
#include "shell/TableRepair.h"
#include "shell/forms/FormParts.h"

#include <QApplication>

#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::shell {

// Keeps the order of outcome.lines and puts the refusal last. The caller supplies the word for
// success: table ITEMS with doneText "packed" gives "ITEMS: packed", while a passed-over ITEMS
// with text "not found" gives "ITEMS: not found; passed over".
QStringList repairLines(const RepairOutcome& outcome, const QString& doneText)
{
    QStringList lines;
    for (const RepairLine& l : outcome.lines) {
        switch (l.result) {
        case RepairLine::Result::Done:
            lines << l.table + QStringLiteral(": ") + doneText;
            break;
        case RepairLine::Result::PassedOver:
            lines << l.table + QStringLiteral(": ") + l.text + QStringLiteral("; passed over");
            break;
        case RepairLine::Result::Failed:
            lines << l.table + QStringLiteral(": ") + l.text;
            break;
        }
    }
    // A refusal concerns the whole run, so it carries no table name. A run refused before any
    // table was reported gives a list of this one line.
    if (!outcome.refusal.isEmpty())
        lines << outcome.refusal;
    return lines;
}

// ------------------------------------------------------------ packing

TYWQDBRebuildForm::TYWQDBRebuildForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("YWQDBRebuildForm"));
    setWindowTitle(QStringLiteral("Optimising Brindle Database"));
    // With CustomizeWindowHint only the hints named here apply: the window has a title but no
    // close button.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    platform::WindowPlacement::keep(*this, QStringLiteral("YWQDBRebuildForm"));
    Label1 = formparts::label(this, "Label1",
                       QStringLiteral("This utility allows you to provide more space on the disk drive.  No one "
                                      "else may be using the system while it runs, and the database must have been "
                                      "backed up first."));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    StatusBar1 = formparts::label(this, "StatusBar1");
    FileList = formparts::resultList(this);
    BitBtn1 = formparts::button(this, "BitBtn1", QStringLiteral("Proceed"));
    BitBtn2 = formparts::button(this, "BitBtn2", QStringLiteral("Exit"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    layout->addWidget(FileList, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    resize(520, 480);

    connect(BitBtn1, &QPushButton::clicked, this, &TYWQDBRebuildForm::GetTables);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
}

void TYWQDBRebuildForm::GetTables()
{
    // Both buttons stay off for the whole run, so a click made while the callback keeps the window
    // painting can neither start a second packing nor leave through Exit.
    BitBtn2->setEnabled(false);
    BitBtn1->setEnabled(false);
    FileList->clear();
    StatusBar1->setText(QStringLiteral("Please wait....rebuilding database."));
    const TablePacking packing(platform::paths().dataDir());
    // The bar counts steps, the same scale as the number given to the callback: with 12 steps,
    // number 6 stands at half way.
    ProgressBar1->setMaximum(int(packing.steps().size()));
    ProgressBar1->setValue(0);
    const RepairOutcome outcome = packing.run([this](const RepairStep&, int number) {
        ProgressBar1->setValue(number);
        formparts::keepWindowPainting();
    });
    FileList->addItems(repairLines(outcome, QStringLiteral("packed")));
    if (outcome.success()) {
        StatusBar1->setText(QStringLiteral("Rebuild successful."));
    } else {
        // The table that stopped the run, and why, stand in the list.
        StatusBar1->setText(QStringLiteral("Rebuild did not succeed.  Was someone else using the program?"));
    }
    // Switched on again after a failure too, so the user can put the cause right and press Proceed
    // once more; the next run clears the list first.
    BitBtn1->setEnabled(true);
    BitBtn2->setEnabled(true);
}

// ------------------------------------------------------------ index rebuild

TRebuildIndexForm::TRebuildIndexForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("RebuildIndexForm"));
    setWindowTitle(QStringLiteral("Rebuild Database Indexes"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(formparts::label(this, "Label1", QStringLiteral("Use this form to clear up indexes that have become corrupted.")));
    layout->addWidget(formparts::label(this, "Label2", QStringLiteral("Make sure no one else is using the software and back it up")));
    layout->addWidget(formparts::label(this, "Label3", QStringLiteral("before you start.")));
    Label5 = formparts::label(this, "Label5");
    Label4 = formparts::label(this, "Label4");
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    FileList = formparts::resultList(this);
    OkBtn = formparts::button(this, "OkBtn", QStringLiteral("Ok"));
    CancelBtn = formparts::button(this, "CancelBtn", QStringLiteral("Cancel"));
    layout->addWidget(Label5);
    layout->addWidget(ProgressBar1);
    layout->addWidget(Label4);
    layout->addWidget(FileList, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    resize(520, 480);

    connect(OkBtn, &QPushButton::clicked, this, &TRebuildIndexForm::RebuildIndexes);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TRebuildIndexForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TRebuildIndexForm::FormActivate()
{
    // The bar stays out of sight until RebuildIndexes shows it, so an idle window does not look
    // like a run at zero.
    ProgressBar1->hide();
    Label5->clear();
    Label4->clear();
}

void TRebuildIndexForm::RebuildIndexes()
{
    // Override cursors stack, and each set needs its own restore. The two failure branches below
    // take the wait cursor off for their message and put it back, so the single restore at the end
    // balances on every path.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Label4->setText(QStringLiteral("Please wait...rebuilding."));
    FileList->clear();
    const auto& steps = IndexRebuild::steps();
    ProgressBar1->setMaximum(int(steps.size()));
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    const RepairOutcome outcome = IndexRebuild(platform::paths().dataDir()).run([this](const RepairStep& s, int number) {
        Label5->setText(s.label);
        ProgressBar1->setValue(number);
        formparts::keepWindowPainting();
    });
    FileList->addItems(repairLines(outcome, QStringLiteral("indexes rebuilt")));
    // The refusal is tested first: it gets the general message, and only a run that was not
    // refused is searched for a failed table.
    if (!outcome.refusal.isEmpty()) {
        // Nothing was touched; the list names the table in use.
        QApplication::restoreOverrideCursor();
        platform::dialogs().beep();
        platform::dialogs().error(QStringLiteral("Unable to rebuild indexes.  Make sure no one is using the database!"));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (const RepairLine* failed = outcome.failure()) {
        Label5->setText(QStringLiteral("Failed!"));
        // The message text belongs to the step, not to the outcome, so the step is looked up by
        // table name. The failed line's table must be one of the names in steps, because the
        // result is used directly.
        const auto step = std::find_if(steps.begin(), steps.end(),
                                       [&](const RepairStep& s) { return s.table == failed->table; });
        QApplication::restoreOverrideCursor();
        platform::dialogs().error(step->errorMessage);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Removes the last step's label or "Failed!", which stood behind the error message until the
    // user closed it.
    Label5->clear();
    Label4->setText(outcome.success() ? QStringLiteral("Rebuild complete.") : QStringLiteral("Rebuild did not complete."));
    QApplication::restoreOverrideCursor();
    // Only the caption changes; the button still closes the dialog through reject.
    CancelBtn->setText(QStringLiteral("Exit"));
}

} // namespace brindle::shell
