// Packages at the counter through the keys a cashier presses: the package
// line posted, its contents confirmed in the package list, its components'
// stock moved and their lines written under it; declined, discontinued,
// sold again, changed, voided; its components refuse a void or a change.
#include "data/LaneProcesses.h"
#include "data/Table.h"
#include "fixture_shop.h"
#include "pos/DocketLifeCycle.h"
#include "pos/EntryKeys.h"
#include "pos/LineCommands.h"
#include "pos/PackageSale.h"
#include "pos/SaleEntry.h"
#include "review_fixture.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace package_sale_test {

// HAMPER (4.50) holds JAM 2 units at 3.00 and TEA 1 unit at 1.50, and a
// row naming an item that does not exist.
struct PackageLane {
    // Members are destroyed in reverse order, so the keys, life cycle and commands go before the
    // counter and shop they were built from. Keep the declarations in this order.
    FixtureShop shop;
    std::unique_ptr<CounterSession> counter;
    FakeDocketScreens screens;
    std::unique_ptr<LineCommands> commands;
    std::unique_ptr<DocketLifeCycle> life;
    std::unique_ptr<EntryKeys> keys;

    explicit PackageLane(const ShopOptions& options = {}, bool discontinued = false) : shop(options)
    {
        // The price equals the two real component rows together, 3.00 + 1.50 = 4.50, and the
        // hamper has 5 in stock of its own, apart from its components' stock. MATACTIVE 0 is what
        // makes the discontinued question appear.
        shop.addItem({{"MATCODE", "HAMPER"}, {"MATDESC", "Hamper"}, {"MATPRICE", 4.50}, {"NOITEMS", 5.0},
                      {"SUBGROUP", "PACKAGE"}, {"MATACTIVE", discontinued ? 0 : 1}});
        // The shelf price of 2.00 differs on purpose from the 1.50 a unit costs inside the hamper,
        // so a test can tell which price a component line took.
        shop.addItem({{"MATCODE", "JAM"}, {"MATDESC", "Jam"}, {"MATPRICE", 2.00}, {"NOITEMS", 10.0}});
        shop.addItem({{"MATCODE", "TEA"}, {"MATDESC", "Tea"}, {"MATPRICE", 2.00}, {"NOITEMS", 10.0},
                      {"BARCODE", "9400000000999"}});
        component("JAM", "Strawberry jam", 2, 3.00);
        // This row stands between the two good ones, so the tests also show that a row without an
        // item writes no line and does not stop the row after it.
        component("NOSUCH", "Gone", 1, 1.00);
        // The docket line keeps the bar code as its matCode, while the stock moves on TEA. Look
        // the line up by the bar code and the stock by the item code.
        component("9400000000999", "Tea bags", 1, 1.50);   // named by its bar code
        counter = shop.openCounter();
        commands = std::make_unique<LineCommands>(*counter);
        life = std::make_unique<DocketLifeCycle>(*counter, *commands, screens);
        keys = std::make_unique<EntryKeys>(*counter, *commands, *life);
    }

    // The price covers all the units of the row, not one of them: JAM's 3.00 for 2 units becomes a
    // unit price of 1.50 on its docket line.
    void component(const QString& code, const QString& desc, double units, double price)
    {
        shop.insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "HAMPER"}, {"ITEMCODE", code},
                                     {"ITEMCOY", "PACKAGE"}, {"EDITION", "PACK"}, {"ITEMDESC", desc},
                                     {"ITEMSTKD", units}, {"ITEMPRICE", price}});
    }

    // Each line reads description, quantity, net price, packId, packItems. A line outside a
    // package has an empty packId, which leaves the two spaces in "Hamper 1 4.50  0".
    QString docket() const
    {
        QStringList out;
        for (const DocketLine& l : counter->lines())
            out << QString("%1 %2 %3 %4 %5")
                       .arg(l.saleDesc, QString::number(l.noItems), Money::text(l.netPrice), l.packId,
                            QString::number(l.packItems));
        return out.join("; ");
    }

    // Goes through code, quantity and F4 as in manual entry. With automatic entry the code alone
    // accepts the line, so those tests call MatCodeEditChange themselves.
    void sell(const QString& code, const QString& quantity = "1")
    {
        counter->entry().MatCodeEditChange(code);
        counter->entry().setNoUnitsText(quantity);
        keys->FormKeyDown(FunctionKey::F4);
    }

    // Returns a copy of the first line with the code, so a later line of the same item, such as a
    // return beside a sale, is not found here. Callers that dereference the result at once must
    // know the code is on the docket.
    std::optional<DocketLine> line(const QString& code) const
    {
        for (const DocketLine& l : counter->lines())
            if (l.matCode == code)
                return l;
        return std::nullopt;
    }
};

TEST(PackageSale, ConfirmedPackageMovesItsComponentsAndWritesTheirLines)
{
    PackageLane lane;
    lane.sell("HAMPER");
    // A component's quantity is the units in one package, and its last figure is the units moved
    // in all. Its net price is 0.00 because the package line carries the whole amount.
    EXPECT_EQ(lane.docket(), "Hamper 1 4.50  0; .Strawberry jam 2 0.00 HAMPER 2; .Tea bags 1 0.00 HAMPER 1");
    EXPECT_EQ(lane.shop.inStock("JAM"), 8);
    EXPECT_EQ(lane.shop.sold("JAM"), 2);
    EXPECT_EQ(lane.shop.inStock("TEA"), 9);
    // 3.00 for 2 units gives 1.50, and 1.50 for 1 unit gives 1.50. Neither is the item's own price
    // of 2.00.
    EXPECT_DOUBLE_EQ(lane.line("JAM")->unitPrice, 1.50);
    EXPECT_DOUBLE_EQ(lane.line("9400000000999")->unitPrice, 1.50);
    ASSERT_EQ(lane.shop.fakes.documents.packageLists.size(), 1u);
    EXPECT_EQ(lane.shop.fakes.documents.packageLists[0].sMatCode, "HAMPER");
    EXPECT_EQ(lane.shop.fakes.documents.packageLists[0].sPrintSize, "80");
    EXPECT_EQ(lane.counter->dueText(), "4.50");

    // Sold again on the docket: its own component lines account for more.
    lane.sell("HAMPER");
    // The second sale joins the first line, and the components keep 2 and 1 per package while
    // their moved units double to 4 and 2. JAM goes from 8 to 6.
    EXPECT_EQ(lane.docket(), "Hamper 2 9.00  0; .Strawberry jam 2 0.00 HAMPER 4; .Tea bags 1 0.00 HAMPER 2");
    EXPECT_EQ(lane.shop.inStock("JAM"), 6);
    EXPECT_EQ(lane.shop.inStock("TEA"), 8);
}

TEST(PackageSale, AComboItemIsNeverConfirmed)
{
    PackageLane lane;
    // PackageLane adds neither DEAL nor FRIES; both come with the shop fixture. Their lines end in
    // an empty packId and 0, like any line outside a package.
    lane.sell("DEAL");
    lane.sell("FRIES");
    EXPECT_EQ(lane.docket(), "Burger meal 1 10.00  0; Fries Combo special 2 4.00  0");
    EXPECT_TRUE(lane.shop.fakes.documents.packageLists.empty());
}

TEST(PackageSale, TwoPackagesAtOnceMoveTwiceTheUnits)
{
    PackageLane lane;
    // Quantity 2 must end in the same docket and stock as two single sales: 2 packages of 2 JAM
    // take 4 from 10 and leave 6.
    lane.sell("HAMPER", "2");
    EXPECT_EQ(lane.docket(), "Hamper 2 9.00  0; .Strawberry jam 2 0.00 HAMPER 4; .Tea bags 1 0.00 HAMPER 2");
    EXPECT_EQ(lane.shop.inStock("JAM"), 6);
}

TEST(PackageSale, DeclinedPackageLeavesTheDocketAsItWas)
{
    PackageLane lane;
    // The number is read before the sale so it can be compared after the package line has been
    // posted and taken back.
    const double slip = lane.counter->dCurrSlipNo;
    lane.shop.fakes.documents.confirmPackages = false;
    lane.sell("HAMPER");
    EXPECT_EQ(lane.docket(), "");
    EXPECT_EQ(lane.shop.inStock("JAM"), 10);
    EXPECT_EQ(lane.shop.inStock("HAMPER"), 5);
    EXPECT_EQ(lane.counter->dueText(), "0.00");
    EXPECT_EQ(lane.counter->dCurrSlipNo, slip) << "the docket keeps its number";
    // The header must outlive its last line, and its net amount must return to 0. It is asserted
    // first because the next check dereferences it.
    ASSERT_TRUE(lane.counter->records().header(slip));
    EXPECT_DOUBLE_EQ(lane.counter->records().header(slip)->netAmt, 0);
}

TEST(PackageSale, AutomaticEntryConfirmsAsSoonAsThePackageIsScanned)
{
    PackageLane lane(ShopOptions::automaticEntry());
    lane.counter->entry().MatCodeEditChange("HAMPER");
    EXPECT_EQ(lane.docket(), "Hamper 1 4.50  0; .Strawberry jam 2 0.00 HAMPER 2; .Tea bags 1 0.00 HAMPER 1");
    // An empty code field shows that the entry finished by itself, without F4.
    EXPECT_EQ(lane.counter->entry().matCodeText, "");
}

TEST(PackageSale, ARefundInAutomaticEntryIsNotConfirmed)
{
    PackageLane lane(ShopOptions::automaticEntry());
    lane.counter->bRefund = true;
    // Accepted as soon as it is priced, then taken back unasked.
    lane.counter->entry().MatCodeEditChange("HAMPER");
    // The empty docket alone would also fit a declined dialog; the empty list of dialogs below
    // tells the two apart. The hamper's own stock must also stand at 5 again.
    EXPECT_EQ(lane.docket(), "");
    EXPECT_TRUE(lane.shop.fakes.documents.packageLists.empty()) << "no dialog";
    EXPECT_EQ(lane.shop.inStock("HAMPER"), 5);
}

TEST(PackageSale, ARefundInManualEntryGivesTheComponentsBack)
{
    PackageLane lane;
    lane.counter->bRefund = true;
    // The quantities stay positive on a return. The sign is in the package's net price and in the
    // components' moved units, so JAM goes from 10 to 12.
    lane.sell("HAMPER");
    // The components' PACKITEMS are signed as their stock moved.
    ASSERT_EQ(lane.docket(), "Return of Hamper 1 -4.50  0; .Strawberry jam 2 0.00 HAMPER -2; .Tea bags 1 0.00 HAMPER -1");
    EXPECT_EQ(lane.shop.inStock("JAM"), 12);
    // Voiding the refunded package takes the stock out again.
    ASSERT_EQ(lane.commands->ReverseSale(*lane.line("HAMPER")), VoidOutcome::Voided);
    // The void undoes the signed units: JAM held -2, so 12 goes back to 10, and TEA goes from 11
    // to 10.
    EXPECT_EQ(lane.shop.inStock("JAM"), 10);
    EXPECT_EQ(lane.shop.inStock("TEA"), 10);
    EXPECT_EQ(lane.shop.inStock("HAMPER"), 5);
}

TEST(PackageSale, DiscontinuedPackageAsksFirst)
{
    PackageLane lane({}, true);
    // The answer is queued before the key press because the question comes up while F4 is being
    // handled.
    lane.shop.dialogs.answer(platform::Answer::No, PackageText::Discontinued);
    lane.sell("HAMPER");
    EXPECT_EQ(lane.docket(), "");
    EXPECT_TRUE(lane.shop.fakes.documents.packageLists.empty());
    lane.shop.dialogs.answer(platform::Answer::Yes, PackageText::Discontinued);
    // F4 is pressed again without typing the code, so answering No must leave the entry filled in,
    // ready to be accepted.
    lane.keys->FormKeyDown(FunctionKey::F4);
    EXPECT_EQ(lane.docket(), "Hamper 1 4.50  0; .Strawberry jam 2 0.00 HAMPER 2; .Tea bags 1 0.00 HAMPER 1");
}

TEST(PackageSale, ComponentsRefuseAVoidAndAChange)
{
    PackageLane lane;
    lane.sell("HAMPER");
    // Drops whatever the sale itself recorded, so the texts compared below are just the two
    // refusals, in the order of the calls.
    lane.shop.dialogs.clearRecord();
    EXPECT_EQ(lane.commands->ReverseSale(*lane.line("JAM")), VoidOutcome::Refused);
    EXPECT_FALSE(lane.commands->ChangeSale(*lane.line("JAM")));
    EXPECT_EQ(lane.shop.dialogs.texts(),
              (QStringList{"This item is part of a package. You must void the package, not the item.",
                           "You may not change an item that is part of a package!"}));
    EXPECT_EQ(lane.shop.inStock("JAM"), 8);
}

// "Change item" between a package and a plain item was taken: the package
// changed into a plain item kept its components (their stock out, their
// voids refused), a plain item changed into a package wrote none.
TEST(PackageSale, ChangeItemKeepsALinePackageOrPlain)
{
    PackageLane lane;
    lane.sell("HAMPER");
    lane.sell("PLAIN");
    // Taken once, before both rounds: each refused change must lead back to this same docket, so
    // the second round starts from the same lines as the first.
    const QString docket = lane.docket();
    for (const auto& [from, to] : {std::pair<QString, QString>{"HAMPER", "PLAIN"}, {"PLAIN", "HAMPER"}}) {
        SCOPED_TRACE(from.toStdString() + " to " + to.toStdString());
        ASSERT_TRUE(lane.commands->ChangeSale(*lane.line(from)));
        lane.counter->entry().MatCodeEditChange(to);
        // ChangeSale accepts the line, and the refusal comes here, once the new code is known. F5
        // follows so that the pending change does not carry over into the next round.
        EXPECT_FALSE(lane.commands->SaveBtnClick());
        lane.keys->FormKeyDown(FunctionKey::F5);
        EXPECT_EQ(lane.docket(), docket);
    }
    EXPECT_EQ(lane.shop.inStock("JAM"), 8);
    EXPECT_EQ(lane.shop.inStock("PLAIN"), 99);
    // Hamper 4.50 and loaf 2.50 make 7.00, unchanged by the two attempts.
    EXPECT_EQ(lane.counter->dueText(), "7.00");
}

TEST(PackageSale, VoidingThePackageGivesItsComponentsBack)
{
    PackageLane lane;
    // A plain line beside the package shows that the void takes the hamper and its components and
    // leaves other lines, with 2.50 still due.
    lane.sell("PLAIN");
    lane.sell("HAMPER");
    ASSERT_EQ(lane.commands->ReverseSale(*lane.line("HAMPER")), VoidOutcome::Voided);
    EXPECT_EQ(lane.docket(), "Plain loaf 1 2.50  0");
    EXPECT_EQ(lane.shop.inStock("JAM"), 10);
    EXPECT_EQ(lane.shop.sold("JAM"), 0);
    EXPECT_EQ(lane.shop.inStock("TEA"), 10);
    EXPECT_EQ(lane.shop.inStock("HAMPER"), 5);
    EXPECT_EQ(lane.counter->dueText(), "2.50");
}

// A hamper sold and returned on one docket: the components' lines hold 0
// (the stock moved out and back), and whatever is voided gives back what
// the lines still standing did not take.
TEST(PackageSale, APackageSoldAndReturnedOnOneDocketMovesNothingAndNorDoesItsVoid)
{
    struct Case {
        const char* voided;   // "docket", "sale" or "refund"
        double jam;           // JAM in stock after (10 before)
        // Expected docket after the void. With the sale gone the shared component lines go from 0
        // to -2 and -1; with the return gone they go to 2 and 1.
        const char* docket;
    } cases[] = {
        {"docket", 10, ""},
        {"sale", 12, ".Strawberry jam 2 0.00 HAMPER -2; .Tea bags 1 0.00 HAMPER -1; Return of Hamper 1 -4.50  0"},
        {"refund", 8, "Hamper 1 4.50  0; .Strawberry jam 2 0.00 HAMPER 2; .Tea bags 1 0.00 HAMPER 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voided);
        PackageLane lane;
        lane.sell("HAMPER");
        lane.counter->bRefund = true;
        lane.sell("HAMPER");
        ASSERT_EQ(lane.docket(), "Hamper 1 4.50  0; .Strawberry jam 2 0.00 HAMPER 0; .Tea bags 1 0.00 HAMPER 0; "
                                 "Return of Hamper 1 -4.50  0");
        EXPECT_EQ(lane.shop.inStock("JAM"), 10);
        EXPECT_EQ(lane.shop.sold("JAM"), 0);
        if (QString(c.voided) == "docket") {
            lane.life->voidDocket();
        } else {
            // Both package lines have the code HAMPER, so the sign of the net price picks the one
            // to void. The line() helper would find the sale in both cases.
            const bool sale = QString(c.voided) == "sale";
            std::optional<DocketLine> line;
            for (const DocketLine& l : lane.counter->lines())
                if (l.matCode == "HAMPER" && (l.netPrice > 0) == sale)
                    line = l;
            ASSERT_TRUE(line);
            ASSERT_EQ(lane.commands->ReverseSale(*line), VoidOutcome::Voided);
        }
        EXPECT_EQ(lane.docket(), c.docket);
        EXPECT_EQ(lane.shop.inStock("JAM"), c.jam);
        // Units sold mirror the stock: 12 in stock means -2 sold, and 8 means 2 sold.
        EXPECT_EQ(lane.shop.sold("JAM"), 10 - c.jam);
        // TEA moves half as many units as JAM: 12 JAM gives 10 + 2 / 2 = 11 TEA, and 8 JAM gives
        // 9.
        EXPECT_EQ(lane.shop.inStock("TEA"), 10 + (c.jam - 10) / 2);
    }
}

TEST(PackageSale, ChangingThePackageLineRescalesItsComponents)
{
    PackageLane lane;
    lane.sell("HAMPER");
    // ChangeSale only opens the line for editing; the new quantity reaches docket and stock with
    // SaveBtnClick.
    ASSERT_TRUE(lane.commands->ChangeSale(*lane.line("HAMPER")));
    lane.counter->entry().setNoUnitsText("3");
    ASSERT_TRUE(lane.commands->SaveBtnClick());
    EXPECT_EQ(lane.docket(), "Hamper 3 13.50  0; .Strawberry jam 2 0.00 HAMPER 6; .Tea bags 1 0.00 HAMPER 3");
    // The components are rescaled from the units they already hold: JAM goes from 2 to 6 units, so
    // 4 more leave the 8 in stock. TEA goes from 1 to 3, leaving 7.
    EXPECT_EQ(lane.shop.inStock("JAM"), 4);
    EXPECT_EQ(lane.shop.sold("JAM"), 6);
    EXPECT_EQ(lane.shop.inStock("TEA"), 7);
    // The one list recorded is that of the first sale.
    EXPECT_TRUE(lane.shop.fakes.documents.packageLists.size() == 1u) << "a change asks nothing";
}

// Regression: the components were re-scaled one by one, so a component's
// item row another lane held left the components before it re-scaled and
// their stock moved, and the package line at its new quantity.
TEST(PackageSale, AChangeAComponentsRowHeldElsewhereStopsLeavesThePackageAsItWas)
{
    PackageLane lane;
    lane.sell("HAMPER");
    const QString before = lane.docket();
    ASSERT_EQ(before, "Hamper 1 4.50  0; .Strawberry jam 2 0.00 HAMPER 2; .Tea bags 1 0.00 HAMPER 1");

    // Another lane holds TEA's row (the package's last component) while
    // the change is accepted.
    Signal held, release;
    // The other lane opens its own table on the same data directory, so the two compete for the
    // same row.
    const QString dataDir = lane.shop.dataDir;
    const pid_t other = startLane([&] {
        data::Table t;
        t.open(dataDir, "Materials.DBF");
        if (!t.locate({"MATCODE"}, {QStringLiteral("TEA")}))
            return 1;
        t.edit();
        // Sent once the row is held, so the change below cannot run too early. If TEA is not
        // found, the lane ends without sending it.
        held.send();
        release.wait();
        t.cancel();
        return 0;
    });
    ASSERT_TRUE(held.wait());
    // Answering No to the retry question lets SaveBtnClick return false while the row is still
    // held.
    lane.shop.dialogs.answer(platform::Answer::No, EntryText::TryAgain);
    ASSERT_TRUE(lane.commands->ChangeSale(*lane.line("HAMPER")));
    lane.counter->entry().setNoUnitsText("3");
    EXPECT_FALSE(lane.commands->SaveBtnClick());
    // The row is released and the other lane's end awaited before the second save, so that save
    // meets a free row.
    release.send();
    EXPECT_EQ(laneResult(other), "done");

    EXPECT_EQ(lane.docket(), before);
    EXPECT_EQ(lane.shop.inStock("JAM"), 8);
    EXPECT_EQ(lane.shop.sold("JAM"), 2);
    EXPECT_EQ(lane.shop.inStock("TEA"), 9);
    // The hamper's own stock must still show the single sale, 5 - 1 = 4, although its new quantity
    // was 3.
    EXPECT_EQ(lane.shop.inStock("HAMPER"), 4);
    EXPECT_EQ(lane.counter->dueText(), "4.50");
    EXPECT_DOUBLE_EQ(lane.counter->records().header(lane.counter->dCurrSlipNo)->netAmt, 4.50);

    // The lane has let go: the change goes through as a whole.
    ASSERT_TRUE(lane.commands->SaveBtnClick());
    // The change was accepted a second time without ChangeSale or a new quantity, so a failed save
    // must keep the line and the 3 in the entry. The hamper's stock ends at 5 - 3 = 2.
    EXPECT_EQ(lane.docket(), "Hamper 3 13.50  0; .Strawberry jam 2 0.00 HAMPER 6; .Tea bags 1 0.00 HAMPER 3");
    EXPECT_EQ(lane.shop.inStock("JAM"), 4);
    EXPECT_EQ(lane.shop.inStock("TEA"), 7);
    EXPECT_EQ(lane.shop.inStock("HAMPER"), 2);
}

TEST(PackageSale, ThePoleDisplayIsHandedToTheDialogAndClaimedBack)
{
    PackageLane lane;
    lane.counter->bLineDispOk = true;
    FakeLineDisplay& d = lane.shop.fakes.display;
    // Calls made before the sale are dropped, so the first release found belongs to the package
    // dialog.
    d.calls.clear();
    lane.sell("HAMPER");
    const int at = int(d.calls.indexOf("release"));
    // The slice below starts two calls before the release, so its index must be at least 2. This
    // also stops the test when no release was recorded, as indexOf then gives -1.
    ASSERT_GT(at, 1);
    // The total of 4.50 is on the display before the release, so the package line is posted before
    // the dialog asks. Afterwards the display is opened, claimed and enabled again, and the total
    // is written anew because the screen was cleared.
    EXPECT_EQ(d.calls.mid(at - 2, 9),
              (QStringList{"text 0,0 Total due: $4.50", "text 1,0 ", "release", "open LineDisplay", "claim 100",
                           "enabled 1", "health 1", "clear", "text 0,0 Total due: $4.50"}));
}

} // namespace package_sale_test
