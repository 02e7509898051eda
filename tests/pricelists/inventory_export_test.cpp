/*
 * Checks the inventory CSV at two levels: header and line bytes built and read back in memory, and
 * whole files exported from a small shop's tables. The fixture tests start from the five items
 * SetUp adds, export company 1 and then read the file back or look for it on disk. One of them
 * forks a child whose files may not grow past a limit, to make a write fail half way; another
 * hands the export to Python's csv reader.
 */
#include "pricelists/InventoryExport.h"
#include "pricelists/InventoryFile.h"
#include "pricelists/LineCursor.h"

#include "pricelists_fixture.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace inventory_export_test {

using namespace brindle::pricelists;
using brindle::testing::PriceShop;

QByteArray readAllOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Prices and quantities all differ, so a value written in the wrong column shows: returned 9 comes
// out as Distributor Price, noItems 3 as In Stock and itemStock 0 as On Order.
InventoryItem sampleItem()
{
    InventoryItem i;
    i.matCode = "SAW1";
    i.barCode = "9400000000017";
    i.matDesc = "Hand saw";
    i.stkLine = "TOOLS";
    i.stkGroup = "SAWS";
    i.suppCode = "ACME";
    i.units = "EA";
    i.matPrice = 12.5;
    i.matCost = 10;
    i.matBuy = 8.25;
    i.returned = 9;
    i.noItems = 3;
    i.itemStock = 0;
    return i;
}

TEST(InventoryFile, TheFiveLayoutsWriteTheirHeadersAndLinesExactly)
{
    struct Case {
        InventoryLayout layout;
        const char* bytes;
    };
    const Case cases[] = {
        {InventoryLayout::Standard,
         "Stock code,Barcode,Description, Supplier Code, UOM, RRP,Trade Price, Buy Price, In Stock, On Order\r\n"
         "SAW1,9400000000017,\"Hand saw\",ACME,EA,12.5,10,8.25,3,0\r\n"},
        {InventoryLayout::StandardDistributor,
         "Stock code,Barcode,Description, Supplier Code, UOM, RRP,Trade Price, Buy Price, Distributor Price, In "
         "Stock, On Order\r\n"
         "SAW1,9400000000017,\"Hand saw\",ACME,EA,12.5,10,8.25,9,3,0\r\n"},
        {InventoryLayout::LinesGroups,
         "Stock code,Barcode,Description, Line, Group, Supplier Code, UOM, RRP,Trade Price, Buy Price, In Stock, On "
         "Order\r\n"
         "SAW1,9400000000017,\"Hand saw\",TOOLS,SAWS,ACME,EA,12.5,10,8.25,3,0\r\n"},
        {InventoryLayout::LinesGroupsDistributor,
         "Stock code,Barcode,Description, Line, Group, Supplier Code, UOM, RRP,Trade Price, Buy Price, Distributor "
         "Price, In Stock, On Order\r\n"
         "SAW1,9400000000017,\"Hand saw\",TOOLS,SAWS,ACME,EA,12.5,10,8.25,9,3,0\r\n"},
        {InventoryLayout::Website,
         "Stock code,Description, UOM, RRP,In Stock\r\n"
         "SAW1,\"Hand saw\",EA,12.5,3\r\n"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(inventoryHeaderBytes(k.layout) + inventoryLineBytes(sampleItem(), k.layout), QByteArray(k.bytes));
        EXPECT_EQ(layoutOfHeader(inventoryHeader(k.layout)), k.layout);
    }
    // With all three flags on, the first two decide and the third is passed over; with the first
    // off, the third wins over the second.
    EXPECT_EQ(inventoryLayout(true, true, true), InventoryLayout::LinesGroupsDistributor);
    EXPECT_EQ(inventoryLayout(false, true, true), InventoryLayout::Website);
    EXPECT_EQ(inventoryLayout(false, true, false), InventoryLayout::StandardDistributor);
}

TEST(InventoryFile, NumbersAreShortestWithAPointInAnyLocale)
{
    const QLocale before;
    // German writes 12.5 as 12,5, and that comma would split the field in two. The old default is
    // put back on the last line, which the EXPECTs let the test reach even after a failure.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(inventoryNumber(12.5), "12.5");
    EXPECT_EQ(inventoryNumber(12.50), "12.5");
    EXPECT_EQ(inventoryNumber(3), "3");
    EXPECT_EQ(inventoryNumber(0), "0");
    EXPECT_EQ(inventoryNumber(-0.0), "0");
    EXPECT_EQ(inventoryNumber(1234567.89), "1234567.89");
    // As a double, 0.1 + 0.2 is 0.30000000000000004, so this holds only if the digits at the far
    // end are rounded away.
    EXPECT_EQ(inventoryNumber(0.1 + 0.2), "0.3");
    QLocale::setDefault(before);
}

TEST(InventoryFile, AQuoteOrCommaInAFieldIsEscapedAndReadBack)
{
    InventoryItem i = sampleItem();
    i.matCode = "A,B";
    i.matDesc = "12\" ruler, steel";
    i.units = "box\"";
    const QString line = inventoryLine(i, InventoryLayout::Standard);
    // The description is quoted whether it needs it or not; the code and the unit only because
    // they hold a comma or a quote. A quote inside is doubled.
    EXPECT_EQ(line, "\"A,B\",9400000000017,\"12\"\" ruler, steel\",ACME,\"box\"\"\",12.5,10,8.25,3,0");
    const InventoryRead r = readInventoryRow(line, {});
    ASSERT_TRUE(r.row) << r.problem.toStdString();
    EXPECT_EQ(r.row->matCode, "A,B");
    EXPECT_EQ(r.row->matDesc, "12\" ruler, steel");
    EXPECT_EQ(r.row->units, "box\"");
    EXPECT_DOUBLE_EQ(r.row->matBuy, 8.25);
}

TEST(InventoryFile, TheReaderTakesAnOlderExportsUnescapedQuote)
{
    // The quote after 12 is followed by a blank, not a comma, so it is taken as text and the
    // description runs on to the quote before the next comma.
    const InventoryRead r = readInventoryRow("R1,,\"12\" ruler\",S,EA,1,2,3,4,5", {});
    ASSERT_TRUE(r.row);
    EXPECT_EQ(r.row->matDesc, "12\" ruler");
    EXPECT_EQ(r.row->suppCode, "S");
    EXPECT_DOUBLE_EQ(r.row->itemStock, 5);
}

TEST(InventoryFile, ABadNumberNamesItsColumnAndAShortLineReadsZero)
{
    // The text two stands seventh, under Trade Price; one bad number refuses the whole row.
    const InventoryRead bad = readInventoryRow("X1,,\"d\",S,EA,1,two,3,4,5", {});
    EXPECT_FALSE(bad.row);
    EXPECT_TRUE(bad.problem.contains("Trade Price")) << bad.problem.toStdString();
    EXPECT_TRUE(bad.problem.contains("two"));
    const InventoryRead shortLine = readInventoryRow("X1,,\"d\"", {});
    ASSERT_TRUE(shortLine.row);
    EXPECT_DOUBLE_EQ(shortLine.row->matPrice, 0);
}

TEST(InventoryFile, AHeaderThatDisagreesWithTheOptionsIsNamed)
{
    const QString lines = inventoryHeader(InventoryLayout::LinesGroups);
    EXPECT_EQ(checkInventoryHeader(lines, {.linesAndGroups = true}), std::nullopt);
    EXPECT_TRUE(checkInventoryHeader(lines, {.linesAndGroups = false}).has_value());
    EXPECT_TRUE(checkInventoryHeader(inventoryHeader(InventoryLayout::Website), {}).has_value());
    // Another program's header: the options say the layout.
    EXPECT_EQ(checkInventoryHeader("Code,Desc", {}), std::nullopt);
}

class InventoryExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each item stands for one rule: OLD has another stock line and an early date, GONE is
        // inactive, NODATE has no LAST_SOLD and OTHER belongs to company 2. SAW1 fills the
        // exported columns, with a comma and quotes in its description.
        shop.addItem(1, "SAW1", {{"BARCODE", "9400000000017"}, {"MATDESC", "Hand saw, \"big\""}, {"STKLINE", "TOOLS"},
                                 {"STKGROUP", "SAWS"}, {"SUPPCODE", "ACME"}, {"UNITS", "EA"}, {"MATPRICE", 12.5},
                                 {"MATCOST", 10.0}, {"MATBUY", 8.0}, {"RETURNED", 9.0}, {"NOITEMS", 3.0},
                                 {"ITEMSTOCK", 6.0}, {"ITEMSOLD", 40.0}, {"LAST_SOLD", QDate(2024, 3, 1)}});
        shop.addItem(1, "OLD", {{"STKLINE", "FRUIT"}, {"MATPRICE", 1.0}, {"LAST_SOLD", QDate(2020, 1, 1)}});
        shop.addItem(1, "GONE", {{"MATACTIVE", 0}, {"STKLINE", "TOOLS"}});
        shop.addItem(1, "NODATE", {{"STKLINE", "TOOLS"}});
        shop.addItem(2, "OTHER", {{"STKLINE", "TOOLS"}});
    }

    QStringList exportedCodes(const ExportOptions& o)
    {
        const QString path = inventoryPath(shop.data.root());
        // A test may export twice; without this the second reading could find the first export's
        // file.
        QFile::remove(path);
        const ExportResult r = exportInventory(shop.folder(), 1, o, path);
        EXPECT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
        QStringList codes;
        const std::vector<QString> lines = splitListLines(readAllOf(path));
        for (size_t i = 1; i < lines.size(); ++i)
            codes << lines[i].section(',', 0, 0);
        EXPECT_EQ(int(codes.size()), r.rows);
        return codes;
    }

    PriceShop shop;
};

TEST_F(InventoryExportTest, OnlyTheCompanysActiveItemsAreWritten)
{
    EXPECT_EQ(exportedCodes({}), QStringList({"SAW1", "OLD", "NODATE"}));
}

TEST_F(InventoryExportTest, SelectedStockLineFiltersWithoutChangingTheLayout)
{
    ExportOptions o;
    o.selectedLine = true;
    o.lineCode = "TOOLS";
    EXPECT_EQ(exportedCodes(o), QStringList({"SAW1", "NODATE"}));
    EXPECT_TRUE(readAllOf(inventoryPath(shop.data.root())).startsWith(inventoryHeaderBytes(InventoryLayout::Standard)));
}

TEST_F(InventoryExportTest, ItemsCreatedSinceKeepTheDayAndLaterAndLeaveUndatedOut)
{
    ExportOptions o;
    o.createdSince = true;
    o.since = QDate(2024, 3, 1);   // SAW1 was created that day
    EXPECT_EQ(exportedCodes(o), QStringList({"SAW1"}));
    // SetUp's only dates are in LAST_SOLD: an earlier day lets in OLD, dated 2020, but still not
    // NODATE.
    o.since = QDate(2019, 1, 1);
    EXPECT_EQ(exportedCodes(o), QStringList({"SAW1", "OLD"}));
}

TEST_F(InventoryExportTest, OnOrderCarriesTheQuantityOnOrder)
{
    const QString path = inventoryPath(shop.data.root());
    ASSERT_EQ(exportInventory(shop.folder(), 1, {}, path).rows, 3);
    const std::vector<QString> lines = splitListLines(readAllOf(path));
    // The last field is ITEMSTOCK, 6; the 40 in ITEMSOLD must not turn up here.
    EXPECT_EQ(lines[1], "SAW1,9400000000017,\"Hand saw, \"\"big\"\"\",ACME,EA,12.5,10,8,3,6");
}

TEST_F(InventoryExportTest, AnEmptySelectionWritesNoFile)
{
    ExportOptions o;
    o.selectedLine = true;
    o.lineCode = "NOSUCH";
    const QString path = inventoryPath(shop.data.root());
    const ExportResult r = exportInventory(shop.folder(), 1, o, path);
    EXPECT_EQ(r.rows, 0);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(InventoryExportTest, AFailedExportLeavesTheEarlierFileWhole)
{
    const QString path = inventoryPath(shop.data.root());
    ASSERT_EQ(exportInventory(shop.folder(), 1, {}, path).rows, 3);
    const QByteArray before = readAllOf(path);
    // A lane whose disk fills up half way: files may grow to 120 bytes.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // SIGXFSZ ends a process by default. Ignored, it lets the write past the limit fail with
        // an error, which the export can then report.
        signal(SIGXFSZ, SIG_IGN);
        // The header with lines and groups takes 113 bytes with its line end, so the limit is met
        // inside the first item's line. Set in the child, it leaves the parent's own files alone.
        const rlimit limit{120, 120};
        setrlimit(RLIMIT_FSIZE, &limit);
        ExportOptions o;
        o.linesAndGroups = true;
        const ExportResult r = exportInventory(shop.folder(), 1, o, path);
        // A failed EXPECT in the child would not reach the parent, so the verdict travels as the
        // exit status. _exit also skips the exit handlers copied from the parent.
        _exit(!r.ok() && r.problem.contains(path) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed export was not reported";
    EXPECT_EQ(readAllOf(path), before);
    // A half-written file left under another name with this prefix would show here.
    EXPECT_EQ(QDir(shop.data.root()).entryList({"YWInventory*"}, QDir::Files), QStringList({"YWInventory.csv"}));
}

TEST_F(InventoryExportTest, AMissingFolderIsReportedAndNothingIsWritten)
{
    const QString path = inventoryPath(shop.data.root() + "/no/such/folder");
    const ExportResult r = exportInventory(shop.folder(), 1, {}, path);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.problem.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(InventoryExportTest, PythonsCsvModuleReadsTheFieldsWhole)
{
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const QString path = inventoryPath(shop.data.root());
    ExportOptions o;
    o.linesAndGroups = true;
    ASSERT_EQ(exportInventory(shop.folder(), 1, o, path).rows, 3);
    QProcess p;
    p.start(python, {"-c",
                     "import csv,sys\n"
                     "rows=list(csv.reader(open(sys.argv[1],encoding='cp1252',newline='')))\n"
                     "print(len(rows[0]), len(rows[1]), rows[1][2], sep='|')\n",
                     path});
    ASSERT_TRUE(p.waitForFinished(30000));
    // Ten standard columns plus line and group make 12, for the header and the item alike, so the
    // comma and quotes in the description have not split it.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), "12|12|Hand saw, \"big\"");
}

} // namespace inventory_export_test
