#include "stock/forms/ComponentForms.h"

#include "data/forms/ColumnBoxes.h"
#include "platform/Dialogs.h"
#include "platform/TouchLook.h"
#include "platform/WindowPlacement.h"
#include "stock/StockValues.h"
#include "stock/forms/SubRowFormParts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace brindle::stock {

namespace {

QString componentCents(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

TComponentItemsForm::TComponentItemsForm(const QString& dataFolder, int iCoyCode_, const QString& sMatCode_,
                                         ComponentScreen screen, QWidget* parent)
    : QDialog(parent), iCoyCode(iCoyCode_), sMatCode(sMatCode_), dataFolder_(dataFolder),
      list_(dataFolder, iCoyCode_, sMatCode_, screen)
{
    const ComponentScreenTraits& tr = list_.traits();
    setObjectName(tr.placementSection);
    setStyleSheet(QStringLiteral("QDialog { background: rgb(245, 222, 179); }"));
    auto* layout = new QVBoxLayout(this);

    ComponentBox = new QGroupBox(tr.groupBox, this);
    ComponentBox->setObjectName(QStringLiteral("ComponentBox"));
    auto* box = new QGridLayout(ComponentBox);
    const forms::CodeWithPicker code = forms::addCodeRow(ComponentBox, box, 0);
    CodeEdit = code.code;
    PickButton = code.pick;
    DescEdit = forms::namedEdit(ComponentBox, "DescEdit");
    data::forms::fitToColumn(DescEdit, kSubRowTable, QStringLiteral("ITEMDESC"));
    UnitsEdit = forms::namedEdit(ComponentBox, "UnitsEdit");
    TradeEdit = forms::namedEdit(ComponentBox, "TradeEdit");
    RetailEdit = forms::namedEdit(ComponentBox, "RetailEdit");
    box->addWidget(new QLabel(QStringLiteral("Description :"), ComponentBox), 1, 0);
    box->addWidget(DescEdit, 1, 1);
    box->addWidget(new QLabel(QStringLiteral("Number of units :"), ComponentBox), 2, 0);
    box->addWidget(UnitsEdit, 2, 1);
    box->addWidget(new QLabel(tr.tradeLabel, ComponentBox), 3, 0);
    box->addWidget(TradeEdit, 3, 1);
    box->addWidget(new QLabel(QStringLiteral("Retail price:"), ComponentBox), 4, 0);
    box->addWidget(RetailEdit, 4, 1);
    layout->addWidget(ComponentBox);

    const forms::SubRowButtons bar = forms::addSubRowButtonBar(this, layout, tr.addButton, "AddButton");
    AddButton = bar.add;
    EditButton = bar.edit;
    SaveButton = bar.save;
    CancelButton = bar.cancel;
    DeleteButton = bar.remove;
    ExitButton = bar.exit;

    Grid = forms::subRowGrid(this, {QStringLiteral("Code"), QStringLiteral("Description"),
                                    QStringLiteral("No. of items")});
    layout->addWidget(Grid);

    connect(AddButton, &QPushButton::clicked, this, &TComponentItemsForm::AddButtonClick);
    connect(EditButton, &QPushButton::clicked, this, &TComponentItemsForm::EditButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TComponentItemsForm::SaveButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TComponentItemsForm::CancelButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TComponentItemsForm::DeleteButtonClick);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(PickButton, &QToolButton::clicked, this, &TComponentItemsForm::PickButtonClick);
    connect(CodeEdit, &QLineEdit::textChanged, this, &TComponentItemsForm::CodeEditChange);
    connect(UnitsEdit, &QLineEdit::textChanged, this, &TComponentItemsForm::UnitsEditChange);
    connect(Grid, &QTableWidget::currentCellChanged, this, [this] {
        if (bBrowsing && !filling_)
            DisplayFields();
    });

    platform::touch::highlightFocusedEdits(*this);
    platform::WindowPlacement::keep(*this, tr.placementSection);

    // First activation: an empty list opens in add mode.
    GetPackageItems(0);
    bHasComponents = !rows_.empty();
    if (rows_.empty()) {
        bBrowsing = false, bAppending = true;
        SetControls();
        InitFields();
    } else {
        SetControls();
        DisplayFields();
    }
}

std::optional<SubRow> TComponentItemsForm::currentRow() const
{
    return forms::gridSubRow(Grid, rows_);
}

void TComponentItemsForm::refuse(int beeps, const QString& message)
{
    forms::beepAndTell(beeps, message);
}

void TComponentItemsForm::GetPackageItems(uint32_t keepRecNo, int fallback)
{
    filling_ = true;
    rows_ = list_.rows();
    forms::fillSubRowGrid(
        Grid, rows_,
        [](const SubRow& row, int column) {
            auto* cell = new QTableWidgetItem(column == 0   ? row.itemCode
                                              : column == 1 ? row.itemDesc
                                                            : componentCents(row.itemStkd));
            cell->setBackground(column == 2 ? kSkyBlue : kMoneyGreen);
            return cell;
        },
        keepRecNo, fallback);
    filling_ = false;
}

void TComponentItemsForm::SetControls()
{
    forms::setSubRowControls({AddButton, EditButton, SaveButton, CancelButton, DeleteButton, ExitButton},
                             ComponentBox, Grid, {CodeEdit, PickButton}, {bBrowsing, bAppending, bEditing},
                             list_.traits().cancelWhileBrowsing);
}

void TComponentItemsForm::InitFields()
{
    filling_ = true;
    CodeEdit->clear();
    DescEdit->clear();
    UnitsEdit->setText(QStringLiteral("1"));
    TradeEdit->setText(QStringLiteral("0.00"));
    RetailEdit->setText(QStringLiteral("0.00"));
    filling_ = false;
    SaveButton->setEnabled(false);
    CodeEdit->setFocus();
}

void TComponentItemsForm::DisplayFields()
{
    const std::optional<SubRow> row = currentRow();
    if (!row) {
        filling_ = true;
        for (QLineEdit* e : {CodeEdit, DescEdit, UnitsEdit, TradeEdit, RetailEdit})
            e->clear();
        filling_ = false;
        return;
    }
    filling_ = true;
    CodeEdit->setText(row->itemCode);
    DescEdit->setText(row->itemDesc);
    TradeEdit->setText(componentCents(row->itemBuy));
    UnitsEdit->setText(componentCents(row->itemStkd));
    RetailEdit->setText(componentCents(row->itemPrice));
    filling_ = false;
    // The item's own prices, for the proposals when the units change.
    const ComponentLookup found = list_.resolve(row->itemCode);
    if (found.item && found.propose) {
        dMatPrice = found.item->matPrice;
        dTradeprice = found.item->matCost;
    }
}

ComponentEntry TComponentItemsForm::boxes() const
{
    return {CodeEdit->text().trimmed(), DescEdit->text(), UnitsEdit->text(), TradeEdit->text(), RetailEdit->text()};
}

void TComponentItemsForm::CodeEditChange(const QString& text)
{
    if (filling_)
        return;
    if (text.trimmed().isEmpty()) {
        SaveButton->setEnabled(false);
        return;
    }
    const ComponentLookup found = list_.resolve(text);
    if (found.refusal)
        refuse(found.refusal->beeps, found.refusal->message);
    if (found.item && found.propose) {
        dMatPrice = found.item->matPrice;
        dTradeprice = found.item->matCost;
        if (bAppending) {
            filling_ = true;
            DescEdit->setText(found.item->matDesc);
            RetailEdit->setText(componentCents(found.item->matPrice));
            TradeEdit->setText(componentCents(found.item->matCost));
            filling_ = false;
        }
    }
    if (!bBrowsing)
        SaveButton->setEnabled(found.found());
}

void TComponentItemsForm::UnitsEditChange(const QString& text)
{
    if (filling_ || bBrowsing || !list_.traits().unitsPropose)
        return;
    const std::optional<double> units = componentNumber(text);
    if (!units || *units == 0)
        return;
    const ComponentProposal p = proposeAmounts(*units, dMatPrice, dTradeprice);
    filling_ = true;
    RetailEdit->setText(p.retail);
    TradeEdit->setText(p.trade);
    filling_ = false;
}

void TComponentItemsForm::PickButtonClick()
{
    forms::pickCodeInto(CodeEdit, dataFolder_, iCoyCode, this);
}

void TComponentItemsForm::AddButtonClick()
{
    bBrowsing = false, bAppending = true, bEditing = false;
    SetControls();
    InitFields();
}

void TComponentItemsForm::EditButtonClick()
{
    if (rows_.empty() || !currentRow()) {
        refuse(1, ComponentText::NoComponents);
        return;
    }
    DisplayFields();
    shownWhenEditing_ = boxes();
    bBrowsing = false, bAppending = false, bEditing = true;
    SetControls();
}

void TComponentItemsForm::SaveButtonClick()
{
    const std::optional<SubRow> editing = bEditing ? currentRow() : std::nullopt;
    if (bEditing && !editing)
        return;
    const SaveOutcome s = list_.save(boxes(), editing,
                                     bEditing ? std::optional<ComponentEntry>(shownWhenEditing_) : std::nullopt);
    if (s.refusal) {
        refuse(s.refusal->beeps, s.refusal->message);
        return;
    }
    if (s.failed) {
        refuse(1, s.message);   // nothing of it stays written; the screen keeps its mode
        return;
    }
    bHasComponents = true;
    bModified = true;
    bBrowsing = true, bAppending = false, bEditing = false;
    GetPackageItems(s.recNo);
    SetControls();
    DisplayFields();
}

void TComponentItemsForm::CancelButtonClick()
{
    bBrowsing = true, bAppending = false, bEditing = false;
    SetControls();
    DisplayFields();
}

void TComponentItemsForm::DeleteButtonClick()
{
    const std::optional<SubRow> row = currentRow();
    if (!bBrowsing || !row)
        return;
    if (platform::dialogs().ask(ComponentText::DeleteQuestion.arg(row->itemCode), platform::MessageButtons::YesNo)
        != platform::Answer::Yes)
        return;
    if (const std::optional<QString> failure = list_.remove(*row)) {
        refuse(1, *failure);
        GetPackageItems(row->recNo);
        DisplayFields();
        return;
    }
    GetPackageItems(0, Grid->currentRow());
    bHasComponents = !rows_.empty();
    DisplayFields();
}

} // namespace brindle::stock
