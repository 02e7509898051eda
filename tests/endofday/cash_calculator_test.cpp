// The cash calculator: the denominations' values and total, and its window
// (a count that is not a number refuses "Accept"; "Cancel" hands nothing
// back).
#include "endofday/CashCalculator.h"
#include "endofday/forms/CashCalculatorForm.h"
#include "platform/Paths.h"
#include "support/ScriptedDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace brindle::endofday;

// Row 0 is ten cents, row 7 twenty dollars and row 8 fifty dollars, so the counts 3, 2 and 1 give
// 0.30 + 40.00 + 50.00 = 90.30.
TEST(CashCalculator, CountsTimesDenominationsAddUp)
{
    CashCount count;
    count.reset();
    EXPECT_TRUE(count.setCount(0, "3"));    // ten cents
    EXPECT_TRUE(count.setCount(7, "2"));    // twenty dollars
    EXPECT_TRUE(count.setCount(8, "1"));    // fifty dollars
    EXPECT_DOUBLE_EQ(count.dCalcTotal, 90.30);
    EXPECT_EQ(count.totalText(), "90.30");
    EXPECT_EQ(count.valueText(0), "0.30");
    // Each denomination, one of it.
    const double each[] = {0.10, 0.20, 0.50, 1, 2, 5, 10, 20, 50, 100, 500, 1000};
    // A fresh CashCount for each row makes its total the value of that one denomination, so a
    // wrong or swapped row is named by its caption. The list above has twelve values in row order;
    // a denomination added to the table needs its value there too, or the loop reads past the end.
    for (int i = 0; i < kDenominations; ++i) {
        CashCount one;
        one.setCount(i, "1");
        EXPECT_DOUBLE_EQ(one.dCalcTotal, each[i]) << denominations()[size_t(i)].caption.toStdString();
    }
}

// One CashCount carries through the first half: the 2.5 set in row 3 stays while the later rows
// are set to zero or refused, and the total checked at the end is that row alone.
TEST(CashCalculator, CountsBackToNothingDecimalsAndNonNumbers)
{
    CashCount count;
    count.setCount(5, "5");
    EXPECT_EQ(count.valueText(5), "25.00");
    count.setCount(5, "0");
    EXPECT_EQ(count.valueText(5), "0.00");
    EXPECT_DOUBLE_EQ(count.dCalcTotal, 0);
    count.setCount(3, "2.5");   // not rounded
    EXPECT_DOUBLE_EQ(count.value(3), 2.5);
    // A negative count is worth nothing, yet it is not reported as invalid: invalidCount() stays
    // -1, its value when no row is at fault.
    count.setCount(4, "-3");
    EXPECT_DOUBLE_EQ(count.value(4), 0);
    EXPECT_EQ(count.invalidCount(), -1);
    // Row 6 is ten dollars, so 1e308 is a finite number by itself but overflows once multiplied by
    // 10; 1e400 is already too large to read.
    for (const char* text : {"-", ".", "1e400", "abc", "1e308", "inf", "nan", "1.5.2"}) {
        EXPECT_FALSE(count.setCount(6, text)) << text;
        EXPECT_DOUBLE_EQ(count.value(6), 0) << text;
        EXPECT_EQ(count.invalidCount(), 6) << text;
    }
    // An emptied box counts as none, not as an error, so it also clears the refusal left by the
    // last bad text.
    count.setCount(6, "");
    EXPECT_EQ(count.invalidCount(), -1);
    EXPECT_DOUBLE_EQ(count.dCalcTotal, 2.5);
    CashCount comma(QLatin1Char(','));
    comma.setCount(3, "1,5");
    EXPECT_EQ(comma.totalText(), "1,50");
    // The locale's thousands separator between digit groups.
    EXPECT_TRUE(comma.setCount(3, "1.000,5"));
    EXPECT_EQ(comma.totalText(), "1000,50");
    CashCount point;
    // Row 4 is two dollars: 1,250 of them make 2500.00. Below, the comma of "1,25" has two digits
    // after it, not a group of three, so the text is refused rather than read as 125 or 1.25.
    EXPECT_TRUE(point.setCount(4, "1,250"));
    EXPECT_EQ(point.totalText(), "2500.00");
    EXPECT_FALSE(point.setCount(4, "1,25"));
}

TEST(CashCalculatorForm, AcceptHandsTheTotalBackAndRefusesAHalfTypedCount)
{
    QTemporaryDir dir;
    brindle::platform::Paths paths(dir.path(), dir.path());
    // The global keeps a pointer to this local object, so the test has to set it back to null
    // before it returns.
    brindle::platform::setPaths(&paths);
    brindle::testing::ScriptedDialogs dialogs;
    TCashCalculatorForm form;
    form.show();
    EXPECT_EQ(form.totalLabel()->text(), "0.00");
    QTest::keyClicks(form.countEdit(0), "3");
    QTest::keyClicks(form.countEdit(7), "2");
    QTest::keyClicks(form.countEdit(8), "1");
    EXPECT_EQ(form.valueLabel(7)->text(), "40.00");
    EXPECT_EQ(form.totalLabel()->text(), "90.30");
    // A lone minus passes the key filter because it may begin a number; only "Accept" finds that
    // no number followed.
    QTest::keyClicks(form.countEdit(9), "-");
    form.BitBtn1Click();
    EXPECT_FALSE(form.bAccepted());
    EXPECT_EQ(dialogs.texts(), QStringList{CashCalculatorText::notACount("One hundred dollars", "-")});
    form.countEdit(9)->clear();
    // The key filter: a letter is refused.
    QTest::keyClicks(form.countEdit(1), "x");
    EXPECT_EQ(form.countEdit(1)->text(), "");
    EXPECT_EQ(dialogs.texts().last(), amounts::NotANumberPart);
    form.BitBtn1Click();
    EXPECT_TRUE(form.bAccepted());
    EXPECT_DOUBLE_EQ(form.dCalcTotal(), 90.30);
    brindle::platform::setPaths(nullptr);
}
