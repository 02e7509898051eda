/*
 * Lets the order screen turn a stock order into a supplier invoice. installPayablesScreens wraps
 * the order screen's current handlers in PayablesOrderSeams, which answers the invoice and
 * supplier charges calls itself and forwards the others. An invoice call looks up the order and
 * opens TInvOrderForm with its value in cents; SaveClick then passes the entered draft to
 * invoiceFromOrder. While the user types, the change handlers leave their findings in InvoiceLabel
 * and accountRefused_, and followValidity sets Save from these two. The wrapper lives in one
 * static object, so install and remove work on the same state.
 */
#include "payables/forms/InvoiceOrderForm.h"
#include "payables/forms/PayablesScreens.h"

#include "data/Table.h"
#include "data/forms/ColumnBoxes.h"
#include "payables/InvoiceLedger.h"
#include "payables/LedgerAccounts.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "purchasing/OrderContext.h"
#include "purchasing/OrderScreen.h"
#include "purchasing/SupplierOrders.h"
#include "pos/Money.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

#include <memory>

namespace brindle::payables {

TInvOrderForm::TInvOrderForm(QString dataFolder, int iCoyCode, QString sSuppCode, QString orderNo,
                             qint64 orderValueCents, QWidget* parent)
    : QDialog(parent), dataFolder_(std::move(dataFolder)), coy_(iCoyCode), suppCode_(std::move(sSuppCode)),
      orderNo_(std::move(orderNo)), orderValue_(orderValueCents)
{
    setObjectName(QStringLiteral("InvOrderForm"));
    setWindowTitle(QStringLiteral("Creating invoice for order :  ") + orderNo_);
    auto* form = new QFormLayout(this);
    InvoiceNoEdit = new QLineEdit(this);
    data::forms::fitToColumn(InvoiceNoEdit, purchasing::kInvoiceTable, QStringLiteral("INVOICENO"));
    InvoiceLabel = new QLabel(this);
    form->addRow(QStringLiteral("Supplier's invoice number : "), InvoiceNoEdit);
    form->addRow(QString(), InvoiceLabel);
    auto* accountRow = new QHBoxLayout;
    AccountEdit = new QLineEdit(this);
    data::forms::fitToColumn(AccountEdit, purchasing::kChargeLineTable, QStringLiteral("ACCTNO"));
    AccountButton = new QPushButton(QStringLiteral("..."), this);
    accountRow->addWidget(AccountEdit);
    accountRow->addWidget(AccountButton);
    form->addRow(QStringLiteral("Journal Account : "), accountRow);
    AccountLabel = new QLabel(this);
    form->addRow(QString(), AccountLabel);
    const QDate today = platform::appClock().now().date();
    ReceivedDate = new QDateEdit(today, this);
    // The 20 days run from today and are set once; changing the received date does not move the
    // due date. Opened on 5 March, the dialog offers 25 March.
    DueDate = new QDateEdit(today.addDays(20), this);
    form->addRow(QStringLiteral("Date received :"), ReceivedDate);
    form->addRow(QStringLiteral("Date payment due : "), DueDate);
    auto* buttons = new QHBoxLayout;
    SaveButton = new QPushButton(QStringLiteral("Save"), this);
    ExitButton = new QPushButton(QStringLiteral("Exit"), this);
    buttons->addWidget(SaveButton);
    buttons->addWidget(ExitButton);
    form->addRow(buttons);
    SaveButton->setEnabled(false);

    connect(InvoiceNoEdit, &QLineEdit::textChanged, this, &TInvOrderForm::InvoiceNoChange);
    connect(AccountEdit, &QLineEdit::textChanged, this, &TInvOrderForm::AccountChange);
    connect(SaveButton, &QPushButton::clicked, this, &TInvOrderForm::SaveClick);
    connect(AccountButton, &QPushButton::clicked, this, &TInvOrderForm::AccountButtonClick);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TInvOrderForm::AccountButtonClick()
{
    // Setting a new text fires textChanged, so a picked code goes through AccountChange like a
    // typed one. An empty result leaves the field alone.
    if (const std::optional<QString> code = pickLedgerAccount(dataFolder_, coy_, true, this))
        AccountEdit->setText(*code);
}

// Runs whenever the text changes, so typing a number asks the ledger again at each keystroke. The
// label doubles as the stored result that followValidity reads, hence that call comes last.
void TInvOrderForm::InvoiceNoChange()
{
    if (InvoiceNoEdit->text().trimmed().isEmpty())
        InvoiceLabel->clear();
    else
        InvoiceLabel->setText(InvoiceLedger(dataFolder_, coy_).invoiceNumberTaken(suppCode_, InvoiceNoEdit->text())
                                  ? kInvoiceExists
                                  : QStringLiteral("New invoice."));
    followValidity();
}

void TInvOrderForm::AccountChange()
{
    const QString code = AccountEdit->text().trimmed();
    // Counts as refused until the account is found: just the last branch clears the flag, so an
    // empty or unknown code needs no line of its own for it.
    accountRefused_ = true;
    if (code.isEmpty()) {
        AccountLabel->clear();
    } else if (const std::optional<LedgerAccount> a = LedgerAccounts(dataFolder_, coy_).account(code); !a) {
        AccountLabel->setText(kAccountNotFoundForOrder);
    } else {
        accountRefused_ = false;
        // A domestic value other than 1 shows the description alone. With allocPer 100 the label
        // calls it a domestic account; with 40 it ends in "40 percent is domestic." The number is
        // filled in before the description is joined on, so a %1 inside descr is left as it is.
        if (a->domestic != 1)
            AccountLabel->setText(a->descr);
        else if (a->allocPer == 100)
            AccountLabel->setText(a->descr + QStringLiteral(" is a domestic account."));
        else
            AccountLabel->setText(a->descr + QStringLiteral(" %1 percent is domestic.").arg(a->allocPer));
    }
    followValidity();
}

void TInvOrderForm::followValidity()
{
    // Compares the wording shown, so the text here and in InvoiceNoChange must stay identical or
    // Save remains disabled.
    SaveButton->setEnabled(InvoiceLabel->text() == QStringLiteral("New invoice.") && !accountRefused_);
}

void TInvOrderForm::SaveClick()
{
    OrderInvoiceDraft d;
    d.suppCode = suppCode_;
    d.orderNo = orderNo_;
    d.invoiceNo = InvoiceNoEdit->text();
    d.acctCode = AccountEdit->text();
    d.orderValue = orderValue_;
    d.received = ReceivedDate->date();
    d.due = DueDate->date();
    // A rule that says no comes back as a refusal in the result, while a failure arrives as an
    // exception. Both paths return before accept, so the dialog stays open with the entries kept.
    try {
        const LedgerResult r = invoiceFromOrder(dataFolder_, coy_, d);
        if (!r.ok()) {
            platform::dialogs().beep();
            platform::dialogs().showMessage(r.refusal);
            return;
        }
    } catch (const std::exception& e) {
        platform::dialogs().showMessage(QStringLiteral("No invoice created.  Try again.\n") + QString::fromUtf8(e.what()));
        return;
    }
    platform::dialogs().showMessage(QStringLiteral("Supplier invoice created."));
    accept();
}

namespace {

class PayablesOrderSeams : public purchasing::OrderScreenSeams {
public:
    PayablesOrderSeams(QString dataFolder, purchasing::OrderScreenSeams& before)
        : dataFolder_(std::move(dataFolder)), before_(before)
    {
    }
    void invoiceFromOrder(const purchasing::OrderContext& ctx, QWidget* owner) override
    {
        if (ctx.ordCoyNo.isEmpty())
            return;
        const std::optional<purchasing::SupplierOrder> order =
            purchasing::SupplierOrders(dataFolder_, ctx.coyCode).order(ctx.ordCoyNo);
        if (!order)
            return;
        // The amount comes from the order as just looked up, not from the screen's context, and is
        // passed on in cents.
        TInvOrderForm form(dataFolder_, ctx.coyCode, ctx.suppCode, ctx.orderNo, pos::Money::cents(order->ordAmount),
                           owner);
        platform::dialogs().runModal(form);
    }
    void printOrder(const purchasing::OrderContext& c, QWidget* o) override { before_.printOrder(c, o); }
    void emailOrder(const purchasing::OrderContext& c, QWidget* o) override { before_.emailOrder(c, o); }
    void linesFromSales(const purchasing::OrderContext& c, QWidget* o) override { before_.linesFromSales(c, o); }
    void supplierCharges(const purchasing::OrderContext& ctx, QWidget* owner) override
    {
        showSupplierCharges(dataFolder_, ctx.coyCode, ctx.suppCode, {}, owner);
    }
    std::optional<QString> findOrder(const purchasing::OrderContext& c, QWidget* o) override
    {
        return before_.findOrder(c, o);
    }
    void inventory(const purchasing::OrderContext& c, QWidget* o) override { before_.inventory(c, o); }

private:
    QString dataFolder_;
    purchasing::OrderScreenSeams& before_;
};

struct InstalledPayablesSeams {
    std::unique_ptr<PayablesOrderSeams> seams;
    purchasing::OrderScreenSeams* before = nullptr;
};

InstalledPayablesSeams& installedPayablesSeams()
{
    static InstalledPayablesSeams s;
    return s;
}

} // namespace

void installPayablesScreens(const QString& dataFolder)
{
    // Without this a second install would take the old wrapper for the earlier handlers, and the
    // assignment to s.seams would then destroy the very object that s.before points to.
    removePayablesScreens();
    InstalledPayablesSeams& s = installedPayablesSeams();
    s.before = &purchasing::orderScreenSeams();
    s.seams = std::make_unique<PayablesOrderSeams>(dataFolder, *s.before);
    purchasing::setOrderScreenSeams(s.seams.get());
}

void removePayablesScreens()
{
    InstalledPayablesSeams& s = installedPayablesSeams();
    // Lets remove be called twice, or before an install, without effect.
    if (!s.seams)
        return;
    // The earlier handlers go back first, so the order screen no longer points at the wrapper when
    // it is destroyed.
    purchasing::setOrderScreenSeams(s.before);
    s.seams.reset();
    s.before = nullptr;
}

} // namespace brindle::payables
