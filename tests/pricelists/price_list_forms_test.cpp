/*
 * Drives the screens for loading, updating and exporting price lists as a user would, and checks
 * both the messages and what ends up in the tables or the file. A ScriptedDialogs object answers
 * modal dialogs, so a step is handed to onModal before the call or click that opens its dialog. A
 * form's step runs while that form is open and may queue a further step for the file picker. After
 * the run calls the tests read the recorded texts and the stored prices.
 */
#include "pricelists/InventoryExport.h"
#include "pricelists/InventoryFile.h"
#include "pricelists/ListScreens.h"
#include "pricelists/forms/PriceListForms.h"

#include "pricelists_fixture.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace price_list_forms_test {

using namespace brindle::pricelists;
using namespace brindle::pricelists::forms;
using brindle::testing::PriceShop;
using brindle::testing::ScriptedDialogs;

// A picker step that confirms the path typed into its edit.
ScriptedDialogs::ModalStep pickFile(const QString& path)
{
    // The path is captured by value because the step runs after pickFile has returned. The cast to
    // a reference throws std::bad_cast if another kind of dialog comes up, so a wrong screen can't
    // pass as the picker.
    return [path](QDialog& d) {
        auto& picker = dynamic_cast<TLoadSupplierListFile&>(d);
        picker.PathEdit->setText(path);
        QTest::mouseClick(picker.ConfirmButton, Qt::LeftButton);
        return int(QDialog::Accepted);
    };
}

TEST(PriceListForms, TheLoadingScreenLoadsTheChosenFileAndSaysHowMany)
{
    PriceShop shop;
    // The list has the code in lower case, and the last check finds it as A1 with the price 1.5
    // from the eighth field.
    const QString path = shop.writeFile("YWInventory.csv", inventoryHeaderBytes(InventoryLayout::LinesGroups)
                                                               + "a1,,\"Apple\",FRUIT,,S,EA,1.5,1,1,4,0\r\n");
    ScriptedDialogs dialogs;
    dialogs.onModal(
        [&](QDialog& d) {
            auto& form = dynamic_cast<TLoadpricesForm&>(d);
            EXPECT_EQ(form.windowTitle(), "Import stock lists for:  Corner Shop");
            EXPECT_FALSE(form.LoadButton->isEnabled());
            dialogs.onModal(pickFile(path), "brindle::pricelists::forms::TLoadSupplierListFile");
            QTest::mouseClick(form.GetListButton, Qt::LeftButton);
            EXPECT_EQ(form.SourceCombo->currentIndex(), 0);   // back at the first entry after the picker
            // Emitting activated by hand gives the form's slot the entry number 10 but doesn't
            // itself move the combo, so currentIndex is no guide to the chosen source here.
            emit form.SourceCombo->activated(10);               // "Brindle Inventory"
            EXPECT_FALSE(form.AddGSTBox->isEnabled());
            EXPECT_TRUE(form.LinesGroupsBox->isChecked());
            EXPECT_TRUE(form.LoadButton->isEnabled());
            QTest::mouseClick(form.LoadButton, Qt::LeftButton);
            EXPECT_FALSE(form.LoadButton->isEnabled());
            EXPECT_TRUE(form.ExitButton->isEnabled());
            return int(QDialog::Accepted);
        },
        "brindle::pricelists::forms::TLoadpricesForm");
    runLoadPrices(shop.folder(), 1, true, nullptr);
    const QStringList texts = dialogs.texts();
    ASSERT_EQ(texts.size(), 1) << texts.join("|").toStdString();
    EXPECT_TRUE(texts[0].startsWith("Stock list load completed. 1 successfully loaded.")) << texts[0].toStdString();
    EXPECT_DOUBLE_EQ(shop.item(1, "A1", {"MATPRICE"})["MATPRICE"].toDouble(), 1.5);
}

TEST(PriceListForms, ThePickerRefusesAnEmptyPath)
{
    ScriptedDialogs dialogs;
    TLoadSupplierListFile picker;
    // The picker isn't opened modally here; the click goes straight to its button, and the refusal
    // shows both in the recorded text and in bFileSel staying false.
    QTest::mouseClick(picker.ConfirmButton, Qt::LeftButton);
    EXPECT_FALSE(picker.bFileSel);
    EXPECT_EQ(dialogs.texts(), QStringList({"No file selected."}));
}

TEST(PriceListForms, TheUpdateScreenRepricesAndTheExportScreenWritesTheFile)
{
    PriceShop shop;
    shop.addItem(1, "A1", {{"MATPRICE", 1.0}, {"MATDESC", "Apple"}, {"STKLINE", "FRUIT"}});
    // The standard layout has no line and group columns, so the new price 2.25 is the sixth field
    // here.
    const QString list = shop.writeFile("u.csv", inventoryHeaderBytes(InventoryLayout::Standard)
                                                     + "A1,,\"Apple\",S,EA,2.25,1,1,4,0\r\n");
    ScriptedDialogs dialogs;
    dialogs.onModal(
        [&](QDialog& d) {
            auto& form = dynamic_cast<TMaterialsPriceUpdateForm&>(d);
            dialogs.onModal(pickFile(list));
            QTest::mouseClick(form.GetListButton, Qt::LeftButton);
            emit form.SourceCombo->activated(9);   // "Varnok Inventory"
            EXPECT_TRUE(form.StockLevelsBox->isVisibleTo(&form));
            QTest::mouseClick(form.UpdateButton, Qt::LeftButton);
            return int(QDialog::Accepted);
        },
        "brindle::pricelists::forms::TMaterialsPriceUpdateForm");
    runPriceUpdate(shop.folder(), 1, true, nullptr);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("Price list update completed.")) << dialogs.texts()[0].toStdString();
    EXPECT_DOUBLE_EQ(shop.item(1, "A1", {"MATPRICE"})["MATPRICE"].toDouble(), 2.25);

    // Drops the update's message, so the list compared after the export holds the export's message
    // alone.
    dialogs.clearRecord();
    const QString folder = shop.data.root();
    dialogs.onModal([&](QDialog& d) {
        auto& form = dynamic_cast<TInventoryForm&>(d);
        EXPECT_FALSE(form.ExportButton->isEnabled());
        EXPECT_TRUE(form.SelectedLineBox->isVisibleTo(&form));   // the company has a stock line
        form.setDestinationFolder(folder);
        EXPECT_EQ(form.DestinationLabel->text(), "Exporting inventory to :  " + inventoryPath(folder));
        form.LinesGroupsBox->setChecked(true);
        // Ticking the website box takes the tick off lines and groups, so the export writes the
        // website layout that the last check expects.
        form.WebsiteBox->setChecked(true);
        EXPECT_FALSE(form.LinesGroupsBox->isChecked());
        QTest::mouseClick(form.ExportButton, Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    runInventoryExport(shop.folder(), 1, nullptr);
    EXPECT_EQ(dialogs.texts(), QStringList({"Inventory export completed."}));
    QFile f(inventoryPath(folder));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), inventoryHeaderBytes(InventoryLayout::Website) + "A1,\"Apple\",,2.25,0\r\n");   // In Stock not taken without "Include stock levels"
}

} // namespace price_list_forms_test
