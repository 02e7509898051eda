// The forms walk of the sale screen's line and tender dialogs: the counter
// opened from the main menu as a cashier opens it, lines put on the docket
// by typing item codes into the code field and Enter, and the dialogs
// reached through the counter's own keys: pieces of an item, a package's
// list and its options, a line's discount and text, the stock lists, the
// docket discount, a pay-out, a refund, and the cash, EFTPOS and
// payment-method tenders.
#include "forms_walk.h"

#include "data/Table.h"
#include "pos/SaleEntry.h"
#include "pos/forms/SaleScreen.h"

#include <QTest>
#include <gtest/gtest.h>

#include <array>

namespace walk_docket {

using namespace forms_walk_test;
using brindle::testing::Row;

const QString kSaleScreen = QStringLiteral("brindle::pos::TJXPOSaleQSForm");

void addItem(Lane& lane, const QString& code, double price, const Row& more = {})
{
    Row row = {{"COYCODE", 1},    {"MATACTIVE", 1},    {"MATCODE", code}, {"MATCODECOY", code + "-1"},
               {"MATDESC", code}, {"MATPRICE", price}, {"NOITEMS", 20.0}};
    row.insert(row.end(), more.begin(), more.end());
    lane.data.insert("Materials.DBF", row);
}

// A row of StkItems.dbf under the parent item.
void subRow(Lane& lane, const QString& parent, const QString& code, const Row& markers)
{
    Row row = {{"COYCODE", 1}, {"STKCODE", parent}, {"ITEMCODE", code}, {"ITEMDESC", code}, {"ITEMSTKD", 1.0}};
    row.insert(row.end(), markers.begin(), markers.end());
    lane.data.insert("StkItems.dbf", row);
}

// Writes columns of the first row of a table (the shop's settings row, its
// stock line) in one locked step.
void changeFirstRow(Lane& lane, const QString& table, const Row& values)
{
    data::Table t;
    t.open(lane.data.path(), table, data::OpenMode::Shared);
    t.first();
    t.editRow([&values](data::Table& row) {
        for (const auto& [column, value] : values)
            row.field(column).setValue(value);
    });
}

size_t lineCount(pos::TJXPOSaleQSForm& sale)
{
    return sale.session().lines().size();
}

// Types a code into the code field and ends it with Enter, as a cashier or
// a scanner does; then "Accept item F4" (the lane enters by hand).
void sell(pos::TJXPOSaleQSForm& sale, const QString& code)
{
    sale.MatCodeEdit->setFocus();
    sale.MatCodeEdit->selectAll();
    QTest::keyClicks(sale.MatCodeEdit, code);
    QTest::keyClick(sale.MatCodeEdit, Qt::Key_Return);
    sale.SaveBtn->click();
}

// Opens the sale screen from the main menu's "Cash register", with the
// cashier the main walk logs on, runs the steps in it, and leaves it with
// "Exit POS".
void atTheCounter(Area& a, const std::function<void(pos::TJXPOSaleQSForm&)>& steps)
{
    bool opened = false;
    a.walk.answers[kSaleScreen] = [&steps, &opened](QDialog& d) {
        opened = true;
        auto& sale = static_cast<pos::TJXPOSaleQSForm&>(d);
        EXPECT_TRUE(sale.session().panelsEnabled()) << "the cashier is not logged on";
        steps(sale);
        if (sale.isVisible())
            sale.Button5->click();
        return d.result();
    };
    a.menu.form.menuButton(shell::MenuButton::CashRegister)->click();
    a.walk.answers.erase(kSaleScreen);
    a.walk.lookAtOtherWindows();
    EXPECT_TRUE(opened) << "the sale screen did not open";
}

const bool registered = registerAreaWalk("docket", [](Area& a) {
    Lane& lane = a.lane;
    // A shirt sold by its pieces; a package of a loaf and jam; a meal whose
    // options are jam and a drink, whose options are a juice, whose option
    // is a lemon (the three levels of options).
    addItem(lane, "WSHIRT", 30.0, {{"HASITEMS", 1}});
    subRow(lane, "WSHIRT", "WSHIRT-S", {{"EDITION", "CLSH"}, {"BARCODE", "WSHIRT-S-1"}, {"ITEMPRICE", 30.0}});
    addItem(lane, "WLOAF", 2.5);
    addItem(lane, "WJAM", 4.0);
    addItem(lane, "WPACK", 6.0, {{"SUBGROUP", "PACKAGE"}});
    for (const char* part : {"WLOAF", "WJAM"})
        subRow(lane, "WPACK", part, {{"ITEMCOY", "PACKAGE"}, {"EDITION", "PACK"}});
    for (const char* package : {"WMEAL", "WDRINK", "WJUICE"})
        addItem(lane, package, 1.0, {{"SUBGROUP", "PACKAGE"}});
    addItem(lane, "WLEMON", 0.8);
    const std::array<std::array<const char*, 2>, 4> options = {
        {{"WMEAL", "WDRINK"}, {"WMEAL", "WJAM"}, {"WDRINK", "WJUICE"}, {"WJUICE", "WLEMON"}}};
    int id = 0;
    for (const auto& [parent, option] : options)
        subRow(lane, parent, option, {{"ITEMCOY", "PACKAGE"}, {"SOLD", ++id}});

    // A clothing shop with the docket discount key: pieces, the package
    // list, a line's discount and text, the stock list with stock lines,
    // the docket discount and the cash tender; then a pay-out and a refund
    // through the other tenders.
    changeFirstRow(lane, "WZGlobal.dbf", {{"CLOTHING", 1}, {"VOUCHDISC", 1}});
    atTheCounter(a, [](pos::TJXPOSaleQSForm& sale) {
        sell(sale, "WSHIRT");
        EXPECT_EQ(lineCount(sale), 1u);
        sell(sale, "WPACK");
        EXPECT_EQ(lineCount(sale), 4u) << "the package and its two parts";
        sell(sale, "WLOAF");
        EXPECT_EQ(lineCount(sale), 5u);
        sale.AdvSmoothButton10->click();   // "Item disc" on the last line
        // The line the discount dialog left in the entry panel is cleared.
        if (sale.session().entry().bEditing)
            sale.CancelBtn->click();
        sale.AdvSmoothButton11->click();   // "Item text"
        sale.SmthBtn3->click();            // "Stock list  F12": a row chosen
        sale.SaveBtn->click();
        sale.AdvSmoothButton6->click();    // "Docket discount"
        sale.AdvSmoothButton3->click();    // "Cash"
        EXPECT_EQ(lineCount(sale), 0u) << "the cash tender did not complete the docket";

        sale.SmthBtn5->click();            // "Pay out"
        sale.CashEdit->setFocus();
        QTest::keyClicks(sale.CashEdit, QStringLiteral("5"));
        sale.SaveBtn->click();
        EXPECT_EQ(lineCount(sale), 1u) << "no pay-out line";
        sale.BitBtn2->click();             // "Other tenders": the pay-out stored
        EXPECT_EQ(lineCount(sale), 0u);

        sale.BitBtn7->click();             // "Refund / Credit F9"
        sell(sale, "WLOAF");
        EXPECT_EQ(sale.TotalEdit->text(), QStringLiteral("-2.50"));
        sale.BitBtn2->click();             // "Other tenders"
    });

    // Packages sold with options.
    changeFirstRow(lane, "WZGlobal.dbf", {{"CLOTHING", 0}, {"VOUCHDISC", 0}, {"HASOPTIONS", 1}});
    atTheCounter(a, [](pos::TJXPOSaleQSForm& sale) {
        sell(sale, "WMEAL");
        EXPECT_EQ(lineCount(sale), 4u) << "the meal, its drink, the drink's juice and the juice's lemon";
        sale.AdvSmoothButton7->click();    // "Void docket"
    });
    changeFirstRow(lane, "WZGlobal.dbf", {{"HASOPTIONS", 0}});

    // Integrated EFTPOS, which the main menu connects again after a change
    // of the settings, as after the set-up menu; then the lane without it
    // again.
    const auto integratedEftpos = [&a, &lane](bool on) {
        changeFirstRow(lane, "WZGlobal.dbf",
                       {{"EFTPOSON", on ? 1 : 0},
                        {"EFTPROV", on ? "Payment Express" : ""},
                        {"OCXLOC", on ? "dps.xml" : ""}});
        a.menu.form.CheckNewConnection();
        EXPECT_EQ(a.menu.form.bEftposOn, on);
    };
    integratedEftpos(true);
    atTheCounter(a, [](pos::TJXPOSaleQSForm& sale) {
        sell(sale, "WJAM");
        sale.AdvSmoothButton2->click();   // "EFTPOS"
        if (lineCount(sale) > 0)
            sale.AdvSmoothButton7->click();   // "Void docket"
    });
    integratedEftpos(false);

    // A shop that keeps no stock lines: the plain stock list.
    changeFirstRow(lane, "StkLine.dbf", {{"COYCODE", 2}});
    atTheCounter(a, [](pos::TJXPOSaleQSForm& sale) { sale.SmthBtn3->click(); });
    changeFirstRow(lane, "StkLine.dbf", {{"COYCODE", 1}});
});

} // namespace walk_docket
