// The company control record and departments read through CompanyControl.
#include "shell/CompanyControl.h"

#include "company_fixture.h"
#include "data/Table.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::shell;
using brindle::testing::CompanyFolders;

TEST(CompanyControl, ActiveCompanyIsLowestNumberWhateverTheFileOrder)
{
    CompanyFolders f;
    f.data.insert("JXCntrl.DBF", {{"COYCODE", 3}, {"BUSNAME", "Third"}});
    f.data.insert("JXCntrl.DBF", {{"COYCODE", 2}, {"BUSNAME", "Second"}, {"GSTENABLED", 1},
                                  {"GSTPERCENT", 15.0}, {"USEMAT2", 2}, {"USEDITBL1", 1}});
    f.data.insert("JXCntrl.DBF", {{"COYCODE", 2}, {"BUSNAME", "Second again"}});

    const CompanyControl control(f.data.path());
    const auto active = control.activeCompany();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->coyCode, 2);
    EXPECT_EQ(active->busName, "Second");
    EXPECT_TRUE(active->gstEnabled);
    EXPECT_DOUBLE_EQ(active->gstPercent, 15.0);
    EXPECT_TRUE(active->useMat2);       // any value but 0 ticks the company form's box
    EXPECT_FALSE(active->checkoutScaleOn) << "the sale screen wants exactly 1";
    EXPECT_TRUE(active->useDiTbl1);
    EXPECT_TRUE(active->isSetUp());

    const auto all = control.companies();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].busName, "Second again");
    EXPECT_EQ(all[2].coyCode, 3);
    EXPECT_EQ(control.company(3)->busName, "Third");
    EXPECT_FALSE(control.company(7));
}

TEST(CompanyControl, NewShopFolderIsNotSetUpAndEmptyTableHasNoCompany)
{
    {
        CompanyFolders f({.newShopRow = true});
        const auto active = CompanyControl(f.data.path()).activeCompany();
        ASSERT_TRUE(active);
        EXPECT_EQ(active->coyCode, 1);
        EXPECT_FALSE(active->isSetUp());
    }
    CompanyFolders empty;
    EXPECT_FALSE(CompanyControl(empty.data.path()).activeCompany());
}

TEST(CompanyControl, MissingCompanyTableThrows)
{
    CompanyFolders f({.leaveOut = {"JXCntrl.DBF"}});
    EXPECT_THROW(CompanyControl(f.data.path()).activeCompany(), data::DataError);
}

TEST(CompanyControl, DepartmentsOfOneCompanyAndExactCodeMatch)
{
    CompanyFolders f;
    f.data.insertRows("JXCoy.DBF", {
        {{"COYCODE", 1}, {"DEPTCODE", "CAFE"}, {"BUSNAME", "Cafe"}, {"GSTENABLED", 1}},
        {{"COYCODE", 2}, {"DEPTCODE", "SHOP"}, {"BUSNAME", "Other company"}},
        {{"COYCODE", 1}, {"DEPTCODE", "SHOP"}, {"BUSNAME", "Shop"}, {"PHONENO", "09 555 1234"}},
    });
    const CompanyControl control(f.data.path());
    const auto depts = control.departments(1);
    ASSERT_EQ(depts.size(), 2u);
    EXPECT_EQ(depts[0].deptCode, "CAFE");
    EXPECT_TRUE(depts[0].gstEnabled);
    EXPECT_EQ(depts[1].busName, "Shop");
    EXPECT_EQ(depts[1].phoneNo, "09 555 1234");

    EXPECT_EQ(control.department(1, "SHOP")->busName, "Shop");
    EXPECT_EQ(control.department(2, "SHOP")->busName, "Other company");
    EXPECT_FALSE(control.department(1, "shop"));   // letter case counts
    EXPECT_FALSE(control.department(1, "SHO"));    // whole value only
    EXPECT_TRUE(control.hasDepartments(1));
    EXPECT_FALSE(control.hasDepartments(3));
}

TEST(CompanyControl, LedgerAccountsMatchTheCompanyNumberGivenAsText)
{
    CompanyFolders f;
    f.data.insertRows("JXAccDet.DBF", {{{"COYCODE", "  2"}, {"ACCTCODE", "200"}},
                                       {{"COYCODE", "12"}, {"ACCTCODE", "300"}}});
    const CompanyControl control(f.data.path());
    EXPECT_TRUE(control.hasLedgerAccounts(2));
    EXPECT_TRUE(control.hasLedgerAccounts(12));
    EXPECT_FALSE(control.hasLedgerAccounts(1));

    CompanyFolders without({.leaveOut = {"JXAccDet.DBF", "JXCoy.DBF"}});
    EXPECT_FALSE(CompanyControl(without.data.path()).hasLedgerAccounts(1));
    EXPECT_FALSE(CompanyControl(without.data.path()).hasDepartments(1));
}

TEST(CompanyControl, ReceiptMessageAtLogon)
{
    CompanyRecord coy;
    coy.busName = "Corner Dairy";
    struct Case {
        bool offered;
        QString previous;
        QString expected;
    };
    const Case cases[] = {
        {true, "", "Corner Dairy thanks you, please call again."},
        {true, "Merry Christmas", "Merry Christmas"},
        {false, "", ""},
        {false, "Merry Christmas", ""},
    };
    for (const Case& c : cases) {
        coy.useDiTbl1 = c.offered;
        EXPECT_EQ(receiptMessageAtLogon(coy, c.previous), c.expected)
            << c.offered << " " << c.previous.toStdString();
    }
}

TEST(CompanyControl, SettingsSwitchesWriteOnlyTheirColumns)
{
    CompanyFolders f;
    const uint32_t row = f.data.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Shop"}, {"USEMAT1", 1},
                                                       {"SCHEDTABNO", 41.0}, {"USEMAT2", 1}});
    const CompanyControl control(f.data.path());

    CompanySettingsSwitches s;
    s.splitNo = 1;
    s.useDiTbl1 = true;
    s.useDiTbl2 = true;
    s.linkDepts = true;
    s.secondMonitor = true;
    ASSERT_TRUE(control.writeSettingsSwitches(1, s));
    auto coy = control.company(1);
    EXPECT_DOUBLE_EQ(coy->splitNo, 1);
    EXPECT_TRUE(coy->useDiTbl1 && coy->useDiTbl2 && coy->linkDepts && coy->secondMonitor);
    EXPECT_TRUE(coy->useMat1);                  // not given: left as stored
    EXPECT_DOUBLE_EQ(coy->schedTabNo, 41);
    EXPECT_TRUE(coy->useMat2);
    EXPECT_TRUE(coy->checkoutScaleOn);

    s.useMat1 = false;
    s.linkDepts = false;
    ASSERT_TRUE(control.writeSettingsSwitches(1, s));
    EXPECT_EQ(f.data.value("JXCntrl.DBF", row, "USEMAT1").toInt(), 0);
    EXPECT_EQ(f.data.value("JXCntrl.DBF", row, "LINKDEPTS").toInt(), 0);

    EXPECT_FALSE(control.writeSettingsSwitches(5, s));
}
