// The value rules of the stock tables: flags, empty dates, the special's
// window, reordering, row looks and the joined keys.
#include "stock/StockRecords.h"
#include "stock/StockValues.h"

#include <gtest/gtest.h>

using namespace brindle::stock;

// Both readers compare with exactly one, so neither works like a truth test: 2 is off although it
// isn't zero, and 0.999999 is not rounded up.
TEST(StockValues, FlagsAreOnOnlyAtOne)
{
    for (const auto& [value, on] : {std::pair{1.0, true}, {0.5, false}, {0.0, false}, {0.999999, false}, {2.0, false}})
        EXPECT_EQ(numberFlagOn(value), on) << value;
    for (const auto& [value, on] : {std::pair<qint64, bool>{1, true}, {0, false}, {2, false}, {-1, false}})
        EXPECT_EQ(flagOn(value), on) << value;
    StockItem item;
    item.warnPer = 0.5;
    item.itemDate = QDate(2024, 3, 1);
    item.lastOrd = QDate(2024, 3, 31);
    EXPECT_FALSE(item.onSpecial(QDate(2024, 3, 10))) << "WARNPER 0.5 is not on special";
    item.warnPer = 1.0;
    EXPECT_TRUE(item.onSpecial(QDate(2024, 3, 10)));
}

TEST(StockValues, SpecialHoldsFromItsFirstToItsLastDay)
{
    // Both end days belong to the window. The days tried just outside are 29 February, as 2024 is
    // a leap year, and 11 March.
    const QDate first(2024, 3, 1), last(2024, 3, 10);
    struct Case {
        QDate today;
        bool on;
    } const cases[] = {
        {first.addDays(-1), false}, {first, true}, {QDate(2024, 3, 5), true}, {last, true}, {last.addDays(1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(onSpecial(1.0, first, last, c.today), c.on) << c.today.toString().toStdString();
}

TEST(StockValues, AnUnsetEndCloses)
{
    const QDate today(2024, 3, 5);
    // A null QDate and day zero both count as unset. An unset bound makes withinDays false, so a
    // half-filled window is closed, not open-ended.
    EXPECT_FALSE(dateSet(QDate()));
    EXPECT_FALSE(dateSet(dayZero()));
    EXPECT_TRUE(dateSet(today));
    EXPECT_FALSE(withinDays(today, dayZero(), QDate(2024, 3, 31))) << "day zero is no first day";
    EXPECT_FALSE(withinDays(today, QDate(2024, 3, 1), QDate())) << "a blank last day";
    StockGroup g;
    g.grpSale = 1;
    g.saleStart = QDate(2024, 3, 1);
    g.saleEnd = QDate(2024, 3, 10);
    EXPECT_TRUE(g.saleOn(today));
    EXPECT_FALSE(g.saleOn(QDate(2024, 3, 11))) << "an ended group sale gives nothing though GRPSALE stays 1";
    // The day and the dates are the ones that passed above, so the flag alone now ends the sale.
    g.grpSale = 0;
    EXPECT_FALSE(g.saleOn(today));
}

TEST(StockValues, ReorderAtOrBelowTheMinimumLevel)
{
    // A minimum level of 0 switches the check off, even with -5 on hand. At a level of 5, stock of
    // 5, 4 or -1 needs a reorder and 6 does not.
    struct Case {
        double onHand, warn;
        bool reorder;
    } const cases[] = {
        {0, 0, false}, {-5, 0, false}, {5, 5, true}, {4, 5, true}, {6, 5, false}, {-1, 5, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(needsReorder(c.onHand, c.warn), c.reorder) << c.onHand << " / " << c.warn;
}

TEST(StockValues, RowLooksInTheOrderOfTheirTests)
{
    // An active value of 0 wins over the rest, so 1 on hand against a level of 5 is Discontinued,
    // not Reorder. A level above 0 comes next, so a PACKAGE with 9 on hand is Stocked. The
    // sub-group counts only at level 0: PACKAGE has its own look, other text such as ODD gets the
    // combo's, and empty text gives Plain.
    struct Case {
        int active;
        double warn, onHand;
        QString subGroup;
        RowLook look;
        QColor background, text;
    } const cases[] = {
        {1, 5, 5, "", RowLook::Reorder, Qt::red, Qt::white},
        {1, 5, 6, "", RowLook::Stocked, kMoneyGreen, Qt::black},
        {0, 5, 1, "", RowLook::Discontinued, Qt::yellow, Qt::black},
        {0, 0, 9, "PACKAGE", RowLook::Discontinued, Qt::yellow, Qt::black},
        {1, 0, 0, "PACKAGE", RowLook::Package, kPackageColour, Qt::black},
        {1, 5, 9, "PACKAGE", RowLook::Stocked, kMoneyGreen, Qt::black},
        {1, 0, 0, "COMBO", RowLook::Combo, kComboColour, Qt::black},
        {1, 0, 0, "ODD", RowLook::Combo, kComboColour, Qt::black},
        {1, 0, -3, "", RowLook::Plain, kMoneyGreen, Qt::black},
        {2, 0, 1, "", RowLook::Plain, kMoneyGreen, Qt::black},
    };
    for (const Case& c : cases) {
        const RowLook look = rowLook(c.active, c.warn, c.onHand, c.subGroup);
        // Stocked and Plain share their colours, so the look is compared too; the colours alone
        // couldn't tell the two apart.
        EXPECT_EQ(look, c.look) << c.active << " " << c.warn << " " << c.onHand << " " << c.subGroup.toStdString();
        EXPECT_EQ(rowColours(look).background, c.background);
        EXPECT_EQ(rowColours(look).text, c.text);
    }
}

TEST(StockValues, JoinedKeys)
{
    EXPECT_EQ(matCodeCoy("ABCD", 1), "ABCD-1");
    EXPECT_EQ(stkCoy("BAR", 1), "BAR-1");
    EXPECT_EQ(suppCoy(2, "ACME"), "2-ACME") << "the supplier key puts the company first";
    EXPECT_EQ(stockCode("ABCD", "ACME"), "ABCD-ACME");
}

// One rule for the counter and every price label: a dollar amount, when
// not 0, wins over the percentage, so a label shows what the till charges.
TEST(StockValues, TheSpecialsDollarDecreaseWinsOverThePercentage)
{
    // From 8.00, 25 % off gives 6.00 and 1.50 off gives 6.50. With both set the decreases are not
    // added up, which would give 4.50.
    const struct {
        double matNum, itemLife;
        double price, percent, amount;
    } cases[] = {
        {25, 0, 6.00, 25, 0},      // percentage only
        {0, 1.50, 6.50, 0, 1.50},  // dollar amount only
        {25, 1.50, 6.50, 0, 1.50}, // both: the dollar amount
        {0, 0, 8.00, 0, 0},        // neither: the normal price
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.matNum << " % and $" << c.itemLife);
        StockItem item;
        item.matPrice = 8.00;
        item.matNum = c.matNum;
        item.itemLife = c.itemLife;
        EXPECT_DOUBLE_EQ(specialPrice(item), c.price);
        // specialDecrease reports just the decrease that applies, so percent is 0 when the dollar
        // amount wins, even though matNum is still 25.
        const SpecialDecrease d = specialDecrease(item);
        EXPECT_DOUBLE_EQ(d.percent, c.percent);
        EXPECT_DOUBLE_EQ(d.amount, c.amount);
    }
}

TEST(StockValues, GroupsSellWithoutGstOnlyWhenMarkedNo)
{
    for (const auto& [mark, without] : {std::pair<QString, bool>{"NO", true}, {"YES", false}, {"", false}}) {
        StockGroup g;
        g.stkSubGrp = mark;
        EXPECT_EQ(g.withoutGst(), without) << mark.toStdString();
    }
}

TEST(StockValues, PriceTableRowsMeanBreaksOrSetMembership)
{
    // A price1 of 0 means no first break although break1 holds 5, and break1Units still returns
    // that 5. The price2 of 8.00 makes the second break.
    PriceTableRow breaks;
    breaks.price1 = 0;
    breaks.break1 = 5;
    breaks.price2 = 8.00;
    EXPECT_TRUE(breaks.priceBreaks());
    EXPECT_FALSE(breaks.hasFirstBreak());
    EXPECT_TRUE(breaks.hasSecondBreak());
    EXPECT_EQ(breaks.break1Units(), 5);
    EXPECT_FALSE(breaks.hasThirdBreak());

    // With autoOrder at 1 the same columns change meaning: break1 is read as 2 units, minStock as
    // set number 7 and price1 as the unit price.
    PriceTableRow member;
    member.autoOrder = 1;
    member.price1 = 3.0;
    member.break1 = 2.0;
    member.minStock = 7.0;
    EXPECT_TRUE(member.setMember());
    EXPECT_FALSE(member.hasSecondBreak()) << "a member's BREAK1 is the set's units, not a break";
    EXPECT_EQ(member.setUnits(), 2);
    EXPECT_EQ(member.setNumber(), 7);
    EXPECT_DOUBLE_EQ(member.setUnitPrice(), 3.0);
}

TEST(StockValues, SubRowKindsAndTheirMarkers)
{
    // The markers are read as a pair: PACKAGE with PACK is a component, but with an empty edition
    // it is an option button. COMBO with PACK matches no kind and gives nullopt.
    struct Case {
        QString itemCoy, edition;
        std::optional<SubRowKind> kind;
    } const cases[] = {
        {"PACKAGE", "PACK", SubRowKind::PackageComponent}, {"COMBO", "COMBO", SubRowKind::ComboComponent},
        {"PACKAGE", "", SubRowKind::OptionButton},         {"", "CLSH", SubRowKind::ItemDetail},
        {"", "PROMPT", SubRowKind::ExtrasPrompt},          {"", "", SubRowKind::ExtrasPrompt},
        {"COMBO", "PACK", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(subRowKind(c.itemCoy, c.edition), c.kind) << c.itemCoy.toStdString() << "/" << c.edition.toStdString();
        // The way back from kind to markers is checked too, except for the row with both markers
        // empty: it shares ExtrasPrompt with PROMPT, and subRowMarkers returns the PROMPT pair.
        if (c.kind && !(c.itemCoy.isEmpty() && c.edition.isEmpty())) {
            EXPECT_EQ(subRowMarkers(*c.kind).itemCoy, c.itemCoy);
            EXPECT_EQ(subRowMarkers(*c.kind).edition, c.edition);
        }
    }
}
