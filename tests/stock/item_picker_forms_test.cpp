// The item pickers, the picture form and the condition lists as the stock
// hub opens them, offscreen.
#include "stock/forms/ConditionListForms.h"
#include "stock/forms/ItemImageForm.h"
#include "stock/forms/ItemPickerForms.h"
#include "stock/forms/StockFormParts.h"
#include "stock/forms/StockHubForm.h"

#include "shell/GetImageFile.h"
#include "stock/StockHub.h"
#include "stock_fixture.h"
#include "support/FakePrinters.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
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

namespace item_picker_forms_test {

// Drives the stock hub and the screens it opens as a user would, by clicks and keystrokes, and
// checks what each screen shows and where it leaves the hub. Modal screens are answered by steps
// given to the shop's dialogs, keyed by the form's class name; a step has to be in place before
// the click that opens its screen. The hub tests go through one helper that opens the hub, clicks
// a button, lets the step act and then looks at the hub's current item. The scrolling test shows
// its picker directly, and the picture test calls the form's own function.
const QString kHub = QStringLiteral("brindle::stock::forms::TMaterialsForm");

// Opens the hub, clicks the named button and runs step on the screen it opens.
void fromHub(StockShop& shop, const char* button, const QString& screenClass,
             const std::function<int(QDialog&)>& step, const std::function<void(TMaterialsForm&)>& after = {})
{
    // The hub's step is registered first because runStockHub, at the end, opens the hub that it
    // answers.
    shop.dialogs.onModal(
        [&](QDialog& d) {
            auto& hub = static_cast<TMaterialsForm&>(d);
            // The screen's step is registered inside the hub's own, just before the click that
            // opens the screen. The static casts in the steps rely on the class name given here.
            shop.dialogs.onModal(step, screenClass);
            hub.findChild<QPushButton*>(QLatin1String(button))->click();
            // The click has returned by now, so the screen is closed and its choice has reached
            // the hub, which is still open to be looked at.
            if (after)
                after(hub);
            return int(QDialog::Rejected);
        },
        kHub);
    runStockHub(shop.dataDir(), shop.request(), nullptr);
}

QString cellText(QTableView* grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

// Looks only at the rows the model has listed so far, so a match on a page not yet fetched counts
// as absent. Gives the first match, or -1 when there is none.
int rowOf(QTableView* grid, int column, const QString& text)
{
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (cellText(grid, r, column) == text)
            return r;
    return -1;
}

TEST(ItemPickerForms, TheHubOpensThePlainPickerWithoutLinesAndGoesToTheChoice)
{
    StockShop shop;
    fromHub(
        shop, "List/Select", "brindle::stock::forms::TListMatCodesForm",
        [](QDialog& d) {
            auto& f = static_cast<ItemPickerForm&>(d);
            EXPECT_EQ(f.windowTitle(), "Stock list for:  Corner Shop");
            EXPECT_FALSE(f.LineBox->isVisible());
            EXPECT_FALSE(f.CodeEdit->isVisible()) << "the plain picker has no code search";
            EXPECT_EQ(f.gridModel->headerData(0, Qt::Horizontal, Qt::DisplayRole), "Bar code");
            EXPECT_EQ(f.pos(), QPoint(0, 0)) << "placed at the top left at first";
            // One row is left after the typing, so Select needs no row clicked first; the hub must
            // then stand on CHEESE-1, the item's code joined to its company number.
            QTest::keyClicks(f.DescEdit, "chedd");
            EXPECT_EQ(f.gridModel->rowCount(), 1);
            f.SelectButton->click();
            return d.result();
        },
        [](TMaterialsForm& hub) { EXPECT_EQ(hub.hub().context().currentKey(), "CHEESE-1"); });
}

TEST(ItemPickerForms, ThePickerByLineShowsItsLineBoxColoursAndPrintsTheList)
{
    StockShop shop;
    shop.line(1, "BAR", "Bar drinks");
    // The only item given the line BAR, so the list shrinks to one row once the line filter is on.
    // Its picture path names no file, which brings the message checked at the end.
    shop.item(1, "BEER1", "Lager", "", 6, 3, 24, 0, {{"STKLINE", "BAR"}, {"IMAGELOC", "/nowhere/beer.png"}});
    ScopedFakePrinters printers;
    fromHub(shop, "List/Select", "brindle::stock::forms::TListDisCodesForm", [&](QDialog& d) {
        auto& f = static_cast<ItemPickerForm&>(d);
        EXPECT_EQ(f.palette().color(QPalette::Window), kWheat);
        EXPECT_TRUE(f.CheckBox1->isChecked());
        EXPECT_FALSE(f.LineBox->isVisible());
        const int banana = rowOf(f.DBGrid1, 0, "BANANA");
        EXPECT_EQ(f.gridModel->index(banana, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
        // Unticking limits the list to the active line and brings up the line box.
        f.CheckBox1->click();
        EXPECT_TRUE(f.LineBox->isVisible());
        EXPECT_EQ(f.LineEdit->text(), "BAR");
        EXPECT_EQ(f.LineLabel->text(), "Bar drinks");
        EXPECT_EQ(f.gridModel->rowCount(), 1);
        EXPECT_TRUE(f.ImageButton->isVisible()) << "the item names a picture";
        shop.dialogs.onModal(
            [](QDialog& image) {
                EXPECT_EQ(image.windowTitle(), "Picture of stock item:  BEER1");
                return int(QDialog::Accepted);
            },
            "brindle::stock::forms::TItemImageForm");
        f.ImageButton->click();
        f.PrintButton->click();
        // The first print went through; from here jobs fail, so the second click adds a message
        // and no job. That is why one job is expected below, with the print message last and the
        // picture message first.
        printers.driver().failJobs = true;
        f.PrintButton->click();
        f.ExitButton->click();
        return d.result();
    });
    EXPECT_EQ(printers.driver().jobs.size(), 1u);
    ASSERT_FALSE(shop.dialogs.texts().isEmpty());
    EXPECT_TRUE(shop.dialogs.texts().last().startsWith("The list could not be printed: "));
    EXPECT_EQ(shop.dialogs.texts().first(), "Could not find picture  /nowhere/beer.png. You need to reload!");
}

// The grid shows a screenful of a search at once and lists the rest as it
// scrolls to the end, in the list's order.
TEST(ItemPickerForms, TheGridListsAScreenfulAndTheRestAsItScrolls)
{
    StockShop shop;
    // Codes are padded to three digits, Z000 to Z149, so that their text order is their number
    // order.
    for (int i = 0; i < 150; ++i)
        shop.item(1, QString("Z%1").arg(i, 3, 10, QChar('0')), "Zed", "", 1, 1, 1, 0);
    TListDisCodesForm f(shop.dataDir());
    // The company is set before the form is shown, as the list is built for that company.
    f.model().iCoyCode = 1;
    f.show();
    f.CodeEdit->setText("z");
    QAbstractItemModel* grid = f.DBGrid1->model();
    EXPECT_GE(grid->rowCount(), ItemPicker::kPageRows);
    EXPECT_LT(grid->rowCount(), 150) << "not every match at once";
    EXPECT_EQ(cellText(f.DBGrid1, 0, 0), "Z149");
    // The cap of ten rounds ends the loop even if the model went on offering more; the row count
    // is then asserted before the rows are read.
    for (int pages = 0; grid->canFetchMore({}) && pages < 10; ++pages)
        grid->fetchMore({});
    ASSERT_EQ(grid->rowCount(), 150);
    // The list runs by code descending: row 0 is Z149 and row 149 is Z000.
    for (int r = 0; r < 150; ++r)
        EXPECT_EQ(cellText(f.DBGrid1, r, 0), QString("Z%1").arg(149 - r, 3, 10, QChar('0')));
    f.close();
}

TEST(ItemPickerForms, AListClosedWithoutAChoiceLeavesTheHubWhereItWas)
{
    StockShop shop;
    // The hub opens on APPLE-1, so finding it there afterwards shows that closing by Exit moved
    // nothing.
    fromHub(
        shop, "Level below 2", "brindle::stock::forms::TStockBelowZeroForm",
        [](QDialog& d) {
            auto& f = static_cast<ConditionListForm&>(d);
            EXPECT_EQ(f.gridModel->rowCount(), 2);
            f.ExitButton->click();
            return d.result();
        },
        [](TMaterialsForm& hub) { EXPECT_EQ(hub.hub().context().currentKey(), "APPLE-1"); });
}

TEST(ItemPickerForms, ConditionListsPositionTheHubOnTheChosenItem)
{
    struct Case {
        const char* button;
        QString form;
        QString code;
        QString key;
    };
    // None of the expected keys is APPLE-1, where the hub starts, so a choice that never reached
    // the hub would show.
    const Case cases[] = {
        {"No buy price", "TNoBuyPriceForm", "SERVICE", "SERVICE-1"},
        {"Packages", "TPackagesListForm", "HAMPER", "HAMPER-1"},
        {"Specials", "TListSaleItemsForm", "CHEESE", "CHEESE-1"},
    };
    for (const Case& c : cases) {
        // A fresh shop for each case, so no case sees the hub position or the data of the one
        // before.
        StockShop shop;
        {
            // The inner block closes the table before the hub opens. The edit is made in every
            // case, though only the Specials case chooses CHEESE.
            data::Table t;
            t.open(shop.dataDir(), "Materials.DBF");
            t.locate({"MATCODECOY"}, {"CHEESE-1"});
            t.edit();
            t.field("WARNPER").setFloat(1);
            t.post();
        }
        fromHub(
            shop, c.button, "brindle::stock::forms::" + c.form,
            [&](QDialog& d) {
                auto& f = static_cast<ConditionListForm&>(d);
                f.DBGrid1->selectRow(rowOf(f.DBGrid1, 0, c.code));
                f.SelectButton->click();
                return d.result();
            },
            [&](TMaterialsForm& hub) { EXPECT_EQ(hub.hub().context().currentKey(), c.key) << c.button; });
    }
}

TEST(ItemImageForm, ShowsClearsAndLoadsAPicture)
{
    StockShop shop;
    const QString images = shop.dataDir() + "/images";
    QDir().mkpath(images);
    QImage blue(30, 30, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // Both files must exist before the form opens: the PNG is the picture it starts with, the BMP
    // the one loaded later.
    blue.save(images + "/blue.png", "PNG");
    blue.save(images + "/other.bmp", "BMP");
    shop.dialogs.onModal(
        [&](QDialog& d) {
            auto& f = static_cast<TItemImageForm&>(d);
            EXPECT_EQ(f.windowTitle(), "Picture of stock item:  APPLE");
            EXPECT_FALSE(f.Image1->pixmap().isNull());
            f.ClearButton->click();
            EXPECT_TRUE(f.Image1->isHidden());
            // Registered before the Load click, which opens the file picker; the step types the
            // path and confirms in place of a user.
            shop.dialogs.onModal(
                [&](QDialog& picker) {
                    EXPECT_EQ(picker.windowTitle(), "Load stock item picture.");
                    auto& p = static_cast<shell::TGetImageFile&>(picker);
                    p.findChild<QLineEdit*>()->setText(images + "/other.bmp");
                    p.ConfirmBtnClick();
                    return picker.result();
                },
                "brindle::shell::TGetImageFile");
            f.LoadButton->click();
            EXPECT_FALSE(f.Image1->isHidden());
            // The path differs from the one the form was opened with, so it can only have come
            // from the load.
            EXPECT_EQ(f.model().sDataPath, images + "/other.bmp");
            f.ExitButton->click();
            return d.result();
        },
        "brindle::stock::forms::TItemImageForm");
    showItemImage({"Picture of stock item:  APPLE", "APPLE-1", images + "/blue.png", {}}, nullptr);
    // No message is expected, since both pictures could be read.
    EXPECT_TRUE(shop.dialogs.texts().isEmpty());
}

} // namespace item_picker_forms_test
