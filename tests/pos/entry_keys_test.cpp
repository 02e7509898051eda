// The counter's keys as a cashier presses them: each row drives a sequence
// of key, pad and field events and checks the docket, the entry fields, the
// due amount, the messages and the mode button afterwards.
#include "fixture_shop.h"
#include "pos/DocketLifeCycle.h"
#include "pos/EntryKeys.h"
#include "pos/LineCommands.h"
#include "pos/Refunds.h"
#include "pos/SaleEntry.h"
#include "review_fixture.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

// One till for one test: a counter session with the line commands, docket life cycle and keys
// built on it. The members are declared in the order they depend on each other, because C++
// destroys them in reverse: the keys go first and the counter outlives what was made from it. The
// shop is held by reference and must outlive the lane.
struct KeyLane {
    FixtureShop& shop;
    std::unique_ptr<CounterSession> counter;
    FakeDocketScreens screens;
    std::unique_ptr<LineCommands> commands;
    std::unique_ptr<DocketLifeCycle> life;
    std::unique_ptr<EntryKeys> keys;

    explicit KeyLane(FixtureShop& s) : shop(s), counter(s.openCounter())
    {
        // The order is fixed, as each constructor dereferences pointers filled before it: the life
        // cycle needs the commands, and the keys need both.
        commands = std::make_unique<LineCommands>(*counter);
        life = std::make_unique<DocketLifeCycle>(*counter, *commands, screens);
        keys = std::make_unique<EntryKeys>(*counter, *commands, *life);
    }

    // Plays the row chosen in the docket grid: the last line, so F6 after PLAIN and SPECIAL voids
    // SPECIAL. An empty docket gives no selection, the case of the row that presses F6 with no
    // lines.
    std::optional<DocketLine> selected() const
    {
        const std::vector<DocketLine> lines = counter->lines();
        return lines.empty() ? std::nullopt : std::optional(lines.back());
    }

    // "code:X" the code field, "price:X" the unit price, "pad:K" a pad key,
    // "F3" … a function key, "button" the accept button, "exit" the code
    // field losing the focus, "enter" Enter in the code field, "refund" the
    // refund key, "payout" the pay-out key.
    void run(const QString& event)
    {
        SaleEntry& e = counter->entry();
        // Takes everything after the first colon, so "price:14.99" gives "14.99". An event without
        // a colon gives an empty arg, which the branches for such events do not use.
        const QString arg = event.section(':', 1);
        if (event.startsWith("code:"))
            e.MatCodeEditChange(arg);
        else if (event.startsWith("price:"))
            e.setUnitPriceText(arg);
        else if (event.startsWith("pad:"))
            keys->padKey(arg);
        else if (event == "button")
            commands->SaveBtnClick();
        else if (event == "exit")
            keys->MatCodeEditExit();
        else if (event == "enter")
            e.codeEntered();
        else if (event == "refund")
            CounterRefunds(*counter).RefundCredit();
        else if (event == "payout")
            CounterRefunds(*counter).PayOut();
        else if (event.startsWith("F")) {
            // The position in this list is cast straight to FunctionKey, so the list must match
            // the enum's values one for one: F2 is cast from 0 and F4 from 2.
            static const QStringList names = {"F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
            // A name missing from the list would give index -1 and a key that does not exist.
            // ASSERT leaves run() only, so the test still goes on to its next event.
            ASSERT_TRUE(names.contains(event)) << event.toStdString();
            keys->FormKeyDown(FunctionKey(names.indexOf(event)), selected());
        } else {
            FAIL() << "unknown event " << event.toStdString();
        }
    }

    QString docket() const
    {
        QStringList out;
        // QString::number() writes a quantity without padding, so 1 reads "1" and 2.4 reads "2.4",
        // while the amount keeps its two decimals, as in "PLAIN 2.4 6.00".
        for (const DocketLine& l : counter->lines())
            out << l.matCode + " " + QString::number(l.noItems) + " " + Money::text(l.netPrice);
        return out.join("; ");
    }
};

// One sequence of events and the state it must leave. Apart from quantity and panel, an empty
// expectation is still compared: an empty docket, code or message list means that there must be
// none.
struct Row {
    const char* name;
    bool automatic;
    std::function<void(KeyLane&)> setup;
    QStringList events;
    QString docket;                 // "CODE qty amount; …"
    QString due;
    QString code;                   // the code field afterwards
    QString quantity;               // the quantity field afterwards ("" = not checked)
    QStringList messages;
    QString mode;                   // the mode button afterwards
    QString panel = {};             // "amount caption|code caption" afterwards ("" = not checked)
};

// Sets up both sides of the discount limit. With a price of 20.00 and 5.00 allowed, selling at
// 15.00 gives away exactly 5.00 and is accepted, while 14.99 gives away 5.01 and is refused.
void twentyDollarItem(KeyLane& l)
{
    l.shop.addItem({{"MATCODE", "TWENTY"}, {"MATDESC", "Twenty"}, {"MATPRICE", 20.0}, {"NOITEMS", 10.0},
                    {"MATACTIVE", 1}});
    l.counter->dDiscLimit = 5.00;
}

// Automatic rows take a scanned code at once, and manual rows hold it until it is accepted, for
// example with F4 or Ok. The pad's digits edit the quantity as text, so 7 after 1 makes 17 but 7
// on 0 makes 7, while +1 and -1 calculate: 2.5 becomes 3.5. The mode caption names the mode F3
// would switch to, so "To auto F3" means that entry is manual now.
const std::vector<Row>& rows()
{
    static const std::vector<Row> r = {
        {"auto: a scanned code is accepted at once", true, {}, {"code:PLAIN"}, "PLAIN 1 2.50", "2.50", "", "1", {},
         "To manual F3"},
        {"auto: the same code again joins its line", true, {}, {"code:PLAIN", "code:PLAIN"}, "PLAIN 2 5.00", "5.00",
         "", "1", {}, "To manual F3"},
        {"auto: the pad types into the code field; a code that starts a bar code waits", true, {},
         {"pad:1", "pad:2"}, "", "0.00", "12", "1", {}, "To manual F3"},
        {"auto: leaving the code field accepts the waiting code", true, {}, {"pad:1", "pad:2", "exit"},
         "12 1 1.20", "1.20", "", "1", {}, "To manual F3"},
        {"auto: Clear on the pad empties the code", true, {}, {"pad:1", "pad:C"}, "", "0.00", "", "1", {},
         "To manual F3"},
        {"auto: F3 goes to manual, the pad sets the quantity, Ok accepts and returns to auto", true, {},
         {"F3", "code:PLAIN", "pad:+1", "pad:Ok"}, "PLAIN 2 5.00", "5.00", "", "1", {}, "To manual F3"},
        {"manual: quantity typed on the pad, Ok accepts, manual stays the default", false, {},
         {"code:PLAIN", "pad:C", "pad:3", "pad:Ok"}, "PLAIN 3 7.50", "7.50", "", "1", {}, "To auto F3"},
        {"manual: -1 on 0 leaves 0", false, {}, {"code:PLAIN", "pad:-1", "pad:-1"}, "", "0.00", "PLAIN", "0", {},
         "To auto F3"},
        {"manual: +1 on 2.5 gives 3.5 and a second point is dropped", false, {},
         {"code:PLAIN", "pad:C", "pad:2", "pad:.", "pad:5", "pad:+1", "pad:."}, "", "0.00", "PLAIN", "3.5", {},
         "To auto F3"},
        {"manual: 7 on 0 gives 7, on 1 gives 17", false, {}, {"code:PLAIN", "pad:7"}, "", "0.00", "PLAIN", "17",
         {}, "To auto F3"},
        {"manual: Ok with nothing looked up", false, {}, {"pad:Ok"}, "", "0.00", "", "1",
         {"Cannot accept. Select or scan a stock item!"}, "To auto F3"},
        {"manual: F4 within the cashier's limit accepts", false, twentyDollarItem,
         {"code:TWENTY", "price:15.00", "F4"}, "TWENTY 1 15.00", "15.00", "", "1", {}, "To auto F3"},
        {"manual: F4 over the cashier's limit refuses", false, twentyDollarItem,
         {"code:TWENTY", "price:14.99", "F4"}, "", "0.00", "TWENTY", "1",
         {"The discount exceeds your limit of $5.00"}, "To auto F3"},
        {"manual: F7 changes the line's quantity on the pad", false, {},
         {"code:PLAIN", "F4", "F7", "pad:+1", "F4"}, "PLAIN 2 5.00", "5.00", "", "1", {}, "To auto F3"},
        {"manual: F5 clears the entry", false, {}, {"code:PLAIN", "pad:3", "F5"}, "", "0.00", "", "1", {},
         "To auto F3"},
        {"auto: F6 with no lines", true, {}, {"F6"}, "", "0.00", "", "1", {"No items to void."}, "To manual F3"},
        {"auto: F6 voids the selected line", true, {}, {"code:PLAIN", "code:SPECIAL", "F6"}, "PLAIN 1 2.50",
         "2.50", "", "1", {}, "To manual F3"},
        {"manual: F6 with an unaccepted code", false, {}, {"code:PLAIN", "F4", "code:SPECIAL", "F6"},
         "PLAIN 1 2.50", "2.50", "SPECIAL", "1", {"Cannot void an unaccepted sale. Clear it instead"},
         "To auto F3"},
        {"review: the F4 key", false, [](KeyLane& l) { l.counter->bReviewing = true; }, {"code:PLAIN", "F4"}, "",
         "0.00", "PLAIN", "1", {"Cannot save a reviewed sale."}, "To auto F3"},
        {"review: the F4 button", false, [](KeyLane& l) { l.counter->bReviewing = true; },
         {"code:PLAIN", "button"}, "", "0.00", "PLAIN", "1",
         {"Cannot save a reviewed sale. Click 'Clear review' instead."}, "To auto F3"},
        {"pay out: the panel asks for the expense amount", true, {}, {"payout"}, "", "0.00", "EXPENSE", "1", {},
         "To manual F3", "Expense amount :|"},
        {"pay out pressed again: back to items", true, {}, {"payout", "payout"}, "", "0.00", "", "1", {},
         "To manual F3", "|Item Code/PLU :"},
        {"pay out refused on a docket with lines: the panel stays for items", true, {}, {"code:PLAIN", "payout"},
         "PLAIN 1 2.50", "2.50", "", "1", {"The cash pay out must be the only entry on the docket."},
         "To manual F3", "|Item Code/PLU :"},
        {"change of a cash-out line: the cash-out amount panel", false,
         [](KeyLane& l) {
             // The line is written straight into the records instead of being rung up through the
             // entry. Its quantity is not set here, and the row expects it to read as 0 in "CASH
             // OUT 0 20.00".
             DocketLine cash;
             cash.coyCode = 1;
             // The docket key and the slip number both come from the session's current slip, so
             // the line belongs to the docket that lines() returns and F7 gets it as the selected
             // line.
             cash.slipCoy = docketKey(l.counter->dCurrSlipNo, 1);
             cash.slipNo = int(l.counter->dCurrSlipNo);
             cash.matCode = LineCode::CashOut;
             cash.saleDesc = LineText::CashOut;
             cash.netPrice = cash.cashOut = 20.00;
             l.counter->records().appendLine(cash);
         },
         {"F7"}, "CASH OUT 0 20.00", "0.00", "CASH OUT", "", {}, "To auto F3", "Cash out amount :|"},
        {"refund key off in automatic entry accepts the entry", false, {},
         {"code:PLAIN", "refund", "F3", "refund"}, "PLAIN 1 2.50", "2.50", "", "1", {}, "To manual F3"},
        {"refund key on leaves the entry for the cashier", true, {}, {"F3", "code:PLAIN", "refund"}, "", "0.00",
         "PLAIN", "1", {}, "To auto F3"},
    };
    return r;
}

} // namespace

// Each row gets a shop and a lane of its own, so the stock, docket and entry mode left by one row
// cannot reach the next.
TEST(EntryKeys, KeySequences)
{
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        FixtureShop shop(row.automatic ? ShopOptions::automaticEntry() : ShopOptions());
        KeyLane lane(shop);
        // An empty std::function tests as false, so rows with {} skip this. Setup runs when the
        // counter is already open, which lets it change the live session, such as bReviewing or
        // dDiscLimit.
        if (row.setup)
            row.setup(lane);
        // Drops whatever was recorded while the counter opened or setup ran, so that the messages
        // compared below come from the row's events alone.
        shop.dialogs.clearRecord();
        for (const QString& event : row.events)
            lane.run(event);
        EXPECT_EQ(lane.docket(), row.docket);
        EXPECT_EQ(lane.counter->dueText(), row.due);
        EXPECT_EQ(lane.counter->entry().matCodeText, row.code);
        if (!row.quantity.isEmpty()) {
            EXPECT_EQ(lane.counter->entry().noUnitsText, row.quantity);
        }
        // The whole list is compared in order, so a row that expects {} also fails on a message it
        // did not foresee.
        EXPECT_EQ(shop.dialogs.texts(), row.messages);
        EXPECT_EQ(lane.keys->modeCaption, row.mode);
        if (!row.panel.isEmpty()) {
            // The amount caption decides the shape of the panel. With "Expense amount :" the
            // amount shows, the unit price is hidden and the code field is disabled; with no
            // amount caption all three are the other way round.
            const EntryPanel& p = lane.counter->entry().panel;
            EXPECT_EQ(p.amountCaption + "|" + p.codeCaption, row.panel);
            EXPECT_EQ(p.amountVisible, !p.amountCaption.isEmpty());
            EXPECT_EQ(p.unitPriceVisible, p.amountCaption.isEmpty());
            EXPECT_EQ(p.codeEnabled, p.amountCaption.isEmpty());
        }
    }
}

TEST(EntryKeys, FunctionKeysWaitForALogon)
{
    FixtureShop shop;
    // The session comes from session() here, not from openCounter() as in the lanes, because the
    // keys have to be tried before a cashier has logged on.
    auto counter = shop.session();
    LineCommands commands(*counter);
    FakeDocketScreens screens;
    DocketLifeCycle life(*counter, commands, screens);
    EntryKeys keys(*counter, commands, life);
    int saves = 0;
    // Counts saves, so the test proves more than the false results: a key could report false and
    // still have started a save.
    keys.saveSale = [&] { ++saves; };
    for (FunctionKey k : {FunctionKey::F2, FunctionKey::F3, FunctionKey::F4, FunctionKey::F5, FunctionKey::F6,
                          FunctionKey::F7, FunctionKey::F8, FunctionKey::F9, FunctionKey::F12})
        EXPECT_FALSE(keys.FormKeyDown(k));
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(keys.modeCaption, "To manual F3");   // no mode switched
}

TEST(EntryKeys, ButtonsFollowTheModeAndTheChange)
{
    FixtureShop shop(ShopOptions::automaticEntry());
    KeyLane lane(shop);
    // Held by reference, so the flags and captions read below are those left by the latest event.
    EntryKeys& k = *lane.keys;
    EXPECT_FALSE(k.saveVisible);
    EXPECT_EQ(k.cancelCaption, "Clear F5");
    lane.run("F3");
    EXPECT_TRUE(k.saveVisible);
    EXPECT_TRUE(k.saveEnabled);
    EXPECT_EQ(k.cancelCaption, "Cancel F5");
    EXPECT_EQ(k.focus, EntryFocus::Code);
    // PLAIN has to be accepted before F7, which changes a line already on the docket; run() hands
    // it over as the selected line.
    lane.run("code:PLAIN");
    lane.run("F4");
    lane.run("F7");
    EXPECT_TRUE(lane.counter->entry().bEditing);
    EXPECT_EQ(k.saveCaption, "Accept F4");
    // While a line is being changed, a second change, a mode switch and the grid are all locked.
    // F5 ends the change, and the first two are checked to be open again.
    EXPECT_FALSE(k.changeEnabled);
    EXPECT_FALSE(k.modeEnabled);
    EXPECT_FALSE(k.gridEnabled);
    EXPECT_EQ(k.focus, EntryFocus::Quantity);
    lane.run("F5");
    EXPECT_TRUE(k.changeEnabled);
    EXPECT_TRUE(k.modeEnabled);
}

TEST(EntryKeys, PadButtonsCarryTheirKeys)
{
    FixtureShop shop;
    KeyLane lane(shop);
    lane.run("code:PLAIN");
    // Traced through the quantity field: C empties the starting 1, the keys 1, point and 4 build
    // "1.4", and +1 adds a whole unit to give 2.4.
    for (int index : {3, 8, 13, 4, 7})   // C 1 . 4 +1
        lane.keys->NumberBtnClick(index);
    EXPECT_EQ(lane.counter->entry().noUnitsText, "2.4");
    // This index must leave the entry untouched, or the accepted line would differ: 2.4 of PLAIN
    // at 2.50 each is 6.00.
    lane.keys->NumberBtnClick(14);   // not on the pad
    lane.keys->NumberBtnClick(15);   // Ok
    EXPECT_EQ(lane.docket(), "PLAIN 2.4 6.00");
}
