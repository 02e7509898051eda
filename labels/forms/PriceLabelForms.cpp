/*
 * Runs the dialog on which a quantity or weight label is set up, and registers it with the stock
 * hub. The constructor builds the widgets, reads the company's business lines and shows its first
 * stock item; after that, item and amount changes go to the setup model, and the labels and button
 * states are refreshed from it. An item, typed or picked, passes through displayItem. Print and
 * Preview share run, which checks the setup, collects the options still held by the widgets and
 * builds the pages. An open preview, recognised by its title, blocks printing, previewing and
 * leaving.
 */
#include "labels/forms/PriceLabelForms.h"

#include "data/Table.h"
#include "labels/LabelReports.h"
#include "stock/LongDescriptions.h"
#include "labels/PriceLabels.h"
#include "labels/forms/LabelPreview.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Printers.h"
#include "platform/TouchLook.h"
#include "report/ReportPreview.h"
#include "report/ReportPrint.h"
#include "shell/forms/FormParts.h"
#include "stock/StockRecords.h"
#include "stock/forms/HubScreens.h"
#include "stock/forms/ItemPickerForms.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>
#include <optional>

namespace brindle::labels::forms {

using stock::longDescription;

namespace {

// run gives this title to the preview it opens and previewOpen searches for it, so both must use
// the one constant or an open preview would go unnoticed.
const QString kPriceLabelPreviewTitle = QStringLiteral("Labels");

// The company's item with the stock code (exactly, letter case counting),
// or its first item when the code is empty.
std::optional<stock::StockItem> priceLabelItem(const QString& dataFolder, int coyCode, const QString& matCode,
                                               bool firstOfCompany)
{
    // The flag decides the search: matCode is not looked at when firstOfCompany is set. No match
    // leaves the result empty, and exceptions from the table calls pass on to displayItem, which
    // catches them.
    data::Table items;
    items.open(dataFolder, stock::kItemTable);
    std::optional<stock::StockItem> found;
    const auto take = [&](const data::Table& t) {
        // The callback has no way to end the scan, so once an item is held the remaining rows are
        // skipped here and the first match wins.
        if (found)
            return;
        // The search by MATCODE does not name a company, so a row with the same code under another
        // company has to be dropped here.
        if (t.field(QStringLiteral("COYCODE")).asInteger() != coyCode)
            return;
        stock::StockItem item = stock::readStockItem(t);
        // The stored code is trimmed before the comparison but matCode is not, so callers must
        // pass it without padding: a stored "AB1  " matches "AB1" but neither "ab1" nor "AB1 ".
        if (firstOfCompany || item.matCode.trimmed() == matCode)
            found = std::move(item);
    };
    if (firstOfCompany)
        items.forEachEqual(QStringLiteral("COYCODE"), coyCode, take);
    else
        items.forEachEqual(QStringLiteral("MATCODE"), matCode, take);
    return found;
}

}  // namespace

// The order is widgets, then connections, then data: displayItem writes to the labels and buttons,
// so it can run only when they all exist. An exception while reading either table gives a warning
// and the screen still opens.
TPrintPriceLabelsForm::TPrintPriceLabelsForm(PriceLabelKind kind, QString dataFolder, int coyCode, QWidget* parent)
    : QDialog(parent), iCoyCode(coyCode), setup_(kind), dataFolder_(std::move(dataFolder))
{
    const bool quantity = kind == PriceLabelKind::Quantity;
    setObjectName(quantity ? QStringLiteral("PrintQuantityLabelsForm") : QStringLiteral("PrintWeightLabelsForm"));
    setWindowTitle(setup_.title());
    // With CustomizeWindowHint the window asks only for the hints named here, a title bar without
    // a close button, which leaves Back and Escape as the ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setStyleSheet(QStringLiteral("QDialog { background-color: rgb(245, 222, 179); }"));
    using shell::formparts::button;
    using shell::formparts::label;

    PrinterList = new QListWidget(this);
    PrinterList->setObjectName(QStringLiteral("PrinterList"));
    platform::Printers& printers = platform::Printers::instance();
    PrinterList->addItems(printers.names());
    // Highlighting a row does not choose it: printerIndex_ stays -1, the system's default printer,
    // until "Use printer" is pressed.
    if (PrinterList->count() > 0)
        PrinterList->setCurrentRow(0);
    const QString defaultName = printers.defaultName();
    StatusLine = label(this, "StatusLine",
                       defaultName.isEmpty() ? QStringLiteral("No default printer set.")
                                             : QStringLiteral("Current default printer is : ") + defaultName);
    UsePrinterButton = button(this, "UsePrinterButton", QStringLiteral("Use printer"));

    auto* type = new QGroupBox(QStringLiteral("  Label type "), this);
    auto* typeLayout = new QVBoxLayout(type);
    BrotherButton = new QRadioButton(QStringLiteral("DK-11240 (51mm * 102mm) - Brother QL"), type);
    DymoButton = new QRadioButton(QStringLiteral("99014 (54mm * 102mm) - Dymo 400-series"), type);
    typeLayout->addWidget(BrotherButton);
    typeLayout->addWidget(DymoButton);
    BrotherButton->setChecked(true);

    StockItemEdit = new QLineEdit(this);
    StockItemEdit->setObjectName(QStringLiteral("StockItemEdit"));
    PickButton = button(this, "PickButton", QStringLiteral("..."));
    DescriptionLabel = label(this, "DescriptionLabel");
    UnitPriceLabel = label(this, "UnitPriceLabel");
    DatesBox = new QCheckBox(QStringLiteral("Include packed and best before dates"), this);
    // Hidden on the weight screen, where run passes the dates on whatever the state of this box.
    DatesBox->setVisible(quantity);
    NoPriceBox = new QCheckBox(QStringLiteral("Do not include price on labels"), this);
    LongDescBox = new QCheckBox(QStringLiteral("Include long description (5 lines max.)"), this);
    const QDate today = platform::appClock().today();
    PackedEdit = new QDateEdit(today, this);
    // Only the starting value is derived, so a screen opened on 28 March offers 4 April. Changing
    // the packed date later does not move it.
    BestBeforeEdit = new QDateEdit(today.addDays(7), this);
    auto* packedCaption = label(this, "PackedCaption", QStringLiteral("Packed on :"));
    auto* useCaption = label(this, "UseCaption", QStringLiteral("Best before : "));
    AmountEdit = new QLineEdit(QStringLiteral("0.00"), this);
    AmountEdit->setObjectName(QStringLiteral("AmountEdit"));
    AmountEdit->setAlignment(Qt::AlignCenter);
    TotalLabel = label(this, "TotalLabel", QStringLiteral("0.00"));
    TotalLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The numeric pad, laid out as the keyboard's; its keys take no focus,
    // so the amount box keeps its cursor while they are pressed.
    Keypad = new QWidget(this);
    Keypad->setObjectName(QStringLiteral("Keypad"));
    auto* pad = new QGridLayout(Keypad);
    pad->setContentsMargins(0, 0, 0, 0);
    // Each entry gives the grid cell and then the rows and columns it spans: "+" at row 1, column
    // 3 covers rows 1 and 2, and "0" at row 4 covers columns 0 and 1.
    const struct {
        const char* key;
        int row, column, rows, columns;
    } padKeys[] = {
        {"Num Lock", 0, 0, 1, 1}, {"/", 0, 1, 1, 1}, {"*", 0, 2, 1, 1}, {"-", 0, 3, 1, 1},
        {"7", 1, 0, 1, 1},        {"8", 1, 1, 1, 1}, {"9", 1, 2, 1, 1}, {"+", 1, 3, 2, 1},
        {"4", 2, 0, 1, 1},        {"5", 2, 1, 1, 1}, {"6", 2, 2, 1, 1},
        {"1", 3, 0, 1, 1},        {"2", 3, 1, 1, 1}, {"3", 3, 2, 1, 1}, {"Enter", 3, 3, 2, 1},
        {"0", 4, 0, 1, 2},        {".", 4, 2, 1, 1},
    };
    NumLockButton = nullptr;
    for (const auto& k : padKeys) {
        const QString key = QString::fromLatin1(k.key);
        auto* b = new QPushButton(key, Keypad);
        b->setObjectName(QStringLiteral("Keypad ") + key);
        b->setFocusPolicy(Qt::NoFocus);
        // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter in a
        // text box could then click a key of the pad.
        b->setAutoDefault(false);
        pad->addWidget(b, k.row, k.column, k.rows, k.columns);
        // Num Lock types nothing and gets no click handler. It only holds a checked state, which
        // KeypadClick reads when another key is pressed.
        if (key == QLatin1String("Num Lock")) {
            NumLockButton = b;
            b->setCheckable(true);
            b->setChecked(true);
        } else {
            // key is captured by value because the loop's own string is gone by the time the
            // button is clicked.
            connect(b, &QPushButton::clicked, this, [this, key] { KeypadClick(key); });
        }
    }
    BackButton = button(this, "BackButton", QStringLiteral("Back"));
    PrintButton = button(this, "PrintButton", QStringLiteral("Print"));
    PreviewButton = button(this, "PreviewButton", QStringLiteral("Preview"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(label(this, "PrinterHeading", setup_.printerHeading()), 0, 0);
    grid->addWidget(PrinterList, 1, 0, 1, 2);
    grid->addWidget(StatusLine, 2, 0, 1, 2);
    grid->addWidget(UsePrinterButton, 3, 0);
    grid->addWidget(type, 3, 1);
    grid->addWidget(label(this, "StockItemCaption", QStringLiteral("Stock item :")), 4, 0);
    auto* itemRow = new QHBoxLayout;
    itemRow->addWidget(StockItemEdit);
    itemRow->addWidget(PickButton);
    grid->addLayout(itemRow, 4, 1);
    grid->addWidget(DescriptionLabel, 5, 0);
    grid->addWidget(UnitPriceLabel, 5, 1);
    grid->addWidget(DatesBox, 6, 0, 1, 2);
    grid->addWidget(NoPriceBox, 7, 0, 1, 2);
    grid->addWidget(LongDescBox, 8, 0, 1, 2);
    grid->addWidget(packedCaption, 9, 0);
    grid->addWidget(PackedEdit, 9, 1);
    grid->addWidget(useCaption, 10, 0);
    grid->addWidget(BestBeforeEdit, 10, 1);
    grid->addWidget(label(this, "AmountCaption", setup_.amountHeading()), 11, 0);
    grid->addWidget(AmountEdit, 11, 1);
    grid->addWidget(label(this, "TotalCaption", QStringLiteral("Total price :")), 12, 0);
    grid->addWidget(TotalLabel, 12, 1);
    grid->addWidget(Keypad, 11, 2, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BackButton);
    buttons->addWidget(PrintButton);
    buttons->addWidget(PreviewButton);
    grid->addLayout(buttons, 14, 0, 1, 3);

    // The quantity screen prints dates only when asked; the weight screen always.
    const auto showDates = [=, this](bool on) {
        for (QWidget* w : {static_cast<QWidget*>(PackedEdit), static_cast<QWidget*>(BestBeforeEdit),
                           static_cast<QWidget*>(packedCaption), static_cast<QWidget*>(useCaption)})
            w->setVisible(on);
    };
    showDates(!quantity);
    // The connection keeps its own copy of showDates with the two caption pointers inside, so it
    // still works after the constructor's local variables are gone.
    connect(DatesBox, &QCheckBox::toggled, this, showDates);

    // The stock-item and amount boxes turn sky blue while they hold the focus.
    platform::touch::highlightFocusedEdits(*StockItemEdit);
    platform::touch::highlightFocusedEdits(*AmountEdit);
    connect(UsePrinterButton, &QPushButton::clicked, this, [this] { SetDefaultPrinter1(); });
    // textEdited reports the user's edits but not setText, so displayItem can write the code back
    // into the box without starting another lookup.
    connect(StockItemEdit, &QLineEdit::textEdited, this, [this](const QString& t) { showItemCode(t); });
    connect(PickButton, &QPushButton::clicked, this, [this] { PickButtonClick(); });
    // textChanged also fires for text inserted by code, so amounts entered on the on-screen pad
    // update the total just as typed ones do.
    connect(AmountEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        setup_.setAmountText(t);
        TotalLabel->setText(setup_.totalFigure());
    });
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintInvoice(); });
    connect(PreviewButton, &QPushButton::clicked, this, [this] { PreviewInvoice(); });
    connect(BackButton, &QPushButton::clicked, this, [this] { BackButtonClick(); });

    try {
        data::Table control;
        control.open(dataFolder_, QStringLiteral("JXCntrl.DBF"));
        bool found = false;
        control.forEachEqual(QStringLiteral("COYCODE"), iCoyCode, [&](const data::Table& t) {
            // Only the company's first control row supplies the business lines; further rows would
            // otherwise overwrite them.
            if (found)
                return;
            found = true;
            setup_.setBusiness(t.field(QStringLiteral("BUSNAME")).asString(),
                               t.field(QStringLiteral("ADDRESS1")).asString(),
                               t.field(QStringLiteral("ADDRESS2")).asString(),
                               t.field(QStringLiteral("PHONENO")).asString());
        });
    } catch (const std::exception& e) {
        platform::dialogs().warning(QString::fromUtf8(e.what()));
    }
    // The box received its "0.00" before textChanged was connected, so the model has to be given
    // the starting amount by hand.
    setup_.setAmountText(AmountEdit->text());
    displayItem(QString(), true);
}

TPrintPriceLabelsForm::~TPrintPriceLabelsForm() = default;

// Inserting at the cursor replaces any selected text and fires textChanged, which passes the new
// amount to setup_ and refreshes the total. An empty result from keypadText leaves the box alone.
void TPrintPriceLabelsForm::KeypadClick(const QString& key)
{
    const QString typed = PriceLabelSetup::keypadText(key, NumLockButton->isChecked());
    if (!typed.isEmpty())
        AmountEdit->insert(typed);
}

// Shared by the opening display, typing and the picker. A failed read or an unknown code leaves
// the shown item as it was, but at opening an empty result is still passed on, so that a company
// without stock gets a consistent screen.
void TPrintPriceLabelsForm::displayItem(const QString& matCode, bool firstOfCompany)
{
    std::optional<stock::StockItem> item;
    try {
        item = priceLabelItem(dataFolder_, iCoyCode, matCode, firstOfCompany);
    } catch (const std::exception& e) {
        platform::dialogs().warning(QString::fromUtf8(e.what()));
        return;
    }
    if (!item && !firstOfCompany)
        return;   // not a stock code of the company: nothing changes
    setup_.display(item, platform::appClock().today());
    // Rewriting the box would move the cursor to its end, so a code that already matches what was
    // typed is left untouched. A picked item differs from the text and is written.
    if (firstOfCompany || StockItemEdit->text() != setup_.itemCode())
        StockItemEdit->setText(setup_.itemCode());
    showSetup();
    if (!setup_.barcodeWarning().isEmpty()) {
        platform::dialogs().beep();
        platform::dialogs().warning(setup_.barcodeWarning());
    }
}

// Copies the model's state to the widgets, so it must follow each change of item. Print and
// Preview depend on the same flag and are enabled or disabled together.
void TPrintPriceLabelsForm::showSetup()
{
    DescriptionLabel->setText(setup_.descriptionLine());
    UnitPriceLabel->setText(setup_.unitPriceText());
    TotalLabel->setText(setup_.totalFigure());
    PrintButton->setEnabled(setup_.printEnabled());
    PreviewButton->setEnabled(setup_.printEnabled());
}

// Remembers the highlighted row for this dialog's own output; run turns it into the print target.
// With no printers in the list there is no current row and the earlier choice stands.
void TPrintPriceLabelsForm::SetDefaultPrinter1()
{
    const int row = PrinterList->currentRow();
    if (row < 0)
        return;
    printerIndex_ = row;
    StatusLine->setText(QStringLiteral("Current printer is:  ") + PrinterList->item(row)->text());
}

// Runs at each edit, so half-typed codes arrive here too, and displayItem ignores those that match
// no item. An emptied box keeps the last item.
void TPrintPriceLabelsForm::showItemCode(const QString& code)
{
    if (!code.isEmpty())
        displayItem(code, false);
}

void TPrintPriceLabelsForm::PickButtonClick()
{
    const stock::forms::PickedItem picked = stock::forms::pickItem(dataFolder_, iCoyCode, this);
    // The padding is removed because priceLabelItem compares against a trimmed code.
    if (picked.bSelected && !picked.CodeHolder.isEmpty())
        displayItem(picked.CodeHolder.trimmed(), false);
}

// True means the caller must give up its action, the user having already been told why through
// message.
bool TPrintPriceLabelsForm::previewOpen(const QString& message)
{
    if (!report::ReportPreview::isActive(kPriceLabelPreviewTitle))
        return false;
    platform::dialogs().beep();
    platform::dialogs().beep();
    platform::dialogs().warning(message);
    return true;
}

void TPrintPriceLabelsForm::run(bool preview)
{
    const PriceLabelCheck check = setup_.checkPrint();
    if (!check.ok) {
        for (int i = 0; i < check.beeps; ++i)
            platform::dialogs().beep();
        platform::dialogs().warning(check.message);
        return;
    }
    if (previewOpen(QStringLiteral("The preview is already active.  Reselect it.")))
        return;
    const bool quantity = setup_.kind() == PriceLabelKind::Quantity;
    // The date boxes have no connections of their own, so their values reach setup_ only here,
    // before labelContent is called. A quantity label with the box unticked passes false; a weight
    // label passes true.
    setup_.setDates(!quantity || DatesBox->isChecked(), PackedEdit->date(), BestBeforeEdit->date());
    const PriceLabelStock stock = DymoButton->isChecked() ? PriceLabelStock::Dymo : PriceLabelStock::BrotherQL;
    const PriceLabelMember* member = findPriceLabelMember(setup_.formClassName(stock, LongDescBox->isChecked()));
    if (!member)
        return;
    const PriceLabelContent content = setup_.labelContent(!NoPriceBox->isChecked());
    // The long description is read only for a label with room for it, and at most that label's
    // number of lines is asked for.
    const QStringList lines =
        member->longLines > 0 ? longDescription(dataFolder_, content.matCode, member->longLines) : QStringList();
    LabelPages out = priceLabelPages(*member, content, lines);
    const report::PrintTarget target =
        printerIndex_ >= 0 ? report::PrintTarget::index(printerIndex_) : report::PrintTarget::systemDefault();
    if (preview) {
        out.pages.title = kPriceLabelPreviewTitle;
        // The pages are moved away here, so after this branch only out.undrawnCodes may still be
        // used.
        openLabelPreview(std::move(out.pages), target, this, [](bool) {});
    } else {
        QString error;
        if (!report::printReport(out.pages, target, 1, &error))
            platform::dialogs().warning(error);
    }
    // Comes after the output on both routes: a barcode that could not be drawn is reported but
    // does not hold the label back.
    if (!out.undrawnCodes.isEmpty())
        platform::dialogs().warning(undrawnBarcodeMessage(out.undrawnCodes));
}

void TPrintPriceLabelsForm::PrintInvoice()
{
    run(false);
}

void TPrintPriceLabelsForm::PreviewInvoice()
{
    run(true);
}

void TPrintPriceLabelsForm::BackButtonClick()
{
    if (previewOpen(setup_.previewOpenOnBackMessage()))
        return;
    // The base class is named on purpose: a plain reject() would reach the override below, which
    // calls this method again without end.
    QDialog::reject();
}

// QDialog calls this for Escape, so that key meets the same open-preview check as the Back button.
void TPrintPriceLabelsForm::reject()
{
    BackButtonClick();
}

void installPriceLabelScreens(const QString& dataFolder)
{
    using stock::forms::HubScreen;
    for (const auto& [screen, kind] : {std::pair{HubScreen::QuantityLabels, PriceLabelKind::Quantity},
                                       std::pair{HubScreen::WeightLabels, PriceLabelKind::Weight}}) {
        const PriceLabelKind k = kind;
        // The opener outlives this call, so it holds its own copies of the folder and kind. Each
        // opening builds a new form, and no printer choice or amount carries over from the last
        // one.
        stock::forms::setHubScreenOpener(screen, [dataFolder, k](int coyCode, QWidget* owner) {
            TPrintPriceLabelsForm form(k, dataFolder, coyCode, owner);
            platform::dialogs().runModal(form);
        });
    }
}

void removePriceLabelScreens()
{
    stock::forms::setHubScreenOpener(stock::forms::HubScreen::QuantityLabels, nullptr);
    stock::forms::setHubScreenOpener(stock::forms::HubScreen::WeightLabels, nullptr);
}

}  // namespace brindle::labels::forms
