// The item editor's form as the stock hub opens it: "Add F2", "Edit F3" and
// the double click, the number boxes' keys and the extras prompt dialog.
#include "stock/forms/ItemEditorForm.h"

#include "data/Table.h"
#include "stock/HubCommands.h"
#include "stock/StockContext.h"
#include "stock/StockHub.h"
#include "stock/forms/StockHubForm.h"
#include "stock_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::stock::forms;
using namespace brindle::testing;

namespace item_editor_form_test {

// These full class names are what onModal is given to tie a step to one form, so a step written
// for the editor is not run on the hub that opened it.
const QString kHubForm = QStringLiteral("brindle::stock::forms::TMaterialsForm");
const QString kEditorForm = QStringLiteral("brindle::stock::forms::TStockMainForm");
const QString kExtrasForm = QStringLiteral("brindle::stock::forms::TExtrasForm");

// Opens the hub at access level 1 and runs step on it.
void withHub(StockShop& shop, const std::function<void(TMaterialsForm&)>& step)
{
    // The step has to be registered before runStockHub, because the hub runs modally and the call
    // below returns only once the hub has closed. The cast inside relies on kHubForm being the
    // class asked for.
    shop.dialogs.onModal(
        [&](QDialog& d) {
            step(static_cast<TMaterialsForm&>(d));
            return int(QDialog::Rejected);
        },
        kHubForm);
    StockHubRequest r = shop.request();
    r.iAccessLevel = 1;
    runStockHub(shop.dataDir(), r, nullptr);
}

// Gives null for a box that is not a line edit, so tick boxes such as ExtrasPrompt are cast from
// Boxes by the tests themselves.
QLineEdit* box(TStockMainForm& f, ItemBox b)
{
    return qobject_cast<QLineEdit*>(f.Boxes[size_t(b)]);
}

// Follows one new item from the typed keys to the stored row. The hub's row count is read before
// and after the click, which returns only when the modal editor has closed.
TEST(ItemEditorForm, AddF2AddsAnItemAndTheGridShowsIt)
{
    StockShop shop;
    withHub(shop, [&](TMaterialsForm& hub) {
        const int before = hub.model->rowCount();
        shop.dialogs.onModal(
            [&](QDialog& d) {
                auto& f = static_cast<TStockMainForm&>(d);
                EXPECT_EQ(f.windowTitle(), "Adding stock item.");
                EXPECT_FALSE(f.CancelButton->isVisibleTo(&f));
                // Blanks and small letters go in on purpose: the code is tidied to PEAR1, and the
                // row is then found under the key PEAR1-1.
                QTest::keyClicks(box(f, ItemBox::Code), " pear1 ");
                QTest::keyClicks(box(f, ItemBox::Description), "Pears");
                // keyClicks adds to what the box already holds, so the starting text has to go
                // first. The keys then arrive one at a time: 2.5 is taken, the x brings up the
                // message checked at the end, and 2.5 is what gets saved.
                box(f, ItemBox::Retail)->clear();
                QTest::keyClicks(box(f, ItemBox::Retail), "2.5x");   // the x is refused
                f.SaveCloseButton->click();
                return int(QDialog::Rejected);
            },
            kEditorForm);
        hub.findChild<QPushButton*>(QStringLiteral("Add F2"))->click();
        EXPECT_EQ(hub.model->rowCount(), before + 1);
    });
    EXPECT_EQ(shop.dialogs.texts(), QStringList{"Not a valid part of a number."});
    EXPECT_EQ(shop.itemValue("PEAR1-1", "MATDESC"), "Pears");
    EXPECT_EQ(shop.itemValue("PEAR1-1", "MATPRICE"), 2.5);
}

// Regression: the totals under the grid read as current after items with
// stock were added; they are taken at activation and by "Refresh totals"
// only, so a save marks them out of date until then.
TEST(ItemEditorForm, ASaveMarksTheHubsTotalsOutOfDateUntilRefreshed)
{
    StockShop shop;
    withHub(shop, [&](TMaterialsForm& hub) {
        EXPECT_EQ(hub.TotalItemsLabel->text(), "Total items:  23.00");
        // The first opening closes without a save and must leave the totals as they were. The step
        // is registered anew before the second opening, which does save.
        shop.dialogs.onModal([&](QDialog&) { return int(QDialog::Rejected); }, kEditorForm);
        hub.findChild<QPushButton*>(QStringLiteral("Add F2"))->click();
        EXPECT_EQ(hub.TotalItemsLabel->text(), "Total items:  23.00") << "nothing saved";
        shop.dialogs.onModal(
            [&](QDialog& d) {
                auto& f = static_cast<TStockMainForm&>(d);
                QTest::keyClicks(box(f, ItemBox::Code), "pear1");
                QTest::keyClicks(box(f, ItemBox::Description), "Pears");
                box(f, ItemBox::InStock)->clear();
                // The new item brings 4 in stock, so the refreshed total has to go from 23.00 to
                // 27.00.
                QTest::keyClicks(box(f, ItemBox::InStock), "4");
                f.SaveCloseButton->click();
                return int(QDialog::Rejected);
            },
            kEditorForm);
        hub.findChild<QPushButton*>(QStringLiteral("Add F2"))->click();
        // A save marks all three labels by adding to their text, so only the ending is compared
        // here and the old figures stay readable in front of it.
        for (QLabel* l : {hub.TotalItemsLabel, hub.TotalValueLabel, hub.TotalRetailLabel})
            EXPECT_TRUE(l->text().endsWith("  (out of date: Refresh totals)")) << l->text().toStdString();
        hub.RefreshTotalsButton->click();
        EXPECT_EQ(hub.TotalItemsLabel->text(), "Total items:  27.00");
    });
}

// The bar code, unit and alternate code boxes take what their columns hold
// (25, 10 and 30 characters) and no more: what is typed beyond is not
// taken, so what the box shows is what the item keeps.
TEST(ItemEditorForm, TextBoxesTakeNoMoreThanTheirColumnsHold)
{
    StockShop shop;
    const QString barCode = QString(25, QLatin1Char('9'));
    withHub(shop, [&](TMaterialsForm& hub) {
        shop.dialogs.onModal(
            [&](QDialog& d) {
                auto& f = static_cast<TStockMainForm&>(d);
                QTest::keyClicks(box(f, ItemBox::Code), "plum1");
                QTest::keyClicks(box(f, ItemBox::Description), "Plums");
                // 28 characters are typed and the last three are dropped. The unit loses BAG in
                // the same way after its tenth character, the dash, and the alternate code stops
                // at 30 of 35.
                QTest::keyClicks(box(f, ItemBox::BarCode), barCode + "123");
                QTest::keyClicks(box(f, ItemBox::Unit), "KILOGRAMS-BAG");
                QTest::keyClicks(box(f, ItemBox::AltSearch), QString(35, QLatin1Char('a')));
                EXPECT_EQ(box(f, ItemBox::BarCode)->text(), barCode);
                EXPECT_EQ(box(f, ItemBox::Unit)->text(), "KILOGRAMS-");
                EXPECT_EQ(box(f, ItemBox::AltSearch)->text().size(), 30);
                f.SaveCloseButton->click();
                return int(QDialog::Rejected);
            },
            kEditorForm);
        hub.findChild<QPushButton*>(QStringLiteral("Add F2"))->click();
    });
    // Surplus characters are dropped without a message, unlike a refused key in a number box.
    EXPECT_TRUE(shop.dialogs.texts().isEmpty()) << shop.dialogs.texts().join('|').toStdString();
    EXPECT_EQ(shop.itemValue("PLUM1-1", "BARCODE").toString().trimmed(), barCode);
    EXPECT_EQ(shop.itemValue("PLUM1-1", "UNITS").toString().trimmed(), "KILOGRAMS-");
}

// New stock is added to the quantity rather than replacing it: Apple box starts with 10, 4 is
// typed, and 14 is stored.
TEST(ItemEditorForm, EditF3WritesTheCurrentItemWithNewStock)
{
    StockShop shop;
    withHub(shop, [&](TMaterialsForm& hub) {
        // Edit F3 works on the hub's current item, so the hub is moved to APPLE before the click.
        // The editor's title then proves that the right item was opened.
        hub.hub().locateMatCode("APPLE");
        shop.dialogs.onModal(
            [&](QDialog& d) {
                auto& f = static_cast<TStockMainForm&>(d);
                EXPECT_EQ(f.windowTitle(), "Editing stock item - Apple box");
                EXPECT_TRUE(f.Boxes[size_t(ItemBox::NewStock)]->isVisibleTo(&f));
                EXPECT_FALSE(box(f, ItemBox::Code)->isEnabled());
                box(f, ItemBox::NewStock)->clear();
                QTest::keyClicks(box(f, ItemBox::NewStock), "4");
                f.SaveCloseButton->click();
                return int(QDialog::Rejected);
            },
            kEditorForm);
        hub.findChild<QPushButton*>(QStringLiteral("Edit F3"))->click();
    });
    EXPECT_EQ(shop.itemValue("APPLE-1", "NOITEMS"), 14.0);
}

// Two shops are used: one with items, where a double click opens the editor for viewing only, and
// one emptied before its hub opens, where Edit F3 must end in a message and one beep.
TEST(ItemEditorForm, DoubleClickViewsAndAnEmptyGridHasNothingToEdit)
{
    StockShop shop;
    withHub(shop, [&](TMaterialsForm& hub) {
        shop.dialogs.onModal(
            [&](QDialog& d) {
                auto& f = static_cast<TStockMainForm&>(d);
                EXPECT_TRUE(f.windowTitle().startsWith("Viewing stock item  - "));
                EXPECT_FALSE(f.SaveCloseButton->isVisibleTo(&f));
                EXPECT_FALSE(box(f, ItemBox::Retail)->isEnabled());
                return int(QDialog::Rejected);
            },
            kEditorForm);
        // The signal is emitted directly, so no mouse position or grid layout is involved. The
        // title check above stops before the item's name, since which item sits in row 0 does not
        // matter here.
        emit hub.StockGrid->doubleClicked(hub.model->index(0, 0));
    });
    StockShop empty;
    data::zap(empty.dataDir(), "Materials.DBF");
    // No step is registered for the editor in this shop, because the click is expected to stop
    // before any form opens.
    withHub(empty, [&](TMaterialsForm& hub) { hub.findChild<QPushButton*>(QStringLiteral("Edit F3"))->click(); });
    EXPECT_EQ(empty.dialogs.texts(), QStringList{HubCommandText::NoItemsToEdit});
    EXPECT_EQ(empty.dialogs.beeps(), 1);
}

// Works without the hub: the form is built straight on a context, which needs its modes read and
// its current key set first.
TEST(ItemEditorForm, TickingExtrasPromptOpensThePromptDialog)
{
    StockShop shop;
    StockContext ctx(shop.dataDir(), shop.request());
    ctx.readModes();
    ctx.setCurrentKey("APPLE-1");
    TStockMainForm f(ctx, EditorSetup{EditorMode::Edit, 1, true, false});
    // The form is shown without blocking, so the test goes on and can click its boxes itself.
    f.show();
    shop.dialogs.onModal(
        [&](QDialog& d) {
            auto& x = static_cast<TExtrasForm&>(d);
            EXPECT_EQ(x.windowTitle(), "New extras prompt for : Apple box");
            QTest::keyClicks(x.PromptEdit, "Which size?");
            x.SaveButton->click();
            return int(QDialog::Rejected);
        },
        kExtrasForm);
    // The click ticks the box and runs the prompt dialog modally, so the step above has finished
    // when it returns. Both the prompt text and the item's PROMPT column are stored by then,
    // although the editor itself has not been saved.
    qobject_cast<QCheckBox*>(f.Boxes[size_t(ItemBox::ExtrasPrompt)])->click();
    EXPECT_EQ(findExtrasPrompt(shop.dataDir(), 1, "APPLE-1").text, "Which size?");
    EXPECT_EQ(shop.itemValue("APPLE-1", "PROMPT"), 1);
    f.reject();
}

} // namespace item_editor_form_test
