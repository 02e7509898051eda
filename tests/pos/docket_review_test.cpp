// The docket review and held dockets rules over the shop of review_fixture.h:
// which dockets each list holds and in what order, the searches, and the
// choice handed back.
#include "data/Table.h"
#include "data/cdx/CdxTableIndex.h"
#include "pos/DocketReview.h"
#include "pos/HeldDockets.h"
#include "review_fixture.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

using Numbers = std::vector<int>;

// The expected numbers are in list order, so a case checks the sorting as well as the choice of
// dockets.
struct FilterCase {
    ReviewFilter filter;
    Numbers expected;
};

TEST(DocketReview, EachBoxListsItsDocketsNewestFirstAndNeverAHeldOne)
{
    ReviewShop shop;
    const FilterCase cases[] = {
        {ReviewFilter::None, {111, 110, 105, 103, 102, 101}},
        {ReviewFilter::Interrupted, {102}},
        {ReviewFilter::Free, {104}},
        {ReviewFilter::Loyalty, {105}},
        {ReviewFilter::PartPaid, {103}},
    };
    // One review serves all the cases, so each setFilter must replace the previous list and not
    // add to it. 102, 103 and 105 stand in the default list as well as under their own box, while
    // the free sale 104 appears under its box alone.
    DocketReview review(shop.dataDir, 1);
    for (const FilterCase& c : cases) {
        review.setFilter(c.filter);
        EXPECT_EQ(numbersOf(review.list()), c.expected) << int(c.filter);
    }
}

TEST(DocketReview, DateSearchMatchesAnyPartOfTheDateTextWhateverBoxIsTicked)
{
    ReviewShop shop;
    struct Case {
        QString typed;
        Numbers expected;
    } const cases[] = {
        {"02/03", {103, 102}},
        {"05/03/2026", {111, 110}},
        {"/2026", {111, 110, 105, 103, 102, 101}},
        {"04/03", {}},                                    // only a held, an open and another company's docket
        {"%", {}},                                        // typed text is no pattern
        {"", {102}},                                      // emptied: the ticked box's list again
    };
    DocketReview review(shop.dataDir, 1);
    // A box is ticked first on purpose. While there is text to search for, the results reach
    // beyond the box's single docket 102; once the text is emptied, {102} shows that the box was
    // still remembered.
    review.setFilter(ReviewFilter::Interrupted);
    // The cases run in order on the same review: the last one means something only because a
    // search came before it.
    for (const Case& c : cases) {
        review.searchDate(c.typed);
        EXPECT_EQ(numbersOf(review.list()), c.expected) << c.typed.toStdString();
    }
}

TEST(DocketReview, TimeSearchMatchesThePartTypedSoFarAsTheDateSearchDoes)
{
    ReviewShop shop;
    // The shown text is cut at its first blank and then loses a trailing colon: "10:1 :  " becomes
    // "10:1", "10:  :  " becomes "10:" and then "10", and "  :  :  " becomes empty, which ends the
    // search.
    struct Case {
        QString shown;   // the masked box as it shows
        Numbers expected;
    } const cases[] = {
        {"10:1 :  ", {111, 110}},                          // typed so far, up to the first blank
        {"10:03:30", {103}},
        {"10:0 :  ", {105, 103, 102, 101}},                // no free, held or open docket
        {"10:  :  ", {111, 110, 105, 103, 102, 101}},     // a trailing separator counts for nothing
        {"10:08:30", {}},                                  // another company's docket
        {"09:  :  ", {}},
        {"  :  :  ", {102}},                               // emptied: the ticked box's list again
    };
    DocketReview review(shop.dataDir, 1);
    review.setFilter(ReviewFilter::Interrupted);
    for (const Case& c : cases) {
        review.searchTime(c.shown);
        EXPECT_EQ(numbersOf(review.list()), c.expected) << c.shown.toStdString();
    }
}

TEST(DocketReview, CustomerSearchListsEveryDocketOfTheFirstCustomerFound)
{
    ReviewShop shop;
    struct Case {
        QString first, last;
        bool searched;
        Numbers expected;
    } const cases[] = {
        {"ann", "", true, {106, 104, 101}},          // held and zero dockets too; company 1's Ann only
        {" Ann ", "SMITH", true, {106, 104, 101}},
        {"Ann", "Jones", false, {103}},               // no such customer: the list stays
        {"", "Smith", false, {103}},                  // no first name: nothing is searched
        {"Bob", "", true, {111, 110, 105, 103, 102, 101}},   // no dockets: the list is loaded again
    };
    for (const Case& c : cases) {
        // A fresh review for each case gives a known starting list, {103} under PartPaid, so a
        // refused search can be seen to leave it untouched.
        DocketReview review(shop.dataDir, 1);
        review.setFilter(ReviewFilter::PartPaid);
        // Bob exists but has no dockets, so the search counts as done and returns true while the
        // list falls back to the filter's own. With None set, that is the full default list of
        // six.
        if (c.first == "Bob")
            review.setFilter(ReviewFilter::None);
        EXPECT_EQ(review.searchCustomer(c.first, c.last), c.searched) << c.first.toStdString();
        EXPECT_EQ(numbersOf(review.list()), c.expected) << c.first.toStdString();
    }
}

TEST(DocketReview, DocketNumberSearchFindsOnlyDocketsTheListHolds)
{
    ReviewShop shop;
    // The row is the position in the default list 111, 110, 105, 103, 102, 101, counted from 0:
    // 103 is row 3 and 101 is row 5. Blanks around the number are ignored. "1.03e2" is there
    // because a plain conversion to double would read it as 103, a docket the list does hold.
    struct Case {
        QString typed;
        std::optional<int> row;
    } const cases[] = {
        {"111", 0}, {"103", 3}, {" 101 ", 5},
        {"104", std::nullopt},   // a free sale while the default list shows
        {"108", std::nullopt},   // another company's docket
        {"999", std::nullopt}, {"1o3", std::nullopt}, {"", std::nullopt},
        // Read as a person types a number: no exponent, no infinity.
        {"1.03e2", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
    };
    DocketReview review(shop.dataDir, 1);
    // The list has to be loaded before findSlip, which looks only among the dockets of the current
    // list.
    review.DisplayTransactions();
    for (const Case& c : cases)
        EXPECT_EQ(review.findSlip(c.typed), c.row) << c.typed.toStdString();
}

TEST(DocketReview, TheChoiceSaysWhetherTheDocketWasNeverFullyPaid)
{
    ReviewShop shop;
    // The cases together give the rule: a docket is unpaid if it has no sale type, or if something
    // was tendered and it falls short by 10 cents or more. So 20.05 against 20.00 is 0.05 short
    // and passes, while 20.10 against 20.00 does not.
    struct Case {
        double net, tendered;
        QString saleType;
        bool notProcessed;
    } const cases[] = {
        {20.05, 20.00, "CASH", false},   // 5 cents short counts as paid
        {20.20, 20.00, "CASH", true},
        {20.10, 20.00, "EFTPOS", true},  // exactly 10 cents short
        {30.00, 0, "EFTPOS", false},     // a sale type with nothing tendered counts as paid
        {30.00, 30.00, "", true},        // no sale type: never paid, whatever was tendered
        {-12.00, 0, "Refund", false},
    };
    for (const Case& c : cases) {
        // Docket 77 is built in memory and not written to the shop's tables; the choice is made
        // from the header alone.
        DocketHeader h = DocketHeader::opened(1, 77, "101", QDate(2026, 3, 1));
        h.netAmt = c.net;
        h.tendered = c.tendered;
        h.saleType = c.saleType;
        // The button and the key must agree on every choice they allow. Both functions need the
        // same signature, or the braced list has no single type to deduce.
        for (auto choose : {&DocketReview::choose, &DocketReview::chooseByKey}) {
            const std::optional<ReviewChoice> choice = choose(h);
            ASSERT_TRUE(choice);
            EXPECT_EQ(choice->sSalesSlip, "77-1");
            EXPECT_EQ(choice->sSlipNo, "77");
            EXPECT_EQ(choice->bNotProcessed, c.notProcessed) << c.net << " " << c.saleType.toStdString();
        }
    }
    // Covers all twelve choices above, the negative refund total included: none of them brought up
    // a message.
    EXPECT_TRUE(shop.dialogs.texts().isEmpty());
}

TEST(DocketReview, ADocketWithoutATotalCannotBeChosenByButtonOrKey)
{
    ReviewShop shop;
    // The header is left as opened, with no net amount set, which is what makes both ways refuse
    // it.
    DocketHeader h = DocketHeader::opened(1, 104, "101", QDate(2026, 3, 1));
    EXPECT_FALSE(DocketReview::choose(h));
    EXPECT_EQ(shop.dialogs.beeps(), 1);
    EXPECT_FALSE(DocketReview::chooseByKey(h));
    EXPECT_EQ(shop.dialogs.beeps(), 1) << "the key does not beep";
    // The button's text comes first and the key's second, following the order of the calls; each
    // way has its own wording.
    EXPECT_EQ(shop.dialogs.texts(), (QStringList{ReviewText::ActiveDocket, ReviewText::BeingProcessed}));
}

TEST(DocketReview, LooksUpTheCashierAndTheCustomerOfARow)
{
    ReviewShop shop;
    DocketReview review(shop.dataDir, 1);
    // "101" is a cashier's code here, not the docket of that number. A code that is not found
    // gives an empty name and no error.
    EXPECT_EQ(review.cashierName("101"), "Cal");
    EXPECT_EQ(review.cashierName("999"), "");
    EXPECT_EQ(review.customerName("C1"), "Ann Smith");
    EXPECT_EQ(review.customerName("C9"), "") << "another company's customer";
}

TEST(DocketReview, WorksWithoutACustomerTable)
{
    CounterLane lane;
    // The header is built by a lambda called on the spot. It gets a net amount because the default
    // list leaves out dockets with a zero total.
    SaleRecords(lane.dataDir, 1).appendHeader([] {
        DocketHeader h = DocketHeader::opened(1, 5, "101", QDate(2026, 3, 1));
        h.netAmt = 4;
        return h;
    }());
    DocketReview review(lane.dataDir, 1);
    review.DisplayTransactions();
    EXPECT_EQ(numbersOf(review.list()), Numbers{5});
    // The missing table makes the search report that nothing was searched, while the docket list
    // itself still loads.
    EXPECT_FALSE(review.searchCustomer("Ann", ""));
}

TEST(HeldDockets, ListsTheCompanysHeldDocketsNewestFirstWithTheirLines)
{
    ReviewShop shop;
    HeldDockets held(shop.dataDir, 1);
    EXPECT_EQ(numbersOf(held.list()), (Numbers{109, 106}));
    // The list has to be read before this line, since rows() holds just the dockets fetched so
    // far. Row 1 is 106, the one with lines.
    const std::vector<DocketLine> lines = held.lines(held.list().rows()[1]);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].saleDesc, "Milk 1L");
    EXPECT_EQ(lines[1].saleDesc, "Bread");
    EXPECT_TRUE(held.lines(held.list().rows()[0]).empty());
    EXPECT_EQ(held.customerName(held.list().rows()[1].cliCode), "Ann Smith");
    EXPECT_EQ(held.findSlip("106"), 1);
    EXPECT_EQ(held.findSlip("112"), std::nullopt) << "another company's held docket";
    EXPECT_EQ(held.findSlip("101"), std::nullopt) << "not held";
}

// The held list comes from the LINKCODE tag when the index has it and from
// reading every header when it does not (data not yet upgraded): the same
// dockets either way, newest number first, equal numbers newest row first,
// paged alike; released, deleted and other companies' dockets left out.
TEST(HeldDockets, TheTagAndReadingEveryHeaderGiveTheSameListInTheSameOrder)
{
    ReviewShop shop;
    // The net amounts all differ so that the rows can be told apart even where the number cannot
    // do it: the two dockets numbered 300 carry 1.00 and 3.00.
    shop.docket(300, 1.00, "", 0, "06/03/2026", "", DocketState::Held);
    shop.docket(250, 2.00, "", 0, "06/03/2026", "", DocketState::Held);
    shop.docket(300, 3.00, "", 0, "06/03/2026", "", DocketState::Held);   // the number again
    shop.docket(260, 4.00, "", 0, "06/03/2026", "", DocketState::Held);   // released below
    shop.docket(270, 5.00, "", 0, "06/03/2026", "", DocketState::Held);   // deleted below
    shop.docket(280, 6.00, "", 0, "06/03/2026", "", DocketState::Held, 2);
    {
        // The table lives in its own block, so it is closed before the list is read and before the
        // exclusive open further down.
        data::Table t;
        t.open(shop.dataDir, kDocketHeaderTable);
        ASSERT_TRUE(t.locate({"SLIPCOY"}, {"260-1"}));
        t.edit();
        // Emptying LINKCODE is what releases a held docket; the row itself stays in the table.
        t.field("LINKCODE").setString("");
        t.post();
        ASSERT_TRUE(t.locate({"SLIPCOY"}, {"270-1"}));
        t.deleteRecord();
    }
    // Opens a new HeldDockets on each call, so the second run sees the index as it stands after
    // the tag is gone. It reads two rows, then the rest, and checks that a fetch at the end gives
    // 0, so paging is tested both ways too.
    const auto listed = [&] {
        HeldDockets held(shop.dataDir, 1);
        EXPECT_EQ(held.list().fetch(2), 2);
        EXPECT_FALSE(held.list().atEnd());
        std::vector<std::pair<int, double>> out;
        held.list().fetchAll();
        for (const DocketHeader& h : held.list().rows())
            out.emplace_back(int(h.slipNo), h.netAmt);
        EXPECT_EQ(held.list().fetch(5), 0);
        return out;
    };
    // The second 300 was added later, so its 3.00 comes before 1.00. 109 and 106 come from the
    // fixture; 260 was released, 270 deleted and 280 belongs to company 2.
    const std::vector<std::pair<int, double>> expected = {{300, 3.00}, {300, 1.00}, {250, 2.00}, {109, 0}, {106, 8.50}};
    EXPECT_EQ(listed(), expected) << "through the tag";
    {
        data::Table t;
        // Opened exclusively because a tag is about to be removed from the index. The block closes
        // the table again before the list is read.
        t.open(shop.dataDir, kDocketHeaderTable, data::OpenMode::Exclusive);
        // deleteTag is reached through the CDX class, hence the cast; the assertion stops the test
        // if the table has another kind of index or none.
        auto* index = dynamic_cast<data::cdx::CdxTableIndex*>(t.index());
        ASSERT_NE(index, nullptr);
        ASSERT_TRUE(index->deleteTag("LINKCODE"));
    }
    EXPECT_EQ(listed(), expected) << "reading every header";
}

TEST(HeldDockets, ReleaseHandsBackTheDocketAndTheKeyRefusesOneWithoutATotal)
{
    ReviewShop shop;
    HeldDockets held(shop.dataDir, 1);
    // Everything is fetched before the two references are taken, so no later fetch can move the
    // rows they refer to.
    held.list().fetchAll();
    const DocketHeader& empty = held.list().rows()[0];
    const DocketHeader& milk = held.list().rows()[1];

    EXPECT_FALSE(HeldDockets::release(nullptr)) << "an empty list releases nothing";
    // The button path accepts 109 although it has no total; only a null header is turned away.
    const std::optional<HeldChoice> byButton = HeldDockets::release(&empty);
    ASSERT_TRUE(byButton);
    EXPECT_EQ(byButton->sSlipCoy, "109-1");
    EXPECT_EQ(byButton->sSlipNo, "109");
    EXPECT_TRUE(shop.dialogs.texts().isEmpty());

    const std::optional<HeldChoice> byKey = HeldDockets::releaseByKey(&milk);
    ASSERT_TRUE(byKey);
    EXPECT_EQ(byKey->sSlipCoy, "106-1");
    // The cast gives the null the same pointer type as &empty, without which the list's type could
    // not be deduced. Both refusals act alike: one beep and one ActiveRecord text each, unlike the
    // review's key, which does not beep.
    for (const DocketHeader* refused : {&empty, static_cast<const DocketHeader*>(nullptr)})
        EXPECT_FALSE(HeldDockets::releaseByKey(refused));
    EXPECT_EQ(shop.dialogs.beeps(), 2);
    EXPECT_EQ(shop.dialogs.texts(), (QStringList{ReviewText::ActiveRecord, ReviewText::ActiveRecord}));
}

TEST(HeldDockets, ACompanyWithoutHeldDocketsHasAnEmptyList)
{
    CounterLane lane;
    HeldDockets held(lane.dataDir, 1);
    // Asking for 40 rows of an empty list gives 0, and the list knows at once that it has ended.
    EXPECT_EQ(held.list().fetch(40), 0);
    EXPECT_TRUE(held.list().atEnd());
}

TEST(DocketList, ReadsAPageAtATimeAndFindsADocketBeyondThePagesRead)
{
    ReviewShop shop;
    // Adds 120 dockets, 400 to 519. The net amount runs from 1.00 to 7.00 and is tendered in full,
    // so none is free or part paid and the default list holds them all.
    for (int n = 400; n < 520; ++n)
        shop.docket(n, 1.0 + n % 7, "CASH", 1.0 + n % 7, "07/03/2026");
    DocketList list(shop.dataDir, 1, [](const DocketHeader& h) { return reviewListHolds(ReviewFilter::None, h); });
    EXPECT_EQ(list.fetch(10), 10);
    EXPECT_EQ(list.rows().front().slipNo, 519);
    EXPECT_EQ(list.rows().back().slipNo, 510);
    EXPECT_FALSE(list.atEnd());
    // Only rows 0 to 9 have been read, down to 510. The list runs down from 519 without gaps, so
    // 401 stands at 519 - 401 = 118 and indexOf has to fetch further pages itself.
    EXPECT_EQ(list.indexOf(401), 118) << "read on until found";
    EXPECT_EQ(list.indexOf(104), -1) << "a free sale the list does not hold";
    list.fetchAll();
    // The 120 added here and the six the fixture puts in the default list.
    EXPECT_EQ(list.rows().size(), 126u);
    EXPECT_TRUE(list.atEnd());
    EXPECT_EQ(list.fetch(10), 0);
}

TEST(DocketHeaderReader, ReadsWhatReadDocketHeaderReads)
{
    ReviewShop shop;
    data::Table t;
    t.open(shop.dataDir, kDocketHeaderTable);
    // Made once for the table and then used for each row, while readDocketHeader is given only the
    // table every time.
    const DocketHeaderReader reader(t);
    int rows = 0;
    for (t.first(); !t.eof(); t.next(), ++rows) {
        // Both read the row the table stands on, with no move in between, so any difference comes
        // from the way of reading.
        const DocketHeader a = readDocketHeader(t), b = reader.read(t);
        EXPECT_EQ(a.slipCoy, b.slipCoy);
        EXPECT_EQ(a.linkCode, b.linkCode);
        EXPECT_EQ(a.netAmt, b.netAmt);
        EXPECT_EQ(a.tendered, b.tendered);
        EXPECT_EQ(a.saleType, b.saleType);
        EXPECT_EQ(a.cliCode, b.cliCode);
        EXPECT_EQ(a.slipDate, b.slipDate);
        EXPECT_EQ(a.dateStr, b.dateStr);
        EXPECT_EQ(a.coyCode, b.coyCode);
    }
    // The count proves that the loop compared all the fixture's dockets; an empty table would
    // otherwise pass without a single check.
    EXPECT_EQ(rows, 12);
}
