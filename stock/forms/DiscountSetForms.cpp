/*
 * Maintains quantity discounts: one dialog steps through the sets and edits their units, price and
 * member items, and a small second dialog links an item to a set. Both work on the same
 * DiscountSets object, which the first owns and the second borrows. rows_ holds the sets last read
 * and current_ the index of the one shown, -1 when there are none; members are read again at each
 * display. Starting, saving or cancelling an entry changes the mode flags first and then calls
 * SetControls(), which derives from bBrowsing which widgets are usable.
 */
#include "stock/forms/DiscountSetForms.h"

#include "platform/Dialogs.h"
#include "stock/DiscountSets.h"
#include "stock/forms/SubRowFormParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brindle::stock {

TBucketPricesForm::TBucketPricesForm(const QString& dataFolder, int iCoyCode, QWidget* parent)
    : QDialog(parent), dataFolder_(dataFolder), sets_(std::make_unique<DiscountSets>(dataFolder, iCoyCode))
{
    setObjectName(QStringLiteral("BucketPricesForm"));
    // Takes the close button off the title bar, where it would stay usable while SetControls() has
    // Exit disabled during an entry. Set before the first show, because changing window flags
    // hides a visible window.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    setStyleSheet(QStringLiteral("QDialog { background: rgb(245, 222, 179); }"));
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QGridLayout;
    UnitsEdit = new QLineEdit(this);
    UnitsEdit->setObjectName(QStringLiteral("UnitsEdit"));
    PriceEdit = new QLineEdit(this);
    PriceEdit->setObjectName(QStringLiteral("PriceEdit"));
    panel->addWidget(new QLabel(QStringLiteral("Number of units :"), this), 0, 0);
    panel->addWidget(UnitsEdit, 0, 1);
    panel->addWidget(new QLabel(QStringLiteral("Discounted price :"), this), 1, 0);
    panel->addWidget(PriceEdit, 1, 1);
    layout->addLayout(panel);
    auto* nav = new QHBoxLayout;
    FirstButton = forms::namedButton(this, QStringLiteral("|<"), "FirstButton");
    PriorButton = forms::namedButton(this, QStringLiteral("<"), "PriorButton");
    NextButton = forms::namedButton(this, QStringLiteral(">"), "NextButton");
    LastButton = forms::namedButton(this, QStringLiteral(">|"), "LastButton");
    for (QPushButton* b : {FirstButton, PriorButton, NextButton, LastButton})
        nav->addWidget(b);
    layout->addLayout(nav);
    MembersGrid = new QTableWidget(0, 2, this);
    MembersGrid->setObjectName(QStringLiteral("MembersGrid"));
    MembersGrid->setHorizontalHeaderLabels({QStringLiteral("Stock code"), QStringLiteral("Description")});
    MembersGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    MembersGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    MembersGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MembersGrid->setStyleSheet(QStringLiteral("QTableWidget { background: rgb(192, 220, 192); }"
                                              " QTableWidget::item:selected { background: blue; color: white; }"));
    layout->addWidget(MembersGrid);
    auto* buttons = new QGridLayout;
    ExitButton = forms::namedButton(this, QStringLiteral("Exit"), "ExitButton");
    NewButton = forms::namedButton(this, QStringLiteral("New price discount"), "NewButton");
    ChangeButton = forms::namedButton(this, QStringLiteral("Change discount settings"), "ChangeButton");
    RemoveButton = forms::namedButton(this, QStringLiteral("Remove discount"), "RemoveButton");
    SaveButton = forms::namedButton(this, QStringLiteral("Save discount"), "SaveButton");
    CancelButton = forms::namedButton(this, QStringLiteral("Cancel changes"), "CancelButton");
    SelectItemButton = forms::namedButton(this, QStringLiteral("Select stock item"), "SelectItemButton");
    RemoveItemButton = forms::namedButton(this, QStringLiteral("Remove item"), "RemoveItemButton");
    // Two rows of four: i / 4 is the row and i % 4 the column. "Select stock item" is number 5 and
    // lands in row 1, column 1; Exit is number 7 and ends that row.
    int i = 0;
    for (QPushButton* b : {NewButton, ChangeButton, RemoveButton, SaveButton, CancelButton, SelectItemButton,
                           RemoveItemButton, ExitButton})
        buttons->addWidget(b, i / 4, i % 4), ++i;
    layout->addLayout(buttons);

    connect(NewButton, &QPushButton::clicked, this, &TBucketPricesForm::NewButtonClick);
    connect(ChangeButton, &QPushButton::clicked, this, &TBucketPricesForm::ChangeButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TBucketPricesForm::SaveButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TBucketPricesForm::CancelButtonClick);
    connect(RemoveButton, &QPushButton::clicked, this, &TBucketPricesForm::RemoveButtonClick);
    connect(SelectItemButton, &QPushButton::clicked, this, &TBucketPricesForm::SelectItemButtonClick);
    connect(RemoveItemButton, &QPushButton::clicked, this, &TBucketPricesForm::RemoveItemButtonClick);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::accept);
    // Steps of 2 and -2 are codes for the last and first set, not distances; see move().
    connect(FirstButton, &QPushButton::clicked, this, [this] { move(-2); });
    connect(PriorButton, &QPushButton::clicked, this, [this] { move(-1); });
    connect(NextButton, &QPushButton::clicked, this, [this] { move(1); });
    connect(LastButton, &QPushButton::clicked, this, [this] { move(2); });

    // Needs all widgets in place, as it fills them. SetControls() still has to follow, because
    // reload() reaches it only when there are no sets.
    reload(0);
    SetControls();
}

// Defined here, where DiscountSets is a complete type, as the unique_ptr needs in order to delete
// it.
TBucketPricesForm::~TBucketPricesForm() = default;

// Gives 0 when no set is current, so callers that need a real set test current_ first.
int TBucketPricesForm::currentBucket() const
{
    return current_ >= 0 && current_ < int(rows_.size()) ? rows_[current_].bucketCode : 0;
}

void TBucketPricesForm::refuse(int beeps, const QString& message)
{
    forms::beepAndTell(beeps, message);
}

// Reads the sets again and stays on keepBucket if it is still there, else goes to the first. With
// codes 3, 5 and 8, reload(5) makes current_ 1, while reload(0) finds no match and leaves it at 0.
void TBucketPricesForm::reload(int keepBucket)
{
    rows_ = sets_->sets();
    current_ = rows_.empty() ? -1 : 0;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].bucketCode == keepBucket)
            current_ = int(i);
    DisplayPrices();
}

void TBucketPricesForm::move(int step)
{
    // Without this test last would be -1, and std::clamp is undefined when its upper bound lies
    // below the lower one.
    if (rows_.empty())
        return;
    const int last = int(rows_.size()) - 1;
    // Stepping past an end stays there: with four sets and current_ at 3, Next clamps 4 back to 3.
    current_ = step == -2 ? 0 : step == 2 ? last : std::clamp(current_ + step, 0, last);
    DisplayPrices();
}

// Shows the set at current_ and reads its members afresh, which is why the item handlers call it
// after a change. The selection returns to the first member each time.
void TBucketPricesForm::DisplayPrices()
{
    if (current_ < 0) {
        InitFields();
        return;
    }
    UnitsEdit->setText(QString::number(rows_[current_].quantity, 'f', 0));
    PriceEdit->setText(QString::number(rows_[current_].price, 'f', 2));
    MembersGrid->setVisible(true);
    const std::vector<SetMemberRow> members = sets_->members(currentBucket());
    MembersGrid->setRowCount(int(members.size()));
    for (int r = 0; r < int(members.size()); ++r) {
        // The table owns its items and deletes the old one when a cell is set again, so repeated
        // calls do not pile up.
        MembersGrid->setItem(r, 0, new QTableWidgetItem(members[r].matCode));
        MembersGrid->setItem(r, 1, new QTableWidgetItem(members[r].description));
    }
    if (!members.empty())
        MembersGrid->selectRow(0);
}

// Used both for a new set and when there are no sets. current_ is left as it is, so that
// cancelling a new set returns to the one shown before.
void TBucketPricesForm::InitFields()
{
    UnitsEdit->setText(QStringLiteral("0"));
    PriceEdit->setText(QStringLiteral("0.00"));
    // While browsing an empty list the box is disabled and gets no focus. NewButtonClick() calls
    // SetControls() beforehand so that it is enabled by now.
    if (UnitsEdit->isEnabled())
        UnitsEdit->setFocus();
    MembersGrid->setRowCount(0);
    MembersGrid->setVisible(false);
    // SetControls() shows the grid again only while browsing with a current set, so it stays
    // hidden in both uses of this method.
    SetControls();
}

void TBucketPricesForm::SetControls()
{
    const bool b = bBrowsing;
    MembersGrid->setEnabled(b);
    if (b && current_ >= 0)
        MembersGrid->setVisible(true);
    for (QPushButton* w : {FirstButton, PriorButton, NextButton, LastButton, ExitButton, NewButton, ChangeButton,
                           RemoveButton, SelectItemButton, RemoveItemButton})
        w->setEnabled(b);
    // The casts give the braced list a single element type; line edits and buttons together would
    // not deduce one.
    for (QWidget* w : {static_cast<QWidget*>(UnitsEdit), static_cast<QWidget*>(PriceEdit),
                       static_cast<QWidget*>(SaveButton), static_cast<QWidget*>(CancelButton)})
        w->setEnabled(!b);
}

void TBucketPricesForm::NewButtonClick()
{
    bBrowsing = false, bAdding = true, bEditing = false;
    SetControls();
    InitFields();
}

void TBucketPricesForm::ChangeButtonClick()
{
    if (current_ < 0)
        return;
    bBrowsing = false, bAdding = false, bEditing = true;
    // Enables the boxes first, since a disabled widget cannot take the focus.
    SetControls();
    UnitsEdit->setFocus();
}

void TBucketPricesForm::SaveButtonClick()
{
    // An empty bucket asks for a new set; in edit mode the current code is passed so that this set
    // is changed.
    const std::optional<int> bucket = bEditing ? std::optional<int>(currentBucket()) : std::nullopt;
    const SetWrite w = sets_->saveSet(bucket, UnitsEdit->text(), PriceEdit->text());
    // A refusal ends the save with the mode and the typed text unchanged, so the entry can be
    // corrected and saved again.
    if (w.refusal) {
        refuse(w.refusal->beeps, w.refusal->message);
        return;
    }
    if (w.failed) {
        refuse(1, w.message);   // nothing stays written; the screen keeps its mode
        return;
    }
    // The flags change before reload(), which may itself reach SetControls(). Passing w.bucketCode
    // makes the saved set current, a new one included.
    bBrowsing = true, bAdding = false, bEditing = false;
    reload(w.bucketCode);
    SetControls();
}

void TBucketPricesForm::CancelButtonClick()
{
    bBrowsing = true, bAdding = false, bEditing = false;
    SetControls();
    // Overwrites the typed text from rows_, without reading the sets again.
    DisplayPrices();
}

void TBucketPricesForm::RemoveButtonClick()
{
    if (current_ < 0)
        return;
    if (platform::dialogs().ask(SetText::RemoveQuestion, platform::MessageButtons::YesNo) != platform::Answer::Yes)
        return;
    // A failure is told, yet the list is read again either way, and the display goes to the first
    // set.
    if (const std::optional<QString> failure = sets_->removeSet(currentBucket()))
        refuse(1, *failure);
    reload(0);
    SetControls();
}

void TBucketPricesForm::SelectItemButtonClick()
{
    if (current_ < 0)
        return;
    // The units and price on show must pass the check before an item can be linked.
    if (const std::optional<Refusal> r = sets_->checkValues(UnitsEdit->text(), PriceEdit->text())) {
        refuse(r->beeps, r->message);
        return;
    }
    // Borrows *sets_, which outlives this local dialog. Its result is not needed, as the members
    // are read again in any case.
    TBucketItemsLink link(*sets_, currentBucket(), this);
    link.setWindowTitle(SetText::LinkCaption);
    platform::dialogs().runModal(link);
    DisplayPrices();
}

void TBucketPricesForm::RemoveItemButtonClick()
{
    const std::vector<SetMemberRow> members = sets_->members(currentBucket());
    // Besides the message, this protects the clamp below, whose upper bound would be -1 for an
    // empty list.
    if (members.empty()) {
        refuse(1, SetText::NoMembers);
        return;
    }
    // With no current row the grid reports -1, which becomes 0, the first member. The index fits
    // because the grid was filled in the order members() returned.
    const int row = std::clamp(MembersGrid->currentRow(), 0, int(members.size()) - 1);
    if (platform::dialogs().ask(QStringLiteral("Remove %1 from this discount?").arg(members[row].matCode),
                                platform::MessageButtons::YesNo)
        != platform::Answer::Yes)
        return;
    if (const std::optional<Refusal> r = sets_->removeMember(currentBucket(), members[row]))
        refuse(r->beeps, r->message);
    DisplayPrices();
}

// Keeps a reference to the caller's sets, which must live as long as the dialog. Save starts
// disabled until a check of the typed code enables it.
TBucketItemsLink::TBucketItemsLink(DiscountSets& sets, int bucketCode, QWidget* parent)
    : QDialog(parent), sets_(sets), bucketCode_(bucketCode)
{
    setObjectName(QStringLiteral("BucketItemsLink"));
    setStyleSheet(QStringLiteral("QDialog { background: rgb(245, 222, 179); }"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Stock item :"), this));
    CodeEdit = new QLineEdit(this);
    CodeEdit->setObjectName(QStringLiteral("CodeEdit"));
    row->addWidget(CodeEdit);
    layout->addLayout(row);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    layout->addWidget(StatusLabel);
    auto* buttons = new QHBoxLayout;
    SaveButton = forms::namedButton(this, QStringLiteral("Save"), "SaveButton");
    CancelButton = forms::namedButton(this, QStringLiteral("Cancel"), "CancelButton");
    buttons->addWidget(SaveButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    SaveButton->setEnabled(false);
    connect(CodeEdit, &QLineEdit::textChanged, this, &TBucketItemsLink::CodeEditChange);
    connect(SaveButton, &QPushButton::clicked, this, &TBucketItemsLink::SaveButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    CodeEdit->setFocus();
}

void TBucketItemsLink::CodeEditChange(const QString& text)
{
    const LinkCheck c = sets_.checkLink(text);
    for (int i = 0; i < c.beeps; ++i)
        platform::dialogs().beep();
    StatusLabel->setText(c.status);
    // A check that beeps without finding an item leaves the button as it was; otherwise the button
    // follows saveEnabled.
    if (c.item || c.beeps == 0)
        SaveButton->setEnabled(c.saveEnabled);
}

void TBucketItemsLink::SaveButtonClick()
{
    if (CodeEdit->text().trimmed().isEmpty())
        return;
    const SetWrite w = sets_.link(bucketCode_, CodeEdit->text());
    // A refusal brings its own number of beeps, a failed write gets one. Either way the dialog
    // stays open with the code still in the box.
    if (w.refusal || w.failed) {
        forms::beepAndTell(w.refusal ? w.refusal->beeps : 1, w.refusal ? w.refusal->message : w.message);
        return;
    }
    accept();
}

} // namespace brindle::stock
