// Multi-item discount sets: the company's sets only, the members' price rows
// the counter reads, the checks on a set's values, and what a failure part
// way through a change puts back.
#include "stock/DiscountSets.h"

#include "data/DataError.h"
#include "data/LaneProcesses.h"
#include "data/Table.h"
#include "stock/StockRecords.h"
#include "stock_fixture.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace discount_sets_test {

struct SetShop : StockShop {
    SetShop()
    {
        // Company 2 has volume breaks on its own APPLE.
        data.insert("rizavaspl.DBF", {{"COYCODE", 2}, {"PRODCODE", "APPLE"}, {"PRICE1", 5.0}, {"BREAK1", 10.0},
                                      {"PRICE2", 4.0}, {"AUTOORDER", 0}});
    }
    PriceTableRow priceRow(int coy, const QString& code) const
    {
        const std::optional<PriceTableRow> r = StockRecords(dataDir()).priceRow(coy, code);
        EXPECT_TRUE(r.has_value()) << coy << " " << code.toStdString();
        return r.value_or(PriceTableRow{});
    }
};

TEST(DiscountSets, MembersCarryTheSetAndAChangeRewritesThemForTheCompanyOnly)
{
    SetShop shop;
    DiscountSets sets(shop.dataDir(), 1);
    SetWrite w = sets.saveSet(std::nullopt, "3", "2.00");
    ASSERT_TRUE(w.ok()) << w.message.toStdString();
    const int bucket = w.bucketCode;
    for (const QString code : {"APPLE", "9400002", "CHEESE"})
        ASSERT_TRUE(sets.link(bucket, code).ok()) << code.toStdString();

    const std::vector<SetMemberRow> members = sets.members(bucket);
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[1].matCode, "BANANA");   // linked by its bar code
    EXPECT_EQ(members[1].description, "Banana bunch");
    for (const QString code : {"APPLE", "BANANA", "CHEESE"}) {
        const PriceTableRow r = shop.priceRow(1, code);
        EXPECT_NEAR(r.price1, 2.00, 1e-9);
        EXPECT_EQ(r.setUnits(), 3);
        EXPECT_EQ(r.setNumber(), bucket);
        EXPECT_EQ(r.autoOrder, 1);
    }
    EXPECT_NEAR(shop.priceRow(1, "APPLE").rrp, 5.00, 1e-9);

    // Company 2's set list is its own; its APPLE breaks stay as they were.
    EXPECT_TRUE(DiscountSets(shop.dataDir(), 2).sets().empty());
    w = sets.saveSet(bucket, "4", "1.80");
    ASSERT_TRUE(w.ok()) << w.message.toStdString();
    for (const QString code : {"APPLE", "BANANA", "CHEESE"}) {
        EXPECT_NEAR(shop.priceRow(1, code).price1, 1.80, 1e-9);
        EXPECT_EQ(shop.priceRow(1, code).setUnits(), 4);
    }
    const PriceTableRow other = shop.priceRow(2, "APPLE");
    EXPECT_EQ(other.autoOrder, 0);
    EXPECT_NEAR(other.price1, 5.0, 1e-9);
    EXPECT_EQ(other.break1Units(), 10);

    // A missing member price row is written again with the set and the item's price.
    {
        data::Table t;
        t.open(shop.dataDir(), "rizavaspl.DBF");
        ASSERT_TRUE(t.locate({"COYCODE", "PRODCODE"}, {1, "CHEESE"}));
        t.edit();
        t.deleteRecord();
    }
    ASSERT_TRUE(sets.saveSet(bucket, "4", "1.80").ok());
    EXPECT_EQ(shop.priceRow(1, "CHEESE").setNumber(), bucket);
    EXPECT_NEAR(shop.priceRow(1, "CHEESE").rrp, 8.00, 1e-9);

    // Removing the set takes its price rows, member rows and set row; company 2 keeps its row.
    EXPECT_FALSE(sets.removeSet(bucket).has_value());
    EXPECT_TRUE(sets.sets().empty());
    EXPECT_TRUE(sets.members(bucket).empty());
    EXPECT_FALSE(StockRecords(shop.dataDir()).priceRow(1, "APPLE").has_value());
    EXPECT_EQ(shop.priceRow(2, "APPLE").autoOrder, 0);
}

TEST(DiscountSets, SetValuesAndLinksAreCheckedBeforeAnythingIsWritten)
{
    SetShop shop;
    DiscountSets sets(shop.dataDir(), 1);
    struct Case {
        QString units, price, message;
    };
    for (const Case& c : std::vector<Case>{{"", "2", SetText::NoUnitsEmpty},
                                           {"0", "2", SetText::NoUnitsZero},
                                           {"2.5", "2", SetText::UnitsWhole},
                                           {"-1", "2", SetText::UnitsWhole},
                                           {"x", "2", SetText::UnitsWhole},
                                           {"3", "", SetText::NoPrice},
                                           {"3", "0", SetText::NoPrice}}) {
        SCOPED_TRACE(c.units.toStdString() + "/" + c.price.toStdString());
        const SetWrite w = sets.saveSet(std::nullopt, c.units, c.price);
        ASSERT_TRUE(w.refusal.has_value());
        EXPECT_EQ(w.refusal->message, c.message);
        EXPECT_EQ(w.refusal->beeps, 2);
    }
    EXPECT_TRUE(sets.sets().empty());

    const int bucket = sets.saveSet(std::nullopt, "2", "1.00").bucketCode;
    ASSERT_TRUE(sets.link(bucket, "APPLE").ok());
    EXPECT_EQ(sets.link(bucket, "APPLE").refusal->message, SetText::AlreadyAssigned);
    const int second = sets.saveSet(std::nullopt, "2", "1.00").bucketCode;
    EXPECT_EQ(sets.link(second, "APPLE").refusal->message, SetText::HasDetails);
    EXPECT_EQ(sets.link(second, "NOSUCH").refusal->message, SetText::NotFound);
    EXPECT_EQ(sets.link(second, QString(21, QLatin1Char('B'))).refusal->message, ComponentText::CodeTooLong);

    // Company 2's APPLE has volume breaks.
    DiscountSets other(shop.dataDir(), 2);
    const int theirs = other.saveSet(std::nullopt, "2", "1.00").bucketCode;
    const LinkCheck check = other.checkLink("APPLE");
    EXPECT_FALSE(check.saveEnabled);
    EXPECT_EQ(check.status, SetText::HasBreaks);
    EXPECT_EQ(check.beeps, 2);
    EXPECT_FALSE(other.link(theirs, "APPLE").ok());
    EXPECT_TRUE(other.members(theirs).empty());
    EXPECT_EQ(sets.members(bucket).size(), 1u);
}

TEST(DiscountSets, AFailurePartWayPutsBackWhatTheChangeWrote)
{
    SetShop shop;
    DiscountSets sets(shop.dataDir(), 1);
    const int bucket = sets.saveSet(std::nullopt, "3", "2.00").bucketCode;
    for (const QString code : {"APPLE", "BANANA", "CHEESE"})
        ASSERT_TRUE(sets.link(bucket, code).ok());

    // The third price row fails: the set and the first two rows go back.
    int priceWrites = 0;
    sets.setBeforeWrite([&](const QString& table) {
        if (table == kPriceTable && ++priceWrites == 3)
            throw data::DataError("injected");
    });
    SetWrite w = sets.saveSet(bucket, "4", "1.80");
    EXPECT_TRUE(w.failed);
    EXPECT_TRUE(w.message.startsWith(SetText::PricesFailed));
    ASSERT_EQ(sets.sets().size(), 1u);
    EXPECT_NEAR(sets.sets()[0].quantity, 3, 1e-9);
    EXPECT_NEAR(sets.sets()[0].price, 2.00, 1e-9);
    for (const QString code : {"APPLE", "BANANA", "CHEESE"}) {
        EXPECT_NEAR(shop.priceRow(1, code).price1, 2.00, 1e-9);
        EXPECT_EQ(shop.priceRow(1, code).setUnits(), 3);
    }

    // The member row of a link fails: its price row goes back.
    sets.setBeforeWrite([](const QString& table) {
        if (table == kSetMemberTable)
            throw data::DataError("injected");
    });
    w = sets.link(bucket, "OLD");
    EXPECT_TRUE(w.failed);
    EXPECT_FALSE(StockRecords(shop.dataDir()).priceRow(1, "OLD").has_value());

    // Removing the set fails at the set row: members and price rows come back.
    sets.setBeforeWrite([](const QString& table) {
        if (table == kSetTable)
            throw data::DataError("injected");
    });
    EXPECT_TRUE(sets.removeSet(bucket).has_value());
    EXPECT_EQ(sets.members(bucket).size(), 3u);
    EXPECT_EQ(shop.priceRow(1, "BANANA").setNumber(), bucket);

    // Removing one member fails at its member row: its price row comes back.
    const SetMemberRow first = sets.members(bucket).at(0);
    sets.setBeforeWrite([](const QString& table) {
        if (table == kSetMemberTable)
            throw data::DataError("injected");
    });
    const std::optional<Refusal> r = sets.removeMember(bucket, first);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->message, SetText::MemberFailed);
    EXPECT_EQ(shop.priceRow(1, first.matCode).setNumber(), bucket);
    sets.setBeforeWrite({});
    EXPECT_FALSE(sets.removeMember(bucket, first).has_value());
    EXPECT_EQ(sets.members(bucket).size(), 2u);
    EXPECT_FALSE(StockRecords(shop.dataDir()).priceRow(1, first.matCode).has_value());
}

// A disk that refuses the flush at the end of a change: the change is put
// back and reported, never said to be saved.
// A lane killed while it changes a set's member price rows leaves none of
// them changed: the rows of a batch reach the file together.  Another
// lane's change of a member's price row made before the set's change is
// kept in the rows the change writes.
TEST(DiscountSets, ALaneKilledWhileWritingMemberPricesLeavesNoneChanged)
{
    SetShop shop;
    const QString dir = shop.dataDir();
    DiscountSets sets(dir, 1);
    const SetWrite w = sets.saveSet(std::nullopt, "3", "2.00");
    ASSERT_TRUE(w.ok()) << w.message.toStdString();
    for (const QString code : {"APPLE", "BANANA", "CHEESE"})
        ASSERT_TRUE(sets.link(w.bucketCode, code).ok()) << code.toStdString();
    // Another lane's change of a member's item price row: the set's change
    // keeps it (it is read again under the change's lock).
    {
        data::Table prices;
        prices.open(dir, "rizavaspl.DBF");
        ASSERT_TRUE(prices.locate({"COYCODE", "PRODCODE"}, {1, "BANANA"}));
        prices.editRow([](data::Table& t) { t.field("PRICE2").setFloat(7.5); });
    }

    const pid_t lane = startLane([&] {
        DiscountSets mine(dir, 1);
        int writes = 0;
        mine.setBeforeWrite([&](const QString& table) {
            if (table == "rizavaspl.DBF" && ++writes == 3)
                ::raise(SIGKILL);   // the third member's row, the first two posted
        });
        mine.saveSet(w.bucketCode, "4", "1.50");
        return 1;
    });
    EXPECT_EQ(laneResult(lane), "killed by signal 9");
    for (const QString code : {"APPLE", "BANANA", "CHEESE"}) {
        const PriceTableRow r = shop.priceRow(1, code);
        EXPECT_NEAR(r.price1, 2.00, 1e-9) << code.toStdString();
        EXPECT_EQ(r.setUnits(), 3) << code.toStdString();
    }

    const SetWrite again = sets.saveSet(w.bucketCode, "4", "1.50");
    ASSERT_TRUE(again.ok()) << again.message.toStdString();
    for (const QString code : {"APPLE", "BANANA", "CHEESE"}) {
        const PriceTableRow r = shop.priceRow(1, code);
        EXPECT_NEAR(r.price1, 1.50, 1e-9) << code.toStdString();
        EXPECT_EQ(r.setUnits(), 4) << code.toStdString();
    }
    EXPECT_NEAR(shop.itemValue("BANANA-1", "MATPRICE").toDouble(), 3.00, 1e-9);
    EXPECT_NEAR(StockRecords(dir).priceRow(1, "BANANA")->price2, 7.5, 1e-9);
}

TEST(DiscountSets, ARefusedFlushPutsTheChangeBackAndReportsIt)
{
    SetShop shop;
    DiscountSets sets(shop.dataDir(), 1);
    const int bucket = sets.saveSet(std::nullopt, "3", "2.00").bucketCode;
    for (const QString code : {"APPLE", "BANANA"})
        ASSERT_TRUE(sets.link(bucket, code).ok());
    sets.setBeforeFlush([] { throw data::DataError("disk full"); });

    SetWrite w = sets.saveSet(std::nullopt, "2", "5.00");
    EXPECT_TRUE(w.failed);
    EXPECT_TRUE(w.message.startsWith(SetText::SaveFailed));
    EXPECT_TRUE(w.message.contains("disk full"));
    EXPECT_EQ(sets.sets().size(), 1u);                  // the new set is not left behind

    w = sets.saveSet(bucket, "4", "1.80");
    EXPECT_TRUE(w.failed);
    EXPECT_NEAR(sets.sets().at(0).quantity, 3, 1e-9);
    for (const QString code : {"APPLE", "BANANA"})
        EXPECT_NEAR(shop.priceRow(1, code).price1, 2.00, 1e-9);

    w = sets.link(bucket, "CHEESE");
    EXPECT_TRUE(w.failed);
    EXPECT_TRUE(w.message.startsWith(SetText::LinkFailed));
    EXPECT_EQ(sets.members(bucket).size(), 2u);
    EXPECT_FALSE(StockRecords(shop.dataDir()).priceRow(1, "CHEESE").has_value());

    const std::optional<Refusal> r = sets.removeMember(bucket, sets.members(bucket).at(0));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->message, SetText::MemberFailed);
    EXPECT_EQ(sets.members(bucket).size(), 2u);
    EXPECT_EQ(shop.priceRow(1, "APPLE").setNumber(), bucket);

    const std::optional<QString> removed = sets.removeSet(bucket);
    ASSERT_TRUE(removed.has_value());
    EXPECT_TRUE(removed->startsWith(SetText::RemoveFailed));
    EXPECT_EQ(sets.sets().size(), 1u);
    EXPECT_EQ(sets.members(bucket).size(), 2u);
    EXPECT_EQ(shop.priceRow(1, "BANANA").setNumber(), bucket);

    // With the disk back, the same change goes through.
    sets.setBeforeFlush({});
    EXPECT_TRUE(sets.saveSet(bucket, "4", "1.80").ok());
    EXPECT_NEAR(shop.priceRow(1, "APPLE").price1, 1.80, 1e-9);
}

} // namespace discount_sets_test
