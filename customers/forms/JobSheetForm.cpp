/*
 * Builds the job sheet dialog and turns the chosen customer and job, or a blank sheet, into a
 * printed or previewed report. The choices live in a JobSheetDialog, dialog_, made at the first
 * show from iCoyCode and sCliCode, so both must be set before then. Typing a code, picking a
 * customer or pressing a navigation button changes dialog_ first, and refill() then copies its
 * state back into the widgets. Print and Preview share run(), which hands the selected grid row to
 * dialog_, reads the content, lays it out and sends it on.
 */
#include "customers/forms/JobSheetForm.h"

#include "customers/CustomerScreens.h"
#include "customers/forms/GridParts.h"
#include "customers/jobs/JobSheet.h"
#include "documents/forms/ReceiptPreviewForm.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "report/ReportLayout.h"
#include "report/ReportPreview.h"
#include "report/ReportPrint.h"
#include "shell/forms/FormWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace brindle::customers {

using forms::CustomerGrid;
using forms::GridColumn;
using forms::RowsModel;
using platform::dialogs;
using shell::forms::box;
using shell::forms::button;

namespace {

// Used for both the grid and the model, so the two agree on the columns. The order is the
// numbering sheetJobCell() relies on: "Description" is entry 1 and is served by case 1. Move or
// add a column in both places.
std::vector<GridColumn> sheetJobColumns()
{
    return {{QStringLiteral("Job card"), 100, 0},       {QStringLiteral("Description"), 200, 0},
            {QStringLiteral("Contact person"), 120, 0}, {QStringLiteral("Job type"), 80, 0},
            {QStringLiteral("Standard service"), 100, 0}};
}

QString sheetJobCell(const jobs::JobCard& j, int col)
{
    switch (col) {
    case 0: return j.jobNo;
    case 1: return j.desc;
    case 2: return j.contact;
    case 3: return j.workType;
    // Column 4, "Standard service", lands here, and so would a column added without a case of its
    // own.
    default: return j.reason;
    }
}

} // namespace

TJobSheetForm::TJobSheetForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("JobSheetForm"));
    setWindowTitle(QStringLiteral("Job sheet"));
    auto* typeGroup = new QGroupBox(QStringLiteral("  Type  "), this);
    BlankRadio = new QRadioButton(QStringLiteral("Blank"), typeGroup);
    BlankRadio->setObjectName(QStringLiteral("BlankRadio"));
    CustomerRadio = new QRadioButton(QStringLiteral("Customer"), typeGroup);
    CustomerRadio->setObjectName(QStringLiteral("CustomerRadio"));
    auto* typeRow = new QHBoxLayout(typeGroup);
    typeRow->addWidget(BlankRadio);
    typeRow->addWidget(CustomerRadio);

    CustGroup = new QGroupBox(QStringLiteral("  Select/Create customer  "), this);
    CodeEdit = box(CustGroup, "CodeEdit", 20);
    PickButton = button(CustGroup, QStringLiteral("..."), "PickButton");
    NameLabel = new QLabel(CustGroup);
    NameLabel->setObjectName(QStringLiteral("NameLabel"));
    FirstButton = button(CustGroup, QStringLiteral("|<"), "FirstButton");
    PriorButton = button(CustGroup, QStringLiteral("<"), "PriorButton");
    NextButton = button(CustGroup, QStringLiteral(">"), "NextButton");
    LastButton = button(CustGroup, QStringLiteral(">|"), "LastButton");
    auto* cust = new QGridLayout(CustGroup);
    cust->addWidget(new QLabel(QStringLiteral("Code :"), CustGroup), 0, 0);
    cust->addWidget(CodeEdit, 0, 1);
    cust->addWidget(PickButton, 0, 2);
    cust->addWidget(NameLabel, 0, 3);
    auto* nav = new QHBoxLayout;
    for (QPushButton* b : {FirstButton, PriorButton, NextButton, LastButton})
        nav->addWidget(b);
    cust->addLayout(nav, 1, 0, 1, 4);

    JobGrid = new CustomerGrid(this, sheetJobColumns());
    JobGrid->setObjectName(QStringLiteral("JobGrid"));
    model_ = new RowsModel<jobs::JobCard>(sheetJobColumns(), &sheetJobCell, {}, this);
    JobGrid->setModel(model_);
    NotesCheck = new QCheckBox(QStringLiteral("Include notes."), this);
    NotesCheck->setObjectName(QStringLiteral("NotesCheck"));
    PrintButton = button(this, QStringLiteral("Print"), "PrintButton");
    PreviewButton = button(this, QStringLiteral("Preview"), "PreviewButton");
    ExitButton = button(this, QStringLiteral("Exit"), "ExitButton");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(NotesCheck);
    buttons->addStretch();
    buttons->addWidget(PrintButton);
    buttons->addWidget(PreviewButton);
    buttons->addWidget(ExitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(typeGroup);
    layout->addWidget(CustGroup);
    layout->addWidget(JobGrid, 1);
    layout->addLayout(buttons);

    // BlankRadio needs no handler: the two buttons share a parent and exclude each other, so
    // checking Blank turns Customer off and this runs with on false.
    connect(CustomerRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (dialog_)
            dialog_->type = on ? jobs::JobSheetType::Customer : jobs::JobSheetType::Blank;
        CustGroup->setVisible(on);
    });
    // textEdited comes from typing only, not from setText(), so the setText() in refill() does not
    // lead back here.
    connect(CodeEdit, &QLineEdit::textEdited, this, [this](const QString& code) {
        if (dialog_) {
            dialog_->setCode(code);
            refill();
        }
    });
    // One handler serves the four buttons, taking the JobSheetDialog method to call as a member
    // pointer. It is captured by value because navTo's parameters are gone by the time a button is
    // clicked.
    auto navTo = [this](QPushButton* b, void (jobs::JobSheetDialog::*move)()) {
        connect(b, &QPushButton::clicked, this, [this, move] {
            if (dialog_) {
                (dialog_.get()->*move)();
                refill();
            }
        });
    };
    navTo(FirstButton, &jobs::JobSheetDialog::first);
    navTo(PriorButton, &jobs::JobSheetDialog::prior);
    navTo(NextButton, &jobs::JobSheetDialog::next);
    navTo(LastButton, &jobs::JobSheetDialog::last);
    connect(PickButton, &QPushButton::clicked, this, [this] {
        // An empty result from the picker leaves the present code and rows as they are.
        if (const auto code = pickCustomer(iCoyCode, this); code && dialog_) {
            dialog_->setCode(*code);
            refill();
        }
    });
    connect(PrintButton, &QPushButton::clicked, this, &TJobSheetForm::PrintButtonClick);
    connect(PreviewButton, &QPushButton::clicked, this, &TJobSheetForm::PreviewButtonClick);
    // Exit ends the dialog as Accepted, so the result does not tell a caller whether anything was
    // printed.
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Defined here because the header only forward declares JobSheetDialog, and the unique_ptr needs
// the whole type to delete it.
TJobSheetForm::~TJobSheetForm() = default;

void TJobSheetForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A form hidden and shown again gets another show event; the existing dialog_ is kept with the
    // choices made so far.
    if (dialog_)
        return;
    dialog_ = std::make_unique<jobs::JobSheetDialog>(platform::paths().dataDir(), iCoyCode);
    // Comes before type is read, so the radio buttons show the state activate() leaves behind.
    dialog_->activate(sCliCode);
    const bool customer = dialog_->type == jobs::JobSheetType::Customer;
    CustomerRadio->setChecked(customer);
    BlankRadio->setChecked(!customer);
    // Needed besides the toggled handler: CustomerRadio starts unchecked, so setChecked(false)
    // changes nothing, emits no signal and would leave the group visible on a blank sheet.
    CustGroup->setVisible(customer);
    refill();
}

// Needs dialog_ to exist; the handlers test for it before they call.
void TJobSheetForm::refill()
{
    CodeEdit->setText(dialog_->code());
    NameLabel->setText(dialog_->nameText());
    model_->setRows(dialog_->jobs());
    JobGrid->setVisible(dialog_->gridShown());
    // The rows have just been replaced, so the choice goes back to the first one, which run()
    // reads as the current row.
    if (model_->rowCount() > 0)
        JobGrid->selectRow(0);
}

void TJobSheetForm::run(bool preview)
{
    if (!dialog_)
        return;
    // Tested before the branch on preview, so printing is refused as well. The title is the one
    // the report gets below; change both together.
    if (report::ReportPreview::isActive(jobs::kJobSheetTitle)) {
        dialogs().beep();
        dialogs().beep();
        dialogs().showMessage(jobs::kJobSheetPreviewActive);
        return;
    }
    // Must come before reportCustomer() and reportJob() are asked, so that they answer for the row
    // selected now. Without a current row, as in an empty grid, row 0 is passed.
    dialog_->highlight(JobGrid->currentIndex().isValid() ? JobGrid->currentIndex().row() : 0);
    // Qt does not support exceptions leaving a slot, so failures in reading, layout or output end
    // as an error message here.
    try {
        const jobs::JobSheetContent content =
            jobs::readJobSheet(platform::paths().dataDir(), iCoyCode, dialog_->reportCustomer(), dialog_->reportJob(),
                               NotesCheck->isChecked());
        report::Report r = jobs::jobSheetReport(content, jobs::kJobSheetTitle);
        documents::removePreviewMinimiseButtons();
        report::PageList pages = report::layoutReport(r);
        if (preview) {
            // The pages are moved into the preview and must not be used after this call.
            if (report::ReportPreview::open(std::move(pages), report::PrintTarget::current(), this))
                documents::removePreviewMinimiseButtons();
        } else {
            QString error;
            if (!report::printReport(pages, report::PrintTarget::current(), 1, &error))
                dialogs().error(error);
        }
    } catch (const std::exception& e) {
        dialogs().error(QString::fromUtf8(e.what()));
    }
}

void TJobSheetForm::PrintButtonClick()
{
    run(false);
}

void TJobSheetForm::PreviewButtonClick()
{
    run(true);
}

} // namespace brindle::customers
