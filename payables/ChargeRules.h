#pragma once
// The GST state of the supplier charges screen and the amounts of a charge
// line, without widgets.
//
//   ChargesGst gst = ChargesGst::load(dataFolder, 1);    // company GST and rate
//   gst.showSupplier(dataFolder, "1-ACME");              // GSTREG
//   gst.showInvoice(invoice);                            // GSTCALC lock
//   gst.enterAccount(dataFolder, "POWER");               // GSTAPPLIES, department, ALLOCPER
//   LineAmounts a = gst.lineAmounts(11500, 0, false);    // tax 1500
//
// The state belongs to the supplier, invoice and account shown: it changes
// only when one of them is shown again (or re-read after a dialog closed,
// reactivate()), never by the screen's activation as such, so returning from
// a dialog keeps an unregistered supplier untaxed and a locked invoice
// locked.  GST of a line is decided from that line's own account and its
// department: company GST on, supplier registered, the account's GSTAPPLIES,
// and, for a department account, the department's GSTENABLED.  A rate of 0
// gives no tax (no division by it).
//
// Amounts are cents.  The GST content of an amount is amount / (100 / rate
// + 1) and an added tax rate / 100 × amount, each rounded to cents
// (pos/Money.h).
#include "purchasing/SupplierInvoices.h"

#include <QString>
#include <QtGlobal>

namespace brindle::payables {

struct LedgerAccount;

// What a line stores (JXCrDet.DBF CHAR_AMT, TOT_AMT = BUS_AMT, GSTAMT).
struct LineAmounts {
    qint64 charAmt = 0;
    qint64 busAmt = 0;
    qint64 gstAmt = 0;
    bool operator==(const LineAmounts&) const = default;
};

class ChargesGst {
public:
    // From the company control record; a company without a row has GST off.
    static ChargesGst load(const QString& dataFolder, int coyCode);
    ChargesGst(bool companyGst, double ratePercent, int coyCode = 0);

    // The supplier shown (JXSupp.DBF by SUPPCOY): false when not found.
    bool showSupplier(const QString& dataFolder, const QString& suppCoy);
    void showSupplier(bool gstRegistered);
    // The invoice shown, or none.
    void showInvoice(const purchasing::SupplierInvoice* invoice);
    // The line's account: false (line invalid) when not found or not an
    // expense account.  The department read is the account's own.
    bool enterAccount(const QString& dataFolder, const QString& acctCode);
    void enterAccount(const LedgerAccount& account, bool departmentGst);
    void clearAccount();
    // Re-reads supplier, invoice and account shown (after a dialog closed:
    // other lanes may have changed them).
    void reactivate(const QString& dataFolder);

    bool companyGst() const { return companyGst_; }
    double rate() const { return rate_; }
    // bHasGST: company GST on and the supplier registered.
    bool hasGst() const { return companyGst_ && supplierRegistered_; }
    bool invoiceLocked() const { return locked_; }
    bool accountValid() const { return accountValid_; }
    // GST on the line being entered.
    bool lineGst() const;
    int businessShare() const { return busAlloc_; }
    // "Add tax" is offered while a line is entered on an account wholly for
    // business.
    bool addTaxOffered() const { return accountValid_ && busAlloc_ == 100; }
    QString lineLink() const { return lineLink_; }

    // The amounts a line stores: amount typed ("Amount :"), the full charge
    // of a domestic account ("Line  Charge: ", else ignored), "Add tax".
    LineAmounts lineAmounts(qint64 amount, qint64 fullCharge, bool addTax) const;
    // The GST content of an amount at the company rate (0 when off).
    qint64 contentOf(qint64 amount) const;

private:
    int coyCode_ = 0;
    bool companyGst_ = false;
    double rate_ = 0;
    QString suppCoy_;
    bool supplierRegistered_ = false;
    QString invSupCoy_;
    bool locked_ = false;
    QString acctCode_;
    bool accountValid_ = false;
    bool accountGst_ = false;
    bool departmentGst_ = true;
    int busAlloc_ = 100;
    QString lineLink_;
};

// The GST content of a GST-inclusive amount in cents at ratePercent:
// amount / (100 / rate + 1), rounded to cents; 0 for a rate of 0.
qint64 gstContentCents(qint64 amount, double ratePercent);
// rate / 100 × amount, rounded to cents.
qint64 gstAddedCents(qint64 amount, double ratePercent);

} // namespace brindle::payables
