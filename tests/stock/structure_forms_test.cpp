// The screens that give an item its structure: package and combo
// components, option buttons and detail pieces, driven through their
// buttons and boxes, and opened through the hub's four entry points.
#include "stock/forms/ComponentForms.h"
#include "stock/forms/LabelScreenOpeners.h"
#include "stock/forms/OptionItemsForm.h"
#include "stock/forms/StockItemsForm.h"
#include "stock/forms/StructureScreens.h"

#include "data/Table.h"
#include "shell/forms/MainMenu.h"
#include "stock/StockCodes.h"
#include "stock_fixture.h"

#include <QCheckBox>
#include <QFile>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace structure_forms_test {

StockItem storedItem(const StockShop& shop, const QString& key)
{
    return StockRecords(shop.dataDir()).item(key).value();
}

// A package screen adds a component by its bar code with proposals for the
// units, edits it and deletes it after asking; the package's prices follow.
TEST(PackageItemsForm, AddEditDeleteMoveThePackagePrices)
{
    StockShop shop;
    shop.item(1, "PART", "Part", "9400100", 2.50, 1.00, 5, 0, {{"MATCOST", 1.20}});
    TPackageItemsForm form(shop.dataDir(), 1, "HAMPER");
    EXPECT_FALSE(form.bHasComponents);
    EXPECT_TRUE(form.bAppending);                       // an empty list opens in add mode
    EXPECT_FALSE(form.SaveButton->isEnabled());
    EXPECT_FALSE(form.DeleteButton->isEnabled());
    EXPECT_EQ(form.ComponentBox->title(), "  Package component  ");

    form.CodeEdit->setText("9400100");                  // PART's bar code
    EXPECT_TRUE(form.SaveButton->isEnabled());
    EXPECT_EQ(form.DescEdit->text(), "Part");
    EXPECT_EQ(form.RetailEdit->text(), "2.50");
    EXPECT_EQ(form.TradeEdit->text(), "1.20");
    form.UnitsEdit->setText("3");
    EXPECT_EQ(form.RetailEdit->text(), "7.50");
    EXPECT_EQ(form.TradeEdit->text(), "3.60");
    form.SaveButtonClick();
    EXPECT_TRUE(form.bBrowsing);
    EXPECT_TRUE(form.bHasComponents);
    EXPECT_TRUE(form.bModified);
    ASSERT_EQ(form.Grid->rowCount(), 1);
    EXPECT_EQ(form.Grid->item(0, 0)->text(), "PART");   // stored under the item's code
    EXPECT_EQ(form.Grid->item(0, 2)->text(), "3.00");
    EXPECT_FALSE(form.SaveButton->isEnabled());
    // The first component adds to the prices the package already had.
    EXPECT_NEAR(storedItem(shop, "HAMPER-1").matPrice, 27.50, 1e-9);
    EXPECT_NEAR(storedItem(shop, "HAMPER-1").matCost, 3.60, 1e-9);

    form.EditButtonClick();
    EXPECT_TRUE(form.bEditing);
    EXPECT_FALSE(form.CodeEdit->isEnabled());
    EXPECT_FALSE(form.DeleteButton->isEnabled());       // no delete during an edit
    form.UnitsEdit->setText("2");
    EXPECT_EQ(form.RetailEdit->text(), "5.00");
    EXPECT_EQ(form.TradeEdit->text(), "2.40");
    form.SaveButtonClick();
    EXPECT_NEAR(storedItem(shop, "HAMPER-1").matPrice, 25.00, 1e-9);
    EXPECT_NEAR(storedItem(shop, "HAMPER-1").matCost, 2.40, 1e-9);

    shop.dialogs.answer(platform::Answer::No);
    form.DeleteButtonClick();
    EXPECT_EQ(form.Grid->rowCount(), 1);
    shop.dialogs.answer(platform::Answer::Yes);
    form.DeleteButtonClick();
    EXPECT_EQ(form.Grid->rowCount(), 0);
    EXPECT_FALSE(form.bHasComponents);
    const StockItem hamper = storedItem(shop, "HAMPER-1");
    EXPECT_NEAR(hamper.matPrice, 20.00, 1e-9);
    EXPECT_TRUE(hamper.subGroup.isEmpty());             // no longer a package

    shop.dialogs.clearRecord();
    form.EditButtonClick();
    EXPECT_EQ(shop.dialogs.texts(), QStringList{ComponentText::NoComponents});
    EXPECT_EQ(shop.dialogs.beeps(), 1);
}

// What the combo screen refuses in its code box and on "Save", with its
// beeps; nothing is written for a refusal.
TEST(ComboItemsForm, RefusalsAndTheComboMark)
{
    StockShop shop;
    TComboItemsForm form(shop.dataDir(), 1, "BANANA");
    EXPECT_EQ(form.AddButton->text(), "Add to combo");

    struct Case {
        const char* code;
        const char* comboPrice;
        QString message;
        int beeps;
    };
    const Case cases[] = {
        {"BANANA", "1.00", ComponentText::SelfCombo, 2},
        {"HAMPER", "1.00", ComponentText::AlreadyPackage, 2},
        {"APPLE", "", ComponentText::NoComboPrice, 2},
        {"APPLE", "0", ComponentText::ZeroComboPrice, 2},
        {"ABCDEFGHIJKLMNOPQRSTU", "1.00", ComponentText::CodeTooLong, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        shop.dialogs.clearRecord();
        form.AddButtonClick();
        form.CodeEdit->setText(c.code);
        form.TradeEdit->setText(c.comboPrice);
        if (form.SaveButton->isEnabled())
            form.SaveButtonClick();
        ASSERT_FALSE(shop.dialogs.texts().isEmpty());
        EXPECT_EQ(shop.dialogs.texts().last(), c.message);
        EXPECT_EQ(shop.dialogs.beeps(), c.beeps);
        EXPECT_FALSE(form.bModified);
        form.CancelButtonClick();
    }
    EXPECT_FALSE(form.CancelButton->isEnabled());       // the combo screen: no "Cancel " while browsing
    EXPECT_TRUE(form.list().rows().empty());

    form.AddButtonClick();
    form.CodeEdit->setText("APPLE");
    form.UnitsEdit->setText("2");
    EXPECT_EQ(form.RetailEdit->text(), "5.00");         // units propose nothing on a combo
    form.TradeEdit->setText("4.00");
    form.SaveButtonClick();
    EXPECT_TRUE(form.bModified);
    EXPECT_EQ(storedItem(shop, "APPLE-1").subGroup, "COMBO");
    ASSERT_EQ(form.list().rows().size(), 1u);
    EXPECT_NEAR(form.list().rows()[0].itemBuy, 4.00, 1e-9);
}

// The option screen: ids, the preview of the buttons, the print group check
// and the item's mark written on leaving, also by Escape.
TEST(OptionItemsForm, PreviewPrintGroupAndTheMarkOnLeaving)
{
    StockShop shop;
    {
        TOptionItemsForm form(shop.dataDir(), 1, "CHEESE", "");
        EXPECT_TRUE(form.bAppending);
        EXPECT_EQ(form.iID, 1);
        form.CodeEdit->setText("CHEESE");
        EXPECT_EQ(shop.dialogs.texts().value(0), OptionText::SelfOption);
        form.PrintGroupCheck->click();                   // the item has no stock line
        EXPECT_FALSE(form.PrintGroupCheck->isChecked());
        EXPECT_EQ(shop.dialogs.texts().value(1), OptionText::NoStockLine);
        EXPECT_EQ(shop.dialogs.beeps(), 1 + 2);
        form.reject();                                   // Escape leaves through "Exit"
        EXPECT_TRUE(storedItem(shop, "CHEESE-1").subGroup.isEmpty());
    }
    TOptionItemsForm form(shop.dataDir(), 1, "CHEESE", "DAIRY");
    form.CodeEdit->setText("APPLE");
    EXPECT_EQ(form.CaptionEdit->text(), "Apple box");
    EXPECT_EQ(form.PriceEdit->text(), "5.00");
    form.AddCaptionEdit->setText("(red)");
    form.PrintGroupCheck->click();
    EXPECT_TRUE(form.PrintGroupCheck->isChecked());
    form.SaveButtonClick();
    form.NewButtonClick();
    EXPECT_EQ(form.iID, 2);
    form.CodeEdit->setText("BANANA");
    form.SaveButtonClick();
    ASSERT_EQ(form.OptionsBtnArray.size(), 2u);
    EXPECT_EQ(form.OptionsBtnArray[0]->text(), "Apple box (red)");
    EXPECT_EQ(form.OptionsBtnArray[0]->geometry(), QRect(2, 3, 120, 50));
    EXPECT_EQ(form.OptionsBtnArray[1]->geometry(), QRect(124, 3, 120, 50));
    EXPECT_EQ(form.OptionsBtnArray[1]->property("tag").toInt(), 2);
    EXPECT_EQ(form.Grid->rowCount(), 2);
    EXPECT_EQ(StockRecords(shop.dataDir()).subRows(1, "CHEESE", SubRowKind::OptionButton).at(0).prnGrp, "DAIRY");

    form.ExitButtonClick();
    EXPECT_TRUE(form.bHasComponents);
    EXPECT_EQ(storedItem(shop, "CHEESE-1").subGroup, "PACKAGE");
}

TEST(OptionItemsForm, TwentyFiveOptionsShowTwentyFourInFourRows)
{
    StockShop shop;
    OptionList list(shop.dataDir(), 1, "CHEESE", "DAIRY");
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(list.save({"APPLE", QString("Option %1").arg(i + 1), "1.00", "", false}, std::nullopt).ok());
    TOptionItemsForm form(shop.dataDir(), 1, "CHEESE", "DAIRY");
    ASSERT_EQ(form.OptionsBtnArray.size(), 25u);
    EXPECT_EQ(form.OptionsBtnArray[23]->geometry(), QRect(612, 159, 120, 50));
    EXPECT_EQ(form.OptionsBtnArray[23]->property("tag").toInt(), 24);
    EXPECT_TRUE(form.OptionsBtnArray[23]->isVisibleTo(form.PreviewPanel));
    EXPECT_FALSE(form.OptionsBtnArray[24]->isVisibleTo(form.PreviewPanel));

    // Deleting every option and leaving takes the mark off.
    {
        OptionList(shop.dataDir(), 1, "CHEESE", "DAIRY").markOnExit();
        ASSERT_EQ(storedItem(shop, "CHEESE-1").subGroup, "PACKAGE");
    }
    for (int i = 0; i < 25; ++i) {
        shop.dialogs.answer(platform::Answer::Yes);
        form.DeleteButtonClick();
    }
    EXPECT_TRUE(form.OptionsBtnArray.empty());
    form.ExitButtonClick();
    EXPECT_FALSE(form.bHasComponents);
    EXPECT_TRUE(storedItem(shop, "CHEESE-1").subGroup.isEmpty());
}

// The details screen: the dialog's proposals, the total line, "Return" of a
// sold piece, deleting after asking, and the labels seam.
TEST(StockItemsForm, DetailsTotalsReturnDeleteAndLabels)
{
    StockShop shop;
    TStockItemsForm form(shop.dataDir(), 1, "APPLE", "Apple box");
    EXPECT_EQ(form.windowTitle(), "Operating on details of:  APPLE Apple box");
    EXPECT_EQ(form.TotalLabel->text(), "Total items: 0.00");
    EXPECT_FALSE(form.EditButton->isEnabled());

    bool proposalsChecked = false;
    for (const char* level : {"2", "3", "0.5"}) {
        shop.dialogs.onModal([&, level](QDialog& d) {
            auto& edit = static_cast<TEditItemsForm&>(d);
            if (!proposalsChecked) {
                EXPECT_EQ(edit.windowTitle(), DetailText::AddCaption + "Apple box");
                EXPECT_EQ(edit.DescEdit->text(), "Apple box");
                EXPECT_EQ(edit.RetailEdit->text(), "5.00");
                EXPECT_EQ(edit.BarCodeEdit->text(), "APPLE");
                EXPECT_EQ(edit.PurchasedDate->date(), QDate(2024, 3, 10));
                EXPECT_EQ(edit.StockLevelEdit->text(), "1");
                proposalsChecked = true;
            }
            edit.StockLevelEdit->setText(level);
            return int(QDialog::Accepted);
        });
        form.AddButtonClick();
    }
    EXPECT_TRUE(proposalsChecked);
    EXPECT_EQ(form.TotalLabel->text(), "Total items: 5.50");
    ASSERT_EQ(form.Grid->rowCount(), 3);
    EXPECT_EQ(form.iRecCount, 3);
    EXPECT_EQ(ItemDetails(shop.dataDir(), 1, "APPLE").rows().at(0).itemCode, "APPLE-1");

    // A cancelled dialog writes nothing.
    shop.dialogs.onModal([](QDialog& d) {
        static_cast<TEditItemsForm&>(d).StockLevelEdit->setText("99");
        return int(QDialog::Rejected);
    });
    form.AddButtonClick();
    EXPECT_EQ(form.Grid->rowCount(), 3);

    // A lane sells the first piece: "Return" is offered on it and puts it back.
    const SubRow first = ItemDetails(shop.dataDir(), 1, "APPLE").rows().at(0);
    updateRow(shop.dataDir(), kSubRowTable, first.recNo, [](data::Table& t) { t.field("SOLD").setInteger(1); });
    TStockItemsForm again(shop.dataDir(), 1, "APPLE", "Apple box");
    again.Grid->selectRow(0);
    EXPECT_TRUE(again.ReturnButton->isEnabled());
    again.Grid->selectRow(1);
    EXPECT_FALSE(again.ReturnButton->isEnabled());
    again.Grid->selectRow(0);
    again.ReturnButtonClick();
    EXPECT_EQ(ItemDetails(shop.dataDir(), 1, "APPLE").rows().at(0).sold, 0);
    EXPECT_FALSE(again.ReturnButton->isEnabled());

    // No label opener: the button answers as a screen not built yet.
    shop.dialogs.clearRecord();
    again.LabelsButtonClick();
    EXPECT_EQ(shop.dialogs.texts(),
              QStringList{shell::TWZMainForm::notBuiltMessage("Print labels - no bar codes")});
    forms::LabelScreenCall seen;
    forms::setLabelScreenOpener([&](forms::LabelScreen s, const forms::LabelScreenCall& call) {
        EXPECT_EQ(s, forms::LabelScreen::ItemDetailLabels);
        seen = call;
    });
    again.LabelsButtonClick();
    forms::setLabelScreenOpener({});
    EXPECT_EQ(seen.sMatCode, "APPLE");
    EXPECT_EQ(seen.iCoyCode, 1);

    // Every delete asks; the last one clears HASITEMS and hands back 0.
    StockRecords(shop.dataDir()).updateItem("APPLE-1", [](data::Table& t) { t.field("HASITEMS").setInteger(1); });
    shop.dialogs.answer(platform::Answer::No);
    again.DeleteButtonClick();
    EXPECT_EQ(again.Grid->rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        shop.dialogs.answer(platform::Answer::Yes);
        again.DeleteButtonClick();
    }
    EXPECT_EQ(again.TotalLabel->text(), "Total items: 0.00");
    EXPECT_EQ(storedItem(shop, "APPLE-1").hasItems, 0);
    again.ExitButtonClick();
    EXPECT_EQ(again.dNoOfItems, 0.0);
}

// The hub's entry points show the real screens and hand back what they
// read.
TEST(StructureScreens, EntryPointsHandBackWhatTheScreensRead)
{
    StockShop shop;
    shop.dialogs.onModal([](QDialog& d) {
        auto& form = static_cast<TComponentItemsForm&>(d);
        EXPECT_EQ(form.windowTitle(), "Package items for:  Gift hamper");
        form.CodeEdit->setText("CHEESE");
        form.SaveButtonClick();
        form.ExitButton->click();
        return int(QDialog::Accepted);
    });
    const forms::ComponentScreenResult package = forms::showPackageItemsForm(1, "HAMPER", "Gift hamper", nullptr);
    EXPECT_TRUE(package.bHasComponents);
    EXPECT_TRUE(package.bModified);
    EXPECT_NEAR(storedItem(shop, "HAMPER-1").matPrice, 28.00, 1e-9);

    shop.dialogs.onModal([](QDialog& d) {
        d.accept();   // opened and left without a change
        return int(QDialog::Accepted);
    });
    const forms::ComponentScreenResult combo = forms::showComboItemsForm(1, "BANANA", "Banana bunch", nullptr);
    EXPECT_FALSE(combo.bHasComponents);
    EXPECT_FALSE(combo.bModified);

    shop.dialogs.onModal([](QDialog& d) {
        auto& form = static_cast<TStockItemsForm&>(d);
        form.ExitButtonClick();
        return int(QDialog::Accepted);
    });
    ItemDetails(shop.dataDir(), 1, "CHEESE").save({"Wedge", "1.00", "0.50", "W1", QDate(2024, 3, 1), "4"},
                                                   std::nullopt);
    EXPECT_EQ(forms::showStockItemsForm(1, "CHEESE", "Cheddar", nullptr), 4.0);
}

// A sub-row table that cannot be read: the entry point shows the error and
// hands back that nothing changed.
TEST(StructureScreens, AnUnreadableTableIsShownAndNothingChanges)
{
    StockShop shop;
    QFile damaged(platform::Paths::findFile(shop.dataDir(), "StkItems.dbf"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("not a table");
    damaged.close();
    const forms::ComponentScreenResult r = forms::showPackageItemsForm(1, "HAMPER", "Gift hamper", nullptr);
    EXPECT_FALSE(r.bHasComponents);
    EXPECT_FALSE(r.bModified);
    EXPECT_EQ(forms::showStockItemsForm(1, "APPLE", "Apple box", nullptr), 0.0);
    ASSERT_EQ(shop.dialogs.messages().size(), 2u);
    EXPECT_EQ(shop.dialogs.messages()[0].message.kind, platform::MessageKind::Error);
    EXPECT_TRUE(shop.dialogs.modalForms().isEmpty());
}

// Editing an option through the screen keeps the part of its price below
// the shown cents.
TEST(OptionItemsForm, EditKeepsThePartBelowTheCents)
{
    StockShop shop;
    OptionList list(shop.dataDir(), 1, "CHEESE", "DAIRY");
    ASSERT_TRUE(list.save({"APPLE", "Apple", "1.004", "", false}, std::nullopt).ok());
    TOptionItemsForm form(shop.dataDir(), 1, "CHEESE", "DAIRY");
    EXPECT_EQ(form.PriceEdit->text(), "1.00");
    form.EditButtonClick();
    EXPECT_TRUE(form.SaveButton->isEnabled());
    form.PriceEdit->setText("2.00");
    form.SaveButtonClick();
    EXPECT_TRUE(form.bBrowsing);
    EXPECT_NEAR(list.rows().at(0).itemPrice, 2.004, 1e-9);
    EXPECT_EQ(list.rows().at(0).sold, 1);                // the id is kept
}

} // namespace structure_forms_test
