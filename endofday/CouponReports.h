#pragma once
// The coupon sales reports of "Coupon sales", twins that differ only where
// the table below says: every payment record with a coupon redeemed
// (TCouponSalesReportForm), or one customer's dockets paid with coupons
// (TClientCouponSalesReportForm), up to a date or within a period; each
// docket with its lines and the total value; A4 portrait.
//
//   CouponChoice c{std::nullopt, today, QString()};        // all; set cliCode for one customer
//   CouponReportData d = readCouponReport(db, dataFolder, 1, c);
//   report::PageList pages = layOutCouponReport(d);
//
// The report of all payments lists every payment record with a coupon
// amount, whether or not it also redeemed loyalty points.  The customer
// report lists the customer's dockets whose sale type is one
// of those the payment-method screen writes for coupons (couponSaleTypes()
// in SaleTypes.h).  A payment record whose RECEIPTNO is not a whole number
// prints with a blank sale type and no lines.  Nothing prints when no row
// matches.  Reading only; a table that cannot be read throws
// data::DataError.
#include "endofday/DayTotals.h"
#include "report/PageList.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace brindle::data::sql {
class Connection;
}

namespace brindle::endofday {

struct CouponChoice {
    std::optional<QDate> from;   // "Select from date" on
    QDate upTo;
    QString cliCode;             // "For selected customer.": the customer; empty: every payment record
    bool forCustomer() const { return !cliCode.trimmed().isEmpty(); }
};

// Where the two reports differ.
struct CouponVariant {
    const char* reportForm;      // "TCouponSalesReportForm"
    const char* rowsTable;       // "RECEIPT" or "CSHSALES"
    const char* dateColumn;      // "RECDATE" or "SLIPDATE"
    const char* numberColumn;    // "RECEIPTNO" or "SLIPNO"
    bool textCompany;            // the rows table keeps the company as text
    bool perCustomer;
};
const std::vector<CouponVariant>& couponVariants();
const CouponVariant& couponVariant(const CouponChoice& choice);

struct CouponLine {
    QString matCode, saleDesc;
    double netPrice = 0;
};

struct CouponDocket {
    QString number;      // RECEIPTNO as stored, or SLIPNO
    QString saleType;
    std::vector<CouponLine> lines;
};

struct CouponReportData {
    QString busName;
    QString customerName;   // customer report: FULLNAME, empty when the code is unknown
    CouponChoice choice;
    QDateTime printed;
    std::vector<CouponDocket> dockets;
    double total = 0;       // dTotalSales
};

DayStatement couponRowsStatement(int coyCode, const CouponChoice& choice);

CouponReportData readCouponReport(data::sql::Connection& db, const QString& dataFolder, int coyCode,
                                  const CouponChoice& choice);

report::PageList layOutCouponReport(const CouponReportData& data);

namespace CouponText {
inline const QString Title = QStringLiteral("Coupon sales report for  ");
inline const QString Total = QStringLiteral("Total coupon sales :");
} // namespace CouponText

} // namespace brindle::endofday
