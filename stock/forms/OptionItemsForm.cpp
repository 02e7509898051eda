/*
 * Lets the user add, edit and delete an item's option rows and previews them as buttons. The
 * fields, the grid and the preview are all filled from list_, which also checks codes, saves and
 * removes rows. The browsing, appending and editing flags decide what a code change or a button
 * may do. While code fills the fields itself it raises filling_, so that CodeEditChange() does not
 * take the new text for user input. After a save or delete the preview is rebuilt, and leaving by
 * any route ends in ExitButtonClick().
 */
#include "stock/forms/OptionItemsForm.h"

#include "data/forms/ColumnBoxes.h"
#include "platform/Dialogs.h"
#include "platform/TouchLook.h"
#include "platform/WindowPlacement.h"
#include "stock/StockValues.h"
#include "stock/forms/SubRowFormParts.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace brindle::stock {

TOptionItemsForm::TOptionItemsForm(const QString& dataFolder, int iCoyCode_, const QString& sMatCode_,
                                   const QString& sStkLine_, QWidget* parent)
    : SubRowScreen(parent), iCoyCode(iCoyCode_), sMatCode(sMatCode_), sStkLine(sStkLine_), dataFolder_(dataFolder),
      list_(dataFolder, iCoyCode_, sMatCode_, sStkLine_)
{
    setObjectName(QStringLiteral("OptionItemsForm"));
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    setStyleSheet(QStringLiteral("QDialog { background: rgb(245, 222, 179); }"));
    auto* layout = new QVBoxLayout(this);

    OptionBox = new QGroupBox(QStringLiteral("  Item option (buttons)   "), this);
    OptionBox->setObjectName(QStringLiteral("OptionBox"));
    auto* box = new QGridLayout(OptionBox);
    const forms::CodeWithPicker code = forms::addCodeRow(OptionBox, box, 0);
    CodeEdit = code.code;
    PickButton = code.pick;
    CaptionEdit = forms::namedEdit(OptionBox, "CaptionEdit");
    PriceEdit = forms::namedEdit(OptionBox, "PriceEdit");
    AddCaptionEdit = forms::namedEdit(OptionBox, "AddCaptionEdit");
    data::forms::fitToColumn(CaptionEdit, kSubRowTable, QStringLiteral("ITEMDESC"));
    data::forms::fitToColumn(AddCaptionEdit, kSubRowTable, QStringLiteral("fdesc"));
    PrintGroupCheck = new QCheckBox(QStringLiteral("Print in group on display orders"), OptionBox);
    PrintGroupCheck->setObjectName(QStringLiteral("PrintGroupCheck"));
    box->addWidget(new QLabel(QStringLiteral("Button caption"), OptionBox), 1, 0);
    box->addWidget(CaptionEdit, 1, 1);
    box->addWidget(new QLabel(QStringLiteral("Price :"), OptionBox), 2, 0);
    box->addWidget(PriceEdit, 2, 1);
    box->addWidget(new QLabel(QStringLiteral("Add caption: "), OptionBox), 3, 0);
    box->addWidget(AddCaptionEdit, 3, 1);
    box->addWidget(PrintGroupCheck, 4, 1);
    layout->addWidget(OptionBox);

    const forms::SubRowButtons bar =
        forms::addSubRowButtonBar(this, layout, QStringLiteral("New button"), "NewButton");
    NewButton = bar.add;
    EditButton = bar.edit;
    SaveButton = bar.save;
    CancelButton = bar.cancel;
    DeleteButton = bar.remove;
    ExitButton = bar.exit;

    Grid = forms::subRowGrid(this, {QStringLiteral("Code"), QStringLiteral("Button caption"),
                                    QStringLiteral("fdesc")});
    layout->addWidget(Grid);

    // Six buttons of 120 a row from left 2, four rows of 50 from top 3.
    PreviewPanel = new QWidget(this);
    PreviewPanel->setObjectName(QStringLiteral("PreviewPanel"));
    // Large enough for the layout above: 2 + 6 x 120 = 722 across and 3 + 4 x 50 = 203 down.
    PreviewPanel->setMinimumSize(734, 212);
    layout->addWidget(PreviewPanel);

    connect(NewButton, &QPushButton::clicked, this, &TOptionItemsForm::NewButtonClick);
    connect(EditButton, &QPushButton::clicked, this, &TOptionItemsForm::EditButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TOptionItemsForm::SaveButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TOptionItemsForm::CancelButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TOptionItemsForm::DeleteButtonClick);
    connect(ExitButton, &QPushButton::clicked, this, &TOptionItemsForm::ExitButtonClick);
    connect(PickButton, &QToolButton::clicked, this, &TOptionItemsForm::PickButtonClick);
    connect(CodeEdit, &QLineEdit::textChanged, this, &TOptionItemsForm::CodeEditChange);
    connect(PrintGroupCheck, &QCheckBox::clicked, this, &TOptionItemsForm::PrintGroupCheckClick);
    followGrid();

    platform::touch::highlightFocusedEdits(*this);
    platform::WindowPlacement::keep(*this, QStringLiteral("OptionItemsForm"));

    openFirstTime();
    // Needs PreviewPanel, which is the parent of the preview buttons and supplies their font.
    RefreshButtons();
}

// Reloads rows_ from list_ and rebuilds the grid from it. InitFields() takes the next option id
// from rows_, so the rows have to be reloaded after a change for that id to be current.
void TOptionItemsForm::GetPackageItems(uint32_t keepRecNo, int fallback)
{
    filling_ = true;
    rows_ = list_.rows();
    forms::fillSubRowGrid(
        Grid, rows_,
        [](const SubRow& row, int column) {
            auto* cell = new QTableWidgetItem(column == 0 ? row.itemCode : column == 1 ? row.itemDesc : row.fdesc);
            cell->setBackground(kMoneyGreen);
            return cell;
        },
        keepRecNo, fallback);
    filling_ = false;
}

void TOptionItemsForm::SetControls()
{
    forms::setSubRowControls({NewButton, EditButton, SaveButton, CancelButton, DeleteButton, ExitButton}, OptionBox,
                             Grid, {CodeEdit, PickButton}, {bBrowsing, bAppending, bEditing},
                             /*cancelWhileBrowsing=*/true);
}

void TOptionItemsForm::InitFields()
{
    // Worked out from the rows last loaded by GetPackageItems(), not from a fresh read.
    iID = nextOptionId(rows_);
    filling_ = true;
    CodeEdit->clear();
    CaptionEdit->clear();
    AddCaptionEdit->clear();
    PriceEdit->setText(QStringLiteral("0.00"));
    PrintGroupCheck->setChecked(false);
    filling_ = false;
    // Save stays disabled until CodeEditChange() finds an item for the code.
    SaveButton->setEnabled(false);
    CodeEdit->setFocus();
}

void TOptionItemsForm::DisplayFields()
{
    const std::optional<SubRow> row = currentRow();
    // With no current row, as in an empty list, the fields are blanked so that they do not show a
    // row that is gone.
    if (!row) {
        filling_ = true;
        for (QLineEdit* e : {CodeEdit, CaptionEdit, PriceEdit, AddCaptionEdit})
            e->clear();
        PrintGroupCheck->setChecked(false);
        filling_ = false;
        return;
    }
    filling_ = true;
    CodeEdit->setText(row->itemCode);
    CaptionEdit->setText(row->itemDesc);
    // Shown with two decimals, so a price of 3.5 appears as "3.50".
    PriceEdit->setText(QString::number(row->itemPrice, 'f', 2));
    AddCaptionEdit->setText(row->fdesc);
    // Any non-blank prnGrp counts as ticked; a value of spaces counts as unticked.
    PrintGroupCheck->setChecked(!row->prnGrp.trimmed().isEmpty());
    filling_ = false;
}

void TOptionItemsForm::FreeButtons()
{
    // Deleting a child widget also takes it off PreviewPanel, so the panel does not delete it a
    // second time. The array is emptied afterwards so that no dead pointers remain.
    for (QPushButton* b : OptionsBtnArray)
        delete b;
    OptionsBtnArray.clear();
}

void TOptionItemsForm::RefreshButtons()
{
    FreeButtons();
    QFont font = PreviewPanel->font();
    font.setPointSize(10);
    font.setBold(false);
    // Reads the rows afresh from list_, so the preview does not depend on rows_ or on the grid.
    for (const PreviewButton& p : optionPreview(list_.rows())) {
        auto* b = new QPushButton(p.caption, PreviewPanel);
        b->setFont(font);
        b->setProperty("tag", p.tag);
        b->setStyleSheet(QStringLiteral("QPushButton { background: rgb(192, 220, 192); border: 2px outset green;"
                                        " border-radius: 0px; }"));
        if (p.place) {
            b->setGeometry(*p.place);
            b->show();
        } else {
            b->hide();   // only the first 24 have a place on the panel
        }
        // Hidden buttons are stored too, which keeps the array in list order and lets
        // FreeButtons() delete them.
        OptionsBtnArray.push_back(b);
    }
}

void TOptionItemsForm::CodeEditChange(const QString& text)
{
    // Skips text set by the form itself and blank codes, neither of which should trigger a lookup.
    if (filling_ || text.trimmed().isEmpty())
        return;
    const ComponentLookup found = list_.resolve(text);
    if (found.refusal) {
        refuse(found.refusal->beeps, found.refusal->message);
        return;
    }
    // A code that gives neither a refusal nor an item is passed over silently, leaving the fields
    // and the Save state as they are.
    if (!found.item)
        return;
    // Only a new option takes its caption, price and added caption from the item. When editing, a
    // changed code leaves those fields as they are, so the user's own wording survives.
    if (bAppending) {
        filling_ = true;
        CaptionEdit->setText(found.item->matDesc);
        PriceEdit->setText(QString::number(found.item->matPrice, 'f', 2));
        AddCaptionEdit->setText(found.item->fdesc);
        filling_ = false;
    }
    if (!bBrowsing)
        SaveButton->setEnabled(true);
}

void TOptionItemsForm::PrintGroupCheckClick(bool checked)
{
    // Only ticking needs the check; unticking is accepted as it is.
    if (!checked)
        return;
    if (const std::optional<Refusal> r = list_.checkPrintInGroup()) {
        // The slot listens to clicked, which setChecked() does not emit, so taking the tick back
        // does not call this method again.
        PrintGroupCheck->setChecked(false);
        refuse(r->beeps, r->message);
    }
}

void TOptionItemsForm::PickButtonClick()
{
    forms::pickCodeInto(CodeEdit, dataFolder_, iCoyCode, this);
}

void TOptionItemsForm::NewButtonClick()
{
    startAdding();
}

void TOptionItemsForm::EditButtonClick()
{
    // The price text is remembered as shown, so that SaveButtonClick() can pass it to list_.save()
    // beside the text now in the box.
    startEditing(OptionText::NoOptions, [this] { shownPrice_ = PriceEdit->text(); });
}

void TOptionItemsForm::SaveButtonClick()
{
    std::optional<SubRow> editing;
    if (!rowToSave(editing))
        return;
    const OptionEntry entry{CodeEdit->text().trimmed(), CaptionEdit->text(), PriceEdit->text(),
                            AddCaptionEdit->text(), PrintGroupCheck->isChecked()};
    // When adding there is no earlier price, so nullopt goes in its place.
    if (takeSaved(list_.save(entry, editing, bEditing ? std::optional<QString>(shownPrice_) : std::nullopt))) {
        RefreshButtons();
        DisplayFields();
    }
}

void TOptionItemsForm::CancelButtonClick()
{
    cancelEntry();
}

void TOptionItemsForm::DeleteButtonClick()
{
    const std::optional<SubRow> row = currentRow();
    // All three conditions come before the removal, and the question is asked last, so no one is
    // asked about a row that cannot be deleted now.
    if (!bBrowsing || !row || !confirmDelete(*row))
        return;
    if (const std::optional<QString> failure = list_.remove(*row))
        refuse(1, *failure);
    // Runs after a failed removal as well, so that the grid shows what list_ holds. The grid's
    // current position is the fallback, with 0 as the record to keep.
    GetPackageItems(0, Grid->currentRow());
    RefreshButtons();
    DisplayFields();
}

void TOptionItemsForm::ExitButtonClick()
{
    // A second call, such as Escape during the message below, returns at once, so markOnExit()
    // runs at most once per form.
    if (leaving_)
        return;
    leaving_ = true;
    // A failure is caught here so that it does not escape from the slot; bHasComponents then keeps
    // its earlier value and the form still closes.
    try {
        bHasComponents = list_.markOnExit();
    } catch (const std::exception& e) {
        refuse(1, OptionText::MarkFailed + QStringLiteral("\n\n") + QString::fromUtf8(e.what()));
    }
    FreeButtons();
    // Calls the base class directly. Escape arrives here through reject(), so it too closes the
    // dialog with the Accepted result.
    QDialog::accept();
}

void TOptionItemsForm::reject()
{
    ExitButtonClick();
}

} // namespace brindle::stock
