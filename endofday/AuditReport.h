#pragma once
// The end-of-day audit (TSalesAuditForm): every float row and every docket
// of one company and one day not yet banked, in sections by tender, with
// section totals and a closing summary of what is to be banked, as an A4
// landscape report of the report layer.
//
//   AuditData audit = readAudit(db, dataFolder, 1, day);   // the rows and every amount
//   report::PageList pages = layOutAudit(audit);           // the layout
//   report::ReportPreview::open(pages, report::PrintTarget::index(iA4Idx));
//
// The audit reads the rows the banking screen totals (DayTotals.h) and
// counts them by the same money rule, so its summary and the screen agree:
// a docket that moved cash in or out of the drawer (cash, change,
// cash-out) is listed with the cash, and a card docket also with its
// card; each section's footer is the sum of its rows, and the summary is
// made of the footers.  A section without rows prints neither heading nor
// footer.  The sections and their sale types come from the sale-type table
// (SaleTypes.h).  It reads only; a table that cannot be read throws
// data::DataError.
#include "endofday/DayTotals.h"
#include "endofday/SaleTypes.h"
#include "report/PageList.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

namespace brindle::data::sql {
class Connection;
class Query;
}

namespace brindle::endofday {

// One docket (or pay-out line) of a docket section.
struct AuditRow {
    QString slipNo;
    QDate date;
    QString cashier;
    double tendered = 0;
    double cashOut = 0;
    double change = 0;
    bool hasChange = true;    // the credit card and mobile rows print none
    double refund = 0;        // -NETAMT of a refund docket, else 0
    double payAmount = 0;
};

struct AuditSectionData {
    AuditSection section;
    QString heading;
    std::vector<AuditRow> rows;
    // The footer.
    double tendered = 0, cashOut = 0, change = 0, refunds = 0, payAmount = 0;
    bool hasChange = true;
};

struct AuditFloatRow {
    QDate date;
    QString cashier;
    double cashFloat = 0, cashIn = 0, tendered = 0, cashOut = 0, change = 0, totRefunds = 0;
    // What the row says its till took, as cash (refunds are taken off
    // TENDERED as they are paid).
    double inTill() const { return tendered - (change + cashOut); }
};

// "Float balances :" after the last row of each cashier: the sums of that
// cashier's rows.
struct AuditFloatFooter {
    QString cashier;
    double cashFloat = 0, cashIn = 0, tendered = 0, cashOut = 0, change = 0, totRefunds = 0, inTill = 0;
};

// The float rows in the order given, with a footer after each run of one
// cashier's rows.
void floatRuns(const std::vector<DayFloat>& floats, std::vector<AuditFloatRow>& rows,
               std::vector<AuditFloatFooter>& footers);

struct AuditCouponRow {
    QString receiptNo;
    QDate recDate;
    double coupon = 0;
};

// The summary and the section totals it is made of.  Each section's pay
// total is what its dockets add to the banking: the cash section the
// drawer's part of every docket that moved cash (cash taken less change and
// cash-out, refunds below 0), the pay-outs what left the drawer, the card
// sections the card money (cash-out included: the drawer paid it), so that
// "(excl current float)" is the banking screen's "Total banking from sales".
struct AuditSummary {
    double floats = 0;         // FS: the floats' CASHFLOAT
    double eftposCoupons = 0;  // CP: the coupons of payments with EFTPOS
    double eftposNet = 0;      // the EFTPOS section's pay total (its coupons included)
    double dTotCash = 0;       // the cash section's pay total
    double dPayOut = 0;        // the pay-out lines
    double dTotCheq = 0;       // the cheques
    double dTotCC = 0;         // the offline and credit card sections' pay totals
    double dTotMobEFT = 0;     // the mobile section's pay total
    double dTotEFT = 0;        // every card section, coupons left out

    double drawer() const;                // the day's cash in the drawer, float left out
    double cashInclFloats() const;        // "Cash (incl. current floats) :"
    double cashMinusFloats() const;       // "Cash (minus current floats and EFTPOS cashouts) :"
    double totalBankingInclFloat() const; // "Total banking (incl current float) : "
    double totalBankingExclFloat() const; // "(excl current float)"
};

struct AuditData {
    QString busName;
    QDate day;
    QDateTime printed;
    std::vector<AuditFloatRow> floats;
    std::vector<AuditFloatFooter> floatFooters;
    // Cash, cheques, pay outs, EFTPOS, offline, (coupons apart), credit
    // cards, mobile: in printing order.
    std::vector<AuditSectionData> sections;
    std::vector<AuditCouponRow> coupons;
    double couponTotal = 0;
    AuditSummary summary;

    const AuditSectionData* section(AuditSection s) const;
};

std::vector<DayStatement> auditStatements(int coyCode, const QDate& day);

// The audit of rows read (DayTotals.h): every section's rows, footers and
// the summary.
AuditData auditOf(const DayRows& rows, const QString& busName, const QDateTime& printed);
AuditData readAudit(data::sql::Connection& db, const QString& dataFolder, int coyCode, const QDate& day);

report::PageList layOutAudit(const AuditData& data);

namespace AuditText {
inline const QString Title = QStringLiteral("Brindle Kestrin banking audit for : ");
inline const QString SalesOn = QStringLiteral("Kestrin sales on : ");
inline const QString FloatHeading = QStringLiteral("Float :");
inline const QString FloatFooter = QStringLiteral("Float balances :");
inline const QString CashHeading = QStringLiteral("Sales with cash component (not including payouts) :");
inline const QString ChequeHeading = QStringLiteral("Cheques :");
inline const QString PayOutHeading = QStringLiteral("Cash pay outs");
inline const QString EftposHeading =
    QStringLiteral("EFTPOS, cash/EFTPOS combined and Coupons/EFTPOS (Totals include any coupons)");
inline const QString OfflineHeading = QStringLiteral("Offline EFTPOS and Credit cards");
inline const QString CouponHeading = QStringLiteral("Coupons (coupons only, with cash and with EFTPOS tenders)");
inline const QString CreditCardHeading = QStringLiteral("Credit card transactions");
inline const QString MobileHeading = QStringLiteral("Mobile EFTPOS transactions");
} // namespace AuditText

} // namespace brindle::endofday
