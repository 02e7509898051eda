/*
 * Ties each sale type to the banking figures and audit sections its dockets land in, held as bit
 * sets in one fixed table. The table is built on the first call of saleTypeTable and only read
 * after that; saleTypeRow searches it by text and saleTypesIn filters it by section bit, so both
 * see the same rows in the same order. The short functions at the end give single types and codes
 * without going through the table.
 */
#include "endofday/SaleTypes.h"

#include "pos/SaleRecords.h"
#include "tender/PayMethod.h"

namespace brindle::endofday {

namespace {

using F = Figure;
using S = AuditSection;
namespace PT = payment::PayMethodSaleType;

// The | operators of Figure and AuditSection give a plain unsigned, so a row with a single flag
// needs the unsigned() cast and a row with several does not. The EFTPOS row, for example, holds
// figures 256 + 4 + 32 = 292 and sections 2 + 16 = 18. Row order matters, because saleTypesIn
// returns its types in this order.
std::vector<SaleTypeRow> makeTable()
{
    const QString none;
    return {
        {pos::SaleType::Cash, Writer::Counter, F::CashTendered | F::Change, unsigned(S::Cash), none},
        {pos::SaleType::Eftpos, Writer::Both, F::Eftpos | F::CashOut | F::Refunded, S::Cash | S::Eftpos,
         QStringLiteral("also an EFTPOS refund, from the counter and the payment-method screen; with the cash "
                        "when it gave cash out")},
        {pos::SaleType::CreditCard, Writer::Counter, unsigned(F::CreditCards), unsigned(S::CreditCards),
         QStringLiteral("its EFTPOS amount is the credit card amount, so \"+ EFTPOS \" is unchanged")},
        {pos::SaleType::CashEftpos, Writer::Counter, F::CashTendered | F::Eftpos | F::CashOut, S::Cash | S::Eftpos,
         none},
        {pos::SaleType::Refund, Writer::Both, F::CashTendered | F::Refunded, unsigned(S::Cash),
         QStringLiteral("a cash refund: the cash handed back is its TENDERED")},
        {pos::SaleType::Payout, Writer::Counter, unsigned(F::PayOuts), unsigned(S::PayOuts),
         QStringLiteral("the amount is on its EXPENSE line; the docket's own amounts are 0")},
        {pos::SaleType::Free, Writer::Counter, 0, 0,
         QStringLiteral("a free sale: total 0, nothing tendered, no money moves")},
        {PT::EftposCoupon, Writer::PayMethod, F::Eftpos | F::Coupons, S::Eftpos | S::Coupons, none},
        {PT::Offline, Writer::PayMethod, unsigned(F::Offline), unsigned(S::Offline), none},
        {PT::CashCoupon, Writer::PayMethod, F::CashTendered | F::Coupons | F::Change, S::Cash | S::Coupons, none},
        {PT::Coupon, Writer::PayMethod, F::Coupons | F::Change, S::Cash | S::Coupons,
         QStringLiteral("change given on a coupon leaves the drawer: listed with the cash")},
        {PT::CreditNote, Writer::PayMethod, unsigned(F::Refunded), 0,
         QStringLiteral("a refund as a credit note: no money leaves the till or the bank")},
        // Compared by the statements, written by nothing in this program; a
        // mixed cash tender enters cash tendered through its CASHIN.
        {QStringLiteral("Cheque"), Writer::Nothing, unsigned(F::Cheques), unsigned(S::Cheques), none},
        {QStringLiteral("Cash/MANEFTCC"), Writer::Nothing, unsigned(F::CashTendered), unsigned(S::Cash), none},
        {QStringLiteral("Cash/Visa"), Writer::Nothing, unsigned(F::CashTendered), unsigned(S::Cash), none},
        {QStringLiteral("Cash/Mastercard"), Writer::Nothing, unsigned(F::CashTendered), unsigned(S::Cash), none},
        {QStringLiteral("Cash/Am Ex"), Writer::Nothing, unsigned(F::CashTendered), unsigned(S::Cash), none},
        {QStringLiteral("CASHCOUPRED"), Writer::Nothing, unsigned(F::CashTendered), unsigned(S::Cash), none},
        {QStringLiteral("CASHCRRED"), Writer::Nothing, unsigned(F::CashTendered), unsigned(S::Cash), none},
        {QStringLiteral("MOBEFT"), Writer::Nothing, 0, unsigned(S::Mobile),
         QStringLiteral("mobile EFTPOS: listed by the audit, in no figure of the screen")},
        {QStringLiteral("MOBCASH"), Writer::Nothing, 0, unsigned(S::Mobile),
         QStringLiteral("mobile EFTPOS: listed by the audit, in no figure of the screen")},
        {QStringLiteral("Travelers cheque"), Writer::Nothing, 0, 0, QStringLiteral("no end-of-day statement selects it")},
        {QStringLiteral("Coupon Redptn"), Writer::Nothing, 0, 0, QStringLiteral("no end-of-day statement selects it")},
    };
}

} // namespace

// Expects exactly one flag. A value made of several bits, or of none, matches no case and gives an
// empty string.
QString figureName(Figure figure)
{
    switch (figure) {
    case F::CashTendered: return QStringLiteral("cash tendered");
    case F::Cheques: return QStringLiteral("cheques");
    case F::CashOut: return QStringLiteral("cash out");
    case F::Change: return QStringLiteral("change");
    case F::PayOuts: return QStringLiteral("pay outs");
    case F::Refunded: return QStringLiteral("refunded");
    case F::Coupons: return QStringLiteral("coupons");
    case F::Offline: return QStringLiteral("offline EFTPOS");
    case F::Eftpos: return QStringLiteral("EFTPOS");
    case F::CreditCards: return QStringLiteral("credit cards");
    }
    return {};
}

// Listed by hand in bit order, so a new Figure has to be added here as well as in figureName.
std::vector<Figure> allFigures()
{
    return {F::CashTendered, F::Cheques, F::CashOut, F::Change, F::PayOuts,
            F::Refunded, F::Coupons, F::Offline, F::Eftpos, F::CreditCards};
}

const std::vector<SaleTypeRow>& saleTypeTable()
{
    // A local static is built once, on the first call, and lives until the program ends, which
    // keeps the row pointers given out by saleTypeRow valid.
    static const std::vector<SaleTypeRow> table = makeTable();
    return table;
}

const SaleTypeRow* saleTypeRow(const QString& saleType)
{
    // The comparison respects case and blanks, so a type read with trailing blanks has to be
    // trimmed by the caller or it finds no row.
    for (const SaleTypeRow& row : saleTypeTable())
        if (row.saleType == saleType)
            return &row;
    return nullptr;
}

QStringList saleTypesIn(AuditSection section)
{
    // An empty list for floats, cash and pay outs does not mean that no type belongs there: the
    // Payout row does carry the PayOuts bit, but callers have to select those dockets by other
    // means.
    QStringList types;
    // The cash section selects by CASHIN, not by type (see AuditReport).
    if (section == S::Cash || section == S::Floats || section == S::PayOuts)
        return types;
    // For Coupons (bit 64) this collects the EFTPOS coupon, cash coupon and coupon types, in that
    // order; a type with several section bits appears in the list of each.
    for (const SaleTypeRow& row : saleTypeTable())
        if (row.sections & unsigned(section))
            types << row.saleType;
    return types;
}

QString refundSaleType() { return pos::SaleType::Refund; }
// Has to stay the same text as the table's cheque row, or saleTypeRow no longer finds it.
QString chequeSaleType() { return QStringLiteral("Cheque"); }
QString travellersChequeSaleType() { return QStringLiteral("Travelers cheque"); }
// The same three types as saleTypesIn(AuditSection::Coupons), but with coupons alone first.
QStringList couponSaleTypes() { return {PT::Coupon, PT::CashCoupon, PT::EftposCoupon}; }
QString payOutLineCode() { return pos::LineCode::Expense; }
// Cut to the width of the stored column, since a longer name would never equal what was read back;
// a shorter name passes unchanged.
QString offlineCardName() { return payment::PayMethodText::OfflineCardName.left(20); }

} // namespace brindle::endofday
