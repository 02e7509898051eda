/*
 * Takes a credit or debit note against a supplier invoice and adds it to the ledger. AmountChange
 * proposes the tax from the amount, while SaveClick checks the entries, builds a NoteDraft and
 * passes it to InvoiceLedger::addNote. Both depend on noteGst, which works out once per dialog
 * whether GST applies and keeps the answer and the rate. sInvSupCoy, which names the invoice,
 * therefore has to be set before the first amount is entered.
 */
#include "payables/forms/NoteForm.h"

#include "data/forms/ColumnBoxes.h"
#include "payables/ChargeRules.h"
#include "payables/InvoiceLedger.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "pos/Money.h"
#include "stock/StockLevels.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace brindle::payables {

TSuppCrDrForm::TSuppCrDrForm(QString dataFolder, int iCoyCode, QWidget* parent)
    : QDialog(parent), dataFolder_(std::move(dataFolder)), coy_(iCoyCode)
{
    setObjectName(QStringLiteral("SuppCrDrForm"));
    auto* form = new QFormLayout(this);
    auto* kind = new QHBoxLayout;
    CreditRadio = new QRadioButton(QStringLiteral("Credit"), this);
    DebitRadio = new QRadioButton(QStringLiteral("Debit"), this);
    CreditRadio->setChecked(true);
    kind->addWidget(CreditRadio);
    kind->addWidget(DebitRadio);
    form->addRow(QStringLiteral(" Credit/Debit "), kind);
    NoteDate = new QDateEdit(platform::appClock().now().date(), this);
    form->addRow(QStringLiteral("Date :"), NoteDate);
    AmountEdit = new QLineEdit(QStringLiteral("00.00"), this);
    TaxEdit = new QLineEdit(QStringLiteral("00.00"), this);
    DescEdit = new QLineEdit(this);
    data::forms::fitToColumn(DescEdit, purchasing::kNoteTable, QStringLiteral("DESC"));
    ChargeEdit = new QLineEdit(this);
    ChargeEdit->setEnabled(false);
    form->addRow(QStringLiteral("Amount :"), AmountEdit);
    form->addRow(QStringLiteral("Tax :"), TaxEdit);
    form->addRow(QStringLiteral("Description :"), DescEdit);
    form->addRow(QStringLiteral("Supplier Charge: "), ChargeEdit);
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Save F2"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel F5"), this);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    // The two radio buttons share a parent and so exclude each other: choosing Debit unchecks
    // Credit, which fires this with on false and sets DR. One connection is therefore enough.
    connect(CreditRadio, &QRadioButton::toggled, this,
            [this](bool on) { sTranType = on ? QStringLiteral("CR") : QStringLiteral("DR"); });
    connect(AmountEdit, &QLineEdit::textChanged, this, &TSuppCrDrForm::AmountChange);
    connect(save, &QPushButton::clicked, this, &TSuppCrDrForm::SaveClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSuppCrDrForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Filled on show and not in the constructor, so it picks up a dSuppCharge set after
    // construction; 12.5 appears as 12.50.
    ChargeEdit->setText(QString::number(dSuppCharge, 'f', 2));
}

// A usable amount overwrites the Tax box, even a tax typed by hand, so a different tax has to be
// entered after the amount. Text that does not parse, or zero, leaves the tax as it was.
void TSuppCrDrForm::AmountChange()
{
    bool ok = false;
    const qint64 amount = pos::Money::centsFromText(AmountEdit->text().trimmed(), &ok);
    if (!ok || amount == 0)
        return;
    TaxEdit->setText(pos::Money::textOfCents(gstContentCents(amount, taxRate())));
}

double TSuppCrDrForm::taxRate()
{
    // noteGst has to run before rate_ is read, since it is what fills it.
    return noteGst() ? rate_ : 0.0;
}

bool TSuppCrDrForm::noteGst()
{
    // The GST state of the invoice's charges: the company's GST on and the
    // invoice's supplier registered for GST, as the charges screen decides
    // it for the invoice's lines.
    if (!hasGst_) {
        ChargesGst gst = ChargesGst::load(dataFolder_, coy_);
        const auto invoice = purchasing::SupplierInvoices(dataFolder_).invoice(sInvSupCoy);
        // If the invoice is not found, the supplier in sSuppCoy decides instead.
        gst.showSupplier(dataFolder_, invoice ? invoice->suppCoy : sSuppCoy);
        hasGst_ = gst.hasGst();
        rate_ = gst.rate();
    }
    return *hasGst_;
}

void TSuppCrDrForm::SaveClick()
{
    const QString text = AmountEdit->text().trimmed();
    bool ok = false;
    const qint64 amount = pos::Money::centsFromText(text, &ok);
    // Empty text passes here and is refused further down with kNoteAmountPositive, so a blank
    // amount is not reported as a bad number. The tax is checked in between and has to parse even
    // when it is then dropped for want of GST.
    if (!text.isEmpty() && !ok) {
        platform::dialogs().showMessage(stock::StockLevelText::notANumber(text));
        return;
    }
    bool taxOk = false;
    const qint64 tax = pos::Money::centsFromText(TaxEdit->text().trimmed(), &taxOk);
    if (!taxOk) {
        platform::dialogs().showMessage(stock::StockLevelText::notANumber(TaxEdit->text()));
        return;
    }
    if (text.isEmpty() || amount <= 0) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(kNoteAmountPositive);
        return;
    }
    NoteDraft note;
    note.credit = sTranType == QStringLiteral("CR");
    note.amount = amount;
    note.tax = noteGst() ? tax : 0;   // no GST on the charges, none on their notes
    note.date = NoteDate->date();
    note.desc = DescEdit->text();
    note.linkCode = sLinkCode;
    try {
        const LedgerResult r = InvoiceLedger(dataFolder_, coy_).addNote(sInvSupCoy, note);
        if (!r.ok()) {
            platform::dialogs().beep();
            platform::dialogs().showMessage(r.refusal);
            return;
        }
    } catch (const std::exception&) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(QStringLiteral("Unable to save entry!"));
        return;
    }
    // Set after the ledger has taken the note, so a refused or failed save leaves dCreditAmt
    // unchanged; 1250 cents is handed back as 12.50.
    dCreditAmt = pos::Money::dollars(amount);
    accept();
}

} // namespace brindle::payables
