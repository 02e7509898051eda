#pragma once
// The end-of-day audit (TSalesAuditForm): every float row and every docket
// of one company and one day, in sections by tender, with section totals
// and a closing summary of what is to be banked, as an A4 landscape report
// of the report layer.
//
//   AuditData audit = readAudit(db, dataFolder, 1, day);   // the statements
//   report::PageList pages = layOutAudit(audit);           // the layout
//   report::ReportPreview::open(pages, report::PrintTarget::index(iA4Idx));
//
// readAudit runs one statement per section (auditStatements, the texts the
// benchmark also runs on SQLite tables) and works out every printed amount:
// the rows, each section's footer and the running amounts the summary is
// made of.  A section without rows prints neither heading nor footer and
// leaves the running amounts alone.  The sections and their sale types come
// from the sale-type table (SaleTypes.h).  It reads only; a table that
// cannot be read throws data::DataError.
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
    double inTill() const { return tendered - (change + cashOut); }
    double net() const { return tendered - (cashOut + change + totRefunds); }
};

// "Float balances :" after the last row of each cashier: the sums so far,
// run on over the whole section.
struct AuditFloatFooter {
    QString cashier;
    double cashFloat = 0, cashIn = 0, tendered = 0, cashOut = 0, change = 0, totRefunds = 0, inTill = 0;
    double net() const { return tendered - (cashOut + change + totRefunds); }
};

// Reads the rows of an open JXFloat.dbf statement: the rows in order and,
// after each cashier's run, the sums so far (never restarted).
void readFloatRuns(data::sql::Query& q, std::vector<AuditFloatRow>& rows, std::vector<AuditFloatFooter>& footers);

struct AuditCouponRow {
    QString receiptNo;
    QDate recDate;
    double coupon = 0;
};

// The summary and the running amounts it is made of.
struct AuditSummary {
    double floats = 0;         // FS: the floats' SUM(CASHFLOAT)
    double eftposCoupons = 0;  // CP
    double eftposCashOut = 0;  // EC
    double eftposNet = 0;      // EN
    double dTotCash = 0, dTotCheq = 0, dTotTC = 0, dPayOut = 0, dTotCC = 0, dCCOut = 0, dTotEFT = 0, dTotMobEFT = 0;

    double cashInclFloats() const;       // "Cash (incl. current floats) :"
    double cashMinusFloats() const;      // "Cash (minus current floats and EFTPOS cashouts) :"
    double totalBankingInclFloat() const;// "Total banking (incl current float) : "
    double totalBankingExclFloat() const;// "(excl current float)"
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
