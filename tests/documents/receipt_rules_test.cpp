// The receipt's text rules on plain values, and the differences the variant
// table gives them.
#include "documents/ReceiptRules.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace receipt_rules_test {

using namespace brindle::documents;

namespace {

// The variant most tests here use; the others are fetched where a difference between variants
// matters.
const ReceiptVariant& print80()
{
    return receiptVariant(ReceiptWidth::Mm80, ReceiptHeader::Standard, ReceiptUse::Print);
}

// The line has no stock record, client code or cash-out amount until a test sets one, so on its
// own it stands for a code that was not found.
DocketLine line(const QString& code, const QString& desc, double net, double qty, double price)
{
    DocketLine l;
    l.matCode = code;
    l.saleDesc = desc;
    l.netPrice = net;
    l.noItems = qty;
    l.unitPrice = price;
    return l;
}

// Only the price and the units matter to these tests; the code is a filler and need not match the
// line it is attached to.
StockItem item(double price, const QString& units = "EA")
{
    return StockItem{"X", "", price, units};
}

}  // namespace

TEST(ReceiptRules, Title)
{
    // The two labels act differently on the title: ABN leaves it a tax invoice, VAT changes it.
    const TaxSettings none, abn{"NZ", "ABN"}, vat{"Fiji", "VAT"};
    struct Case {
        const char* saleType;
        double net;
        TaxSettings tax;
        const char* title;
    };
    // Named sale types come before the sign of the amount: "Credit Note" at -5 has its own title
    // and not the refund one. An amount of 0 still counts as a sale, and only a negative one gives
    // a credit title.
    const Case cases[] = {
        {"LOYALTY", 5, none, "Regular customer loyalty gift."},
        {"Credit Note", -5, none, "******** CREDIT NOTE ********"},
        {"CrRed", 5, none, "TAX INVOICE - includes credit redemption."},
        {"CASHCOUPRED", 5, none, "TAX INVOICE - includes coupon redemption."},
        {"CASH", 5, none, "******** TAX INVOICE ********"},
        {"CASH", 0, abn, "******** TAX INVOICE ********"},
        {"CASH", 5, vat, "****** VAT receipt ******"},
        {"EFTPOS", -5, none, "******** EFTPOS CREDIT ********"},
        {"eftpos", -5, none, "******** CREDIT NOTE/REFUND ********"},  // sale types compare exactly
    };
    for (const Case& c : cases)
        EXPECT_EQ(receiptTitle(c.saleType, c.net, c.tax), c.title) << c.saleType;
}

TEST(ReceiptRules, TaxNumberAndTaxRow)
{
    EXPECT_EQ(taxNumberLine({"NZ", ""}, "12-345"), "G.S.T. 12-345");
    // The country alone changes nothing: without a label Fiji still prints G.S.T., and only
    // together with VAT does it print TIN.
    EXPECT_EQ(taxNumberLine({"Fiji", ""}, "12-345"), "G.S.T. 12-345");
    EXPECT_EQ(taxNumberLine({"Fiji", "VAT"}, "12-345"), "TIN : 12-345");
    EXPECT_EQ(taxNumberLine({"NZ", "ABN"}, "12-345"), "ABN : 12-345");
    // The ABN label changes the number line above but not this row, which still says G.S.T.; VAT
    // changes both.
    EXPECT_EQ(taxRowLabel({"NZ", "ABN"}, 1), "Includes G.S.T.");
    EXPECT_EQ(taxRowLabel({"Fiji", "VAT"}, 1), "Includes VAT");
    // A tax amount of 0 gives the exempt text whatever the label would have been.
    EXPECT_EQ(taxRowLabel({"NZ", ""}, 0), "Sale is tax exempt.");
}

TEST(ReceiptRules, LineTexts)
{
    // The leading full stop marks an indented line: it is dropped and six spaces are put before
    // the quantity.
    DocketLine indented = line("PIE", ".Extra cheese", 3, 2, 1.5);
    indented.byCode = item(1.5);
    // A refund keeps its negative quantity, while the unit price stays positive.
    DocketLine refund = line("PIE", "Pie", -5, -1, 5);
    refund.byCode = item(5);
    // Found by barcode only, so the unit LOAF comes from that record. With a unit price of 0 the
    // "@" part is left out.
    DocketLine byBarcode = line("9400002", "Bread", 5, 1, 0);
    byBarcode.byBarcode = item(5, "LOAF");
    // A client code without a stock record makes the line a payment, and its code is printed as
    // the invoice number.
    DocketLine account = line("INV77", "Invoice 77", 50, 1, 50);
    account.cliCode = "SMITH";
    // With a stock record the client code no longer makes it an invoice payment. Unlike the
    // barcode line above, this one prints its zero price.
    DocketLine accountItem = line("PIE", ".Pie", 5, 0, 0);
    accountItem.cliCode = "SMITH";
    accountItem.byCode = item(5);
    DocketLine cashOut = line("CASH OUT", "Cash out.", 0, 0, 0);
    cashOut.cashOut = 40;
    struct Case {
        DocketLine line;
        const char* text;
    };
    // Lines without a stock record depend on their code: EXPENSE prints its own description, LAYBY
    // a fixed text, and X and MISC are reported as unidentified even though they have a
    // description.
    const Case cases[] = {
        {indented, "      2.00 EA of Extra cheese @ 1.50"},
        {refund, "-1.00 EA of Pie @ 5.00"},
        {byBarcode, "1.00 LOAF of Bread"},
        {line("X", "Just text", 5, 0, 2), "Unidentified code."},
        {line("EXPENSE", "Petrol", 5, 0, 0), "Petrol"},
        {line("MISC", "Misc", 5, 1, 5), "Unidentified code."},
        {line("LAYBY", "Lay-by", 5, 0, 0), "Lay by payment."},
        {account, "Payment for invoice :  INV77 Client code: SMITH"},
        {accountItem, "      0.00 EA of Pie @ 0.00"},
        {cashOut, "Cash out"},
    };
    // The false asks for the real text; true would give the sample sentence of the test receipt.
    for (const Case& c : cases)
        EXPECT_EQ(lineText(c.line, false).text, c.text) << c.line.matCode.toStdString();

    // The amount is returned beside the text, which does not mention it.
    EXPECT_EQ(lineText(cashOut, false).cashOut, 40.0);
    // An unidentified line with no description and no amounts is left off the receipt.
    EXPECT_FALSE(lineText(line("MISC", "", 0, 0, 0), false).printed);
    EXPECT_EQ(lineText(indented, true).text, "This is a test stock item.");
    // A sample line adds nothing to the full price, although its stock record has one.
    EXPECT_EQ(lineText(indented, true).fullPrice, 0.0);
    // full price counts for priced lines only
    DocketLine twoAtTen = line("X", "Ten", 18, 2, 9);
    // The full price takes the stock price and not the charged one: 2 at 10.00 is 20.00, against
    // 18.00 paid. The difference is what receiptSavings works on.
    twoAtTen.byCode = item(10);
    EXPECT_EQ(lineText(twoAtTen, false).fullPrice, 20.0);
    DocketLine free = twoAtTen;
    // A line given away counts nothing, so its 20.00 does not show up as a saving.
    free.netPrice = 0;
    EXPECT_EQ(lineText(free, false).fullPrice, 0.0);
}

TEST(ReceiptRules, LineBandHeights)
{
    struct Case {
        int length;
        int withCodes, withoutCodes;
    };
    // The lengths sit on both sides of each step. With codes the band starts at 40 and grows by 15
    // for every further 60 characters begun; without codes it starts at 20 and grows by 15 for
    // every 30. So 121 characters give 40 + 2 * 15 = 70 and 20 + 4 * 15 = 80.
    const Case cases[] = {{0, 40, 20},   {30, 40, 20},  {31, 40, 35},  {45, 40, 35},   {60, 40, 35},
                          {61, 55, 50},  {90, 55, 50},  {91, 55, 65},  {120, 55, 65}, {121, 70, 80},
                          {180, 70, 95}, {181, 85, 110}};
    for (const Case& c : cases) {
        EXPECT_EQ(lineBandHeightPx(c.length, true), c.withCodes) << c.length;
        EXPECT_EQ(lineBandHeightPx(c.length, false), c.withoutCodes) << c.length;
    }
}

TEST(ReceiptRules, CodeLineOfACashOutLine)
{
    const DocketLine cashOut = line("CASH OUT", "Cash out.", 0, 0, 0);
    // The printed receipt keeps the code; the two previews below leave it empty.
    EXPECT_EQ(codeLineText(cashOut, print80()), "CASH OUT");
    EXPECT_EQ(codeLineText(cashOut, receiptVariant(ReceiptWidth::Mm58, ReceiptHeader::Standard, ReceiptUse::Preview)),
              "");
    EXPECT_EQ(codeLineText(cashOut, receiptVariant(ReceiptWidth::Mm80, ReceiptHeader::UserDefined, ReceiptUse::Preview)),
              "");
    // The same preview prints the code again once the description is not exactly "Cash out.", so
    // the code alone does not decide.
    EXPECT_EQ(codeLineText(line("CASH OUT", "Cash", 0, 0, 0),
                           receiptVariant(ReceiptWidth::Mm80, ReceiptHeader::UserDefined, ReceiptUse::Preview)),
              "CASH OUT");
}

TEST(ReceiptRules, TenderRowsWithoutPaymentRecord)
{
    // Without a payment record the rows come from the docket: 20 of the 50 tendered was cash, and
    // the remaining 30 goes to the second row under the sale type's label.
    DocketHeader h;
    h.saleType = "Cash/EFTPOS";
    h.tendered = 50;
    h.cashIn = 20;
    TotalsRows rows = tenderRows(h, std::nullopt, print80());
    EXPECT_EQ(rows.tender1Label, "Cash tendered");
    EXPECT_EQ(rows.tender1, 20.0);
    EXPECT_EQ(rows.tender2Label, "Total Cash/EFTPOS");
    EXPECT_EQ(rows.tender2, 30.0);
    // Card rows are filled from a payment record only, so here they stay empty.
    EXPECT_EQ(rows.card1Label, "");

    // With no cash the first row is empty and the whole 50 falls to the second.
    h.cashIn = 0;
    h.saleType = "Visa";
    EXPECT_EQ(tenderRows(h, std::nullopt, print80()).tender1Label, "");
    EXPECT_EQ(tenderRows(h, std::nullopt, print80()).tender2, 50.0);
}

// The reduced sale-type tables: one row per variant.
TEST(ReceiptRules, SecondTenderLabelByVariant)
{
    struct Case {
        ReceiptWidth width;
        ReceiptHeader header;
        ReceiptUse use;
        const char* creditCard;
        const char* coupon;
        const char* cashVisa;
        const char* qCard;
        const char* eftposCoupon;
    };
    const auto W80 = ReceiptWidth::Mm80, W58 = ReceiptWidth::Mm58;
    const auto Std = ReceiptHeader::Standard, UD = ReceiptHeader::UserDefined;
    const auto Prn = ReceiptUse::Print, Pre = ReceiptUse::Preview;
    // The labels are compared to the character, so the trailing space after some coupon labels and
    // the double spaces count. Where a variant has no wording of its own for a sale type, the
    // label is "Total", two spaces and the sale type as stored, as in "Total  Q-Card".
    const Case cases[] = {
        {W80, Std, Prn, "Total  CREDITCARD", "Coupon/Voucher ", "Total Cash/Visa", "Total qcard :", "Total EFTPOS/Voucher"},
        {W58, Std, Prn, "Total credit card", "Coupon/voucher ", "Total Cash/Visa", "Total qcard :", "Total EFTPOS/Voucher"},
        {W80, UD, Prn, "Total credit card", "Coupon/voucher ", "Total Cash/Visa", "Total qcard :", "Total EFTPOS/Voucher"},
        {W58, UD, Prn, "Total credit card", "Coupon/voucher", "Total Cash/Visa", "Total qcard :", "Total EFTPOS/Voucher"},
        {W80, Std, Pre, "Total credit card", "Coupon/voucher", "Total  Cash/Visa", "Total  Q-Card", "Total EFTPOS/Voucher"},
        {W58, Std, Pre, "Total  CREDITCARD", "Coupon/voucher", "Total Cash/Visa", "Total  Q-Card", "Total EFTPOS/Voucher"},
        {W80, UD, Pre, "Total  CREDITCARD", "Coupon/voucher", "Total Cash/Visa", "Total qcard :", "Total EFTPOS/Voucher"},
        {W58, UD, Pre, "Total  CREDITCARD", "Coupon/voucher", "Total Cash/Visa", "Total qcard :", "EFTPOS/Voucher"},
    };
    for (const Case& c : cases) {
        const ReceiptVariant& v = receiptVariant(c.width, c.header, c.use);
        // Names the variant in a failure message, since the checks in the loop are the same for
        // all eight rows.
        SCOPED_TRACE(v.formName.toStdString());
        EXPECT_EQ(saleTypeTenderLabel("CREDITCARD", v), c.creditCard);
        EXPECT_EQ(saleTypeTenderLabel("Coupon", v), c.coupon);
        // A cash and coupon sale shares the label of a plain coupon sale, because the cash part
        // has its own row.
        EXPECT_EQ(saleTypeTenderLabel("Cash/Coupon", v), c.coupon);
        EXPECT_EQ(saleTypeTenderLabel("Cash/Visa", v), c.cashVisa);
        EXPECT_EQ(saleTypeTenderLabel("Q-Card", v), c.qCard);
        EXPECT_EQ(saleTypeTenderLabel("EFTPOS/Coupon", v), c.eftposCoupon);
        // These last two labels are the same in every variant.
        EXPECT_EQ(saleTypeTenderLabel("Visa", v), "Visa :");
        EXPECT_EQ(saleTypeTenderLabel("Cheque", v), "Total  Cheque");
    }
}

TEST(ReceiptRules, TenderAndCardRowsFromThePaymentRecord)
{
    DocketHeader h;
    PaymentRecord p;
    // The credit amount stays the same for the next three checks; only the sale type changes, and
    // it alone picks the label.
    p.credNote = 12;
    h.saleType = "EFTPOS";
    EXPECT_EQ(tenderRows(h, p, print80()).tender2Label, "EFTPOS Credit");
    EXPECT_EQ(tenderRows(h, p, print80()).tender2, 12.0);
    h.saleType = "Refund";
    EXPECT_EQ(tenderRows(h, p, print80()).tender2Label, "Cash refund");
    h.saleType = "Credit Note";
    EXPECT_EQ(tenderRows(h, p, print80()).tender2Label, "Credit note - please retain");

    PaymentRecord cards;
    cards.cc1 = 20;
    cards.cc1Name = "Visa";
    cards.cc3Name = "Manual EFT/Credit ca";
    TotalsRows rows = tenderRows(h, cards, print80());
    EXPECT_EQ(rows.card1Label, "Offln EFTPOS/Credit card.");
    EXPECT_EQ(rows.card1, 20.0);
    // This variant has a shorter text for the same card record.
    EXPECT_EQ(tenderRows(h, cards, receiptVariant(ReceiptWidth::Mm58, ReceiptHeader::UserDefined, ReceiptUse::Preview))
                  .card1Label,
              "Offln EFTPOS");

    PaymentRecord cheque;  // only a cheque: every tender and card row empty
    h.saleType = "Cheque";
    rows = tenderRows(h, cheque, print80());
    for (const QString& label : {rows.tender1Label, rows.tender2Label, rows.card1Label, rows.card2Label})
        EXPECT_EQ(label, "");
    // An empty label must not leave a lone $0.00 beside it, so a zero amount prints as nothing.
    EXPECT_EQ(moneyOrEmpty(rows.tender1), "");

    // With no cash in the record, cash out moves up into the first row.
    PaymentRecord cashOut;
    cashOut.cashOut = 40;
    EXPECT_EQ(tenderRows(h, cashOut, print80()).tender1Label, "Cash out");
}

// Every tender the payment record holds is on the receipt: the two rows
// as before, and a row of its own for each the two leave out.  Regression:
// coupon 10 and EFTPOS 20 printed the coupon alone; cash 10 and EFTPOS 60
// with 20 cash out printed no cash out; cash 5, coupon 10 and EFTPOS 15
// printed no EFTPOS.
TEST(ReceiptRules, EveryTenderOfThePaymentRecordHasARow)
{
    using Rows = std::vector<std::pair<QString, double>>;
    // The arguments follow the order cash, EFTPOS, cash out, coupon, credit note; the card fields
    // keep their defaults.
    const auto paid = [](double cash, double eftpos, double cashOut, double coupon, double credNote) {
        PaymentRecord p;
        p.cash = cash, p.eftpos = eftpos, p.cashOut = cashOut, p.coupon = coupon, p.credNote = credNote;
        return p;
    };
    // Cash has the first row, with cash out taking it only when there is no cash. A coupon comes
    // before EFTPOS in the second. In the fourth case cash 5 and coupon 10 fill both rows, so cash
    // out 3 and then EFTPOS 15 go underneath.
    const struct {
        PaymentRecord p;
        Rows rows;   // tender 1, tender 2, then the rows under them
    } cases[] = {
        {paid(0, 20, 0, 10, 0), {{"", 0}, {"Coupon/voucher", 10}, {"EFTPOS payment", 20}}},
        {paid(10, 60, 20, 0, 0), {{"Cash tendered", 10}, {"EFTPOS payment", 60}, {"Cash out", 20}}},
        {paid(5, 15, 0, 10, 0), {{"Cash tendered", 5}, {"Coupon/voucher", 10}, {"EFTPOS payment", 15}}},
        {paid(5, 15, 3, 10, 0),
         {{"Cash tendered", 5}, {"Coupon/voucher", 10}, {"Cash out", 3}, {"EFTPOS payment", 15}}},
        // One tender a row: nothing more.
        {paid(0, 20, 0, 0, 0), {{"", 0}, {"EFTPOS payment", 20}}},
        {paid(0, 0, 40, 0, 0), {{"Cash out", 40}, {"", 0}}},
        // A refund's EFTPOS is the money of its credit row.
        {paid(0, -12, 0, 0, 12), {{"", 0}, {"EFTPOS Credit", 12}}},
    };
    DocketHeader h;
    // The sale type shows only in the refund case, as "EFTPOS Credit"; the other labels follow
    // from the amounts in the record.
    h.saleType = "EFTPOS";
    for (const auto& c : cases) {
        const TotalsRows rows = tenderRows(h, c.p, print80());
        // Both fixed rows are always put in, even when empty, so that a tender in the wrong row
        // fails the comparison.
        Rows got = {{rows.tender1Label, rows.tender1}, {rows.tender2Label, rows.tender2}};
        got.insert(got.end(), rows.moreTenders.begin(), rows.moreTenders.end());
        EXPECT_EQ(got, c.rows);
    }
}

TEST(ReceiptRules, TotalsBandHeight)
{
    struct Case {
        double cc1, cc2, cc3;
        double h80, h58;
    };
    // The height depends on which cards are used and not on how many: cc1 alone needs 43.7, but
    // cc1 with cc2 only 40.0. cc2 alone keeps the height of a receipt without a payment record.
    const Case cases[] = {{0, 5, 0, 36.0, 28.0},  {0, 0, 5, 40.0, 34.0}, {5, 0, 0, 43.7, 42.6},
                          {5, 0, 5, 43.7, 42.6}, {5, 5, 0, 40.0, 34.0}, {5, 5, 5, 43.7, 42.6}};
    const ReceiptVariant& v58 = receiptVariant(ReceiptWidth::Mm58, ReceiptHeader::Standard, ReceiptUse::Print);
    for (const Case& c : cases) {
        PaymentRecord p;
        p.cc1 = c.cc1;
        p.cc2 = c.cc2;
        p.cc3 = c.cc3;
        EXPECT_DOUBLE_EQ(totalsBandHeight(p, print80()), c.h80);
        EXPECT_DOUBLE_EQ(totalsBandHeight(p, v58), c.h58);
    }
    EXPECT_DOUBLE_EQ(totalsBandHeight(std::nullopt, print80()), 36.0);
}

TEST(ReceiptRules, MessageLine)
{
    const ReceiptVariant& ud80 = receiptVariant(ReceiptWidth::Mm80, ReceiptHeader::UserDefined, ReceiptUse::Print);
    const ReceiptVariant& ud58 = receiptVariant(ReceiptWidth::Mm58, ReceiptHeader::UserDefined, ReceiptUse::Print);
    const ReceiptVariant& ud80p = receiptVariant(ReceiptWidth::Mm80, ReceiptHeader::UserDefined, ReceiptUse::Preview);
    struct Case {
        const ReceiptVariant* v;
        const char* message;
        double savings, points;
        const char* line;
    };
    // Message, savings and points do not simply add up. Points are left out when there is a
    // message but no savings, and the message is left out when there are savings but no points.
    // Only with all three does the message appear between the other two, with a full stop added.
    // The spaces count: the standard receipt puts two before the balance and ends the savings text
    // with one when it stands alone, which the user-defined one does not.
    const Case cases[] = {
        {&print80(), "Thanks", 0, 7, "Thanks"},
        {&print80(), "Thanks", 2, 7, "You have saved a total of $2.00 Thanks. Your card balance is  7.00"},
        {&print80(), "Thanks", 2, 0, "You have saved a total of $2.00 from specials/discounts."},
        {&print80(), "", 2, 7, "You have saved a total of $2.00 from specials/discounts. Your card balance is  7.00"},
        {&print80(), "", 0, 7, "Your card balance is  7.00"},
        {&print80(), "", 2, 0, "You have saved a total of $2.00 from specials/discounts. "},
        {&ud80, "", 2, 0, "You have saved a total of $2.00 from specials/discounts."},
        {&print80(), "", 0, 0, ""},
        {&ud58, "", 0, 7, "Your sales points balance is: 7.00"},
        {&ud58, "", 2, 7, "You have saved a total of $2.00 from specials/discounts. Your sales points balance is: 7.00"},
        {&ud80p, "", 0, 7, "Your card balance is: 7.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(messageLine(c.message, c.savings, c.points, *c.v), c.line) << c.v->formName.toStdString();
}

TEST(ReceiptRules, SavingsAndNumberTexts)
{
    // The arguments are the full price, the amount paid and the caller's own figure, which is used
    // when the first two show no saving.
    EXPECT_DOUBLE_EQ(receiptSavings(20, 18, 0), 2.0);
    EXPECT_DOUBLE_EQ(receiptSavings(20, 20, 1.5), 1.5);  // no own savings: the caller's figure stays
    EXPECT_DOUBLE_EQ(receiptSavings(20, 21, 1.5), 1.5);
    // A negative total is a refund, so the difference of 25 is not reported as a saving.
    EXPECT_DOUBLE_EQ(receiptSavings(20, -5, 0), 0.0);
    // 0.1 + 0.2 is not exactly 0.3 in binary, and such a remainder must not count as a difference.
    EXPECT_DOUBLE_EQ(receiptSavings(0.3, 0.1 + 0.2, 0), 0.0);  // compared in cents
    // The minus sign goes before the dollar sign.
    EXPECT_EQ(maskedAmount(-5), "-$5.00");
    EXPECT_EQ(maskedAmount(0), "$0.00");
    // Unlike maskedAmount, which prints $0.00, this leaves the place blank for a zero.
    EXPECT_EQ(moneyOrEmpty(0), "");
    EXPECT_EQ(moneyOrEmpty(12.5), "$12.50");
    EXPECT_EQ(generalNumberText(1234), "1234");
    EXPECT_EQ(generalNumberText(12.5), "12.5");
    const QDate day(2024, 3, 15);
    // Midnight is taken as a date without a time, so only the date is printed. The expected text
    // is built with shortDateText, which keeps the test free of any one date format.
    EXPECT_EQ(dateTimeText(QDateTime(day, QTime(0, 0))), shortDateText(day));
    EXPECT_EQ(dateTimeText(QDateTime(day, QTime(14, 5, 9))), shortDateText(day) + " 14:05:09");
}

} // namespace receipt_rules_test
