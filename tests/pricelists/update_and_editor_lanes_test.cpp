// Two lanes on one item: a price-list update on one and the item editor's
// save on the other keep both changes, whichever writes first.
#include "data/LaneProcesses.h"
#include "pricelists/InventoryFile.h"
#include "pricelists/PriceRun.h"
#include "stock/ItemEditor.h"
#include "stock/StockContext.h"
#include "stock/stock_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace update_and_editor_lanes_test {

using namespace brindle;
using namespace brindle::pricelists;
using namespace brindle::testing;

// The update of APPLE: retail 7.00, trade 6.00, buy 4.00, 3 on order.
RunReport updateApple(const QString& folder)
{
    const QString path = folder + "/../apple-update.csv";
    QFile f(path);
    const QByteArray bytes =
        inventoryHeaderBytes(InventoryLayout::Standard) + "APPLE,9400001,\"Apple box\",,,7,6,4,0,3\r\n";
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the list");
    f.close();
    RunRequest r;
    r.kind = RunKind::Update;
    r.source = ListSource::BrindleInventory;
    r.path = path;
    r.options.iCoyCode = 1;
    r.options.today = QDate(2024, 3, 10);
    return runPriceList(folder, r);
}

struct EditorLane {
    explicit EditorLane(StockShop& shop) : ctx(shop.dataDir(), shop.request())
    {
        ctx.readModes();
        ctx.setCurrentKey("APPLE-1");
        editor = std::make_unique<stock::ItemEditor>(ctx, stock::EditorSetup{stock::EditorMode::Edit, 1, true, false});
        editor->FormShow();
        editor->setBox(stock::ItemBox::MinLevel, "4");
        editor->setBox(stock::ItemBox::AltSearch, "APL");
    }
    stock::StockContext ctx;
    std::unique_ptr<stock::ItemEditor> editor;
};

void expectBothKept(const StockShop& shop)
{
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "MATPRICE").toDouble(), 7.00) << "the update's retail";
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "MATCOST").toDouble(), 6.00);
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "MATBUY").toDouble(), 4.00);
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "ITEMSTOCK").toDouble(), 3.00) << "the update's quantity on order";
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "ITEMWARN").toDouble(), 4.00) << "the editor's minimum level";
    EXPECT_EQ(shop.itemValue("APPLE-1", "SRCHNAME").toString().trimmed(), "APL");
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "NOITEMS").toDouble(), 10.00);
}

// The update runs on another lane while the editor is open and ends before
// the editor saves: the save writes only its own boxes.
TEST(UpdateAndEditorLanes, AnUpdateWhileTheEditorIsOpenIsKeptBySave)
{
    StockShop shop;
    EditorLane lane(shop);
    const QString folder = shop.dataDir();
    ASSERT_EQ(inAnotherLane([folder] {
                  const RunReport r = updateApple(folder);
                  if (!r.ok || r.updated != 1)
                      throw std::runtime_error(r.problem.toStdString());
              }),
              "done");
    ASSERT_TRUE(lane.editor->saveAndClose()) << shop.dialogs.texts().join('|').toStdString();
    expectBothKept(shop);
}

// The update and the save at the same moment on two lanes.
TEST(UpdateAndEditorLanes, AnUpdateAndASaveAtOnceKeepBoth)
{
    StockShop shop;
    EditorLane lane(shop);
    const QString folder = shop.dataDir();
    Signal ready, go;
    const pid_t other = startLane([&] {
        ready.send();
        go.wait();
        const RunReport r = updateApple(folder);
        return r.ok && r.updated == 1 ? 0 : 1;
    });
    ASSERT_TRUE(ready.wait());
    go.send();
    ASSERT_TRUE(lane.editor->saveAndClose()) << shop.dialogs.texts().join('|').toStdString();
    EXPECT_EQ(laneResult(other), "done");
    expectBothKept(shop);
}

} // namespace update_and_editor_lanes_test
