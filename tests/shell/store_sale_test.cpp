// The store-wide sale dialog: what "Accept" refuses and what it writes into
// the company's settings row, and the dialog as the settings form opens it.
#include "shell/StoreSale.h"

#include "company_fixture.h"
#include "platform/Paths.h"
#include "shell/Settings.h"
#include "shell/forms/SettingsForm.h"
#include "support/FakeClock.h"
#include "support/ScriptedDialogs.h"
#include "main_menu_fixture.h"
#include "data/Table.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace store_sale_test {

using namespace brindle;
using namespace brindle::shell;
using brindle::testing::CompanyFolders;
using brindle::testing::ScriptedDialogs;
using brindle::testing::child;
using brindle::testing::click;

namespace {

const QDate kMarch1(2024, 3, 1);
const QDate kMarch10(2024, 3, 10);

// A shop whose sale columns hold known old values, 5 percent and the text Old, so that a refused
// save can be seen to have left them alone. STORESALE isn't filled and reads as 0.
struct SaleShop : CompanyFolders {
    SaleShop()
    {
        data.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Corner Dairy"}});
        data.insert("WZGlobal.dbf", {{"COYCODE", 1}, {"FLOATAMT", 100.0}, {"SALEPERC", 5.0}, {"SALEDESC", "Old"}});
    }
    // Reads record 1 from the table file itself, which is company 1's row, so the checks see what
    // was really written and not what the settings object remembers.
    QVariant stored(const char* column) const { return data.value("WZGlobal.dbf", 1, column); }
};

// The sale is always switched on here and the percentage is text, as it would be typed, so a case
// can pass input that isn't a number.
StoreSaleValues saleValues(const QString& percent, QDate start = kMarch1, QDate stop = kMarch10)
{
    return {true, start, stop, percent, QStringLiteral("Spring")};
}

struct RefusalCase {
    const char* name;
    StoreSaleValues values;
    StoreSaleResult result;
    QString why;
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of RefusalCase.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class StoreSaleRefusal : public ::testing::TestWithParam<RefusalCase> {};

// accept checks everything before it writes. The reason comes first and the general message
// second, and all three columns looked at still hold their old values.
TEST_P(StoreSaleRefusal, NothingIsWrittenAndBothMessagesFollow)
{
    const RefusalCase& c = GetParam();
    SaleShop shop;
    StoreSaleSettings sale(shop.data.path(), 1);
    const StoreSaleOutcome r = sale.accept(c.values);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.messages, QStringList({c.why, kStoreSaleSaveFailed}));
    EXPECT_DOUBLE_EQ(shop.stored("SALEPERC").toDouble(), 5.0);
    EXPECT_EQ(shop.stored("SALEDESC").toString().trimmed(), "Old");
    EXPECT_EQ(shop.stored("STORESALE").toInt(), 0);
}

// Blank text and 0.00 both count as no percentage, while -5 and 101 are numbers outside the range.
// The last two rows are texts that common number parsing would take: 1e1 means 10, which is within
// the range, yet it is refused as not a number.
INSTANTIATE_TEST_SUITE_P(
    Accept, StoreSaleRefusal,
    ::testing::Values(
        RefusalCase{"StartAfterStop", saleValues("10", kMarch10, kMarch1), StoreSaleResult::DatesOutOfOrder,
                    kStoreSaleDatesOutOfOrder},
        RefusalCase{"EmptyPercent", saleValues("  "), StoreSaleResult::NoPercent, kStoreSaleNeedsPercent},
        RefusalCase{"ZeroPercent", saleValues("0.00"), StoreSaleResult::NoPercent, kStoreSaleNeedsPercent},
        RefusalCase{"NegativePercent", saleValues("-5"), StoreSaleResult::PercentOutOfRange, kStoreSalePercentRange},
        RefusalCase{"MoreThanAHundred", saleValues("101"), StoreSaleResult::PercentOutOfRange,
                    kStoreSalePercentRange},
        RefusalCase{"NotANumber", saleValues("ten"), StoreSaleResult::NotANumber,
                    "'ten' is not a valid number."},
        RefusalCase{"NotANumberInfinity", saleValues("inf"), StoreSaleResult::NotANumber,
                    "'inf' is not a valid number."},
        RefusalCase{"NotANumberExponent", saleValues("1e1"), StoreSaleResult::NotANumber,
                    "'1e1' is not a valid number."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StoreSale, SavesTheFiveColumnsAndLeavesTheRestOfTheRow)
{
    SaleShop shop;
    StoreSaleSettings sale(shop.data.path(), 1);
    // Both limits at once: 100 percent is still allowed, where 101 is refused, and a sale may
    // start and stop on the same day.
    const StoreSaleOutcome r = sale.accept(saleValues("100", kMarch1, kMarch1));   // one day, the whole price
    EXPECT_EQ(r.result, StoreSaleResult::Saved);
    EXPECT_TRUE(r.messages.isEmpty());
    EXPECT_EQ(shop.stored("STORESALE").toInt(), 1);
    EXPECT_EQ(shop.stored("SALESTART").toDate(), kMarch1);
    EXPECT_EQ(shop.stored("SALESTOP").toDate(), kMarch1);
    EXPECT_DOUBLE_EQ(shop.stored("SALEPERC").toDouble(), 100.0);
    EXPECT_EQ(shop.stored("SALEDESC").toString().trimmed(), "Spring");
    EXPECT_DOUBLE_EQ(shop.stored("FLOATAMT").toDouble(), 100.0);

    StoreSaleValues off = saleValues("12.5");
    // Switching off still saves the other values from the form, so the next opening of the dialog
    // finds them again.
    off.on = false;
    ASSERT_EQ(sale.accept(off).result, StoreSaleResult::Saved);
    EXPECT_EQ(shop.stored("STORESALE").toInt(), 0) << "unticked switches the sale off";
    EXPECT_DOUBLE_EQ(shop.stored("SALEPERC").toDouble(), 12.5) << "and keeps the rest";
    EXPECT_EQ(shop.stored("SALESTOP").toDate(), kMarch10);
    EXPECT_EQ(shop.data.recordCount("WZGlobal.dbf"), 1u);
}

// The shop has a row for company 1 only. Saving for company 2 must add a row and leave the other
// alone, and saving again must find the added one: two rows in all, with 20 percent from the
// second save.
TEST(StoreSale, ACompanyWithoutASettingsRowGetsOne)
{
    SaleShop shop;
    StoreSaleSettings sale(shop.data.path(), 2);
    ASSERT_EQ(sale.accept(saleValues("15")).result, StoreSaleResult::Saved);
    ASSERT_EQ(sale.accept(saleValues("20")).result, StoreSaleResult::Saved);
    EXPECT_EQ(shop.data.recordCount("WZGlobal.dbf"), 2u) << "the second save edits the added row";
    const auto row = readCompanySettings(shop.data.path(), 2);
    ASSERT_TRUE(row);
    EXPECT_DOUBLE_EQ(row->salePerc, 20.0);
    EXPECT_EQ(row->storeSale, 1);
}

TEST(StoreSale, ALockedRowIsNotSaved)
{
    SaleShop shop;
    data::Table other;
    other.open(shop.data.path(), kSettingsTable);
    ASSERT_TRUE(other.locate({"COYCODE"}, {1}));
    // Going into edit through a second table object locks the row, as another lane would while
    // changing it.
    other.edit();
    StoreSaleSettings sale(shop.data.path(), 1);
    // No waiting for the lock, so the save fails at once and the test stays quick.
    sale.setLockWait(0);
    const StoreSaleOutcome r = sale.accept(saleValues("10"));
    EXPECT_EQ(r.result, StoreSaleResult::SaveFailed);
    // Only the general message appears here: the values were fine, so there is no reason to name
    // before it, unlike in the refusals above.
    EXPECT_EQ(r.messages, QStringList{kStoreSaleSaveFailed});
    other.cancel();
    EXPECT_DOUBLE_EQ(shop.stored("SALEPERC").toDouble(), 5.0);
}

// An empty row suggests a sale of one week: start on 3 June, stop seven days later on 10 June.
// Days already stored win over today, as the second half shows.
TEST(StoreSale, ActivationFillsEmptyDaysFromToday)
{
    PosSettings row;
    row.salePerc = 7.5;
    const QDate today(2024, 6, 3);
    StoreSaleValues v = StoreSaleSettings::activation(row, today);
    EXPECT_FALSE(v.on);
    EXPECT_EQ(v.start, today);
    EXPECT_EQ(v.stop, QDate(2024, 6, 10));
    // The percentage is shown with two decimals, so 7.5 becomes 7.50.
    EXPECT_EQ(v.percent, "7.50");
    row.storeSale = 1;
    row.saleStart = kMarch1;
    row.saleStop = kMarch10;
    row.saleDesc = "Spring";
    v = StoreSaleSettings::activation(row, today);
    EXPECT_TRUE(v.on);
    EXPECT_EQ(v.start, kMarch1);
    EXPECT_EQ(v.stop, kMarch10);
    EXPECT_EQ(v.description, "Spring");
}

TEST(StoreSale, TheSettingsFormOpensTheDialogAndShowsTheNewStatus)
{
    SaleShop shop;
    // Never named again, but it gives the forms their today, so it has to live until they have
    // closed.
    brindle::testing::FakeClock clock{QDateTime(QDate(2024, 3, 5), QTime(9, 0))};
    ScriptedDialogs dialogs;
    dialogs.onModal([&](QDialog& settings) {
        EXPECT_EQ(child<QLabel>(settings, "StoreSaleLabel")->text(), "No store sale set up.");
        // Set inside the first handler because the sale dialog opens while the settings form is
        // still running. The click further down returns only after this inner handler has
        // finished.
        dialogs.onModal([&](QDialog& form) {
            EXPECT_EQ(form.windowTitle(), "Change store sales settings.");
            EXPECT_EQ(child<QLineEdit>(form, "PercentEdit")->text(), "5.00");
            EXPECT_EQ(child<QDateEdit>(form, "StartPicker")->date(), QDate(2024, 3, 5));
            // The row has no sale days, so the dialog offers today, 5 March, and a stop seven days
            // later, 12 March.
            EXPECT_EQ(child<QDateEdit>(form, "StopPicker")->date(), QDate(2024, 3, 12));
            child<QCheckBox>(form, "StoreSaleCheck")->setChecked(true);
            // A refused value first, to show that Accept gives both messages and leaves the dialog
            // open for another try.
            child<QLineEdit>(form, "PercentEdit")->setText("101");
            click(form, "AcceptBtn");
            EXPECT_EQ(dialogs.texts(), QStringList({kStoreSalePercentRange, kStoreSaleSaveFailed}));
            EXPECT_NE(form.result(), int(QDialog::Accepted)) << "the dialog stays open";
            child<QLineEdit>(form, "PercentEdit")->setText("10");
            click(form, "AcceptBtn");
            EXPECT_EQ(form.result(), int(QDialog::Accepted));
            return form.result();
        }, "brindle::shell::TWZStoreSalesForm");
        click(settings, "StoreSaleBtn");
        // The label is read again after the dialog has closed: today lies within 5 to 12 March, so
        // the sale that was just saved is already active.
        EXPECT_EQ(child<QLabel>(settings, "StoreSaleLabel")->text(),
                  "There is a current store sale active.");
        return int(QDialog::Rejected);
    }, "brindle::shell::TWZGlobalSettings");
    TWZGlobalSettings form;
    form.iCoyCode = 1;
    form.bFrmCR = true;
    platform::dialogs().runModal(form);
    EXPECT_EQ(dialogs.beeps(), 2);
    // The 10 from the second try is stored; neither the refused 101 nor the old 5 is left.
    EXPECT_DOUBLE_EQ(shop.stored("SALEPERC").toDouble(), 10.0);
    EXPECT_EQ(shop.stored("STORESALE").toInt(), 1);
}

} // namespace

} // namespace store_sale_test
