// What a label prints: the look-up of each family (bar code first, then
// stock code; item details by bar code only), the price texts and the
// special's "Was ... now ..." line, and which bar codes are drawn.
#include "labels/LabelItems.h"
#include "labels/LabelLayouts.h"
#include "labels/LabelReports.h"
#include "labels/LabelRuns.h"
#include "labels_fixture.h"
#include "pos/Money.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace label_lookup_test {

using namespace brindle;
using namespace brindle::labels;
using brindle::testing::LabelShop;

namespace {

// A fixed day, passed to each look-up that depends on specials, so the results do not change with
// the date of the run.
const QDate kToday(2024, 3, 10);

QStringList codesOf(const std::vector<LabelItem>& items)
{
    // Gives entries such as "APPLE/Apple box". The description is needed because two rows found by
    // one bar code may share the code.
    QStringList out;
    for (const LabelItem& i : items)
        out << i.matCode + "/" + i.description;
    return out;
}

}  // namespace

TEST(LabelLookup, FamiliesFindTheirRows)
{
    LabelShop shop;
    LabelLookup lookup(shop.dataDir(), 1);
    // CODEX shows the order of the search: it is the stock code of one item and the bar code of
    // another, and the bar code match ends the search. The stock code is tried only when no bar
    // code matches.
    const struct {
        LabelFamily family;
        QString code;
        QStringList found;
        const char* why;
    } cases[] = {
        {LabelFamily::Price, "APPLE", {"APPLE/Apple box"}, "the stock code, when no bar code matches"},
        {LabelFamily::BarcodePrice, "9400001000015", {"APPLE/Apple box"}, "a bar code of this company only"},
        {LabelFamily::BarcodeNoPrice, "NOBAR", {"NOBAR/Loose nails"}, "an item without a bar code by its code"},
        {LabelFamily::Price, "CODEX", {"OTHER/Other item"}, "another item's bar code wins over the stock code"},
        {LabelFamily::BarcodePrice, "9400001000053", {"TWIN1/Twin one", "TWIN2/Twin two"}, "two items, two labels"},
        {LabelFamily::Price, "apple", {}, "codes are compared exactly"},
        {LabelFamily::Price, "", {}, "no code, no label"},
        {LabelFamily::ItemDetail, "2000000000015", {"2000000000015/Apple box, piece",
                                                    "2000000000015/Apple box, second piece"},
         "two details with the bar code, of this company"},
        {LabelFamily::ItemDetail, "APPLE", {}, "details are looked up by bar code only"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codesOf(labelItems(lookup, c.family, c.code, kToday)), c.found) << c.why;

    // A detail's matCode is the bar code it was found by, as the table above shows, while its
    // itemCode names the stock item. Both details have their own price.
    const std::vector<LabelItem> details = lookup.itemDetails("2000000000015");
    ASSERT_EQ(details.size(), 2u);
    EXPECT_EQ(details[0].itemCode, "APPLE");
    EXPECT_DOUBLE_EQ(details[1].price, 5.75);
    // Company 2 has its own APPLE at 6.0, so the company given to the constructor must limit the
    // rows.
    EXPECT_EQ(LabelLookup(shop.dataDir(), 2).stockItems("APPLE", kToday).at(0).price, 6.0);
    // itemByCode returns an optional, empty when nothing matches; a bar code finds nothing here
    // although stockItems would accept it.
    EXPECT_FALSE(lookup.itemByCode("9400001000015", kToday)) << "three across looks up the stock code only";
    EXPECT_EQ(lookup.itemByCode("CHEESE", kToday)->description, "Cheddar");
}

TEST(LabelLookup, AnItemChangedByAnotherLaneShowsAtTheNextLabel)
{
    LabelShop shop;
    // The same look-up object is used before and after the change. If it kept rows from the first
    // call, the second price would still be 5.0.
    LabelLookup lookup(shop.dataDir(), 1);
    EXPECT_DOUBLE_EQ(lookup.stockItems("APPLE", kToday).at(0).price, 5.0);
    shop.setItem("APPLE-1", {{"MATPRICE", 5.25}});
    EXPECT_DOUBLE_EQ(lookup.stockItems("APPLE", kToday).at(0).price, 5.25);
}

// "Was ... now ..." on the four special members while the special is on
// today (first and last day included), by the stock records' rule.
TEST(LabelLookup, SpecialPriceCases)
{
    LabelShop shop;
    // matNum is the percentage off and itemLife the dollars off. From 20.00, 10 % gives 18.00 and
    // 2.50 off gives 17.50. With both set the dollars alone count, so the price is 17.50 and not
    // 15.50.
    const struct {
        double matNum, itemLife;
        QDate first, last;
        QString price;
    } cases[] = {
        {10, 0, QDate(2024, 3, 1), QDate(2024, 3, 31), "Was  $20.00 now $18.00"},   // percent
        {0, 2.5, QDate(2024, 3, 10), QDate(2024, 3, 10), "Was  $20.00 now $17.50"}, // dollars, on its only day
        {0, 0, QDate(2024, 3, 1), QDate(2024, 3, 31), "Was  $20.00 now $20.00"},    // both 0
        {10, 2.5, QDate(2024, 3, 1), QDate(2024, 3, 31), "Was  $20.00 now $17.50"}, // both: the till's dollars
        {10, 0, QDate(2024, 3, 1), QDate(2024, 3, 9), "$20.00"},                    // ended yesterday
        {10, 0, QDate(2024, 3, 11), QDate(2024, 3, 20), "$20.00"},                  // starts tomorrow
    };
    // Two members that show specials, one without and one with a bar code, and a plain one that
    // must keep to the normal price.
    const LabelMember& ql62 = *findMember("TMaterialsQL6230TicketForm");
    const LabelMember& dymoBar = *findMember("TMaterialsDy3689BarTicketForm");
    const LabelMember& plain = *findMember("TMaterialsTicketForm");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price.toStdString());
        // WARNPER switches the special on, and ITEMDATE and LAST_ORD are its first and last day.
        // Both days count, so the case running from the 10th to the 10th is on.
        shop.setItem("CHEESE-1", {{"MATPRICE", 20.0}, {"WARNPER", 1.0}, {"MATNUM", c.matNum},
                                  {"ITEMLIFE", c.itemLife}, {"ITEMDATE", c.first}, {"LAST_ORD", c.last}});
        LabelLookup lookup(shop.dataDir(), 1);
        for (const LabelMember* m : {&ql62, &dymoBar}) {
            const report::Page page = singleLabelRun(lookup, *m, "CHEESE", kToday, "Label").pages.pages.at(0);
            EXPECT_EQ(page.texts("Price").join(' '), c.price) << m->className;
            const bool special = c.price.startsWith("Was");
            // The longer special line is set in 12 points; a normal price, also outside the
            // special's days, keeps the size from the table.
            EXPECT_DOUBLE_EQ(page.find("Price")->font.pointSize, special ? 12 : m->price.points) << m->className;
        }
        EXPECT_EQ(singleLabelRun(lookup, plain, "CHEESE", kToday, "Label").pages.pages.at(0).texts("Price"),
                  QStringList{"$20.00"})
            << "only the four special members show the special";
    }
}

TEST(LabelLookup, TheSpecialLineKeepsItsStartOnTheLabel)
{
    LabelShop shop;
    // A six-character price makes the line longer than in the cases above: 10 % off 123.50 is
    // 111.15.
    shop.setItem("CHEESE-1", {{"MATPRICE", 123.5}, {"WARNPER", 1.0}, {"MATNUM", 10.0},
                              {"ITEMDATE", QDate(2024, 3, 1)}, {"LAST_ORD", QDate(2024, 3, 31)}});
    LabelLookup lookup(shop.dataDir(), 1);
    for (const char* name : {"TMaterialsQL6230TicketForm", "TMaterialsDy3689TicketForm"}) {
        const LabelMember& m = *findMember(name);
        const report::Page page = singleLabelRun(lookup, m, "CHEESE", kToday, "Label").pages.pages.at(0);
        const report::PlacedItem* price = page.find("Price");
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(price->text, "Was  $123.50 now $111.15") << name;
        EXPECT_FALSE(price->clip) << name << ": the line grew into the free part of the label";
        // An edge below 0 would lie off the label, and the start of the line with it. The line may
        // grow, but not past the top or left edge.
        EXPECT_GE(price->rect.top(), 0);
        EXPECT_GE(price->rect.left(), 0);
    }
}

TEST(LabelLookup, PriceTextsOfTheRules)
{
    LabelItem item;
    // A price above a thousand separates the rules: Mask writes no thousands comma, the currency
    // rules do.
    item.price = 1234.5;
    EXPECT_EQ(priceText(PriceRule::Mask, item), "$1234.50");
    EXPECT_EQ(priceText(PriceRule::Currency, item), "$1,234.50");
    EXPECT_EQ(priceText(PriceRule::Currency12, item), "$1,234.50");
    EXPECT_EQ(priceText(PriceRule::SevenBlanks, item), "       $1,234.50");
    EXPECT_EQ(priceText(PriceRule::None, item), "");
    // The minus sign goes before the dollar sign.
    item.price = -3;
    EXPECT_EQ(priceText(PriceRule::Mask, item), "-$3.00");
}

// Regression: labels rounded the binary double (0.575 is 0.57499…) where
// the till rounds half away from zero on the decimal text: an item at 1.15
// on a 50 % special was charged 0.58 and labelled "now $0.57"; a price
// stored as 8.165 was charged 8.17 and labelled 8.16.
TEST(LabelLookup, PricesAreTheTillsFigures)
{
    LabelShop shop;
    // Half of 1.15 is 0.575 and becomes 0.58; half of 2.01 is 1.005 and becomes 1.01. 8.165 and
    // 2.675 are rounded without a special, so the stored price needs the same care as a computed
    // one.
    const struct {
        double price, percent;
        const char* text;
    } cases[] = {
        {1.15, 50, "Was  $1.15 now $0.58"},
        {2.01, 50, "Was  $2.01 now $1.01"},
        {8.165, 0, "$8.17"},
        {2.675, 0, "$2.68"},
    };
    const LabelMember& ql62 = *findMember("TMaterialsQL6230TicketForm");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A case without a percentage also switches the special off. Left on, it would print "Was
        // ... now ..." with the same price twice.
        shop.setItem("CHEESE-1", {{"MATPRICE", c.price}, {"WARNPER", c.percent > 0 ? 1.0 : 0.0},
                                  {"MATNUM", c.percent}, {"ITEMDATE", QDate(2024, 3, 1)},
                                  {"LAST_ORD", QDate(2024, 3, 31)}});
        LabelLookup lookup(shop.dataDir(), 1);
        const std::vector<LabelItem> items = lookup.stockItems("CHEESE", kToday);
        ASSERT_EQ(items.size(), 1u);
        const LabelItem& item = items.front();
        // the till's figure for the item: its price text at the counter
        const double charged = item.onSpecial ? item.specialPrice : item.price;
        // The label must end in the amount as pos::Money writes it, so label and till share one
        // rounding. endsWith fits both forms, since the amount to pay comes last in each.
        EXPECT_TRUE(QString(c.text).endsWith("$" + pos::Money::text(charged)));
        EXPECT_EQ(singleLabelRun(lookup, ql62, "CHEESE", kToday, "Label").pages.pages.at(0).texts("Price").join(' '),
                  c.text);
        // The mask rule formats the price on its own, so it is checked against the till's text
        // too.
        EXPECT_EQ(priceText(PriceRule::Mask, item), "$" + pos::Money::text(item.price));
    }
}

TEST(LabelLookup, OnlyValidThirteenDigitCodesAreDrawn)
{
    // The check digit is worked out from the first twelve digits, weighted 1 and 3 in turn. For
    // 940000100001 that is 9 + 12 + 1 + 3 = 25, and 5 more make 30, so a final 5 is valid and a 6
    // is not. The others have 12 or 14 digits, a letter O among the digits, or nothing.
    const struct {
        const char* code;
        bool drawn;
    } cases[] = {
        {"9400001000015", true}, {"9400001000016", false}, {"940000100001", false},
        {"94000010000150", false}, {"94000O1000015", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(drawableEan13(c.code), c.drawn) << c.code;

    LabelShop shop;
    LabelLookup lookup(shop.dataDir(), 1);
    const LabelMember& m = *findMember("TMaterialsPB6136BarTicketForm");
    // Two items whose stored codes fail in different ways. For each the bars are left out, the
    // stored code appears as text, and the run reports it in undrawnCodes, from which the dialog
    // makes its message.
    for (const char* code : {"BADCHK", "SHORT"}) {
        const LabelPages out = singleLabelRun(lookup, m, code, kToday, "Label");
        const report::Page& page = out.pages.pages.at(0);
        EXPECT_EQ(page.find("Barcode"), nullptr) << code << ": no bars";
        const QString stored = lookup.stockItems(code, kToday).at(0).barCode;
        EXPECT_EQ(page.texts("BarcodeText"), QStringList{stored}) << "the stored code as text";
        EXPECT_EQ(out.undrawnCodes, QStringList{stored});
    }
    EXPECT_EQ(undrawnBarcodeMessage({"940000100004"}),
              "The bar code 940000100004 is not a valid EAN-13 code: it prints as text without bars.");
    const LabelPages apple = singleLabelRun(lookup, m, "APPLE", kToday, "Label");
    EXPECT_TRUE(apple.undrawnCodes.isEmpty());
    // The BarcodeText field is just the fallback; a valid code leaves it empty because the symbol
    // carries its own digits.
    EXPECT_TRUE(apple.pages.pages.at(0).texts("BarcodeText").isEmpty());
    const LabelPages nobar = singleLabelRun(lookup, m, "NOBAR", kToday, "Label");
    EXPECT_EQ(nobar.pages.pages.at(0).find("Barcode"), nullptr) << "no bar code: the picture is left out";
    // Having no bar code is not an error, so nothing is reported and the label prints with its
    // stock code.
    EXPECT_TRUE(nobar.undrawnCodes.isEmpty());
    EXPECT_EQ(nobar.pages.pages.at(0).texts("Code"), QStringList{"NOBAR"});
}

}  // namespace label_lookup_test
