// Typed access to the stock tables by their joined keys, the sub-rows of
// each kind, the optional tables and the locked write of an item.
#include "stock/StockRecords.h"

#include "data/Table.h"

#include <QTemporaryDir>

#include "stock_fixture.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace {

// Keeps the order of the rows, so comparing the result with a list checks the selection and its
// order together.
QStringList codes(const std::vector<SubRow>& rows)
{
    QStringList out;
    for (const SubRow& r : rows)
        out << r.itemCode;
    return out;
}

// Sub-rows of company 1: HAMPER's two components and a combo deal; a company
// 2 row under the same parent code; option, detail and prompt rows.
void addSubRows(StockShop& shop)
{
    // Writes one row: STKCODE names the parent and ITEMCODE the item under it. The description
    // joins the two, as in \"APPLE of HAMPER\", so that each row can be told apart.
    auto row = [&](int coy, const QString& parent, const QString& item, const QString& itemCoy,
                   const QString& edition, int sold) {
        shop.data.insert("StkItems.dbf", {{"COYCODE", coy}, {"STKCODE", parent}, {"ITEMCODE", item},
                                          {"ITEMCOY", itemCoy}, {"EDITION", edition}, {"SOLD", sold},
                                          {"ITEMDESC", item + " of " + parent}});
    };
    // A row's kind lies in ITEMCOY and EDITION together: PACKAGE with PACK is a component of a
    // package, COMBO with COMBO one of a combo deal.
    row(1, "HAMPER", "APPLE", "PACKAGE", "PACK", 1);
    row(1, "HAMPER", "CHEESE", "PACKAGE", "PACK", 2);
    // The same parent, item and kind as the first row but for company 2, so a look-up that forgot
    // the company would return APPLE twice.
    row(2, "HAMPER", "APPLE", "PACKAGE", "PACK", 1);
    row(1, "DEAL", "BANANA", "COMBO", "COMBO", 1);
    // PACKAGE without an edition: this row shows among the option buttons but must stay out of the
    // package's components.
    row(1, "HAMPER", "SERVICE", "PACKAGE", "", 3);
    // Detail and prompt rows leave ITEMCOY empty and are told apart by EDITION alone. The prompt
    // row names its own parent, which the test of rows naming an item relies on.
    row(1, "APPLE", "APPLE-1", "", "CLSH", 0);
    row(1, "APPLE", "APPLE", "", "PROMPT", 0);
}

} // namespace

// The items come from the fixture: APPLE exists in companies 1 and 2 under separate keys, and
// BANANA is not held by company 2. The key is the item code, a hyphen and the company number.
TEST(StockRecords, ItemsByKeyOfTheirOwnCompany)
{
    StockShop shop;
    StockRecords records(shop.dataDir());
    const std::optional<StockItem> one = records.item("APPLE-1");
    const std::optional<StockItem> two = records.item("APPLE-2");
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->matDesc, "Apple box");
    EXPECT_EQ(two->matDesc, "Apple (other)");
    EXPECT_EQ(two->coyCode, 2);
    EXPECT_DOUBLE_EQ(one->matPrice, 5.00);
    // Looking up by company and code must arrive at the same row as the joined key, here APPLE-2.
    EXPECT_EQ(records.itemByCode(2, "APPLE")->matCodeCoy, "APPLE-2");
    EXPECT_FALSE(records.itemByCode(2, "BANANA"));
    EXPECT_FALSE(records.item("NOSUCH-1"));
    // An empty key finds nothing, not the first row or a row with a blank key.
    EXPECT_FALSE(records.item(""));
}

// Several codes looked up together give what each code's own look-up
// gives: the company's first row of the code, none for another company's
// code, an empty or unknown code, a deleted row passed over, and a code
// asked for twice answered twice.
TEST(StockRecords, ItemsByCodeTogetherAreEachCodesOwnItem)
{
    StockShop shop;
    // Gives BANANA a row in both companies, so each company has to get its own.
    shop.item(2, "BANANA", "Banana (other)", "", 2.50, 1.00, 1, 0);
    // The three PEAR rows are stored in this order on purpose: the first is deleted below, the
    // second is the one expected, and the third must lose to it. The record number is kept to find
    // the row to delete.
    const uint32_t gone = shop.item(1, "PEAR", "Pear, deleted", "", 1.00, 0.50, 1, 0);
    shop.item(1, "PEAR", "Pear", "", 1.50, 0.50, 1, 0);
    shop.item(1, "PEAR", "Pear, later row", "", 1.60, 0.50, 1, 0);
    {
        // The table is closed at the end of this block, so the deletion is finished before the
        // look-ups start.
        data::Table t;
        t.open(shop.dataDir(), "Materials.DBF");
        t.goTo(gone);
        t.edit();
        t.deleteRecord();
    }
    StockRecords records(shop.dataDir());
    // Lower-case \"apple\" must find nothing, as codes are compared with their letter case. APPLE
    // stands twice, so an implementation that keeps one position for each code would leave one of
    // the two answers empty.
    const QStringList codes = {"PEAR", "APPLE", "NOSUCH", "", "BANANA", "APPLE", "CHEESE", "apple"};
    size_t found = 0;
    for (const int coy : {1, 2}) {
        SCOPED_TRACE(coy);
        const std::vector<std::optional<StockItem>> items = records.itemsByCode(coy, codes);
        const std::vector<std::optional<double>> prices = records.itemPricesByCode(coy, codes);
        // Answers are matched to codes by position, so both lists must be as long as the codes
        // asked for before anything is indexed.
        ASSERT_EQ(items.size(), size_t(codes.size()));
        ASSERT_EQ(prices.size(), size_t(codes.size()));
        for (qsizetype i = 0; i < codes.size(); ++i) {
            SCOPED_TRACE(codes[i].toStdString());
            // The single look-up sets the standard, and both joint look-ups must agree with it on
            // whether the item exists as well as on its values.
            const std::optional<StockItem> one = records.itemByCode(coy, codes[i]);
            ASSERT_EQ(items[size_t(i)].has_value(), one.has_value());
            ASSERT_EQ(prices[size_t(i)].has_value(), one.has_value());
            if (one) {
                EXPECT_DOUBLE_EQ(*prices[size_t(i)], one->matPrice);
                EXPECT_EQ(items[size_t(i)]->matCodeCoy, one->matCodeCoy);
                EXPECT_EQ(items[size_t(i)]->matDesc, one->matDesc);
                ++found;
            }
        }
    }
    // Guards against a hollow pass: if all three look-ups found nothing, they would agree on
    // everything. Two companies asked for 8 codes give 16 answers, of which half have an item.
    EXPECT_EQ(found, 8u);   // company 1: PEAR, APPLE twice, BANANA, CHEESE; company 2: APPLE twice, BANANA
    // The loop just compares look-ups with each other, and they could agree on the wrong row. The
    // literal values settle that the second PEAR row is chosen, 1.50 and neither 1.00 nor 1.60.
    EXPECT_EQ(records.itemsByCode(1, {"PEAR"}).front()->matDesc, "Pear");
    EXPECT_DOUBLE_EQ(records.itemPricesByCode(1, {"PEAR"}).front().value_or(0), 1.50);
    // Asking for no codes gives no answers, not one empty answer.
    EXPECT_TRUE(records.itemsByCode(1, {}).empty());
}

TEST(StockRecords, SuppliersLinesAndGroupsByTheirKeys)
{
    StockShop shop;
    // The helper joins company and code to 2-ACME, the form the look-ups below ask for.
    shop.data.insert("JXSupp.DBF", {{"SUPPCODE", "ACME"}, {"COYNO", 2}, {"SUPPCOY", suppCoy(2, "ACME")},
                                    {"BUSNAME", "Acme Ltd"}, {"GSTREG", 1}});
    shop.data.insert("JXSupp.DBF", {{"SUPPCODE", "acme"}, {"COYNO", 2}, {"SUPPCOY", suppCoy(2, "acme")},
                                    {"BUSNAME", "Small acme"}});
    shop.data.insert("StkLine.dbf", {{"COYCODE", 1}, {"CNTRLCODE", "BAR"}, {"STKCOY", stkCoy("BAR", 1)},
                                     {"STKDESC", "Bar"}});
    // HOT of line FOOD is stored before HOT of line BAR. The look-up by company and code must
    // return this first one, so the order of these inserts matters.
    shop.data.insert("StckGrp.DBF", {{"COYCODE", 1}, {"CNTRLCODE", "FOOD"}, {"STKCOY", "FOOD-1"}, {"STKGRP", "HOT"},
                                     {"GRPDESC", "Hot food"}});
    // This group has no description; its STKSUBGRP of NO is what marks it as being without GST.
    shop.data.insert("StckGrp.DBF", {{"COYCODE", 1}, {"CNTRLCODE", "BAR"}, {"STKCOY", "BAR-1"}, {"STKGRP", "BEER"},
                                     {"STKSUBGRP", "NO"}});
    shop.data.insert("StckGrp.DBF", {{"COYCODE", 1}, {"CNTRLCODE", "BAR"}, {"STKCOY", "BAR-1"}, {"STKGRP", "HOT"},
                                     {"GRPDESC", "Hot drinks"}});
    StockRecords records(shop.dataDir());
    EXPECT_EQ(records.supplier("2-ACME")->busName, "Acme Ltd");
    EXPECT_EQ(records.supplier("2-acme")->busName, "Small acme") << "codes differing in case are two suppliers";
    // Supplier ACME exists for company 2 only, and the company is part of the key.
    EXPECT_FALSE(records.supplier("1-ACME"));
    EXPECT_EQ(records.stockLine("BAR-1")->stkDesc, "Bar");
    // The line's groups come in stored order, BEER and then HOT. The HOT of FOOD-1 shares its code
    // with one of them but is left out, because the selection goes by the joined key.
    const std::vector<StockGroup> bar = records.groupsOfLine("BAR-1");
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[0].stkGrp, "BEER");
    EXPECT_TRUE(bar[0].withoutGst());
    EXPECT_EQ(records.groupOfCompany(1, "HOT")->grpDesc, "Hot food") << "the first group of the code, whatever its line";
    // Group codes are looked up within a company: both HOT rows belong to company 1.
    EXPECT_FALSE(records.groupOfCompany(2, "HOT"));
}

TEST(StockRecords, EachKindOfSubRowHasItsOwnSelection)
{
    StockShop shop;
    addSubRows(shop);
    StockRecords records(shop.dataDir());
    // Each case gives the item codes expected for one parent and kind, in stored order. An empty
    // list means that nothing may be found, as for BANANA, which is an item in a combo but no
    // parent itself.
    struct Case {
        QString parent;
        SubRowKind kind;
        QStringList items;
    } const cases[] = {
        {"HAMPER", SubRowKind::PackageComponent, {"APPLE", "CHEESE"}},
        {"DEAL", SubRowKind::ComboComponent, {"BANANA"}},
        // Option buttons are selected by ITEMCOY alone: the package's
        // components show among them.
        {"HAMPER", SubRowKind::OptionButton, {"APPLE", "CHEESE", "SERVICE"}},
        {"APPLE", SubRowKind::ItemDetail, {"APPLE-1"}},
        {"APPLE", SubRowKind::ExtrasPrompt, {"APPLE"}},
        {"BANANA", SubRowKind::PackageComponent, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes(records.subRows(1, c.parent, c.kind)), c.items) << c.parent.toStdString() << int(c.kind);
    // Company 2 has one component under HAMPER, so CHEESE, stored for company 1, must not appear.
    EXPECT_EQ(codes(records.subRows(2, "HAMPER", SubRowKind::PackageComponent)), QStringList{"APPLE"});
    const std::vector<SubRow> rows = records.subRows(1, "HAMPER", SubRowKind::PackageComponent);
    EXPECT_EQ(rows[1].sold, 2);
    // The kind worked out from the row's own columns must agree with the selection that returned
    // it. The second row is CHEESE, with 2 sold.
    EXPECT_EQ(rows[1].kind(), SubRowKind::PackageComponent);
}

TEST(StockRecords, PriceTableAndSetsReadAsStoredAndAsNothingWithoutTheirFiles)
{
    StockShop shop;
    // The first price is 0 although its break is 5, and the second price is 8 although no break is
    // given for it. The checks below expect a second break and no first one, so a break counts by
    // its price and not by its quantity.
    shop.data.insert("rizavaspl.DBF", {{"COYCODE", 1}, {"PRODCODE", "APPLE"}, {"PRICE1", 0.0}, {"BREAK1", 5.0},
                                       {"PRICE2", 8.0}, {"AUTOORDER", 0}});
    // Same product in company 2, with AUTOORDER on and MINSTOCK 4; the set number expected from
    // this row is 4.
    shop.data.insert("rizavaspl.DBF", {{"COYCODE", 2}, {"PRODCODE", "APPLE"}, {"PRICE1", 3.0}, {"BREAK1", 2.0},
                                       {"MINSTOCK", 4.0}, {"AUTOORDER", 1}});
    // The company is a text in this table and a number in the others, so the reader has to convert
    // it before it can compare.
    shop.data.insert("WZBuckPr.dbf", {{"COYCODE", "1"}, {"QUANTITY", 2.0}, {"PRICE", 3.0}});
    shop.data.insert("WZBuckCode.dbf", {{"COYCODE", 1}, {"BUCKETCODE", 1}, {"MATCODE", "APPLE"}});
    StockRecords records(shop.dataDir());
    const std::optional<PriceTableRow> one = records.priceRow(1, "APPLE");
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->hasSecondBreak());
    EXPECT_FALSE(one->hasFirstBreak());
    EXPECT_EQ(records.priceRow(2, "APPLE")->setNumber(), 4);
    EXPECT_FALSE(records.priceRow(1, "BANANA"));
    const std::optional<DiscountSet> set = records.discountSet(1);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->coyCode, 1) << "stored as the text \"1\"";
    EXPECT_DOUBLE_EQ(set->quantity, 2.0);
    ASSERT_EQ(records.setMembers(1).size(), 1u);
    EXPECT_EQ(records.setMembers(1)[0].matCode, "APPLE");

    // The names are resolved to the files actually on disk before they are removed, so the tables
    // are truly absent for the second half.
    for (const char* name : {"rizavaspl.DBF", "WZBuckPr.dbf", "WZBuckCode.dbf"})
        QFile::remove(data::findTableFile(shop.dataDir(), name));
    // A new reader is made after the files are gone, so nothing the first one may hold can answer
    // for them. Absent tables must read as no row and no members, and must not raise an error.
    StockRecords without(shop.dataDir());
    EXPECT_FALSE(without.priceRow(1, "APPLE"));
    EXPECT_FALSE(without.discountSet(1));
    EXPECT_TRUE(without.setMembers(1).empty());
}

TEST(StockRecords, RowsNamingAnItemLeaveOutItsOwnRowsAndOtherCompanies)
{
    StockShop shop;
    addSubRows(shop);
    StockRecords records(shop.dataDir());
    QStringList parents;
    // Three rows have APPLE as their item: HAMPER in company 1, HAMPER in company 2 and APPLE's
    // own prompt. The company rules out the second, and naming itself rules out the third.
    for (const SubRow& r : records.rowsNaming(1, "APPLE"))
        parents << r.stkCode;
    EXPECT_EQ(parents, QStringList{"HAMPER"}) << "the prompt row of APPLE itself does not count";
    EXPECT_EQ(records.rowsNaming(1, "BANANA").size(), 1u);
    // The detail row holds APPLE-1 in ITEMCODE under the parent APPLE, so the text matches but it
    // is a detail of APPLE and not another item.
    EXPECT_TRUE(records.rowsNaming(1, "APPLE-1").empty()) << "a detail row names no other item";
}

// Regression: a write from a copy read earlier lost what other lanes posted
// meanwhile; the locked step starts from the row as stored.
TEST(StockRecords, UpdatesStartFromTheRowAsStoredNow)
{
    StockShop shop;
    StockRecords records(shop.dataDir());
    // The copy that will be out of date once the other lane has posted. It serves to compute the
    // other lane's value and is not written back.
    const StockItem before = *records.item("APPLE-1");
    {
        // A second table object plays the other lane. It closes at the end of the block, before
        // the update begins.
        data::Table other;
        other.open(shop.dataDir(), "Materials.DBF");
        ASSERT_TRUE(other.locate({"MATCODECOY"}, {"APPLE-1"}));
        other.edit();
        other.field("NOITEMS").setFloat(before.noItems - 3);
        other.post();
    }
    // The change is handed over as a function that works on the stored row. Stock starts at 10,
    // the other lane leaves 7, and adding 1 gives 8; a write based on the early copy would give 11
    // and lose the three sold.
    const StockItem after = records.updateItem("APPLE-1", [](data::Table& t) {
        t.field("NOITEMS").setFloat(t.field("NOITEMS").asFloat() + 1);
    });
    // The returned item already shows the new value, so the caller need not read the row again.
    EXPECT_DOUBLE_EQ(after.noItems, 8);
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "NOITEMS").toDouble(), 8);
    // A missing key is an error and not a silent no-op, so a caller learns that nothing was
    // updated.
    EXPECT_THROW(records.updateItem("NOSUCH-1", [](data::Table&) {}), data::DataError);
    // An error raised inside the change reaches the caller as it is.
    EXPECT_THROW(records.updateItem("APPLE-1", [](data::Table&) { throw data::DataError("refused"); }),
                 data::DataError);
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "NOITEMS").toDouble(), 8) << "a failed change leaves the row";
}

// An item read from tables of other layouts, one after another, reads each
// column from where that table holds it: two tables of as many columns in
// another order, and a table read again after a column was added to it (a
// column it lacked reads as 0 until then).
TEST(StockRecords, ItemColumnsFollowEachTablesLayout)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using data::ColumnDef;
    // This table has no MATPRICE and the next has no COYCODE. Both have three columns, so
    // comparing the number of columns would not tell the layouts apart.
    data::createTable(dir.path(), "ItemsA",
                      {ColumnDef::character("MATCODE", 10), ColumnDef::character("MATDESC", 20),
                       ColumnDef::numeric("COYCODE", 4, 0)});
    data::createTable(dir.path(), "ItemsB",
                      {ColumnDef::numeric("MATPRICE", 10, 2), ColumnDef::character("MATDESC", 20),
                       ColumnDef::character("MATCODE", 10)});
    // Values are written by column name, so the rows are right whatever the order of columns; only
    // the reading is under test.
    auto put = [&](const QString& name, const std::vector<std::pair<QString, QVariant>>& values) {
        data::Table t;
        t.open(dir.path(), name);
        t.appendRow([&](data::Table& row) {
            for (const auto& [column, value] : values)
                row.field(column).setValue(value);
        });
    };
    put("ItemsA", {{"MATCODE", "APPLE"}, {"MATDESC", "Apple box"}, {"COYCODE", 3}});
    put("ItemsB", {{"MATPRICE", 4.25}, {"MATDESC", "Pear tray"}, {"MATCODE", "PEAR"}});
    // Opens a new table object for each read, so column positions remembered from an earlier
    // object must not be applied to a table with another layout.
    auto read = [&](const QString& name) {
        data::Table t;
        t.open(dir.path(), name);
        t.first();
        return readStockItem(t);
    };
    struct Expect {
        QString table, code, desc;
        int coy;
        double price;
    };
    auto check = [&](const Expect& e) {
        SCOPED_TRACE(e.table.toStdString());
        const StockItem i = read(e.table);
        EXPECT_EQ(i.matCode, e.code);
        EXPECT_EQ(i.matDesc, e.desc);
        EXPECT_EQ(i.coyCode, e.coy);
        EXPECT_DOUBLE_EQ(i.matPrice, e.price);
        // Neither table has a bar code column, and an absent text column reads as an empty string.
        EXPECT_EQ(i.barCode, "");
    };
    const Expect a{"ItemsA", "APPLE", "Apple box", 3, 0.0};
    const Expect b{"ItemsB", "PEAR", "Pear tray", 0, 4.25};
    // Going back and forth makes each read follow one of the other layout. With positions kept
    // from ItemsA, the code of ItemsB would be taken from its price column.
    for (const Expect& e : {a, b, a, b})
        check(e);
    // The default also fills the row that is already there, so the apple's price goes from 0 to
    // 6.5 without the row being written again.
    ColumnDef price = ColumnDef::numeric("MATPRICE", 10, 2);
    price.defaultValue = 6.5;
    data::addColumns(dir.path(), "ItemsA", {price});
    check({"ItemsA", "APPLE", "Apple box", 3, 6.5});
    // Read once more to show that the changed layout of ItemsA has not spilled over into ItemsB.
    check(b);
}

// The price-table, group and sub-row readers on tables of other layouts,
// one after another: the same columns in another order, the same names in
// the same order but of other types, and a table read again after a column
// was added to it (a column it lacked reads as nothing until then).  Each
// table's row holds values no other table's row holds, so a value read from
// another table's position shows.
TEST(StockRecords, PriceGroupAndSubRowColumnsFollowEachTablesLayout)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using data::ColumnDef;
    using Values = std::vector<std::pair<QString, QVariant>>;
    // Creates a table and appends its single row, so that reading the first record is enough to
    // reach the values.
    auto make = [&](const QString& name, const std::vector<ColumnDef>& columns, const Values& values) {
        data::createTable(dir.path(), name, columns);
        data::Table t;
        t.open(dir.path(), name);
        t.appendRow([&](data::Table& row) {
            for (const auto& [column, value] : values)
                row.field(column).setValue(value);
        });
    };
    // The caller owns the table and passes it in, because it has to stay open while the reader
    // takes the columns from its current row.
    auto opened = [&](data::Table& t, const QString& name) {
        t.open(dir.path(), name);
        t.first();
    };
    // Price tables.
    make("PriceA",
         {ColumnDef::character("PRODCODE", 10), ColumnDef::numeric("COYCODE", 4, 0), ColumnDef::numeric("PRICE1", 10, 2),
          ColumnDef::numeric("BREAK1", 8, 2)},
         {{"PRODCODE", "APPLE"}, {"COYCODE", 1}, {"PRICE1", 1.25}, {"BREAK1", 2.0}});
    // The shared columns stand in another order, and RRP is extra: the other two price tables lack
    // it and must give 0 for it.
    make("PriceB",
         {ColumnDef::numeric("BREAK1", 8, 2), ColumnDef::numeric("RRP", 10, 2), ColumnDef::numeric("PRICE1", 10, 2),
          ColumnDef::character("PRODCODE", 10), ColumnDef::numeric("COYCODE", 4, 0)},
         {{"PRODCODE", "PEAR"}, {"COYCODE", 2}, {"PRICE1", 3.5}, {"BREAK1", 4.0}, {"RRP", 9.99}});
    // Names and order match PriceA exactly, but three of the types differ. Recognising a layout by
    // its column names alone would therefore read this table with the wrong conversions.
    make("PriceC",
         {ColumnDef::character("PRODCODE", 10), ColumnDef::integer("COYCODE"), ColumnDef::currency("PRICE1"),
          ColumnDef::doubleValue("BREAK1", 2)},
         {{"PRODCODE", "PLUM"}, {"COYCODE", 3}, {"PRICE1", 5.75}, {"BREAK1", 6.0}});
    struct PriceCase {
        QString table, code;
        int coy;
        double price1, break1, rrp;
    };
    auto checkPrice = [&](const PriceCase& c) {
        SCOPED_TRACE(c.table.toStdString());
        data::Table t;
        opened(t, c.table);
        const PriceTableRow r = readPriceTableRow(t);
        EXPECT_EQ(r.prodCode, c.code);
        EXPECT_EQ(r.coyCode, c.coy);
        EXPECT_DOUBLE_EQ(r.price1, c.price1);
        EXPECT_DOUBLE_EQ(r.break1, c.break1);
        EXPECT_DOUBLE_EQ(r.rrp, c.rrp);
        // None of the price tables has a PRICE2 column, so it must read as 0 throughout.
        EXPECT_DOUBLE_EQ(r.price2, 0);
    };
    const PriceCase pa{"PriceA", "APPLE", 1, 1.25, 2, 0};
    const PriceCase pb{"PriceB", "PEAR", 2, 3.5, 4, 9.99};
    const PriceCase pc{"PriceC", "PLUM", 3, 5.75, 6, 0};
    // The second round runs in another order, so PriceC is read both right after PriceB and right
    // after PriceA, and a reader that remembers just the previous table is caught whichever one
    // that was.
    for (const PriceCase& c : {pa, pb, pc, pa, pc, pb})
        checkPrice(c);

    // Group tables.
    make("GroupA",
         {ColumnDef::character("STKGRP", 10), ColumnDef::numeric("GRPPERCENT", 6, 2), ColumnDef::numeric("COYCODE", 4, 0),
          ColumnDef::character("GRPDESC", 20)},
         {{"STKGRP", "SUMMER"}, {"GRPPERCENT", 20.0}, {"COYCODE", 1}, {"GRPDESC", "Summer goods"}});
    // The one group table with STKSUBGRP; for the other two the value is expected to be empty.
    make("GroupB",
         {ColumnDef::character("GRPDESC", 20), ColumnDef::numeric("COYCODE", 4, 0), ColumnDef::character("STKSUBGRP", 3),
          ColumnDef::numeric("GRPPERCENT", 6, 2), ColumnDef::character("STKGRP", 10)},
         {{"STKGRP", "WINTER"}, {"GRPPERCENT", 15.0}, {"COYCODE", 2}, {"GRPDESC", "Winter goods"}, {"STKSUBGRP", "NO"}});
    // Same names in the same order as GroupA, with other number types and a description of 30
    // characters instead of 20.
    make("GroupC",
         {ColumnDef::character("STKGRP", 10), ColumnDef::doubleValue("GRPPERCENT", 2), ColumnDef::integer("COYCODE"),
          ColumnDef::character("GRPDESC", 30)},
         {{"STKGRP", "SPRING"}, {"GRPPERCENT", 12.5}, {"COYCODE", 3}, {"GRPDESC", "Spring goods"}});
    struct GroupCase {
        QString table, code, desc, subGroup;
        int coy;
        double percent;
    };
    auto checkGroup = [&](const GroupCase& c) {
        SCOPED_TRACE(c.table.toStdString());
        data::Table t;
        opened(t, c.table);
        const StockGroup g = readStockGroup(t);
        EXPECT_EQ(g.stkGrp, c.code);
        EXPECT_EQ(g.grpDesc, c.desc);
        EXPECT_EQ(g.stkSubGrp, c.subGroup);
        EXPECT_EQ(g.coyCode, c.coy);
        EXPECT_DOUBLE_EQ(g.grpPercent, c.percent);
    };
    const GroupCase ga{"GroupA", "SUMMER", "Summer goods", "", 1, 20};
    const GroupCase gb{"GroupB", "WINTER", "Winter goods", "NO", 2, 15};
    const GroupCase gc{"GroupC", "SPRING", "Spring goods", "", 3, 12.5};
    for (const GroupCase& c : {ga, gb, gc, ga, gc, gb})
        checkGroup(c);

    // Sub-row tables.
    make("RowsA",
         {ColumnDef::character("STKCODE", 10), ColumnDef::character("ITEMCODE", 10), ColumnDef::numeric("ITEMPRICE", 10, 2),
          ColumnDef::numeric("SOLD", 4, 0)},
         {{"STKCODE", "HAMPER"}, {"ITEMCODE", "JAM"}, {"ITEMPRICE", 4.5}, {"SOLD", 1}});
    // Besides the changed order, this table alone has fdesc, so the rows of the other two must
    // read it as empty.
    make("RowsB",
         {ColumnDef::numeric("SOLD", 4, 0), ColumnDef::character("fdesc", 20), ColumnDef::numeric("ITEMPRICE", 10, 2),
          ColumnDef::character("ITEMCODE", 10), ColumnDef::character("STKCODE", 10)},
         {{"STKCODE", "MEAL"}, {"ITEMCODE", "SAUCE"}, {"ITEMPRICE", 0.5}, {"SOLD", 2}, {"fdesc", "Sauce two"}});
    // RowsA's names and order again, with wider codes as well as other number types, so the place
    // of a column within the record moves too.
    make("RowsC",
         {ColumnDef::character("STKCODE", 12), ColumnDef::character("ITEMCODE", 12), ColumnDef::currency("ITEMPRICE"),
          ColumnDef::integer("SOLD")},
         {{"STKCODE", "DEAL"}, {"ITEMCODE", "FRIES"}, {"ITEMPRICE", 2.25}, {"SOLD", 3}});
    struct RowCase {
        QString table, parent, code, fdesc;
        double price;
        int sold;
    };
    auto checkRow = [&](const RowCase& c) {
        SCOPED_TRACE(c.table.toStdString());
        data::Table t;
        opened(t, c.table);
        const SubRow r = readSubRow(t);
        EXPECT_EQ(r.stkCode, c.parent);
        EXPECT_EQ(r.itemCode, c.code);
        EXPECT_EQ(r.fdesc, c.fdesc);
        EXPECT_DOUBLE_EQ(r.itemPrice, c.price);
        EXPECT_EQ(r.sold, c.sold);
        // Each table holds one row, so its record number is 1; it comes from the table's position
        // and not from a column.
        EXPECT_EQ(r.recNo, 1u);
    };
    const RowCase ra{"RowsA", "HAMPER", "JAM", "", 4.5, 1};
    const RowCase rb{"RowsB", "MEAL", "SAUCE", "Sauce two", 0.5, 2};
    const RowCase rc{"RowsC", "DEAL", "FRIES", "", 2.25, 3};
    for (const RowCase& c : {ra, rb, rc, ra, rc, rb})
        checkRow(c);

    // A column added to a table already read.
    ColumnDef rrp = ColumnDef::numeric("RRP", 10, 2);
    // Each of the three tables gains a column it lacked when it was read above. The defaults fill
    // the existing rows, so the expected values change from nothing to 7.5, YES and Jam jar while
    // all the others stay as they were.
    rrp.defaultValue = 7.5;
    data::addColumns(dir.path(), "PriceA", {rrp});
    ColumnDef subGroup = ColumnDef::character("STKSUBGRP", 3);
    subGroup.defaultValue = QStringLiteral("YES");
    data::addColumns(dir.path(), "GroupA", {subGroup});
    ColumnDef fdesc = ColumnDef::character("fdesc", 20);
    fdesc.defaultValue = QStringLiteral("Jam jar");
    data::addColumns(dir.path(), "RowsA", {fdesc});
    // The last price table read was PriceB, so this read has to notice both a change of table and
    // a layout of PriceA that is no longer the one seen before.
    checkPrice({"PriceA", "APPLE", 1, 1.25, 2, 7.5});
    checkGroup({"GroupA", "SUMMER", "Summer goods", "YES", 1, 20});
    checkRow({"RowsA", "HAMPER", "JAM", "Jam jar", 4.5, 1});
    // The unchanged tables are read again after the extended ones, which shows that the new
    // layouts are not carried over to them.
    checkPrice(pb);
    checkGroup(gb);
    checkRow(rb);
}
