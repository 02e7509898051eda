// The order docket's rules apart from any table: the line-text rules of the
// six forms (quantity and indent markers, and the prefixes that depend on
// the line's amount), the heading lines and the payment texts.
#include "documents/DocketRules.h"

#include <gtest/gtest.h>

namespace docket_rules_test {

using namespace brindle::documents;

namespace {

OrderLine line(const QString& desc, double qty, double amount, const QString& fdesc = {})
{
    OrderLine l;
    l.saleDesc = desc;
    l.noItems = qty;
    l.netPrice = amount;
    l.fdesc = fdesc;
    return l;
}

const DocketVariant& form(DocketLayout layout, ReceiptWidth width)
{
    return docketVariant(layout, width);
}

}  // namespace

TEST(DocketLineText, MarkersAsTheFixedDocketsPrintThem)
{
    struct Case {
        const char* desc;
        double qty;
        const char* fdesc;
        const char* text;
    };
    const Case cases[] = {
        {"#Burger", 3, "", "3 X Burger"},
        {"#Burger", 1, "", "1 X Burger"},
        {"#Burger", -1, "", "1 X Burger"},
        {"#Burger", 0, "", "Burger"},
        {"#Burger", 1.5, "", "1.5 X Burger"},       // a fraction keeps its decimals
        {"Table 5 #Burger", 2, "", "2 X Burger"},   // the marker need not lead
        {"#A#B", 2, "", "2 X A#B"},                 // only the first marker counts
        {"Extra>Cheese", 1, "", "      Cheese"},    // indent: six blanks
        {"A>B#C", 2, "", "2 X C"},                  // both markers: the quantity rule
        {"Chips", 2, "Frites", "2.00 X Chips Frites"},
        {"Chips", 0, "Frites", "Chips Frites"},
        {"#Burger", 2, "Hamburguesa", "2 X Burger"},  // no second description after a marker
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        EXPECT_EQ(orderLineText(line(c.desc, c.qty, 4.5, c.fdesc), LineTextRules{}), c.text);
    }
}

// One row per situation, one column per form: what differs by NETPRICE.
TEST(DocketLineText, PrefixesThatDependOnTheAmountFollowTheFamilyTable)
{
    struct Case {
        const char* desc;
        double qty;
        double amount;
        // fixed 80, fixed 60, laid-out 80, laid-out 60, stock-line 80, stock-line 60
        std::array<const char*, 6> text;
    };
    const Case cases[] = {
        {"#Pizza", 2, 0, {"2 X Pizza", "2 X Pizza", "Pizza", "2 X Pizza", "Pizza", "2 X Pizza"}},
        {"#Pizza", 2, 9, {"2 X Pizza", "2 X Pizza", "2 X Pizza", "2 X Pizza", "2 X Pizza", "2 X Pizza"}},
        {"#Pizza", 1, 0, {"1 X Pizza", "1 X Pizza", "Pizza", "1 X Pizza", "Pizza", "1 X Pizza"}},
        {"Cola", 2, 0, {"2.00 X Cola", "2.00 X Cola", "Cola", "2.00 X Cola", "Cola", "2.00 X Cola"}},
        {"Cola", 2, 5, {"2.00 X Cola", "2.00 X Cola", "2.00 X Cola", "2.00 X Cola", "2.00 X Cola", "2.00 X Cola"}},
        {"Cola", 0, 5, {"Cola", "Cola", "Cola", "Cola", "1 X Cola", "1 X Cola"}},
        {"Cola", 0, 0, {"Cola", "Cola", "Cola", "Cola", "Cola", "Cola"}},
        {"Cola", 2, 0.004, {"2.00 X Cola", "2.00 X Cola", "Cola", "2.00 X Cola", "Cola", "2.00 X Cola"}},  // 0 in cents
    };
    const DocketLayout layouts[] = {DocketLayout::Fixed, DocketLayout::LaidOut, DocketLayout::StockLine};
    for (const Case& c : cases) {
        for (int i = 0; i < 6; ++i) {
            const DocketVariant& v = form(layouts[i / 2], i % 2 ? ReceiptWidth::Mm58 : ReceiptWidth::Mm80);
            SCOPED_TRACE(v.formName.toStdString() + " " + c.desc + " " + std::to_string(c.qty));
            EXPECT_EQ(orderLineText(line(c.desc, c.qty, c.amount), v.lineText), c.text[i]);
        }
    }
}

TEST(DocketHeading, CustomerLineNumberLineAndCashier)
{
    DocketHeader h;
    h.slipNo = 1234;
    h.customer = "Smith";
    EXPECT_EQ(customerLine(h, {}, false), "For : Smith NOT PAID");
    EXPECT_EQ(customerLine(h, {}, true), "For : Smith PAID");
    h.customer.clear();
    EXPECT_EQ(customerLine(h, "Jo Bloggs", false), " ");  // no customer code: a blank
    h.cliCode = "JB1";
    EXPECT_EQ(customerLine(h, "Jo Bloggs", true), "Jo Bloggs PAID");
    EXPECT_EQ(customerLine(h, {}, false), " NOT PAID");  // a code without a client row

    EXPECT_EQ(docketCashierLine("Anna"), "Cashier: Anna");
    EXPECT_EQ(docketCashierLine(""), "");

    OrderLine stored = line("Pizza", 1, 9);
    stored.lineRecpt = "Pizzas1234";
    const std::vector<OrderLine> withRecpt = {stored}, withoutRecpt = {line("Pizza", 1, 9)};
    EXPECT_EQ(numberLine(form(DocketLayout::Fixed, ReceiptWidth::Mm58), h, withRecpt), "Docket No.  1234");
    EXPECT_EQ(numberLine(form(DocketLayout::LaidOut, ReceiptWidth::Mm80), h, withRecpt), "Docket No.  1234");
    EXPECT_EQ(numberLine(form(DocketLayout::StockLine, ReceiptWidth::Mm80), h, withRecpt), "Order no: Pizzas1234");
    // a line sold with display orders off has no linerecpt: the docket's number still prints
    EXPECT_EQ(numberLine(form(DocketLayout::StockLine, ReceiptWidth::Mm80), h, withoutRecpt), "Order no: 1234");
    EXPECT_EQ(numberLine(form(DocketLayout::StockLine, ReceiptWidth::Mm58), h, withRecpt), "Order No: 1234");
}

TEST(DocketAmounts, LineAmountPaymentStateAndBand)
{
    EXPECT_EQ(docketAmountText(0, true), "");
    EXPECT_EQ(docketAmountText(-4.5, true), "$-4.50");
    EXPECT_EQ(docketAmountText(12, true), "$12.00");
    EXPECT_EQ(docketAmountText(12, false), "");
    EXPECT_EQ(paymentState(true, true), "PAID");
    EXPECT_EQ(paymentState(true, false), "NOT PAID");
    EXPECT_EQ(paymentState(false, true), "");
    const DocketVariant& lo80 = form(DocketLayout::LaidOut, ReceiptWidth::Mm80);
    const DocketVariant& lo60 = form(DocketLayout::LaidOut, ReceiptWidth::Mm58);
    EXPECT_EQ(paymentBandAmount(lo80, 12.5), "12.50");
    EXPECT_EQ(paymentBandAmount(lo60, 12.5), "12.5");
    EXPECT_EQ(paymentBandAmount(lo60, 0.0), "0");
    EXPECT_EQ(paymentBandAmount(lo80, std::nullopt), "");
}

TEST(DocketSplit, LinesByStockLineAndTheRest)
{
    OrderLine pizza = line("Pizza", 1, 9), olives = line(">Olives", 1, 1), drink = line("Cola", 1, 3),
              stray = line("Chips", 1, 4);
    pizza.prnGrp = olives.prnGrp = "PIZZA";
    stray.prnGrp = "GONE";  // a print group that is no stock line of the company
    const std::vector<OrderLine> all = {pizza, drink, olives, stray};
    const std::vector<StockLineRow> stockLines = {{"PIZZA", "Pizzas"}, {"BAR", "Bar"}};
    const auto texts = [](const std::vector<OrderLine>& lines) {
        QStringList out;
        for (const OrderLine& l : lines)
            out << l.saleDesc;
        return out;
    };
    EXPECT_EQ(texts(linesOfStockLine(all, "PIZZA")), (QStringList{"Pizza", ">Olives"}));
    EXPECT_TRUE(linesOfStockLine(all, "BAR").empty());
    EXPECT_TRUE(linesOfStockLine(all, "").empty());
    EXPECT_EQ(texts(linesOfNoStockLine(all, stockLines)), (QStringList{"Cola", "Chips"}));
}

} // namespace docket_rules_test
