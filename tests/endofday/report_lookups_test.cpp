// The look-ups the report dialogs share: the text beside an item or stock
// line code (within the dialog's company), the record navigators over the
// company's items, lines, suppliers and customers and over the cashiers,
// and the code box that binds them with the pickers.
#include "day_fixture.h"

#include "customers/CustomerScreens.h"
#include "data/catalogue/DataFolder.h"
#include "endofday/ReportLookups.h"
#include "endofday/forms/ReportLookupBoxes.h"
#include "endofday/forms/ReportPickers.h"
#include "shell/forms/MainMenu.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;

namespace report_lookups_test {

// Writes one Materials row; MATCODECOY joins code and company, so A1 of company 1 is stored as
// "A1-1". Passing active as 0 is what makes an item count as discontinued in the look-ups.
void item(TestDay& day, int coy, const char* code, const char* desc, int active = 1)
{
    day.insert("Materials.DBF", {{"COYCODE", coy},
                                 {"MATCODE", code},
                                 {"MATCODECOY", QStringLiteral("%1-%2").arg(QLatin1String(code)).arg(coy)},
                                 {"MATDESC", desc},
                                 {"MATACTIVE", active}});
}

void stockLine(TestDay& day, int coy, const char* code, const char* desc)
{
    day.insert("StkLine.dbf", {{"COYCODE", coy},
                               {"CNTRLCODE", code},
                               {"STKCOY", QStringLiteral("%1-%2").arg(QLatin1String(code)).arg(coy)},
                               {"STKDESC", desc}});
}

// The rows go in out of code order (C3 before A1), so a navigator that followed insertion order
// would fail. Company 2 gets one item and one stock line that a look-up for company 1 must not
// find.
void shopTables(TestDay& day)
{
    item(day, 1, "C3", "Cherries");
    item(day, 1, "A1", "Apples");
    item(day, 1, "D1", "Dates", 0);
    item(day, 2, "B2", "Bananas");
    stockLine(day, 1, "FRUIT", "Fresh fruit");
    stockLine(day, 2, "DAIRY", "Milk and cheese");
}

TEST(ReportLookups, TextBesideACodeWithinTheCompany)
{
    TestDay day;
    shopTables(day);
    const ReportLookups look(day.dataDir, 1);
    const struct {
        const char* code;
        // The mark needs both this flag and an inactive item: D1 reads "Dates" without the flag
        // and "Dates. Discontinued item." with it, while the active A1 reads "Apples" either way.
        bool markDiscontinued;
        const char* text;
    } items[] = {
        {"A1", false, "Apples"},
        {"A1", true, "Apples"},
        {"D1", false, "Dates"},
        {"D1", true, "Dates. Discontinued item."},
        {"B2", false, "Code not found."},   // company 2's
        {"ZZ", true, "Code not found."},
        {"", true, ""},
    };
    for (const auto& c : items)
        EXPECT_EQ(look.itemLabel(c.code, c.markDiscontinued), c.text) << c.code;
    EXPECT_EQ(look.lineLabel("FRUIT"), "Fresh fruit");
    // DAIRY is in the table, but under company 2, so company 1 gets the not-found text, worded
    // differently from the items' one.
    EXPECT_EQ(look.lineLabel("DAIRY"), "Could not find this stock line.");
    // An empty code gives an empty text, not the not-found message, so a blank box shows no
    // complaint.
    EXPECT_EQ(look.lineLabel(""), "");
}

TEST(RecordNavigator, StepsThroughTheCompanysRowsInCodeOrder)
{
    TestDay day;
    shopTables(day);
    data::createCatalogueTable(day.dataDir, *data::schema::findTable("Clients.DBF"));
    for (const auto& [code, coy] : std::vector<std::pair<const char*, const char*>>{
             {"SMITH", "1"}, {"ADAMS", "1"}, {"OTHER", "2"}})
        day.insert("Clients.DBF", {{"CLICODE", code}, {"COYCODE", coy},
                                   {"CLIENTCOY", QStringLiteral("%1-%2").arg(QLatin1String(code), QLatin1String(coy))}});
    // Suppliers carry their company in COYNO, where the other tables here use COYCODE.
    day.insert("JXSupp.DBF", {{"SUPPCODE", "ZED"}, {"COYNO", 1}});
    day.insert("JXSupp.DBF", {{"SUPPCODE", "ACME"}, {"COYNO", 1}});
    day.insert("JXSupp.DBF", {{"SUPPCODE", "ELSE"}, {"COYNO", 2}});

    RecordNavigator items(day.dataDir, NavigatorTable::Items, 1);
    EXPECT_EQ(items.first(), "A1");
    // Stepping back from the first row stays on it and returns its code again, not an empty
    // result.
    EXPECT_EQ(items.prior(), "A1");
    EXPECT_EQ(items.next(), "C3");
    // D1 is inactive, yet the navigator still visits it.
    EXPECT_EQ(items.next(), "D1");
    EXPECT_EQ(items.next(), "D1");
    // The step refused at the end leaves no trace: a single prior() goes from D1 to C3.
    EXPECT_EQ(items.prior(), "C3");
    EXPECT_EQ(items.last(), "D1");

    RecordNavigator customers(day.dataDir, NavigatorTable::Customers, 1);
    EXPECT_EQ(customers.first(), "ADAMS");
    EXPECT_EQ(customers.next(), "SMITH");
    EXPECT_EQ(customers.next(), "SMITH");

    RecordNavigator suppliers(day.dataDir, NavigatorTable::Suppliers, 1);
    // last() is called on a fresh navigator, so it must work without first() before it.
    EXPECT_EQ(suppliers.last(), "ZED");
    EXPECT_EQ(suppliers.first(), "ACME");

    RecordNavigator lines(day.dataDir, NavigatorTable::StockLines, 2);
    EXPECT_EQ(lines.first(), "DAIRY");
    EXPECT_EQ(lines.next(), "DAIRY");

    // Company 3 has no stock lines; nullopt tells "no rows" apart from any code.
    RecordNavigator none(day.dataDir, NavigatorTable::StockLines, 3);
    EXPECT_EQ(none.first(), std::nullopt);
    EXPECT_EQ(none.last(), std::nullopt);
}

// The code box: the text follows the typed code; the navigator and the
// pickers fill the code.  Without a stock picker installed, the item,
// stock line and supplier pickers are the stock folder's forms; the
// customer list is the customers' picker.
TEST(CodeLookupBox, TextFollowsTheCodeAndPickersAndNavigatorsFillIt)
{
    TestDay day;
    shopTables(day);
    CodeLookupBox box(CodeLookupBox::Kind::ItemDiscontinued, day.dataDir, 1);
    // The characters arrive one at a time, so the text is looked up for "D" on the way and must
    // end on the match for "D1".
    QTest::keyClicks(box.edit(), "D1");
    EXPECT_EQ(box.label()->text(), "Dates. Discontinued item.");
    box.edit()->clear();
    EXPECT_EQ(box.label()->text(), "");
    QTest::mouseClick(box.navigatorButton("Last"), Qt::LeftButton);
    EXPECT_EQ(box.code(), "D1");
    // The step starts from D1, which Last put in the box, and the text must follow a code filled
    // by a button as it does a typed one.
    QTest::mouseClick(box.navigatorButton("Prior"), Qt::LeftButton);
    EXPECT_EQ(box.code(), "C3");
    EXPECT_EQ(box.label()->text(), "Cherries");

    // The stock folder's pickers, each left without a choice: the code stays.
    const auto leave = [](QDialog&) { return int(QDialog::Rejected); };
    // The answers are queued in the order of the clicks below: item, stock line, supplier. The
    // first names no form class, so the item picker's class is checked afterwards from the
    // recorded forms.
    day.dialogs.onModal(leave)
        .onModal(leave, "brindle::stock::forms::TStockLineForm")
        .onModal(leave, "brindle::stock::forms::TSupplierListForm");
    QTest::mouseClick(box.pickButton(), Qt::LeftButton);
    EXPECT_EQ(box.code(), "C3");
    CodeLookupBox line(CodeLookupBox::Kind::StockLine, day.dataDir, 1);
    QTest::mouseClick(line.pickButton(), Qt::LeftButton);
    CodeLookupBox supplier(CodeLookupBox::Kind::Supplier, day.dataDir, 1);
    QTest::mouseClick(supplier.pickButton(), Qt::LeftButton);
    EXPECT_EQ(day.dialogs.modalForms().size(), 3);
    EXPECT_TRUE(day.dialogs.modalForms().value(0).startsWith("brindle::stock::forms::TList"));
    EXPECT_TRUE(day.dialogs.texts().isEmpty());

    int asked = 0;
    customers::setCustomerPicker([&](int iCoyCode, QWidget*) -> std::optional<QString> {
        ++asked;
        EXPECT_EQ(iCoyCode, 1);
        return QStringLiteral("ADAMS");
    });
    CodeLookupBox customer(CodeLookupBox::Kind::Customer, day.dataDir, 1);
    QTest::mouseClick(customer.pickButton(), Qt::LeftButton);
    // The picker outlives the box and its lambda holds the local counter by reference, so it is
    // removed before the test ends; left installed, a later test could call it with the counter
    // gone.
    customers::setCustomerPicker(nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(customer.code(), "ADAMS");
}

} // namespace report_lookups_test
