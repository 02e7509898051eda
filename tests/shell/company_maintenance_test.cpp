// The rules of the company form: modes, saving, the GST checks, deleting.
#include "shell/CompanyMaintenance.h"

#include "company_fixture.h"
#include "data/Table.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::shell;
using brindle::testing::CompanyFolders;

namespace {

// Only the name is filled in; the other fields keep the defaults of CompanyFormValues, so a test
// sets just what it is about.
CompanyFormValues named(const QString& name)
{
    CompanyFormValues v;
    v.busName = name;
    return v;
}

} // namespace

// With no rows to show, open() goes straight to Adding with the number 1 already worked out, and
// canClose() is false until the save has gone through.
TEST(CompanyMaintenance, FirstCompanyOnAnEmptyTableGetsNumberOne)
{
    CompanyFolders f;
    CompanyMaintenance m(f.data.path());
    m.open();
    EXPECT_EQ(m.mode(), CompanyFormMode::Adding);
    EXPECT_FALSE(m.canClose());
    EXPECT_EQ(m.iCoyNo(), 1);

    CompanyFormValues v = named("Corner Dairy");
    v.address1 = "1 Main Road";
    v.gstType = "P";
    ASSERT_EQ(m.save(v), CompanySaveResult::Saved);
    EXPECT_EQ(m.mode(), CompanyFormMode::Viewing);
    EXPECT_TRUE(m.canClose());

    // Read back from the table and not from m, so a value held only in the form would not pass.
    // The test sets neither country nor business code, so NZ and the empty BUSCODE come from the
    // defaults or from save() itself.
    ASSERT_EQ(f.data.recordCount("JXCntrl.DBF"), 1u);
    EXPECT_EQ(f.data.value("JXCntrl.DBF", 1, "COYCODE").toInt(), 1);
    EXPECT_EQ(f.data.value("JXCntrl.DBF", 1, "BUSCODE").toString(), "");
    EXPECT_EQ(f.data.value("JXCntrl.DBF", 1, "BUSNAME").toString(), "Corner Dairy");
    EXPECT_EQ(f.data.value("JXCntrl.DBF", 1, "GSTTYPE").toString(), "P");
    EXPECT_EQ(f.data.value("JXCntrl.DBF", 1, "COUNTRY").toString(), "NZ");
    EXPECT_EQ(CompanyControl(f.data.path()).activeCompany()->coyCode, 1);
}

// The row holds two groups of columns. Those the form does not own must come through a save
// unchanged, while GSTEXCL and COUNTRY are put to 0 and NZ whatever was stored.
TEST(CompanyMaintenance, SaveKeepsOtherScreensColumnsAndResetsItsOwn)
{
    CompanyFolders f;
    // The values differ from what a blank row would hold, so a column that save() wrongly resets
    // shows up in the checks below.
    const uint32_t row = f.data.insert("JXCntrl.DBF", {
        {"COYCODE", 1}, {"BUSNAME", "Name"}, {"SCHEDTABNO", 57.0}, {"USEMAT1", 1}, {"USETABLE2", 1},
        {"LASTINV", 880.0}, {"GSTEXCL", 1}, {"COUNTRY", "FJ"}, {"USEDITBL1", 1}, {"PAYMENT", 1},
        {"LSTTRANNO", 12.0}, {"BUSCODE", "ACC1"}});
    CompanyMaintenance m(f.data.path());
    m.open();
    ASSERT_EQ(m.mode(), CompanyFormMode::Viewing);
    m.startEdit();
    ASSERT_EQ(m.mode(), CompanyFormMode::Editing);
    // Taken before the counter moves, so the form was filled while SCHEDTABNO was still 57.
    CompanyFormValues v = CompanyFormValues::from(*m.current());
    v.busName = "Corner Dairy";

    // Another lane hands out a customer code while the form is editing.
    {
        // The counter goes from 57 to 58 behind the form's back. A save that wrote back the whole
        // row as it was read would put 57 back, and the next lane would be given 58 a second time.
        data::Table other;
        other.open(f.data.path(), "JXCntrl.DBF");
        EXPECT_DOUBLE_EQ(other.incrementCounter("SCHEDTABNO", row), 58.0);
    }
    ASSERT_EQ(m.save(v), CompanySaveResult::Saved);

    const auto value = [&](const char* column) { return f.data.value("JXCntrl.DBF", row, column); };
    EXPECT_EQ(value("BUSNAME").toString(), "Corner Dairy");
    EXPECT_DOUBLE_EQ(value("SCHEDTABNO").toDouble(), 58.0);
    EXPECT_EQ(value("USEMAT1").toInt(), 1);
    EXPECT_EQ(value("USETABLE2").toInt(), 1);
    EXPECT_DOUBLE_EQ(value("LASTINV").toDouble(), 880.0);
    EXPECT_EQ(value("USEDITBL1").toInt(), 1);
    EXPECT_EQ(value("PAYMENT").toInt(), 1);
    EXPECT_DOUBLE_EQ(value("LSTTRANNO").toDouble(), 12.0);
    EXPECT_EQ(value("BUSCODE").toString(), "ACC1");
    EXPECT_EQ(value("GSTEXCL").toInt(), 0);
    EXPECT_EQ(value("COUNTRY").toString(), "NZ");
    // Saving an edit must update the row in place and not append a second one.
    EXPECT_EQ(f.data.recordCount("JXCntrl.DBF"), 1u);
}

// A name that fills its column is stored whole; one character more is
// refused with the table's message, and the stored row stays as it was
// (it used to be cut silently to the column).
TEST(CompanyMaintenance, TextLongerThanItsColumnIsRefusedNotCut)
{
    CompanyFolders f({.newShopRow = true});
    CompanyMaintenance m(f.data.path());
    m.open();
    const QString before = m.current()->busName;
    m.startEdit();
    // The name is exactly as wide as BUSNAME at 45 characters, while the address has 26 for a
    // column of 25. Only the address is at fault, so the message must name ADDRESS1.
    CompanyFormValues v = named(QString(45, QLatin1Char('N')));
    v.address1 = QString(26, QLatin1Char('A'));
    EXPECT_EQ(m.save(v), CompanySaveResult::Failed);
    EXPECT_TRUE(m.lastError().contains(QStringLiteral("ADDRESS1"))) << m.lastError().toStdString();
    // The refused save left the form in Editing. The old name must still be there after the cancel
    // although the new one would have fitted, because a save stores the whole form or nothing.
    m.cancel();
    EXPECT_EQ(m.current()->busName, before);
    m.startEdit();
    v.address1 = QString(25, QLatin1Char('A'));
    ASSERT_EQ(m.save(v), CompanySaveResult::Saved);
    EXPECT_EQ(m.current()->busName, QString(45, QLatin1Char('N')));
    EXPECT_EQ(m.current()->address1, QString(25, QLatin1Char('A')));
}

// The percent is looked at only when the company is registered, which is why "rubbish" saves in
// the last case. A refused save leaves the form in Editing and the row untouched.
TEST(CompanyMaintenance, GstRegistrationNeedsAPercentAboveZero)
{
    struct Case {
        bool registered;
        QString percent;
        CompanySaveResult expected;
    };
    // Blank, zero and negative all count as a missing percent, while text that gives no usable
    // number is reported as NotANumber. 1e308 is still finite in a double, so refusing it takes
    // more than a test for infinity.
    const Case cases[] = {
        {true, "", CompanySaveResult::NeedsTaxPercent},
        {true, "  ", CompanySaveResult::NeedsTaxPercent},
        {true, "0", CompanySaveResult::NeedsTaxPercent},
        {true, "-15", CompanySaveResult::NeedsTaxPercent},
        {true, "fifteen", CompanySaveResult::NotANumber},
        {true, "inf", CompanySaveResult::NotANumber},   // no infinite tax in the control row
        {true, "nan", CompanySaveResult::NotANumber},
        {true, "1e308", CompanySaveResult::NotANumber},
        {true, "1,5", CompanySaveResult::NotANumber},
        {true, "12.5", CompanySaveResult::Saved},
        {false, "", CompanySaveResult::Saved},
        {false, "rubbish", CompanySaveResult::Saved},
    };
    CompanyFolders f;
    const uint32_t row = f.data.insert("JXCntrl.DBF", {{"COYCODE", 1}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent.toStdString() + (c.registered ? " registered" : " not registered"));
        {
            // The cases share one row, so it is put back to the same state each time; otherwise
            // "Changed" or 12.5 from an earlier save could hide a wrong write. No case uses 9 as
            // its percent, so finding 9 later means the column was not written.
            data::Table t;
            t.open(f.data.path(), "JXCntrl.DBF");
            t.goTo(row);
            t.edit();
            t.field("BUSNAME").setString("Shop");
            t.field("GSTPERCENT").setFloat(9.0);
            t.field("GSTENABLED").setInteger(0);
            t.post();
        }
        CompanyMaintenance m(f.data.path());
        m.open();
        m.startEdit();
        CompanyFormValues v = named("Changed");
        v.gstRegistered = c.registered;
        v.gstPercent = c.percent;
        v.gstPeriod = 2;
        EXPECT_EQ(m.save(v), c.expected);
        const bool saved = c.expected == CompanySaveResult::Saved;
        EXPECT_EQ(m.mode(), saved ? CompanyFormMode::Viewing : CompanyFormMode::Editing);
        EXPECT_EQ(f.data.value("JXCntrl.DBF", row, "BUSNAME").toString(), saved ? "Changed" : "Shop");
        EXPECT_EQ(f.data.value("JXCntrl.DBF", row, "GSTENABLED").toInt(), saved && c.registered ? 1 : 0);
        // 12.5 is the only percent that gets saved with registration on. An unregistered save
        // stores the new name but leaves the 9.0 alone.
        EXPECT_DOUBLE_EQ(f.data.value("JXCntrl.DBF", row, "GSTPERCENT").toDouble(),
                         saved && c.registered ? 12.5 : 9.0);
    }
}

// Turning registration off writes GSTENABLED only. The number, percent and period stay as stored
// even though the form hands over other values, so they are still there if the company registers
// again.
TEST(CompanyMaintenance, UnregisteringKeepsNumberPercentAndPeriod)
{
    CompanyFolders f;
    const uint32_t row = f.data.insert("JXCntrl.DBF", {
        {"COYCODE", 1}, {"BUSNAME", "Shop"}, {"GSTENABLED", 1}, {"GSTPERCENT", 15.0},
        {"GSTNUMBER", "123-456-789"}, {"GSTPERIOD", 2}, {"GSTTYPE", "I"}});
    CompanyMaintenance m(f.data.path());
    m.open();
    m.startEdit();
    CompanyFormValues v = CompanyFormValues::from(*m.current());
    // The stored 15.0 is shown without decimals.
    EXPECT_EQ(v.gstPercent, "15");
    v.gstRegistered = false;
    // An empty percent would give NeedsTaxPercent if the company were still registered.
    v.gstPercent.clear();
    v.gstNumber = "999-999-999";
    v.gstPeriod = 6;
    v.gstType.clear();   // no basis ticked: left as stored
    ASSERT_EQ(m.save(v), CompanySaveResult::Saved);
    const auto value = [&](const char* column) { return f.data.value("JXCntrl.DBF", row, column); };
    EXPECT_EQ(value("GSTENABLED").toInt(), 0);
    EXPECT_DOUBLE_EQ(value("GSTPERCENT").toDouble(), 15.0);
    EXPECT_EQ(value("GSTNUMBER").toString(), "123-456-789");
    EXPECT_EQ(value("GSTPERIOD").toInt(), 2);
    EXPECT_EQ(value("GSTTYPE").toString(), "I");
}

// Each switch hangs on whether a table file exists, in opposite senses: the scale switch needs
// WZGlobal.dbf to be present, the stock-prices switch needs Receipt.dbf to be absent.
TEST(CompanyMaintenance, OptionalSwitchesAreWrittenOnlyWhileTheirTablesSaySo)
{
    struct Case {
        QStringList leaveOut;
        int useMat2;    // after saving with both boxes ticked; stored 0 before
        int useTable1;
    };
    const Case cases[] = {
        {{}, 1, 0},                                  // settings table present, receipt table present
        {{"WZGlobal.dbf"}, 0, 0},                    // no scale switch
        {{"Receipt.dbf"}, 1, 1},                     // stock-prices switch offered
        {{"WZGlobal.dbf", "Receipt.dbf"}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaveOut.join(",").toStdString());
        // The cases differ in which files exist, so each gets its own folders.
        CompanyFolders f({.leaveOut = c.leaveOut});
        f.data.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Shop"}});
        CompanyMaintenance m(f.data.path());
        m.open();
        EXPECT_EQ(m.scaleSwitchShown(), !c.leaveOut.contains("WZGlobal.dbf"));
        EXPECT_EQ(m.stockPricesSwitchShown(), c.leaveOut.contains("Receipt.dbf"));
        m.startEdit();
        CompanyFormValues v = named("Shop");
        // Both boxes are ticked in every case, so a 0 in the table means save() ignored a switch
        // that was not offered. With only Receipt.dbf left out, both are offered and both columns
        // become 1.
        v.useMat2 = true;
        v.useTable1 = true;
        ASSERT_EQ(m.save(v), CompanySaveResult::Saved);
        EXPECT_EQ(f.data.value("JXCntrl.DBF", 1, "USEMAT2").toInt(), c.useMat2);
        EXPECT_EQ(f.data.value("JXCntrl.DBF", 1, "USETABLE1").toInt(), c.useTable1);
    }
}

// The rows go in as 5, 2, 9, so walking them in stored order would start at Five and not at Two.
TEST(CompanyMaintenance, NavigatesInCompanyNumberOrder)
{
    CompanyFolders f;
    f.data.insertRows("JXCntrl.DBF", {{{"COYCODE", 5}, {"BUSNAME", "Five"}},
                                      {{"COYCODE", 2}, {"BUSNAME", "Two"}},
                                      {{"COYCODE", 9}, {"BUSNAME", "Nine"}}});
    CompanyMaintenance m(f.data.path());
    m.open();
    EXPECT_EQ(m.current()->busName, "Two");
    m.next();
    EXPECT_EQ(m.current()->busName, "Five");
    m.last();
    EXPECT_EQ(m.current()->busName, "Nine");
    // Already on the last row, so next() stays there.
    m.next();
    EXPECT_EQ(m.current()->busName, "Nine");
    // Back to Five, a row where first() would visibly move to Two if it were not ignored during an
    // edit.
    m.prior();
    m.startEdit();
    m.first();   // not while editing
    EXPECT_EQ(m.current()->busName, "Five");
    m.cancel();
    m.first();
    EXPECT_EQ(m.current()->busName, "Two");
}

// The fixture's first two companies are in use and the third is free. A refused delete keeps the
// form on its row, which is why next() then reaches the following company.
TEST(CompanyMaintenance, DeleteRefusedWhileDepartmentsOrAccountsUseTheCompany)
{
    CompanyFolders f;
    f.addCompaniesInUse();

    CompanyMaintenance m(f.data.path());
    m.open();
    EXPECT_EQ(m.deleteCurrent(), CompanyDeleteResult::InUse);
    m.next();
    EXPECT_EQ(m.deleteCurrent(), CompanyDeleteResult::InUse);
    m.next();
    ASSERT_EQ(m.current()->coyCode, 3);
    EXPECT_EQ(m.deleteCurrent(), CompanyDeleteResult::Deleted);
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.current()->coyCode, 2);   // the new last row
    // Read through a separate CompanyControl, to show the row is gone from the table and not just
    // from the form's own list.
    EXPECT_EQ(CompanyControl(f.data.path()).companies().size(), 2u);
}

// A save that cannot get the row fails without throwing away the edit, so the same form can save
// again once the other lane lets go, with no new startEdit().
TEST(CompanyMaintenance, FailedSaveCancelsAndStaysInItsMode)
{
    CompanyFolders f;
    const uint32_t row = f.data.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Shop"}});
    CompanyMaintenance m(f.data.path());
    // Shortens the wait for the lock so that the failing save returns soon.
    m.setLockWait(50);
    m.open();
    m.startEdit();

    // Must stay in scope with its edit open: that is what keeps the row locked until
    // other.cancel().
    data::Table other;   // another lane holds the row
    other.open(f.data.path(), "JXCntrl.DBF");
    other.goTo(row);
    other.edit();
    EXPECT_EQ(m.save(named("Changed")), CompanySaveResult::Failed);
    EXPECT_FALSE(m.lastError().isEmpty());
    EXPECT_EQ(m.mode(), CompanyFormMode::Editing);
    other.cancel();

    EXPECT_EQ(m.save(named("Changed")), CompanySaveResult::Saved);
    EXPECT_EQ(f.data.value("JXCntrl.DBF", row, "BUSNAME").toString(), "Changed");
}

// The form opened its edit while the row still existed, so only save() can find out that it is
// gone. It must fail and not bring the row back or write to another one.
TEST(CompanyMaintenance, SavingARowAnotherLaneDeletedFails)
{
    CompanyFolders f;
    f.data.insertRows("JXCntrl.DBF", {{{"COYCODE", 1}, {"BUSNAME", "One"}}, {{"COYCODE", 2}, {"BUSNAME", "Two"}}});
    CompanyMaintenance m(f.data.path());
    m.open();
    m.startEdit();
    {
        data::Table other;
        other.open(f.data.path(), "JXCntrl.DBF");
        other.goTo(1);
        other.deleteRecord();
    }
    EXPECT_EQ(m.save(named("Changed")), CompanySaveResult::Failed);
    EXPECT_FALSE(m.lastError().isEmpty());
    EXPECT_EQ(m.mode(), CompanyFormMode::Editing);
    // The deleted record can still be read by its number, and its old name shows that save() wrote
    // nothing into it.
    EXPECT_EQ(f.data.value("JXCntrl.DBF", 1, "BUSNAME").toString(), "One");
    // Cancelling picks up the table as it now is: company 2 is the only row left and becomes the
    // current one.
    m.cancel();
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.current()->busName, "Two");
}

TEST(CompanyMaintenance, EditOnAnEmptyTableAddsAndCancelLeavesItEmpty)
{
    CompanyFolders f;
    CompanyMaintenance m(f.data.path());
    m.open();
    // open() had started an add. Cancelling it leaves Viewing with no row at all, so current() is
    // empty here and must be tested before it is dereferenced.
    m.cancel();
    EXPECT_EQ(m.mode(), CompanyFormMode::Viewing);
    EXPECT_FALSE(m.current());
    EXPECT_EQ(m.deleteCurrent(), CompanyDeleteResult::NoRow);
    // Refused because the form is in Viewing; a save needs an edit or an add in progress.
    EXPECT_EQ(m.save(named("x")), CompanySaveResult::NotAllowed);
    m.startEdit();
    EXPECT_EQ(m.mode(), CompanyFormMode::Adding);
    ASSERT_EQ(m.save(named("Shop")), CompanySaveResult::Saved);
    // The number is still 1, so the cancelled add did not use one up.
    EXPECT_EQ(m.current()->coyCode, 1);
}
