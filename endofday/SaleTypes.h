#pragma once
// The sale types (CshSales.dbf SALETYPE) as one table: which figure of the
// banking screen each enters and in which section of the audit report its
// dockets are listed.  The statements that select by sale type take their
// lists from here (saleTypesIn), and the tests hold a docket of every type
// the counter and the payment-method screen write against the table.
//
//   for (const SaleTypeRow& row : saleTypeTable()) ...
//   QStringList eftpos = saleTypesIn(AuditSection::Eftpos);   // "EFTPOS", "Cash/EFTPOS", "EFTPOS/Coupon"
//
// Most figures come from columns, not from the type: cash tendered is the
// CASHIN of every docket, change and cash-out the CHANGE and CASHOUT of
// every docket, the card and coupon figures the payment row's columns; the
// audit lists every docket that moved drawer cash (cash, change or
// cash-out) with the cash, whatever its type (DayTotals.h).  A
// row's figures say where a docket of that type lands when its writer fills
// those columns (cash-out and change only when some was given).  Types no
// writer of this program produces are kept, with the figures the statements
// would give them, because older data and other products may hold them.
#include <QString>
#include <QStringList>

#include <vector>

namespace brindle::endofday {

// The figures of the banking screen that sale rows enter.
enum class Figure : unsigned {
    CashTendered = 1u << 0,   // "+ Cash tendered :"
    Cheques = 1u << 1,        // "+ Cheques :"
    CashOut = 1u << 2,        // "- Cash outs/pay outs"
    Change = 1u << 3,         // "- Change :"
    PayOuts = 1u << 4,        // "Cash pay outs "
    Refunded = 1u << 5,       // "Refunded :"
    Coupons = 1u << 6,        // "Coupons "
    Offline = 1u << 7,        // "Offline EFTPOS"
    Eftpos = 1u << 8,         // "+ EFTPOS " (EFTPOS without credit cards)
    CreditCards = 1u << 9,    // "Credit cards"
};
inline constexpr unsigned operator|(Figure a, Figure b) { return unsigned(a) | unsigned(b); }
inline constexpr unsigned operator|(unsigned a, Figure b) { return a | unsigned(b); }
QString figureName(Figure figure);
std::vector<Figure> allFigures();

// The sections of the audit report.
enum class AuditSection : unsigned {
    Floats = 1u << 0,
    Cash = 1u << 1,          // "Sales with cash component (not including payouts) :"
    Cheques = 1u << 2,       // "Cheques :"
    PayOuts = 1u << 3,       // "Cash pay outs"
    Eftpos = 1u << 4,        // "EFTPOS, cash/EFTPOS combined and Coupons/EFTPOS ..."
    Offline = 1u << 5,       // "Offline EFTPOS and Credit cards"
    Coupons = 1u << 6,       // "Coupons (coupons only, with cash and with EFTPOS tenders)"
    CreditCards = 1u << 7,   // "Credit card transactions"
    Mobile = 1u << 8,        // "Mobile EFTPOS transactions"
};
inline constexpr unsigned operator|(AuditSection a, AuditSection b) { return unsigned(a) | unsigned(b); }
inline constexpr unsigned operator|(unsigned a, AuditSection b) { return a | unsigned(b); }

// Who writes a sale type.
enum class Writer { Counter, PayMethod, Both, Nothing };

struct SaleTypeRow {
    QString saleType;
    Writer writer;
    unsigned figures;        // Figure bits; 0: deliberately in none
    unsigned sections;       // AuditSection bits
    QString note;            // why, where it is not plain
};

const std::vector<SaleTypeRow>& saleTypeTable();
// The row of a sale type (exact text); nullptr when the table has none.
const SaleTypeRow* saleTypeRow(const QString& saleType);
// The types whose dockets the section lists by type, in table order.
QStringList saleTypesIn(AuditSection section);

// The sale type of cash refunds, whose cash handed back is their TENDERED
// (the payment-method screen writes no CASHIN for it).
QString refundSaleType();
// The sale type of cheque dockets.
QString chequeSaleType();
// The sale type of travellers cheque dockets.
QString travellersChequeSaleType();
// The sale types of dockets paid with coupons, as the payment-method
// screen writes them: coupons alone, coupons with cash, with EFTPOS.
QStringList couponSaleTypes();
// The docket-line code of a pay-out line.
QString payOutLineCode();
// The tender name of an offline card payment as Receipt.dbf stores it
// (CC3NAME, 20 characters).
QString offlineCardName();

} // namespace brindle::endofday
