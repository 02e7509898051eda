// Stock level entry: finding the item by code or bar code, the booking
// rule, the locked write and what is reported.
#include "stock/StockLevels.h"

#include "data/DataError.h"
#include "stock/StockContext.h"
#include "stock/StockHub.h"
#include "stock/StockRecords.h"
#include "stock_fixture.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace {

// The hub is declared before the levels screen because members are built in that order and
// destroyed in reverse, and the screen is constructed on the hub. The activations keep the same
// order, so the hub has its tables and list before the entry screen starts.
struct Entry {
    explicit Entry(StockShop& shop) : hub(shop.dataDir(), shop.request()), levels(hub)
    {
        hub.FormActivate(StockHub::Activation::FirstShow);
        levels.FormActivate();
    }
    StockHub hub;
    StockLevels levels;
};

// The level is written through a table object of its own, past the hub, as another till would do
// it. A failed ASSERT in here ends this helper but not the test that called it.
void setStock(StockShop& shop, const QString& key, double onHand)
{
    data::Table t;
    t.open(shop.dataDir(), "Materials.DBF");
    ASSERT_TRUE(t.locate({"MATCODECOY"}, {key}));
    t.edit();
    t.field("NOITEMS").setFloat(onHand);
    t.post();
}

} // namespace

TEST(StockLevels, BookingAddsToStockAboveZeroAndReplacesStockAtOrBelowIt)
{
    // The rule looks at the level before the booking, not at the result. With -2 on hand, 5 gives
    // 5 and not 3, since the old level is replaced; with 3 on hand, -5 is added and may end below
    // zero at -2.
    struct Case {
        double onHand;
        QString quantity;
        double after;
    } const cases[] = {
        {10, "5", 15}, {10, "-3", 7}, {0, "5", 5}, {-2, "5", 5}, {0.5, "2.25", 2.75}, {3, "-5", -2},
    };
    StockShop shop;
    Entry e(shop);
    for (const Case& c : cases) {
        setStock(shop, "CHEESE-1", c.onHand);
        // The code is entered anew in each round because a successful booking clears the found
        // item, and accept would then ignore the quantity. The level is set first, so the item is
        // found with the stock the case asks for.
        e.levels.codeChanged("CHEESE");
        ASSERT_TRUE(e.levels.bFound);
        EXPECT_EQ(e.levels.accept(c.quantity), StockLevels::Booking::Booked) << c.onHand << " " << c.quantity.toStdString();
        EXPECT_DOUBLE_EQ(shop.itemValue("CHEESE-1", "NOITEMS").toDouble(), c.after)
            << c.onHand << " " << c.quantity.toStdString();
        EXPECT_DOUBLE_EQ(e.levels.lastLevel(), c.after);
    }
    EXPECT_TRUE(shop.dialogs.texts().isEmpty());
}

TEST(StockLevels, FindsByCodeInAnyCaseOrByBarCodeAndMovesTheHub)
{
    StockShop shop;
    Entry e(shop);
    // hubAt is the hub's current key after the entry. The cases run in order on one hub: NOSUCH
    // keeps CHEESE-1 from the case before, and itemDesc then carries the message in place of a
    // description.
    struct Case {
        QString typed;
        bool found;
        QString desc;
        QString hubAt;
    } const cases[] = {
        {"banana", true, "Banana bunch", "BANANA-1"},
        {"9400003", true, "Cheddar", "CHEESE-1"},
        {"NOSUCH", false, "Could not find that item.", "CHEESE-1"},
        {"OLD", true, "Old stock", "OLD-1"},
    };
    for (const Case& c : cases) {
        e.levels.codeChanged(c.typed);
        EXPECT_EQ(e.levels.bFound, c.found) << c.typed.toStdString();
        EXPECT_EQ(e.levels.acceptEnabled(), c.found);
        EXPECT_EQ(e.levels.itemDesc, c.desc);
        EXPECT_EQ(e.hub.context().currentKey(), c.hubAt);
    }
}

TEST(StockLevels, NothingIsBookedWithoutAnItemAQuantityOrANumber)
{
    StockShop shop;
    Entry e(shop);
    EXPECT_EQ(e.levels.accept("5"), StockLevels::Booking::Ignored) << "no item found yet";
    e.levels.codeChanged("APPLE");
    // An empty quantity and a zero are passed over without a message. "0.00" is a valid number, so
    // it is ignored for its value and not reported as bad input.
    EXPECT_EQ(e.levels.accept(""), StockLevels::Booking::Ignored);
    EXPECT_EQ(e.levels.accept("0.00"), StockLevels::Booking::Ignored);
    EXPECT_TRUE(shop.dialogs.texts().isEmpty());
    // Mend: a quantity that is not a number is reported, not a conversion error.
    EXPECT_EQ(e.levels.accept("5x"), StockLevels::Booking::NotANumber);
    EXPECT_EQ(shop.dialogs.texts(), QStringList{"'5x' is not a valid number."});
    for (const char* typed : {"1e3", "inf", "nan"}) {
        EXPECT_EQ(e.levels.accept(typed), StockLevels::Booking::NotANumber) << typed;
        EXPECT_EQ(shop.dialogs.texts().last(), QStringLiteral("'%1' is not a valid number.").arg(typed));
    }
    EXPECT_TRUE(e.levels.bFound) << "the entries stay for another try";
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "NOITEMS").toDouble(), 10);
    // The refused entries left the item in place and the level at 10, so this booking needs no new
    // code and gives 12. Success clears the item, which is what keeps a second Enter from booking
    // the 2 again.
    EXPECT_EQ(e.levels.accept("2"), StockLevels::Booking::Booked);
    EXPECT_FALSE(e.levels.bFound);
    EXPECT_TRUE(e.levels.itemDesc.isEmpty());
    EXPECT_EQ(e.levels.accept("2"), StockLevels::Booking::Ignored) << "Enter again books nothing until the next item";
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "NOITEMS").toDouble(), 12);
}

// Regression: the booking added to the stock read when the hub last
// refreshed, so a sale another lane posted meanwhile was lost.
TEST(StockLevels, BookingAddsToTheStockStoredWhenItIsWritten)
{
    StockShop shop;
    Entry e(shop);
    e.levels.codeChanged("APPLE");
    // The hub has read 10 by now. The booking must start from the 8 stored afterwards, giving 13;
    // starting from the hub's figure would give 15 and undo the other lane's sale.
    ASSERT_EQ(e.hub.row(0).noItems, 10);
    setStock(shop, "APPLE-1", 8);   // another lane sold two
    EXPECT_EQ(e.levels.accept("5"), StockLevels::Booking::Booked);
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "NOITEMS").toDouble(), 13);
}

// Mend: a booking that cannot be written is reported, and nothing is written.
TEST(StockLevels, AFailedBookingIsReported)
{
    StockShop shop;
    Entry e(shop);
    e.levels.codeChanged("APPLE");
    {
        // The inner block ends the other lane's table object before the booking is tried, so the
        // booking meets a deleted record and not a table still in use.
        data::Table t;
        t.open(shop.dataDir(), "Materials.DBF");
        ASSERT_TRUE(t.locate({"MATCODECOY"}, {"APPLE-1"}));
        t.deleteRecord();   // another lane deletes the item meanwhile
    }
    EXPECT_EQ(e.levels.accept("5"), StockLevels::Booking::Failed);
    ASSERT_EQ(shop.dialogs.texts().size(), 1);
    EXPECT_TRUE(shop.dialogs.texts()[0].startsWith("The stock level of APPLE was not changed."))
        << shop.dialogs.texts()[0].toStdString();
    EXPECT_EQ(shop.dialogs.beeps(), 1);
    // After a failure the item stays found, as it does after a bad number, so the user can try
    // again without entering the code.
    EXPECT_TRUE(e.levels.bFound);
}

// A booking is booked once it is on the disk: a disk that refuses the sync
// gets the booking reported as not made, and the level put back.
TEST(StockLevels, ABookingTheDiskDidNotTakeIsNotReportedBooked)
{
    StockShop shop;
    Entry e(shop);
    int flushes = 0;
    // The hook runs just before the flush and stands in for a full disk by throwing. The counter
    // shows that the flush was reached, and one call means the failed booking did not try again by
    // itself.
    e.hub.context().records().setBeforeFlush([&flushes] {
        ++flushes;
        throw data::DataError("disk full");
    });
    e.levels.codeChanged("APPLE");
    EXPECT_EQ(e.levels.accept("5"), StockLevels::Booking::Failed);
    EXPECT_EQ(flushes, 1);
    ASSERT_EQ(shop.dialogs.texts().size(), 1);
    EXPECT_TRUE(shop.dialogs.texts()[0].startsWith("The stock level of APPLE was not changed."));
    EXPECT_TRUE(shop.dialogs.texts()[0].contains("disk full"));
    // The level is read from the table, not from the screen: 10 shows that the 15 written before
    // the flush was put back.
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "NOITEMS").toDouble(), 10);

    // The new hook counts without throwing. The item is still found, so the same booking can be
    // repeated as it stands, and it gives 15, not 20, because the first attempt left nothing
    // behind.
    e.hub.context().records().setBeforeFlush([&flushes] { ++flushes; });
    EXPECT_EQ(e.levels.accept("5"), StockLevels::Booking::Booked);
    EXPECT_EQ(flushes, 2);
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "NOITEMS").toDouble(), 15);
}

TEST(StockLevels, BookedLevelRule)
{
    // The rule is a plain function of the level and the quantity, checked here without tables.
    // Zero belongs to the replacing side, though for zero both ways give the same result.
    EXPECT_DOUBLE_EQ(bookedLevel(10, 5), 15);
    EXPECT_DOUBLE_EQ(bookedLevel(0, 5), 5);
    EXPECT_DOUBLE_EQ(bookedLevel(-2, 5), 5);
}
