/*
 * Works out the words, the amounts and some heights of a receipt from plain values, keeping no
 * state between calls. lineText gives a docket line its wording and its share of the full-price
 * total; receiptSavings compares the sum of those shares with the net amount, and messageLine
 * words the result. tenderRows and totalsBandHeight read the same payment record, one for what the
 * rows say and the other for the room they get. Many rules are chains of tests in which the first
 * match wins, so the order of the tests is part of the rule.
 */
#include "documents/ReceiptRules.h"

#include "data/TextValues.h"
#include "report/DisplayFormat.h"

#include <cmath>

namespace brindle::documents {

namespace {

// Stands in for the leading dot of a description, see lineText.
const QString kIndent = QStringLiteral("      ");  // six blanks

// Amounts are compared after rounding to cents.
double cents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// 0.004 and -0.004 count as zero, 0.006 rounds to 0.01 and does not. This keeps floating-point
// residues from printing as an amount.
bool isZero(double value)
{
    return cents(value) == 0.0;
}

// Q U "of" D' "@" P: quantity, units, description and unit price.
QString fullQuantityText(const DocketLine& line, const StockItem& item, const QString& desc)
{
    return twoDecimals(line.noItems) + u' ' + item.units + u' ' + QStringLiteral("of") + u' ' + desc + u' ' + u'@' +
           u' ' + twoDecimals(line.unitPrice);
}

// The text of a found item's line by the line's own figures.
QString quantityText(const DocketLine& line, const StockItem& item, const QString& desc)
{
    // Quantity and price are tested unrounded, and a figure that is 0 is left out together with
    // its words. With 2 items, units EA and price 3.5 a "Widget" reads "2.00 EA of Widget @ 3.50";
    // without the quantity it reads "Widget @ 3.50".
    const bool hasQty = line.noItems != 0, hasPrice = line.unitPrice != 0;
    if (hasQty && hasPrice)
        return fullQuantityText(line, item, desc);
    if (hasQty)
        return twoDecimals(line.noItems) + u' ' + item.units + u' ' + QStringLiteral("of") + u' ' + desc;
    if (hasPrice)
        return desc + u' ' + u'@' + u' ' + twoDecimals(line.unitPrice);
    return desc;
}

}  // namespace

// --- number and date texts ---------------------------------------------------

QString generalNumberText(double value)
{
    return data::doubleText(value);
}

bool isZeroAmount(double value)
{
    return isZero(value);
}

QString maskedAmount(double value)
{
    return report::formatNumber(value, QStringLiteral("$0.00"));
}

QString twoDecimals(double value)
{
    return report::formatNumber(value, QStringLiteral("0.00"));
}

QString moneyOrEmpty(double value)
{
    // Tested after rounding, so an amount that the mask would show as "$0.00" leaves the row blank
    // instead.
    return isZero(value) ? QString() : maskedAmount(value);
}

QString shortDateText(const QDate& date)
{
    return date.isValid() ? report::formatValue(QVariant(date)) : QString();
}

QString dateTimeText(const QDateTime& when)
{
    const QString date = shortDateText(when.date());
    // Just the exact start of the day drops the time; half a second past midnight still prints
    // "00:00:00".
    if (when.time() == QTime(0, 0))
        return date;
    return date + u' ' + when.time().toString(QStringLiteral("hh:mm:ss"));
}

// --- title band --------------------------------------------------------------

QString receiptTitle(const QString& saleType, double netAmt, const TaxSettings& tax)
{
    // The sale type is tested before the sign of the amount, so a loyalty gift, credit note or
    // redemption keeps its title whatever the net amount is.
    if (saleType == u"LOYALTY")
        return QStringLiteral("Regular customer loyalty gift.");
    if (saleType == u"Credit Note")
        return QStringLiteral("******** CREDIT NOTE ********");
    if (saleType == u"EFTPOSCRED" || saleType == u"CASHCRED" || saleType == u"CrRed")
        return QStringLiteral("TAX INVOICE - includes credit redemption.");
    if (saleType == u"EFTPOSCOUPRED" || saleType == u"CASHCOUPRED" || saleType == u"CoupRed")
        return QStringLiteral("TAX INVOICE - includes coupon redemption.");
    // An amount of 0 counts as a sale. An empty label and "ABN" share the tax invoice title;
    // another label, say "VAT", gives "****** VAT receipt ******".
    if (netAmt >= 0) {
        if (tax.label.isEmpty() || tax.label == u"ABN")
            return QStringLiteral("******** TAX INVOICE ********");
        return QStringLiteral("****** ") + tax.label + u' ' + QStringLiteral("receipt") + u' ' +
               QStringLiteral("******");
    }
    // Reached with a negative net amount, so this is money going back to the customer.
    if (saleType == u"EFTPOS")
        return QStringLiteral("******** EFTPOS CREDIT ********");
    return QStringLiteral("******** CREDIT NOTE/REFUND ********");
}

QString taxNumberLine(const TaxSettings& tax, const QString& gstNumber)
{
    // The empty label is tested before the country, so Fiji without a label still prints "G.S.T.".
    // With a label, Fiji prints "TIN" in its place.
    if (tax.label.isEmpty())
        return QStringLiteral("G.S.T. ") + gstNumber;
    if (tax.country == u"Fiji")
        return QStringLiteral("TIN : ") + gstNumber;
    return tax.label + QStringLiteral(" :") + u' ' + gstNumber;
}

QString taxRowLabel(const TaxSettings& tax, double gstAmt)
{
    if (gstAmt == 0)
        return QStringLiteral("Sale is tax exempt.");
    // Splits the labels as receiptTitle does: empty and "ABN" both mean the G.S.T. wording.
    if (!tax.label.isEmpty() && tax.label != u"ABN")
        return QStringLiteral("Includes ") + tax.label;
    return QStringLiteral("Includes G.S.T.");
}

QString totalLabel(const QString& saleType)
{
    return saleType == u"Credit Note" ? QStringLiteral("TOTAL CREDIT") : QStringLiteral("TOTAL SALE");
}

QString cashierLine(const ReceiptCompany& company, const QString& cashierName)
{
    return company.hideCashier ? QString() : QStringLiteral("Cashier : ") + cashierName;
}

QString receiptDateLine(const ReceiptInputs& inputs, const ReceiptDocket& docket, const QDateTime& now)
{
    // A new receipt shows date and time, a reprint a date alone. Once a payment record exists its
    // date is used even when invalid, which leaves the line empty; the docket's own date is not
    // tried then.
    if (!inputs.review)
        return dateTimeText(now);
    if (docket.payment)
        return shortDateText(docket.payment->recDate);
    return docket.header ? shortDateText(docket.header->slipDate) : QString();
}

// --- line band ---------------------------------------------------------------

LineText lineText(const DocketLine& line, bool test)
{
    LineText out;
    // Comes first so that a test receipt hides the real content of each line. The full price stays
    // 0 here, so the receipt finds no savings of its own and the caller's figure is used.
    if (test) {
        out.text = QStringLiteral("This is a test stock item.");
        return out;
    }
    // This and the lay-by line return before any item is looked at, so they add nothing to the
    // full-price total.
    if (line.matCode == u"CASH OUT") {
        out.text = QStringLiteral("Cash out");
        out.cashOut = line.cashOut;
        return out;
    }
    if (line.matCode == u"LAYBY") {
        out.text = QStringLiteral("Lay by payment.");
        return out;
    }
    // A leading dot marks an indented description: ".Blue" prints as six blanks and "Blue".
    const bool indented = line.saleDesc.startsWith(u'.');
    const QString prefix = indented ? kIndent : QString();
    const QString desc = indented ? line.saleDesc.mid(1) : line.saleDesc;
    // Adds the stock price times the quantity, not what was charged: price 10, 3 items and a net
    // price of 24 add 30, which later shows as 6 saved. A line with net price 0 adds nothing,
    // otherwise a free item would count as a saving.
    const auto collect = [&](const StockItem& item) {
        if (line.netPrice != 0)
            out.fullPrice = item.matPrice * line.noItems;
    };

    // A line charged to an account uses the item found by code and does not try the barcode. When
    // there is no such item the line is worded as an invoice payment, with matCode as the invoice
    // number.
    if (!line.cliCode.isEmpty()) {
        if (const auto& item = line.byCode) {
            // an account line always gives quantity, units and price of a priced item
            out.text = prefix + (item->matPrice != 0 ? fullQuantityText(line, *item, desc) : desc);
            collect(*item);
        } else {
            out.text = QStringLiteral("Payment for invoice :  ") + line.matCode + u' ' + QStringLiteral("Client code: ") +
                       line.cliCode;
        }
        return out;
    }

    // Tested after the account case, so a free "MISC" line with a client code still prints.
    if (line.matCode == u"MISC" && line.netPrice == 0) {
        out.printed = false;
        return out;
    }
    // An item found by code wins over one found by barcode.
    const std::optional<StockItem>& item = line.byCode ? line.byCode : line.byBarcode;
    if (item) {
        out.text = prefix + quantityText(line, *item, desc);
        // Both texts below are for a line without a stock item. Expense and voucher lines print
        // their description as it stands, a leading dot included.
        collect(*item);
    } else if (line.matCode == u"EXPENSE" || line.matCode == u"VOUCHER") {
        out.text = line.saleDesc;
    } else {
        out.text = QStringLiteral("Unidentified code.");
    }
    return out;
}

int lineBandHeightPx(int length, bool itemCodes)
{
    // With codes the steps are 15 px per 60 characters, and past 180 the height stays at 85; a
    // longer text depends on the description field stretching.
    if (itemCodes) {
        if (length <= 60)
            return 40;
        if (length <= 120)
            return 55;
        if (length <= 180)
            return 70;
        return 85;
    }
    if (length <= 30)
        return 20;
    // Subtracting 1 keeps a full line from opening the next step: 60 characters give 59 / 30 = 1
    // and 35 px, 61 give 60 / 30 = 2 and 50 px.
    return 20 + 15 * ((length - 1) / 30);  // 35 up to 60, 50 up to 90, 65 up to 120 ...
}

QString codeLineText(const DocketLine& line, const ReceiptVariant& variant)
{
    // The variant decides how a cash-out line is recognised, by its code or by its exact
    // description, full stop included. In the last case the code prints like that of another line.
    switch (variant.cashOutCode) {
    case CashOutCode::EmptyByCode:
        if (line.matCode == u"CASH OUT")
            return {};
        break;
    case CashOutCode::EmptyByText:
        if (line.saleDesc == u"Cash out.")
            return {};
        break;
    case CashOutCode::ItemCode:
        break;
    }
    return line.matCode;
}

// --- totals band -------------------------------------------------------------

QString saleTypeTenderLabel(const QString& saleType, const ReceiptVariant& variant)
{
    const QString other = QStringLiteral("Total  ") + saleType;
    // Has to come before the table: a type the variant names as unlisted gets the general wording
    // even when the table has an entry for it.
    if (variant.unlistedSaleTypes.contains(saleType))
        return other;
    struct Entry {
        const char16_t* saleType;
        const char16_t* label;
    };
    static const Entry fixed[] = {
        {u"CREDITCARD", u"Total credit card"},
        {u"Cash/Visa", u"Total Cash/Visa"},
        {u"Visa", u"Visa :"},
        {u"Cash/EFTPOS", u"Total Cash/EFTPOS"},
        {u"EFTPOS", u"EFTPOS"},
        {u"LOYALTY", u"Includes loyalty redemption."},
        {u"Cash/American Express", u"Total Cash/American Express"},
        {u"American Express", u"American Express :"},
        {u"Cash/Mastercard", u"Total Cash/Mastercard :"},
        {u"Mastercard", u"Mastercard :"},
        {u"Cash/Q-Card", u"Total Cash/qcard :"},
        {u"Q-Card", u"Total qcard :"},
        {u"Cash/Farmers", u"Total Cash/Farmers card :"},
        {u"Farmers", u"Total Farmers card :"},
        {u"Credit Note", u"Credit note - please retain"},
    };
    // The coupon wordings differ by variant, so they are taken from it and not from the table.
    if (saleType == u"Cash/Coupon" || saleType == u"Coupon")
        return variant.couponLabel;
    if (saleType == u"EFTPOS/Coupon")
        return variant.eftposCouponLabel;
    // The match is exact, case included. "Cash/Credit Card" has no entry and falls through to
    // "Total  Cash/Credit Card".
    for (const Entry& e : fixed)
        if (saleType == QStringView(e.saleType))
            return QString::fromUtf16(e.label);
    return other;
}

TotalsRows tenderRows(const DocketHeader& header, const std::optional<PaymentRecord>& payment,
                      const ReceiptVariant& variant)
{
    TotalsRows rows;
    if (!payment) {
        if (header.cashIn != 0)
            rows.tender1Label = QStringLiteral("Cash tendered");
        rows.tender1 = header.cashIn;
        rows.tender2Label = saleTypeTenderLabel(header.saleType, variant);
        // For these three types tendered includes the cash of the first row, so the second shows
        // the rest: 50 tendered with 20 in cash prints 20 and 30.
        const bool cashPart = header.saleType == u"Cash/Coupon" || header.saleType == u"Cash/Credit Card" ||
                              header.saleType == u"Cash/EFTPOS";
        rows.tender2 = cashPart ? header.tendered - header.cashIn : header.tendered;
        return rows;
    }
    const PaymentRecord& p = *payment;
    const QString cashOutLabel = QStringLiteral("Cash out");
    const QString couponLabel = QStringLiteral("Coupon/voucher");
    const QString eftposLabel = QStringLiteral("EFTPOS payment");
    // Cash takes the first row and pushes a cash-out down to the extra rows; without cash the
    // cash-out takes the first row itself. With neither, label and amount are both empty.
    if (p.cash != 0) {
        rows.tender1Label = QStringLiteral("Cash tendered");
        rows.tender1 = p.cash;
        if (p.cashOut != 0)
            rows.moreTenders.emplace_back(cashOutLabel, p.cashOut);
    } else {
        if (p.cashOut != 0)
            rows.tender1Label = cashOutLabel;
        rows.tender1 = p.cashOut;
    }
    // The second row goes to the credit note first, then the coupon, then EFTPOS. A coupon beside
    // a credit note, or EFTPOS beside a coupon, moves to the extra rows.
    if (p.credNote != 0) {
        rows.tender2Label = header.saleType == u"Credit Note" ? QStringLiteral("Credit note - please retain")
                            : header.saleType == u"EFTPOS"    ? QStringLiteral("EFTPOS Credit")
                                                              : QStringLiteral("Cash refund");
        rows.tender2 = p.credNote;
        // The EFTPOS of a refund is the credit row's money, not a tender.
        if (p.coupon != 0)
            rows.moreTenders.emplace_back(couponLabel, p.coupon);
    } else if (p.coupon != 0) {
        rows.tender2Label = couponLabel;
        rows.tender2 = p.coupon;
        if (p.eftpos != 0)
            rows.moreTenders.emplace_back(eftposLabel, p.eftpos);
    } else {
        // A loyalty sale without EFTPOS gets a label and no amount, since the 0 prints as nothing.
        if (p.eftpos != 0)
            rows.tender2Label = eftposLabel;
        else if (header.saleType == u"LOYALTY")
            rows.tender2Label = QStringLiteral("Loyalty redemption.");
        rows.tender2 = p.eftpos;
    }
    rows.card1Label = p.cc3Name.trimmed().isEmpty() ? p.cc1Name : variant.offlineCardLabel;
    // One row serves cc1 and cc3; the amount of cc3 shows when cc1 is 0.
    rows.card1 = p.cc1 != 0 ? p.cc1 : p.cc3;
    rows.card2Label = p.cc2Name;
    rows.card2 = p.cc2;
    return rows;
}

double totalsBandHeight(const std::optional<PaymentRecord>& payment, const ReceiptVariant& variant)
{
    // A missing payment record is read as one with zero amounts, which leads to the height without
    // cards. buildTotals hides the rows that reach past the height chosen here.
    const PaymentRecord none;
    const PaymentRecord& p = payment ? *payment : none;
    if (p.cc1 == 0)
        return p.cc3 == 0 ? variant.totalsHeightNoCard : variant.totalsHeightOneCard;
    if (p.cc2 != 0 && p.cc3 == 0)
        return variant.totalsHeightOneCard;
    return variant.totalsHeightDesigned;
}

// --- message band ------------------------------------------------------------

double receiptSavings(double fullPriceTotal, double netAmt, double callerSavings)
{
    // Rounded before the comparison, so a residue far below a cent is not reported as a saving.
    const double own = cents(fullPriceTotal - netAmt);
    // A refund has a negative net amount, and subtracting it would inflate the figure: 30 - (-24)
    // gives 54. Such a docket falls back to the caller's savings.
    if (fullPriceTotal != 0 && netAmt > 0 && own > 0)
        return own;
    return callerSavings;
}

QString messageLine(const QString& message, double savings, double points, const ReceiptVariant& variant)
{
    // Ends in a blank because a message or the specials wording follows it directly.
    const QString saved = QStringLiteral("You have saved a total of $") + twoDecimals(savings) + u' ';
    const QString specials = QStringLiteral("from specials/discounts.");
    const QString balance = variant.balanceWithSavings + u' ' + twoDecimals(points);
    const bool hasSavings = savings != 0, hasPoints = points != 0;
    if (!message.isEmpty()) {
        if (!hasSavings)
            return message;
        if (hasPoints)
            return saved + message + QStringLiteral(". ") + balance;
        return saved + specials;
    }
    if (hasSavings && hasPoints)
        return saved + specials + u' ' + balance;
    // No blank is added here, unlike in the balance text above, so balanceAlone has to bring its
    // own separator.
    if (hasPoints)
        return variant.balanceAlone + twoDecimals(points);
    // The trailing blank is left out for the notes block, where this line is joined to the notes
    // with a line break.
    if (hasSavings)
        return saved + specials + (variant.notesBlock ? QString() : QStringLiteral(" "));
    return {};
}

}  // namespace brindle::documents
