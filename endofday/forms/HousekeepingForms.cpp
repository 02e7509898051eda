/*
 * Opens a small menu dialog from which two long runs over the sales tables are started, each in
 * its own modal dialog built on the stack. The company code is handed down by plain assignment,
 * from runHousekeeping to the menu and from there to the clearing dialog. Both run dialogs follow
 * the same path: ask for confirmation, run under a busy cursor, keep the result in outcome_, then
 * choose the closing messages from it. While a run works, its callback feeds the labels, and for
 * the copy also a bar.
 */
#include "endofday/forms/HousekeepingForms.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "shell/CompanyControl.h"
#include "shell/forms/FormParts.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::endofday {

namespace {

using shell::formparts::button;
using shell::formparts::label;

Qt::WindowFlags housekeepingFlags()
{
    // CustomizeWindowHint drops the default title bar buttons and only the title is asked for
    // again, so these dialogs show no close button.
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

// Shows a run's progress on a label and a bar, and lets the window paint.
void showHousekeepingProgress(const HousekeepingProgress& p, QLabel* text, QProgressBar* bar)
{
    text->setText(HousekeepingText::progressText(p));
    // The clearing dialog passes a null bar and shows text only.
    if (bar) {
        bar->setRange(0, 1000);
        // Scaled to thousandths: 250 rows done of 2000 puts the bar at 125. A total of zero shows
        // 0 instead of dividing by it.
        bar->setValue(p.total ? int(p.done * 1000 / p.total) : 0);
    }
    shell::formparts::keepWindowPainting();
}

// The hourglass for as long as it lives.
struct BusyCursor {
    // Qt keeps override cursors on a stack, so each set needs its own restore. Leaving that to the
    // destructor keeps the pair balanced even when the run leaves by an exception.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// --- options ----------------------------------------------------------------------

THKOptionForm::THKOptionForm(QString dataFolder, QWidget* parent)
    : QDialog(parent, housekeepingFlags()), dataFolder_(std::move(dataFolder))
{
    setObjectName(QStringLiteral("HKOptionForm"));
    setWindowTitle(QStringLiteral("House Keeping Options Form"));
    auto* column = new QVBoxLayout(this);
    SmthBtn1 = button(this, "SmthBtn1", QStringLiteral("Copy transactions to library"));
    SmthBtn2 = button(this, "SmthBtn2", QStringLiteral("Clear old transactions"));
    SmthBtn3 = button(this, "SmthBtn3", QStringLiteral("Back"));
    for (QPushButton* b : {SmthBtn1, SmthBtn2, SmthBtn3}) {
        // QDialog lets Enter click an auto-default button. With this off, a stray Enter does not
        // start anything.
        b->setAutoDefault(false);
        b->setMinimumHeight(48);
        column->addWidget(b);
    }
    connect(SmthBtn1, &QPushButton::clicked, this, &THKOptionForm::SmthBtn1Click);
    connect(SmthBtn2, &QPushButton::clicked, this, &THKOptionForm::SmthBtn2Click);
    connect(SmthBtn3, &QPushButton::clicked, this, &QDialog::accept);
}

void THKOptionForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void THKOptionForm::FormActivate()
{
    // Looked up again at each show, so the copy button follows what libraryPresent finds in the
    // data folder at that moment.
    SmthBtn1->setEnabled(libraryPresent(dataFolder_));
}

void THKOptionForm::SmthBtn1Click()
{
    TLibraryForm library(dataFolder_, this);
    platform::dialogs().runModal(library);
}

void THKOptionForm::SmthBtn2Click()
{
    TSalesHousekeepingForm clear(dataFolder_, this);
    // Must come before runModal: the dialog reads the code when it is first shown, to put the
    // business name in its title.
    clear.iCoyCode = iCoyCode;
    platform::dialogs().runModal(clear);
}

// --- copy to the library ----------------------------------------------------------------

TLibraryForm::TLibraryForm(QString dataFolder, QWidget* parent)
    : QDialog(parent, housekeepingFlags()), dataFolder_(std::move(dataFolder))
{
    setObjectName(QStringLiteral("LibraryForm"));
    setWindowTitle(QStringLiteral("Save sales history to the sales archive"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(label(this, "Label1",
                            QStringLiteral("This process copies the existing sales transactions to library files. To "
                                           "produce reports using these records select Library in the sales reports "
                                           "menu.")));
    QLabel* warning = label(this, "Label2", QStringLiteral("Please make sure everyone is logged off before running"));
    warning->setStyleSheet(QStringLiteral("color: red;"));
    column->addWidget(warning);
    ProgressLabel = label(this, "ProgressLabel");
    column->addWidget(ProgressLabel);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    column->addWidget(ProgressBar1);
    auto* row = new QHBoxLayout;
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("Run"));
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("Exit"));
    for (QPushButton* b : {BitBtn2, BitBtn1}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    column->addLayout(row);
    connect(BitBtn2, &QPushButton::clicked, this, &TLibraryForm::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

bool TLibraryForm::RunHousekeeping()
{
    // The whole outcome is kept, not just ok(), because BitBtn2Click needs the refusal or failure
    // text after the run. The callback captures this and is used only within this call.
    outcome_ = LibraryCopy(dataFolder_).run(
        [this](const HousekeepingProgress& p) { showHousekeepingProgress(p, ProgressLabel, ProgressBar1); });
    return outcome_.ok();
}

void TLibraryForm::BitBtn2Click()
{
    platform::dialogs().beep();
    if (platform::dialogs().ask(HousekeepingText::ConfirmCopy, platform::MessageButtons::YesNo)
        != platform::Answer::Yes)
        return;
    bool done = false;
    {
        // The inner block ends the busy cursor before any message box opens, so the user answers
        // those with the normal pointer.
        BusyCursor busy;
        BitBtn1->setEnabled(false);
        BitBtn2->setEnabled(false);
        done = RunHousekeeping();
        BitBtn1->setEnabled(true);
        BitBtn2->setEnabled(true);
    }
    platform::dialogs().beep();
    if (done) {
        ProgressLabel->setText(HousekeepingText::CopyComplete);
        platform::dialogs().showMessage(HousekeepingText::CopyComplete);
        return;
    }
    platform::dialogs().beep();
    // A run that did not succeed explains itself through one of two texts. The refusal wins when
    // there is one, otherwise the failure text is shown.
    const QString reason = outcome_.refusal.isEmpty() ? outcome_.failure : outcome_.refusal;
    ProgressLabel->setText(reason);
    platform::dialogs().showMessage(HousekeepingText::CopyInterrupted + QStringLiteral("\n\n") + reason);
}

// --- clear old transactions ------------------------------------------------------------------

TSalesHousekeepingForm::TSalesHousekeepingForm(QString dataFolder, QWidget* parent)
    : QDialog(parent, housekeepingFlags()), dataFolder_(std::move(dataFolder))
{
    setObjectName(QStringLiteral("SalesHousekeepingForm"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(label(this, "Label1",
                            QStringLiteral("This process clears all sales records created before, and on, the date "
                                           "selected.  Make sure no one is using Kestrin before proceeding.")));
    auto* dateRow = new QHBoxLayout;
    QLabel* caption = label(this, "Label2", QStringLiteral("Clear sales records before : "));
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    shell::formparts::nameAfterCaption(caption, DateTimePicker1);
    dateRow->addWidget(caption);
    dateRow->addWidget(DateTimePicker1);
    column->addLayout(dateRow);
    Label3 = label(this, "Label3");
    column->addWidget(Label3);
    ProgressLabel = label(this, "ProgressLabel");
    column->addWidget(ProgressLabel);
    PassedOverList = new QListWidget(this);
    PassedOverList->setObjectName(QStringLiteral("PassedOverList"));
    // Stays hidden until a run reports rows it passed over.
    PassedOverList->hide();
    column->addWidget(PassedOverList);
    auto* row = new QHBoxLayout;
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("Proceed"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("Exit"));
    for (QPushButton* b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    column->addLayout(row);
    connect(BitBtn1, &QPushButton::clicked, this, &TSalesHousekeepingForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
}

void TSalesHousekeepingForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show sets the dialog up. A later show event would otherwise put the date back
    // to its default and lose the day the user picked.
    if (!activated_)
        FormActivate();
}

void TSalesHousekeepingForm::FormActivate()
{
    // Set before the lookup, so that a show event arriving while the error box is open cannot
    // start this a second time.
    activated_ = true;
    QString busName;
    try {
        busName = shell::CompanyControl(dataFolder_).businessName(iCoyCode);
    } catch (const std::exception& e) {
        // Caught here because an exception must not escape into Qt's event handling. The dialog
        // still opens, with a title that ends after the caption.
        platform::dialogs().error(QString::fromUtf8(e.what()));
    }
    setWindowTitle(QStringLiteral("Sales housekeeping for :  ") + busName);
    // The default is 365 days back, not the same day last year: from 1 March 2025 it is 1 March
    // 2024, but from 1 March 2024 it is 2 March 2023, as a leap day lies between.
    DateTimePicker1->setDate(platform::appClock().today().addDays(-365));
}

bool TSalesHousekeepingForm::RunHousekeeping()
{
    SalesClear clear(dataFolder_);
    // The wait is passed on for each run, so a call to setLockWait takes effect from the next run.
    clear.setLockWait(lockWaitMs_);
    outcome_ = clear.run(DateTimePicker1->date(), [this](const HousekeepingProgress& p) {
        showHousekeepingProgress(p, ProgressLabel, nullptr);
    });
    return outcome_.ok();
}

void TSalesHousekeepingForm::BitBtn1Click()
{
    // The date is tested before the question is asked, so the user is not made to confirm a run
    // that would be refused. Nothing has been changed at this point, and outcome_ still holds the
    // previous result.
    if (const std::optional<QString> refused = SalesClear::refusal(DateTimePicker1->date())) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(*refused);
        return;
    }
    if (platform::dialogs().ask(HousekeepingText::ConfirmClear, platform::MessageButtons::YesNo)
        != platform::Answer::Yes)
        return;
    bool done = false;
    {
        BusyCursor busy;
        BitBtn2->setEnabled(false);
        Label3->setText(HousekeepingText::ClearRunning);
        // Empties the list left by an earlier run; its rows would otherwise be mixed with the new
        // ones.
        PassedOverList->clear();
        PassedOverList->hide();
        // Gives the status text and the hidden list a chance to reach the screen before the run
        // takes over the thread.
        shell::formparts::keepWindowPainting();
        done = RunHousekeeping();
        BitBtn2->setEnabled(true);
    }
    ProgressLabel->clear();
    // The progress text is wiped, while this line keeps the verdict on view behind the message
    // boxes that follow.
    Label3->setText(done ? HousekeepingText::ClearComplete : HousekeepingText::ClearNotComplete);
    // Passed-over rows and kept unbanked sales are reported whether or not the run succeeded,
    // since they do not depend on done.
    if (!outcome_.passedOver.empty()) {
        for (const PassedOverRow& r : outcome_.passedOver)
            PassedOverList->addItem(QStringLiteral("%1 row %2: %3").arg(r.table).arg(r.recNo).arg(r.reason));
        PassedOverList->show();
        platform::dialogs().warning(HousekeepingText::passedOver(outcome_.passedOver.size()));
    }
    if (outcome_.keptUnbanked != 0)
        platform::dialogs().information(HousekeepingText::keptUnbanked(outcome_.keptUnbanked));
    // A refusal is shown as a plain message and a failure as an error. After a successful run
    // neither appears.
    if (!done && !outcome_.refusal.isEmpty())
        platform::dialogs().showMessage(outcome_.refusal);
    else if (!done)
        platform::dialogs().error(outcome_.failure);
}

void runHousekeeping(const QString& dataFolder, int iCoyCode, QWidget* owner)
{
    THKOptionForm options(dataFolder, owner);
    options.iCoyCode = iCoyCode;
    platform::dialogs().runModal(options);
}

} // namespace brindle::endofday
