// The touch-button set-up screens over a small shop: linking stock lines,
// making, finding and clearing item buttons.
#include "counter_fixture.h"
#include "fakes/CounterFakes.h"
#include "pos/TouchButtonTables.h"
#include "pos/forms/ButtonSetupForms.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace button_setup_forms_test {

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

struct SetupShop : PosDataFolder {
    SetupShop()
    {
        for (const char* name : {"HospBtn.dbf", "HospBtnLnk.dbf"})
            data::createCatalogueTable(dataDir, *data::schema::findTable(name), false);
        insert("StkLine.dbf", {{"COYCODE", 1}, {"CNTRLCODE", "FOOD"}, {"STKDESC", "Food"}, {"fdesc", "Kai"}});
        insert("StkLine.dbf", {{"COYCODE", 1}, {"CNTRLCODE", "DRINKS"}, {"STKDESC", "Drinks"}});
        insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "PIE"}, {"MATDESC", "Mince pie"}, {"STKLINE", "FOOD"},
                                 {"MATACTIVE", 1}});
        insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "HAM"}, {"MATDESC", "Ham roll"}, {"STKLINE", "FOOD"},
                                 {"MATACTIVE", 1}});
        insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "CHAMP"}, {"MATDESC", "Champagne"},
                                 {"STKLINE", "FOOD"}, {"MATACTIVE", 0}});
        insert("WZGlobal.dbf", {{"COYCODE", 1}, {"IMAGEOPTN", 0}, {"DISCBTNS", 1}});
    }
    template <typename W = QWidget>
    static W* child(QWidget& form, const char* name)
    {
        auto* w = form.findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

int rowOf(QTableWidget* grid, const QString& code)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->text() == code)
            return r;
    return -1;
}

} // namespace

TEST(ButtonSetupForms, LinkingAndRemovingAStockLine)
{
    SetupShop shop;
    FakeStockScreens stock;
    ScriptedDialogs dialogs;
    dialogs.onModal([&](QDialog& form) -> int {
        auto* lines = SetupShop::child<QTableWidget>(form, "DBGrid1");
        auto* create = SetupShop::child<QPushButton>(form, "SmthBtn20");
        EXPECT_TRUE(SetupShop::child<QCheckBox>(form, "CheckBox1")->isHidden()) << "IMAGEOPTN 0";
        lines->setCurrentCell(rowOf(lines, "FOOD"), 0);
        EXPECT_TRUE(create->isEnabled());
        create->click();
        EXPECT_FALSE(create->isEnabled()) << "the line has its button";
        lines->setCurrentCell(rowOf(lines, "DRINKS"), 0);
        EXPECT_TRUE(create->isEnabled());
        create->click();
        auto* links = SetupShop::child<QTableWidget>(form, "DBGrid2");
        EXPECT_EQ(links->rowCount(), 2);
        EXPECT_EQ(form.findChildren<forms::SetupButton*>().size(), 2);

        links->setCurrentCell(0, 0);
        SetupShop::child<QPushButton>(form, "SmthBtn19")->click();
        EXPECT_EQ(links->rowCount(), 1);
        SetupShop::child<QPushButton>(form, "SpeedButton2")->click();
        return int(QDialog::Rejected);
    }, "brindle::pos::forms::THospPackageDefForm");
    forms::THospPackageDefForm form(shop.dataDir, stock);
    form.iCoyCode = 1;
    form.bFrmCashReg = true;
    platform::dialogs().runModal(form);

    const auto rows = TouchButtonTables(shop.dataDir, 1).stockLineButtons();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].stkLine, "DRINKS");
    EXPECT_EQ(rows[0].btnId, 1);
    ASSERT_EQ(stock.hubs.size(), 1u);
    EXPECT_FALSE(stock.hubs[0].bfrmCash);
    EXPECT_TRUE(stock.hubs[0].bFrmCashReg);
}

TEST(ButtonSetupForms, ItemButtonsAreMadeFoundAndCleared)
{
    SetupShop shop;
    shop.insert(kItemButtonTable, {{"COYCODE", 1}, {"STKLINE", "FOOD"}, {"BTNID", 0}, {"MATCODE", "GONE"}});
    FakeStockScreens stock;
    ScriptedDialogs dialogs;
    dialogs.onModal([&](QDialog& form) -> int {
        EXPECT_EQ(form.windowTitle(), "Setting up buttons for stock line: FOOD-Food");
        EXPECT_EQ(SetupShop::child<QLabel>(form, "Label6")->text(),
                  "Item has been discontinued and will not display on POS");
        EXPECT_TRUE(form.findChildren<forms::SetupButton*>().isEmpty()) << "the button of an item gone from the line";
        auto* items = SetupShop::child<QTableWidget>(form, "DBGrid1");
        if (items->rowCount() != 3) {
            ADD_FAILURE() << "item rows " << items->rowCount();
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(items->item(0, 0)->text(), "CHAMP") << "by stock code";

        auto* search = SetupShop::child<QLineEdit>(form, "edSearch");
        search->setText("ham");
        EXPECT_EQ(SetupShop::child<QLabel>(form, "SearchResult")->text(), "Champagne") << "any part, any case";
        search->setText("roll");
        EXPECT_EQ(items->currentRow(), rowOf(items, "HAM"));
        search->setText("soup");
        EXPECT_EQ(SetupShop::child<QLabel>(form, "SearchResult")->text(), "No items like that description.");

        auto* accept = SetupShop::child<QPushButton>(form, "BitBtn1");
        items->setCurrentCell(rowOf(items, "HAM"), 0);
        EXPECT_TRUE(accept->isEnabled());
        accept->click();
        EXPECT_FALSE(accept->isEnabled()) << "the item has its button";
        items->setCurrentCell(rowOf(items, "PIE"), 0);
        accept->click();
        EXPECT_EQ(form.findChildren<forms::SetupButton*>().size(), 2);

        SetupShop::child<QPushButton>(form, "AdvSmoothButton2")->click();
        EXPECT_TRUE(form.findChildren<forms::SetupButton*>().isEmpty());
        return int(QDialog::Rejected);
    }, "brindle::pos::forms::THospDefineItemBtns");
    forms::THospDefineItemBtns form(shop.dataDir, stock);
    form.iCoyCode = 1;
    form.sStkLine = "FOOD";
    platform::dialogs().runModal(form);
    EXPECT_TRUE(TouchButtonTables(shop.dataDir, 1).itemButtons("FOOD").empty());
}

} // namespace button_setup_forms_test
