/*
 * Decides whether a supplier charge line carries GST and works out the amounts it stores.
 * ChargesGst starts from the company's GST setting and rate, then takes in the supplier, invoice
 * and account as each is shown; lineAmounts combines them for one line. The codes shown are kept
 * so that reactivate can read the records again.
 */
#include "payables/ChargeRules.h"

#include "data/Table.h"
#include "payables/LedgerAccounts.h"
#include "payables/PayablesRows.h"
#include "pos/Money.h"
#include "shell/CompanyControl.h"
#include "stock/StockRecords.h"

namespace brindle::payables {

using data::Table;

// At 15 percent, 11500 cents contain 11500 / (100 / 15 + 1) = 1500. The guard also keeps a zero
// rate out of that division.
qint64 gstContentCents(qint64 amount, double ratePercent)
{
    if (ratePercent <= 0)
        return 0;
    return pos::Money::cents(pos::GstRule{true, ratePercent}.content(pos::Money::dollars(amount)));
}

qint64 gstAddedCents(qint64 amount, double ratePercent)
{
    if (ratePercent <= 0)
        return 0;
    return pos::Money::cents(pos::GstRule{true, ratePercent}.ofExclusive(pos::Money::dollars(amount)));
}

ChargesGst ChargesGst::load(const QString& dataFolder, int coyCode)
{
    const std::optional<shell::CompanyRecord> coy = shell::CompanyControl(dataFolder).company(coyCode);
    if (!coy)
        return ChargesGst(false, 0, coyCode);
    return ChargesGst(coy->gstEnabled, coy->gstPercent, coyCode);
}

// rate_ is set from companyGst_, so companyGst_ must stay declared before it in the class. A rate
// of zero or less switches company GST off.
ChargesGst::ChargesGst(bool companyGst, double ratePercent, int coyCode)
    : coyCode_(coyCode), companyGst_(companyGst && ratePercent > 0), rate_(companyGst_ ? ratePercent : 0)
{
}

bool ChargesGst::showSupplier(const QString& dataFolder, const QString& suppCoy)
{
    Table t;
    t.open(dataFolder, stock::kSupplierTable);
    // Stored before the search, so that reactivate also retries a supplier that was not found.
    suppCoy_ = suppCoy;
    if (!t.locate({QStringLiteral("SUPPCOY")}, {suppCoy})) {
        supplierRegistered_ = false;
        return false;
    }
    supplierRegistered_ = stock::readSupplier(t).gstReg != 0;
    return true;
}

void ChargesGst::showSupplier(bool gstRegistered)
{
    supplierRegistered_ = gstRegistered;
}

void ChargesGst::showInvoice(const purchasing::SupplierInvoice* invoice)
{
    invSupCoy_ = invoice ? invoice->invSupCoy : QString();
    locked_ = invoice && invoice->gstLocked();
}

bool ChargesGst::enterAccount(const QString& dataFolder, const QString& acctCode)
{
    const int coy = coyCode_;
    acctCode_ = acctCode.trimmed();
    const std::optional<LedgerAccount> a = LedgerAccounts(dataFolder, coy).account(acctCode_);
    if (!a) {
        clearAccount();
        acctCode_ = acctCode.trimmed();
        return false;
    }
    bool deptGst = true;
    if (!a->companyLevel()) {
        const std::optional<DepartmentRow> d =
            findDepartment(dataFolder, coy, QStringLiteral("LINKCODE"), a->linkCode);
        // A link whose department cannot be found does not block GST; only a department found with
        // GST off does.
        deptGst = !d || d->gstEnabled;
    }
    enterAccount(*a, deptGst);
    // Must follow the call above, which sets lineLink_ to the account's own link; a company-level
    // account carries the company number instead.
    if (a->companyLevel())
        lineLink_ = QString::number(coy);
    return accountValid_;
}

void ChargesGst::enterAccount(const LedgerAccount& account, bool departmentGst)
{
    acctCode_ = account.acctCode;
    accountValid_ = account.expense();
    accountGst_ = account.gstApplies == 1;
    departmentGst_ = departmentGst;
    busAlloc_ = account.businessShare();
    lineLink_ = account.linkCode;
}

void ChargesGst::clearAccount()
{
    acctCode_.clear();
    accountValid_ = false;
    accountGst_ = false;
    departmentGst_ = true;
    busAlloc_ = 100;
    lineLink_.clear();
}

void ChargesGst::reactivate(const QString& dataFolder)
{
    if (!suppCoy_.isEmpty())
        showSupplier(dataFolder, suppCoy_);
    if (!invSupCoy_.isEmpty()) {
        const std::optional<purchasing::SupplierInvoice> inv =
            purchasing::SupplierInvoices(dataFolder).invoice(invSupCoy_);
        // An invoice that no longer exists is shown as none, which clears both its code and the
        // lock.
        showInvoice(inv ? &*inv : nullptr);
    }
    if (!acctCode_.isEmpty())
        enterAccount(dataFolder, acctCode_);
}

bool ChargesGst::lineGst() const
{
    return hasGst() && accountValid_ && accountGst_ && departmentGst_;
}

qint64 ChargesGst::contentOf(qint64 amount) const
{
    return companyGst_ ? gstContentCents(amount, rate_) : 0;
}

LineAmounts ChargesGst::lineAmounts(qint64 amount, qint64 fullCharge, bool addTax) const
{
    LineAmounts a;
    const bool adding = addTax && addTaxOffered();
    if (busAlloc_ != 100) {
        // A domestic account: the business share of the full charge.
        a.charAmt = fullCharge;
        // Adding or subtracting 50 before the division rounds halves away from zero: 25 percent of
        // 1002 is 250.5 and gives 251, and -1002 gives -251.
        a.busAmt = busAlloc_ == 0 ? 0 : (fullCharge * busAlloc_ + (fullCharge >= 0 ? 50 : -50)) / 100;
    } else {
        a.charAmt = amount;
        a.busAmt = amount;
    }
    if (lineGst())
        a.gstAmt = adding ? gstAddedCents(a.busAmt, rate_) : gstContentCents(a.busAmt, rate_);
    // The tax is worked out before it is added, so it is not taxed itself: 10000 at 15 percent
    // gives 1500 of tax and stores 11500 in both amounts. A domestic account never gets here,
    // since addTaxOffered needs a full business share.
    if (adding) {
        a.charAmt += a.gstAmt;
        a.busAmt += a.gstAmt;
    }
    return a;
}

} // namespace brindle::payables
