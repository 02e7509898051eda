#include "data/LaneProcesses.h"
#include "pricelists/LineCursor.h"
#include "pricelists/PriceRun.h"

#include "pricelists_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

namespace list_runs_test {

using namespace brindle::pricelists;
using brindle::testing::PriceShop;
using brindle::testing::runKilledAfter;
using S = ListSource;

QByteArray fixtureBytes(const QString& name)
{
    QFile f(QStringLiteral(BRINDLE_FIXTURE_DIR "/pricelists/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + name.toStdString());
    return f.readAll();
}

RunReport runList(PriceShop& shop, RunKind kind, S source, const QByteArray& bytes, int coy = 1,
                  const std::function<void(RunOptions&)>& more = {})
{
    RunRequest r;
    r.kind = kind;
    r.source = source;
    r.path = shop.writeFile("list.txt", bytes);
    r.options.iCoyCode = coy;
    r.options.today = QDate(2024, 3, 10);
    r.options.suppCode = "ACME";
    r.options.multiplier = 1;
    if (more)
        more(r.options);
    return runPriceList(shop.folder(), r);
}

bool notesName(const RunReport& r, int lineNo)
{
    for (const RowNote& n : r.notes)
        if (n.lineNo == lineNo)
            return true;
    return false;
}

// What a row that cannot be read does to a load.
enum class Bad {
    Refuses,    // the load is refused, nothing written
    Fails,      // the row is listed, the others written, the load reports failure
    Passes,     // the row is listed, the others written, the load succeeds
};

struct FixtureCase {
    const char* name;
    S source;
    int written;      // items the good file loads
    int badLine;      // the line of the bad file
    Bad bad;
    const char* footer; // what a supplier writes after the list's empty line
};

const QStringList kSideTables = {"rizavaspl.DBF", "StkItems.dbf"};

const FixtureCase kFixtures[] = {
    {"placemakers", S::Placemakers, 4, 2, Bad::Refuses,
     "TOTAL   Items on this list                                          ALL       2.00EA          1.00       1.00"},
    {"carters_groups", S::CartersGroups, 4, 2, Bad::Refuses, "Prices exclude GST"},
    {"carters_plain", S::CartersPlain, 3, 2, Bad::Refuses, "Prices exclude GST,,,x,y"},
    {"mastertrade", S::MasterTrade, 3, 2, Bad::Refuses, "---- 1 item ----"},
    {"mico", S::Mico, 3, 2, Bad::Refuses, "TOTAL,\"x\",\"Items\",\"EA\",2,1,\"ALL\",\"ALL\""},
    {"jarussell", S::JARussell, 3, 2, Bad::Refuses, "End of list,,,,,,$2.00"},
    {"telfers", S::Telfers, 3, 3, Bad::Refuses, "\"\",\"End of list\",\"\",\"\",x,y"},
    {"ideal", S::IdealElectrical, 3, 3, Bad::Refuses, "\"TOTAL\",\"Items\",\"EA\",\"2.00\",\"1.00\",\"1.00\""},
    {"rizava_breaks", S::RizavaPriceBreaks, 3, 3, Bad::Refuses, "TOTAL,x,Items,2,$1.00,1,1,1,1,"},
    {"silvercore", S::RizavaSilverCore, 2, 5, Bad::Refuses,   // the row without "$" prices writes nothing
     "TOTAL,x,Items,$2.00,$1.00,y,9300000000099"},
    {"orvanel", S::OrvanelComplete, 3, 3, Bad::Refuses, "TOTALS,Total,Totals,EA,1,2,x,3,4"},
    {"myob", S::Myob, 3, 3, Bad::Refuses, "\"TOTAL\",\"Totals\",\"ALL\",\"EA\",\"GST\",2,0,\"Active\",\"\""},
    {"quickbooks", S::QuickBooks, 2, 3, Bad::Passes,        // the sales price of 0 writes nothing
     "ENDLIST,ALL:Total,TOTAL,a,b,Totals,,,,,,,2,,1"},
    {"edl", S::EducationalDistributors, 3, 14, Bad::Fails, "TOTAL,Items,x,y,In Stock,2.00,"},
    {"harpercollins", S::HarperCollins, 3, 2, Bad::Refuses, "End of list"},
    {"davidbateman", S::DavidBateman, 3, 2, Bad::Refuses, "TOTAL,\"All\",\"Items\",\"x\",a,b,c,d,\"x\",2.00,"},
    {"reeds", S::Reeds, 3, 3, Bad::Fails, "TOTAL,Items,2.00"},
    {"craigpotton", S::CraigPotton, 3, 3, Bad::Fails, "x,TOTAL,Items,All,All,1.00,2.00,"},
};

TEST(ListRuns, EveryFixtureLoadsIntoOneCompanyOnly)
{
    for (const FixtureCase& f : kFixtures) {
        SCOPED_TRACE(f.name);
        PriceShop shop(kSideTables);
        const RunReport r = runList(shop, RunKind::Load, f.source, fixtureBytes(QString(f.name) + ".txt"));
        ASSERT_TRUE(r.ok) << r.problem.toStdString() << r.summary().toStdString();
        EXPECT_EQ(r.written, f.written);
        EXPECT_EQ(r.recLoaded, f.written);   // the screen counts the items written, not the lines handed over
        EXPECT_EQ(shop.itemCount(1), f.written);
        EXPECT_EQ(shop.itemCount(2), 0);
    }
}

TEST(ListRuns, EachBadFixtureIsRefusedOrListedAtItsLine)
{
    for (const FixtureCase& f : kFixtures) {
        SCOPED_TRACE(f.name);
        PriceShop shop(kSideTables);
        const RunReport r = runList(shop, RunKind::Load, f.source, fixtureBytes(QString(f.name) + "_bad.txt"));
        if (f.bad != Bad::Refuses) {
            // The other rows are written; the list reports success with a
            // row left out only where its source says every row succeeds.
            EXPECT_EQ(r.ok, f.bad == Bad::Passes) << r.problem.toStdString();
            EXPECT_FALSE(r.refused);
            EXPECT_FALSE(r.interrupted);
            EXPECT_GE(r.failedRows, 1);
            if (f.bad == Bad::Fails)
                EXPECT_TRUE(r.problem.contains("could not be loaded")) << r.problem.toStdString();
            EXPECT_TRUE(notesName(r, f.badLine)) << r.summary().toStdString();
            EXPECT_EQ(r.written, shop.itemCount(1));
            EXPECT_GE(r.written, 1);
        } else {
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.refused);
            EXPECT_TRUE(r.problem.contains(QStringLiteral("line %1:").arg(f.badLine))) << r.problem.toStdString();
            EXPECT_EQ(shop.itemCount(1), 0);
        }
    }
}

// A list ends at its first empty line: what a supplier writes after it (a
// note, a count, a totals row) is neither read nor loaded, only listed as
// not read.  An empty line at the very end lists nothing.
TEST(ListRuns, EveryListEndsAtItsFirstEmptyLine)
{
    for (const FixtureCase& f : kFixtures) [&] {
        SCOPED_TRACE(f.name);
        PriceShop shop(kSideTables);
        const QByteArray good = fixtureBytes(QString(f.name) + ".txt");
        const int emptyLine = int(good.count('\n')) + 1;
        const RunReport r = runList(shop, RunKind::Load, f.source,
                                    good + "\r\n" + f.footer + "\r\n" + f.footer + "\r\n\r\n");
        ASSERT_TRUE(r.ok) << r.problem.toStdString() << r.summary().toStdString();
        EXPECT_EQ(r.written, f.written);
        EXPECT_EQ(shop.itemCount(1), f.written);
        EXPECT_EQ(r.failedRows, 0);
        const auto note = std::find_if(r.notes.begin(), r.notes.end(), [&](const RowNote& n) { return n.lineNo == emptyLine; });
        ASSERT_NE(note, r.notes.end()) << r.summary().toStdString();
        EXPECT_EQ(note->text, QStringLiteral("the list ends at this empty line; lines %1 to %2 were not read.")
                                  .arg(emptyLine + 1)
                                  .arg(emptyLine + 2));
        EXPECT_FALSE(notesName(r, emptyLine + 1));

        PriceShop plain(kSideTables);
        const RunReport ended = runList(plain, RunKind::Load, f.source, good + "\r\n\r\n");
        ASSERT_TRUE(ended.ok) << ended.problem.toStdString();
        EXPECT_EQ(ended.written, f.written);
        EXPECT_FALSE(notesName(ended, emptyLine)) << ended.summary().toStdString();
    }();
}

// Regression: a list saved from a spreadsheet, its empty row written as bare
// separators, ended there only for two sources; the others loaded the
// totals row after it as an item, or refused the whole file at the commas.
TEST(ListRuns, EveryListEndsAtARowOfOnlySeparators)
{
    const char* const emptyRows[] = {",,", "\"\",\"\",\"\"", " \t ;"};
    for (const FixtureCase& f : kFixtures) {
        for (const char* emptyRow : emptyRows) [&] {
            SCOPED_TRACE(std::string(f.name) + " after \"" + emptyRow + "\"");
            PriceShop shop(kSideTables);
            const QByteArray good = fixtureBytes(QString(f.name) + ".txt");
            const int emptyLine = int(good.count('\n')) + 1;
            const QByteArray row(emptyRow);
            const RunReport r = runList(shop, RunKind::Load, f.source,
                                        good + row + "\r\n" + f.footer + "\r\n" + row + "\r\n");
            ASSERT_TRUE(r.ok) << r.problem.toStdString() << r.summary().toStdString();
            EXPECT_EQ(r.written, f.written);
            EXPECT_EQ(shop.itemCount(1), f.written) << "nothing after the empty row is loaded";
            EXPECT_EQ(r.failedRows, 0);
            const auto note =
                std::find_if(r.notes.begin(), r.notes.end(), [&](const RowNote& n) { return n.lineNo == emptyLine; });
            ASSERT_NE(note, r.notes.end()) << r.summary().toStdString();
            EXPECT_EQ(note->text, QStringLiteral("the list ends at this empty line; line %1 was not read.")
                                      .arg(emptyLine + 1));
        }();
    }
}

// The columns of company 1's items as another DBF reader sees them.
QString itemsByDbfread(const QString& folder)
{
    const QString script = R"(
import sys, dbfread
rows = dbfread.DBF(sys.argv[1] + '/Materials.DBF', ignore_missing_memofile=True)
for r in sorted((r for r in rows if r['COYCODE'] == 1), key=lambda r: r['MATCODECOY']):
    print(r['MATCODECOY'].strip(), r['STOCKCODE'].strip(), r['SUPPCODE'].strip(), r['STKLINE'].strip(),
          '%.2f %.2f %.2f' % (r['MATPRICE'], r['MATCOST'], r['MATBUY']))
)";
    QProcess py;
    py.start("/usr/bin/python3", {"-c", script, folder});
    if (!py.waitForFinished(30000))
        return "python did not finish";
    return QString::fromUtf8(py.readAllStandardOutput()) + QString::fromUtf8(py.readAllStandardError());
}

TEST(ListRuns, APlacemakersUpdateFindsPaddedAndTrimmedKeysOfItsCompanyOnly)
{
    PriceShop shop;
    // An older load kept the code's blanks inside the keys; another company
    // stocks the same code.
    shop.addItem(1, "PL200", {{"STOCKCODE", "PL200   -PL"}, {"MATCODECOY", "PL200   -1"}, {"MATPRICE", 9.0}});
    shop.addItem(1, "AB12", {{"STOCKCODE", "AB12-PL"}, {"SUPPCODE", "ACME"}, {"MATPRICE", 9.0}});
    shop.addItem(2, "AB12", {{"STOCKCODE", "AB12-PL"}, {"MATPRICE", 7.0}});
    const QByteArray list = fixtureBytes("placemakers.txt");

    // PL300 and PL400 are not stocked: without "Create new items" nothing is written.
    RunReport r = runList(shop, RunKind::Update, S::Placemakers, list);
    ASSERT_TRUE(r.refused);
    EXPECT_TRUE(r.problem.startsWith("Updating of Placemakers price list failed.")) << r.problem.toStdString();
    EXPECT_TRUE(r.problem.contains("Line 3: PL300")) << r.problem.toStdString();
    EXPECT_DOUBLE_EQ(shop.item(1, "AB12", {"MATPRICE"}).value("MATPRICE").toDouble(), 9.0);

    r = runList(shop, RunKind::Update, S::Placemakers, list, 1, [](RunOptions& o) { o.createNewItems = true; });
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    EXPECT_EQ(r.updated, 2);
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(shop.itemCount(1), 4);
    EXPECT_DOUBLE_EQ(shop.item(2, "AB12", {"MATPRICE"}).value("MATPRICE").toDouble(), 7.0);
    EXPECT_EQ(itemsByDbfread(shop.folder()),
              "AB12-1 AB12-PL ACME  29.95 21.50 15.00\n"
              "PL200   -1 PL200   -PL   0.00 0.00 0.00\n"
              "PL300-1 PL300-PL ACME  0.00 0.00 0.00\n"
              "PL400-1 PL400-PL ACME  45.00 30.00 22.00\n");
}

// Texts wider than their columns: a code or unit leaves its row not loaded,
// named with its line and column (the source's bad-row rule then refuses
// the list or lists the row and goes on); a description is cut and listed.
TEST(ListRuns, TextsWiderThanTheirColumnsAreDecidedPerColumn)
{
    const QByteArray code22 = "RZ" + QByteArray(20, 'X');    // an item code, not a price-table code
    const QByteArray code30 = "CP" + QByteArray(28, 'X');    // wider than any item code
    const QByteArray title250(250, 'T');
    struct Case {
        const char* name;
        S source;
        QByteArray list;
        const char* column;     // named in the report
        bool refused;           // else the other rows are written
        bool ok;
        int written;
    };
    const Case cases[] = {
        {"price-table code", S::RizavaPriceBreaks,
         "Code,x,Description,RRP,Price1,Break1,Price2,Break2,Price3,\r\nrz1,x,Pack,10,$5.00,10,4.50,50,4.00,\r\n"
             + code22 + ",x,Long,10,$5.00,10,4.50,50,4.00,\r\n",
         "PRODCODE", true, false, 0},
        {"unit", S::Myob,
         "\"Item Number\",\"Name\",\"Category\",\"Unit\",\"Tax\",\"Price\",\"x\",\"Status\",\"Prompt\"\r\n"
         "\"my1\",\"Paint\",\"PAINT\",\"EA\",\"GST\",5,0,\"Active\",\"\"\r\n"
         "\"MY2\",\"Screws\",\"PAINT\",\"BOX OF 1000\",\"GST\",5,0,\"Active\",\"\"\r\n",
         "UNITS", true, false, 0},
        {"item code", S::CraigPotton,
         "x,Code,Title,Author,Publisher,Buy,Retail\r\nx,CP1,Rivers,A,Potton,10.00,19.99,\r\nx," + code30
             + ",Lakes,A,Potton,10.00,19.99,\r\nx,CP3,Coasts,A,Potton,10.00,19.99,\r\n",
         "MATCODE", false, false, 2},
        {"description", S::CraigPotton,
         "x,Code,Title,Author,Publisher,Buy,Retail\r\nx,CP1,Rivers,A,Potton,10.00,19.99,\r\nx,CP2," + title250
             + ",A,Potton,10.00,19.99,\r\n",
         "MATDESC", false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PriceShop shop(kSideTables);
        const RunReport r = runList(shop, RunKind::Load, c.source, c.list);
        const QString told = r.problem + r.summary();
        EXPECT_EQ(r.refused, c.refused) << told.toStdString();
        EXPECT_EQ(r.ok, c.ok) << told.toStdString();
        EXPECT_FALSE(r.interrupted) << told.toStdString();
        EXPECT_TRUE(c.refused ? r.problem.contains("line 3:") : notesName(r, 3)) << told.toStdString();
        EXPECT_TRUE(told.contains(c.column)) << told.toStdString();
        EXPECT_EQ(shop.itemCount(1), c.written);
        if (c.source == S::RizavaPriceBreaks)
            EXPECT_TRUE(shop.rows("rizavaspl.DBF", {"PRODCODE"}).empty());
        EXPECT_TRUE(pendingPriceRuns(shop.folder()).isEmpty());
    }
}

TEST(ListRuns, AGstLoadRaisesEveryPriceAndBuildsKeysFromTheTrimmedCode)
{
    PriceShop shop;
    const RunReport r = runList(shop, RunKind::Load, S::Placemakers, fixtureBytes("placemakers.txt"), 1,
                                [](RunOptions& o) {
                                    o.addGst = true;
                                    o.gstPercent = 15;
                                });
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    const QVariantMap ab = shop.item(1, "ab12", {"MATCODECOY", "STOCKCODE", "BARCODE", "STKLINE", "STKGROUP",
                                                 "MATPRICE", "MATCOST", "MATBUY", "UNITS"});
    EXPECT_EQ(ab.value("MATCODECOY").toString().trimmed(), "ab12-1");
    EXPECT_EQ(ab.value("STOCKCODE").toString().trimmed(), "ab12-PL");
    EXPECT_EQ(ab.value("BARCODE").toString().trimmed(), "ab12");
    EXPECT_EQ(ab.value("STKLINE").toString().trimmed(), "TOOLS-PL");
    EXPECT_EQ(ab.value("STKGROUP").toString().trimmed(), "HAND");
    EXPECT_DOUBLE_EQ(ab.value("MATPRICE").toDouble(), 34.4425);   // 29.95 + 15 %, not rounded to the cent
    EXPECT_DOUBLE_EQ(ab.value("MATCOST").toDouble(), 24.725);
    EXPECT_DOUBLE_EQ(ab.value("MATBUY").toDouble(), 17.25);
    // A line cut before its stock line column has none (not a lone "-PL").
    EXPECT_EQ(shop.item(1, "PL300", {"STKLINE"}).value("STKLINE").toString().trimmed(), "");
    // The lower-case code is found by an update all the same.
    const RunReport u = runList(shop, RunKind::Update, S::Placemakers, fixtureBytes("placemakers.txt"));
    ASSERT_TRUE(u.ok) << u.problem.toStdString();
    EXPECT_EQ(u.updated, 4);
    EXPECT_DOUBLE_EQ(shop.item(1, "ab12", {"MATPRICE"}).value("MATPRICE").toDouble(), 29.95);
}

TEST(ListRuns, ACartersUpdateRefusesAPlainListNamingTheLine)
{
    PriceShop shop;
    shop.addItem(1, "CA110", {{"STOCKCODE", "CA110-CA"}, {"MATBUY", 1.0}});
    const RunReport r = runList(shop, RunKind::Update, S::CartersGroups, fixtureBytes("carters_groups_bad.txt"));
    ASSERT_TRUE(r.refused);
    EXPECT_TRUE(r.problem.contains("line 2: the row has 5 fields")) << r.problem.toStdString();
    EXPECT_DOUBLE_EQ(shop.item(1, "CA110", {"MATBUY"}).value("MATBUY").toDouble(), 1.0);
}

TEST(ListRuns, CartersAndMicoLoadsCreateTheirLinesAndGroupsOnce)
{
    PriceShop shop;
    RunReport r = runList(shop, RunKind::Load, S::CartersGroups, fixtureBytes("carters_groups.txt"));
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    EXPECT_EQ(r.linesCreated, 2);    // PAINT-CG, SUNDRY-CG
    EXPECT_EQ(r.groupsCreated, 4);   // BRUSH, ROLL, TAPE under PAINT-CG; SHEET under SUNDRY-CG
    const auto lines = shop.rows("StkLine.dbf", {"CNTRLCODE", "STKDESC"}, "COYCODE", 1);
    bool found = false;
    for (const QVariantMap& l : lines)
        found = found || (l.value("CNTRLCODE").toString().trimmed() == "PAINT-CG"
                          && l.value("STKDESC").toString().trimmed() == "Carters stock line -PAINT-CG");
    EXPECT_TRUE(found);
    EXPECT_DOUBLE_EQ(shop.item(1, "CA102", {"MATBUY"}).value("MATBUY").toDouble(), 0);
    EXPECT_DOUBLE_EQ(shop.item(1, "CA102", {"MATPRICE"}).value("MATPRICE").toDouble(), 6.5);

    // "Ignore lines and groups": Mico items keep the file's codes, nothing is created.
    PriceShop other;
    r = runList(other, RunKind::Load, S::Mico, fixtureBytes("mico.txt"), 1,
                [](RunOptions& o) { o.createLinesAndGroups = false; });
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.linesCreated + r.groupsCreated, 0);
    EXPECT_EQ(other.item(1, "mi1", {"STKLINE"}).value("STKLINE").toString().trimmed(), "ELEC");
}

TEST(ListRuns, AMasterTradeDivisionLineMustBeTheCompanys)
{
    PriceShop shop;
    auto division = [](const QString& line) {
        return [line](RunOptions& o) {
            o.byLineAndGroup = true;
            o.divisionLine = line;
            o.divisionGroup = "APPLES";
        };
    };
    // TOOLS is company 2's line, NOPE nobody's.
    for (const QString line : {"NOPE", "TOOLS"}) {
        const RunReport r = runList(shop, RunKind::Load, S::MasterTrade, fixtureBytes("mastertrade.txt"), 1,
                                    division(line));
        EXPECT_TRUE(r.refused);
        EXPECT_TRUE(r.problem.contains("\"" + line + "\" does not exist")) << r.problem.toStdString();
    }
    EXPECT_EQ(shop.itemCount(1), 0);
    const RunReport r = runList(shop, RunKind::Load, S::MasterTrade, fixtureBytes("mastertrade.txt"), 1,
                                division("fruit"));
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    const QVariantMap mt = shop.item(1, "mt1", {"STKLINE", "STKGROUP", "MATCOST", "MATPRICE", "MATBUY"});
    EXPECT_EQ(mt.value("STKLINE").toString().trimmed(), "fruit");
    EXPECT_EQ(mt.value("STKGROUP").toString().trimmed(), "APPLES");
    EXPECT_DOUBLE_EQ(mt.value("MATCOST").toDouble(), 3.10);
    EXPECT_DOUBLE_EQ(mt.value("MATBUY").toDouble(), 2.75);
}

TEST(ListRuns, UnstockedRowsAreSkippedOrRefusedAsTheSourceSays)
{
    PriceShop shop;
    shop.addItem(1, "TF2", {{"STOCKCODE", "TF2-TF"}});
    shop.addItem(1, "IE2", {{"STOCKCODE", "IE2-IE"}, {"MATPRICE", 1.0}});
    // Telfers passes over what the shop does not stock.
    RunReport r = runList(shop, RunKind::Update, S::Telfers, fixtureBytes("telfers.txt"));
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(shop.itemCount(1), 2);
    EXPECT_TRUE(notesName(r, 2));
    // Ideal Electrical refuses the whole update.
    r = runList(shop, RunKind::Update, S::IdealElectrical, fixtureBytes("ideal.txt"));
    EXPECT_TRUE(r.refused);
    EXPECT_DOUBLE_EQ(shop.item(1, "IE2", {"MATPRICE"}).value("MATPRICE").toDouble(), 1.0);
    // Publishers: Harper Collins skips, Reeds refuses, both create with the box.
    shop.addItem(1, "HC0002", {{"STOCKCODE", "HC0002-HC"}});
    r = runList(shop, RunKind::Update, S::HarperCollins, fixtureBytes("harpercollins.txt"));
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(r.written, 0);
    r = runList(shop, RunKind::Update, S::Reeds, fixtureBytes("reeds.txt"));
    EXPECT_TRUE(r.refused);
    EXPECT_TRUE(r.problem.startsWith("Updating Reeds stock list failed.")) << r.problem.toStdString();
    r = runList(shop, RunKind::Update, S::HarperCollins, fixtureBytes("harpercollins.txt"), 1,
                [](RunOptions& o) { o.createNewItems = true; });
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.written, 2);
    const QVariantMap hobbit = shop.item(1, "HC0001", {"STOCKCODE", "MATACTIVE", "AUTHOR", "PUBLISHER", "UNITS"});
    EXPECT_EQ(hobbit.value("STOCKCODE").toString().trimmed(), "HC0001-HC");
    EXPECT_EQ(hobbit.value("MATACTIVE").toInt(), 0);   // status "A"
    EXPECT_EQ(hobbit.value("AUTHOR").toString().trimmed(), "Tolkien J R R");
    EXPECT_EQ(hobbit.value("PUBLISHER").toString().trimmed(), "Harper Collins");
}

TEST(ListRuns, QuickBooksLinesAndGroupsBelongToTheCompanyAndUpdatesFollowTheBox)
{
    PriceShop shop;
    // Company 2 has a group TOOLS under its line TOOLS: it does not stand in for company 1's.
    shop.data.insert("StckGrp.DBF", {{"COYCODE", 2}, {"CNTRLCODE", "TOOLS"}, {"STKGRP", "TOOLS"}, {"STKCOY", "TOOLS-2"}});
    RunReport r = runList(shop, RunKind::Update, S::QuickBooks, fixtureBytes("quickbooks.txt"));
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    EXPECT_EQ(r.written, 0);   // "Create new items" unticked
    EXPECT_EQ(shop.itemCount(1), 0);
    r = runList(shop, RunKind::Update, S::QuickBooks, fixtureBytes("quickbooks.txt"), 1,
                [](RunOptions& o) { o.createNewItems = true; });
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.written, 2);
    const auto groups = shop.rows("StckGrp.DBF", {"CNTRLCODE", "STKGRP", "STKCOY", "GRPDESC"}, "COYCODE", 1);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].value("STKCOY").toString().trimmed(), "TOOLS-1");
    EXPECT_EQ(groups[0].value("GRPDESC").toString().trimmed(), "Stock group: TOOLS");
    const QVariantMap hammer = shop.item(1, "qb1", {"STKLINE", "STKGROUP", "BARCODE", "MATDESC", "UNITS", "MATBUY"});
    EXPECT_EQ(hammer.value("STKGROUP").toString().trimmed(), "TOOLS");
    EXPECT_EQ(hammer.value("BARCODE").toString().trimmed(), "9400000000020");
    EXPECT_EQ(hammer.value("MATDESC").toString().trimmed(), "Hammer, claw");
    EXPECT_EQ(hammer.value("UNITS").toString().trimmed(), "Ea");
    EXPECT_EQ(shop.item(1, "QB3", {"MATDESC"}).value("MATDESC").toString().trimmed(), "Gift card");
}

// A QuickBooks row that cannot be read is listed and passed over, load and
// update alike; the rest of the list is written and the run succeeds.
TEST(ListRuns, AQuickBooksRowThatCannotBeReadIsListedAndTheRestWritten)
{
    PriceShop shop;
    RunReport r = runList(shop, RunKind::Load, S::QuickBooks, fixtureBytes("quickbooks_bad.txt"));
    ASSERT_TRUE(r.ok) << r.problem.toStdString() << r.summary().toStdString();
    EXPECT_FALSE(r.refused);
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(r.failedRows, 1);
    EXPECT_TRUE(r.summary().contains("Line 3: Could not import item number:  QB5 File: the sales price \"$1\" is not "
                                     "a number."))
        << r.summary().toStdString();
    EXPECT_DOUBLE_EQ(shop.item(1, "QB4", {"MATPRICE"}).value("MATPRICE").toDouble(), 19.95);

    r = runList(shop, RunKind::Update, S::QuickBooks,
                "HDR\r\nINVITEM,TOOLS:File,QB5,a,b,File,,,,,,,4..5,,8.00\r\nINVITEM,TOOLS:Saw,QB4,a,b,Saw,,,,,,,21.00,,9.00\r\n");
    ASSERT_TRUE(r.ok) << r.problem.toStdString() << r.summary().toStdString();
    EXPECT_EQ(r.updated, 1);
    EXPECT_TRUE(r.summary().contains("Line 2: Could not import/update item number:  QB5 File: the sales price \"4..5\""))
        << r.summary().toStdString();
    EXPECT_DOUBLE_EQ(shop.item(1, "QB4", {"MATPRICE"}).value("MATPRICE").toDouble(), 21.0);
}

TEST(ListRuns, AnOrvanelLoadFilesItemsUnderTheLinesFirstWord)
{
    PriceShop shop;
    const RunReport r = runList(shop, RunKind::Load, S::OrvanelComplete, fixtureBytes("orvanel.txt"));
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    const QVariantMap saw = shop.item(1, "or1", {"STKLINE", "STKGROUP", "MATDESC", "NOITEMS", "ITEMSTOCK",
                                                 "MATBUY", "MATPRICE", "SUPPCODE"});
    EXPECT_EQ(saw.value("STKLINE").toString().trimmed(), "HARDWARE");
    EXPECT_EQ(saw.value("STKGROUP").toString().trimmed(), "HARDWARE");
    EXPECT_EQ(saw.value("MATDESC").toString().trimmed(), "Saw, panel");
    EXPECT_DOUBLE_EQ(saw.value("NOITEMS").toDouble(), 5);
    EXPECT_DOUBLE_EQ(saw.value("ITEMSTOCK").toDouble(), 2);
    EXPECT_DOUBLE_EQ(saw.value("MATBUY").toDouble(), 12);
    EXPECT_EQ(saw.value("SUPPCODE").toString().trimmed(), "");
    EXPECT_EQ(r.linesCreated, 2);   // HARDWARE and GARDEN
    // A second load into the company is refused.
    const RunReport again = runList(shop, RunKind::Load, S::OrvanelComplete, fixtureBytes("orvanel.txt"));
    EXPECT_TRUE(again.refused);
    EXPECT_EQ(again.problem, "Cannot load the inventory.  It already exists. Use update.");
}

TEST(ListRuns, ASilverCoreLoadIsRefusedOnlyByItsCompanysPriceTable)
{
    PriceShop shop({"rizavaspl.DBF"});
    shop.data.insert("rizavaspl.DBF", {{"COYCODE", 2}, {"PRODCODE", "X1"}, {"RRP", 1.0}});
    RunReport r = runList(shop, RunKind::Load, S::RizavaSilverCore, fixtureBytes("silvercore.txt"));
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    const QVariantMap led = shop.item(1, "sc1", {"SUPPCODE", "STOCKCODE", "UNITS", "BARCODE", "MATBUY"});
    EXPECT_EQ(led.value("SUPPCODE").toString().trimmed(), "RIZAVAS");
    EXPECT_EQ(led.value("STOCKCODE").toString().trimmed(), "sc1-JC");
    EXPECT_EQ(led.value("BARCODE").toString().trimmed(), "9300000000003");
    EXPECT_EQ(r.suppliersCreated, 1);
    EXPECT_TRUE(notesName(r, 6));   // the row without "$" prices

    PriceShop loaded({"rizavaspl.DBF"});
    loaded.data.insert("rizavaspl.DBF", {{"COYCODE", 1}, {"PRODCODE", "X1"}, {"RRP", 1.0}});
    r = runList(loaded, RunKind::Load, S::RizavaSilverCore, fixtureBytes("silvercore.txt"));
    EXPECT_TRUE(r.refused);
    EXPECT_TRUE(r.problem.startsWith("Rizavas Silver Core price list has already been loaded.")) << r.problem.toStdString();
    EXPECT_EQ(loaded.itemCount(1), 0);
}

// The price table is found whatever the letter case of its files, as every
// table open finds it.
TEST(ListRuns, ThePriceTableGuardsWhateverItsLetterCase)
{
    PriceShop loaded({"rizavaspl.DBF"});
    loaded.data.insert("rizavaspl.DBF", {{"COYCODE", 1}, {"PRODCODE", "X1"}, {"RRP", 1.0}});
    const QString folder = loaded.data.path();
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (name.startsWith("rizavaspl.", Qt::CaseInsensitive)) {
            ASSERT_TRUE(QFile::rename(folder + "/" + name, folder + "/" + name.toUpper())) << name.toStdString();
        }
    ASSERT_TRUE(QFile::exists(folder + "/RIZAVASPL.DBF"));
    const RunReport r = runList(loaded, RunKind::Load, S::RizavaSilverCore, fixtureBytes("silvercore.txt"));
    EXPECT_TRUE(r.refused);
    EXPECT_TRUE(r.problem.startsWith("Rizavas Silver Core price list has already been loaded.")) << r.problem.toStdString();
    EXPECT_EQ(loaded.itemCount(1), 0);
}

// The company's price-table rows, PRODCODE -> "RRP PRICE1 BREAK1 PRICE2 BREAK2 PRICE3".
std::map<QString, QString> priceTable(const PriceShop& shop, int coy)
{
    std::map<QString, QString> out;
    for (const QVariantMap& m : shop.rows("rizavaspl.DBF", {"PRODCODE", "RRP", "PRICE1", "BREAK1", "PRICE2", "BREAK2",
                                                            "PRICE3"},
                                          "COYCODE", coy)) {
        QStringList v;
        for (const char* c : {"RRP", "PRICE1", "BREAK1", "PRICE2", "BREAK2", "PRICE3"})
            v << QString::number(m.value(c).toDouble(), 'f', 2);
        out[m.value("PRODCODE").toString().trimmed()] = v.join(' ');
    }
    return out;
}

TEST(ListRuns, TheRizavaListFillsTheCompanysPriceTableAndItemsAlike)
{
    PriceShop shop({"rizavaspl.DBF"});
    // Company 2's row of the same code must not be touched, nor stop the load.
    shop.data.insert("rizavaspl.DBF", {{"COYCODE", 2}, {"PRODCODE", "RZ2"}, {"RRP", 1.0}, {"PRICE1", 1.0}});
    const QByteArray list = fixtureBytes("rizava_breaks.txt");
    auto rates = [](double multiplier, bool gst, bool create = false) {
        return [=](RunOptions& o) {
            o.multiplier = multiplier;
            o.addGst = gst;
            o.gstPercent = 15;
            o.createNewItems = create;
        };
    };
    RunReport r = runList(shop, RunKind::Load, S::RizavaPriceBreaks, list, 1, rates(0, false));
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.problem, "Enter the currency conversion multiplier. Or supplier record not created\nNothing was written.");

    r = runList(shop, RunKind::Load, S::RizavaPriceBreaks, list, 1, rates(1.6, true));
    ASSERT_TRUE(r.ok) << r.problem.toStdString() << r.summary().toStdString();
    EXPECT_EQ(r.written, 3);   // RZ3's price 1 of $0.00: neither a price row nor an item
    EXPECT_EQ(r.sideRowsAdded, 3);
    EXPECT_EQ(r.suppliersCreated, 1);
    EXPECT_EQ(priceTable(shop, 1), (std::map<QString, QString>{{"rz1", "16.00 8.00 10.00 7.20 50.00 6.40"},
                                                               {"RZ2", "3200.00 1975.30 2.00 1920.00 5.00 0.00"},
                                                               {"RZ4", "0.80 0.40 100.00 0.00 0.00 0.00"}}));
    EXPECT_EQ(priceTable(shop, 2), (std::map<QString, QString>{{"RZ2", "1.00 1.00 0.00 0.00 0.00 0.00"}}));
    // Only the retail price takes the GST: 10 x 1.6 = 16, and 18.40 with 15 %.
    const QVariantMap rz1 = shop.item(1, "rz1", {"MATPRICE", "SUPPCODE", "STOCKCODE", "UNITS", "MATBUY"});
    EXPECT_DOUBLE_EQ(rz1.value("MATPRICE").toDouble(), 18.40);
    EXPECT_EQ(rz1.value("STOCKCODE").toString().trimmed(), "rz1-JC");
    EXPECT_EQ(rz1.value("SUPPCODE").toString().trimmed(), "RIZAVAS");

    // A second load is refused while the company has price rows.
    r = runList(shop, RunKind::Load, S::RizavaPriceBreaks, list, 1, rates(1.6, false));
    EXPECT_TRUE(r.refused);
    EXPECT_TRUE(r.problem.startsWith("Rizavas price list has already been loaded.")) << r.problem.toStdString();

    // The update finds the company's rows by code in either case.
    r = runList(shop, RunKind::Update, S::RizavaPriceBreaks, list, 1, rates(2, false));
    ASSERT_TRUE(r.ok) << r.problem.toStdString() << r.summary().toStdString();
    EXPECT_EQ(r.sideRowsUpdated, 3);
    EXPECT_EQ(r.updated, 3);
    EXPECT_EQ(priceTable(shop, 1).at("rz1"), "20.00 10.00 10.00 9.00 50.00 8.00");
    EXPECT_EQ(priceTable(shop, 2), (std::map<QString, QString>{{"RZ2", "1.00 1.00 0.00 0.00 0.00 0.00"}}));
    EXPECT_DOUBLE_EQ(shop.item(1, "rz1", {"MATPRICE"}).value("MATPRICE").toDouble(), 20.0);

    // An item with no price row: the two passes differ and the run says so.
    shop.addItem(1, "RZ8");
    r = runList(shop, RunKind::Update, S::RizavaPriceBreaks, "Code,x,D,RRP,P1,\r\nRZ8,x,Eight,5,$4.00,1,3,2,2,\r\n", 1,
                rates(1, false));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.problem.contains("price table took 0 rows and the items 1")) << r.problem.toStdString();
    // An update into a company without price rows is refused.
    r = runList(shop, RunKind::Update, S::RizavaPriceBreaks, list, 3, rates(1, false));
    EXPECT_TRUE(r.refused);
    EXPECT_TRUE(r.problem.startsWith("Rizavas price list lookup not created.")) << r.problem.toStdString();
}

// A group code longer than a stock group holds (10) is cut to it for the
// item and its group row alike, listed, and two codes that become one are
// listed too: the item is loaded, and names a group that exists.
// Fault caught: such rows were passed over, so whole parts of a list with
// groups such as "ACCESSORIES" did not load.
TEST(ListRuns, AGroupCodeLongerThanAStockGroupIsCutForTheItemAndItsGroup)
{
    PriceShop shop;
    QByteArray list = fixtureBytes("mico.txt");
    list += "MI9,\"x\",\"Clips\",\"EA\",1.00,0.50,\"ELEC\",\"ACCESSORIES\"\r\n";
    list += "MI8,\"x\",\"Ties\",\"EA\",1.00,0.50,\"ELEC\",\"ACCESSORIEZ\"\r\n";
    list += "MI7,\"x\",\"Lugs\",\"EA\",1.00,0.50,\"ELEC\",\"ACCESSORIES\"\r\n";
    const RunReport r =
        runList(shop, RunKind::Load, S::Mico, list, 1, [](RunOptions& o) { o.createLinesAndGroups = true; });
    ASSERT_TRUE(r.ok) << r.problem.toStdString() << r.summary().toStdString();
    EXPECT_EQ(r.written, 6);
    const QString summary = r.summary();
    EXPECT_TRUE(summary.contains("Line 4: the group code \"ACCESSORIES\" cut to 10 characters: \"ACCESSORIE\"."))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains("Line 5: the group codes \"ACCESSORIES\" and \"ACCESSORIEZ\" of the line ELEC both "
                                 "become the group \"ACCESSORIE\"."))
        << summary.toStdString();
    EXPECT_EQ(summary.count("both become"), 1);
    for (const char* code : {"MI9", "MI8", "MI7"})
        EXPECT_EQ(shop.item(1, code, {"STKGROUP"}).value("STKGROUP").toString().trimmed(), "ACCESSORIE") << code;
    // Every item names a group of its line that exists, once.
    const auto groups = shop.rows("StckGrp.DBF", {"CNTRLCODE", "STKGRP"}, "COYCODE", 1);
    for (const QVariantMap& item : shop.rows("Materials.DBF", {"MATCODE", "STKLINE", "STKGROUP"}, "COYCODE", 1)) {
        SCOPED_TRACE(item.value("MATCODE").toString().toStdString());
        const auto named = std::count_if(groups.begin(), groups.end(), [&](const QVariantMap& g) {
            return g.value("CNTRLCODE").toString().trimmed() == item.value("STKLINE").toString().trimmed()
                && g.value("STKGRP").toString().trimmed() == item.value("STKGROUP").toString().trimmed();
        });
        EXPECT_EQ(named, 1) << item.value("STKGROUP").toString().toStdString();
    }
    EXPECT_EQ(groups.size(), 4u);   // CABLE, BOX, CONDUIT and ACCESSORIE
}

TEST(ListRuns, AMyobLoadWritesEachPromptOnlyWithItsItem)
{
    PriceShop shop({"StkItems.dbf"});
    // The second my1 row is passed over (the code is on line 2 already): its prompt goes with it.
    QByteArray list = fixtureBytes("myob.txt");
    list += "\"my1\",\"Paint again\",\"PAINT\",\"EA\",\"GST\",1,0,\"Active\",\"Other prompt\"\r\n";
    RunReport r = runList(shop, RunKind::Load, S::Myob, list, 1, [](RunOptions& o) { o.createLinesAndGroups = true; });
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    EXPECT_EQ(r.written, 3);
    EXPECT_EQ(r.sideRowsAdded, 1);
    const auto prompts = shop.rows("StkItems.dbf", {"COYCODE", "STKCODE", "ITEMCODE", "MATCODECOY", "ITEMDESC"});
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].value("MATCODECOY").toString().trimmed(), "my1-1");
    EXPECT_EQ(prompts[0].value("ITEMDESC").toString().trimmed(), "Tint colour");
    const QVariantMap paint = shop.item(1, "my1", {"MATDESC", "HASITEMS", "MATACTIVE", "STKLINE", "STKGROUP"});
    EXPECT_EQ(paint.value("MATDESC").toString().trimmed(), "Paint, white 4L");
    EXPECT_EQ(paint.value("HASITEMS").toInt(), 1);
    EXPECT_EQ(paint.value("STKLINE").toString().trimmed(), "PAINT");
    EXPECT_EQ(paint.value("STKGROUP").toString().trimmed(), "PAINT");
    EXPECT_EQ(shop.item(1, "MY2", {"HASITEMS"}).value("HASITEMS").toInt(), 0);   // a prompt of blanks
    EXPECT_EQ(shop.item(1, "MY3", {"MATACTIVE"}).value("MATACTIVE").toInt(), 0); // "active" is not "Active"
    const auto groups = shop.rows("StckGrp.DBF", {"GRPDESC"}, "COYCODE", 1);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].value("GRPDESC").toString().trimmed(), "Stock group: PAINT");
    // The update trims the code as the load did: "MY3 " finds MY3.
    r = runList(shop, RunKind::Update, S::Myob,
                "h\r\n\"MY3 \",\"Roller\",\"PAINT\",\"EA\",\"GST\",14.00,0,\"Active\",\"\"\r\n");
    ASSERT_TRUE(r.ok) << r.problem.toStdString();
    EXPECT_EQ(r.updated, 1);
    EXPECT_DOUBLE_EQ(shop.item(1, "MY3", {"MATPRICE"}).value("MATPRICE").toDouble(), 14.0);
}

// Fault caught: a price-break load cut short lost its price-table rows,
// which are written after the items.
TEST(ListRuns, ARizavaLoadKilledHalfWayIsCompletedWithItsPriceRows)
{
    PriceShop shop({"rizavaspl.DBF"});
    shop.data.insert("rizavaspl.DBF", {{"COYCODE", 2}, {"PRODCODE", "R3"}, {"RRP", 1.0}});
    QByteArray list = "Code,x,Description,RRP,Price1,\r\n";
    for (int i = 0; i < 6; ++i)
        list += "R" + QByteArray::number(i) + ",x,Part,10,$" + QByteArray::number(i + 1) + ".00,5,1,10,0.5,\r\n";
    ASSERT_TRUE(runKilledAfter(3, [&] { runList(shop, RunKind::Load, S::RizavaPriceBreaks, list); }));
    EXPECT_EQ(shop.itemCount(1), 3);
    EXPECT_TRUE(priceTable(shop, 1).empty());

    const std::vector<RunReport> done = completePriceRuns(shop.folder());
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].ok) << done[0].problem.toStdString();
    EXPECT_EQ(done[0].written, 3);
    EXPECT_EQ(done[0].sideRowsAdded, 6);
    EXPECT_EQ(shop.itemCount(1), 6);
    const auto prices = priceTable(shop, 1);
    ASSERT_EQ(prices.size(), 6u);
    EXPECT_EQ(prices.at("R5"), "10.00 6.00 5.00 1.00 10.00 0.50");
    EXPECT_EQ(priceTable(shop, 2).size(), 1u);
    // A second completion finds nothing to do.
    EXPECT_TRUE(completePriceRuns(shop.folder()).empty());
}

// Fault caught: completing a price-break update cut short wrote the list's
// prices over a price-table row another lane had added meanwhile for an
// item the update adds.
TEST(ListRuns, ACompletedRizavaUpdateLeavesAPriceRowAnotherLaneAdded)
{
    PriceShop shop({"rizavaspl.DBF"});
    shop.addItem(1, "R0");
    shop.data.insert("rizavaspl.DBF", {{"COYCODE", 1}, {"PRODCODE", "R0"}, {"RRP", 1.0}});
    QByteArray list = "Code,x,Description,RRP,Price1,\r\n";
    for (int i = 0; i < 4; ++i)
        list += "R" + QByteArray::number(i) + ",x,Part,10,$" + QByteArray::number(i + 1) + ".00,5,1,10,0.5,\r\n";
    ASSERT_TRUE(runKilledAfter(2, [&] {
        runList(shop, RunKind::Update, S::RizavaPriceBreaks, list, 1, [](RunOptions& o) { o.createNewItems = true; });
    }));
    ASSERT_EQ(priceTable(shop, 1).size(), 1u);
    const QString folder = shop.folder();
    ASSERT_EQ(brindle::testing::inAnotherLane([&] {
                  brindle::data::Table t;
                  t.open(folder, "rizavaspl.DBF");
                  t.append();
                  t.field("COYCODE").setInteger(1);
                  t.field("PRODCODE").setString("R3");
                  t.field("RRP").setFloat(99);
                  t.post();
                  t.flush();
              }),
              "done");
    const std::vector<RunReport> done = completePriceRuns(shop.folder());
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].ok) << done[0].problem.toStdString();
    EXPECT_TRUE(done[0].summary().contains("the rizavaspl.DBF row of R3 was added by another lane meanwhile"))
        << done[0].summary().toStdString();
    EXPECT_EQ(priceTable(shop, 1), (std::map<QString, QString>{{"R0", "10.00 1.00 5.00 1.00 10.00 0.50"},
                                                               {"R1", "10.00 2.00 5.00 1.00 10.00 0.50"},
                                                               {"R2", "10.00 3.00 5.00 1.00 10.00 0.50"},
                                                               {"R3", "99.00 0.00 0.00 0.00 0.00 0.00"}}));
    EXPECT_EQ(shop.itemCount(1), 4);
}

// A Rizava list saved from a spreadsheet ends in rows of bare commas: the
// list ends at the first, load and update alike.
TEST(ListRuns, ARizavaListEndsAtItsFirstRowWithoutACode)
{
    const QByteArray commas = ",,,,,,,,,\r\n,,,,,,,,,\r\n";
    auto rate = [](double multiplier) { return [=](RunOptions& o) { o.multiplier = multiplier; }; };
    PriceShop shop({"rizavaspl.DBF"});
    RunReport r = runList(shop, RunKind::Load, S::RizavaPriceBreaks, fixtureBytes("rizava_breaks.txt") + commas, 1,
                          rate(1));
    ASSERT_TRUE(r.ok) << r.problem.toStdString() << r.summary().toStdString();
    EXPECT_EQ(r.written, 3);
    EXPECT_EQ(priceTable(shop, 1).size(), 3u);
    // A row of bare commas is the list's empty line, as in every format,
    // and only such rows follow it: nothing is listed as not read (this
    // once read "the row has no item code: the list ends here; line 7 was
    // not read").
    EXPECT_FALSE(notesName(r, 6)) << r.summary().toStdString();
    EXPECT_FALSE(notesName(r, 7)) << r.summary().toStdString();
    EXPECT_EQ(r.failedRows, 0);

    r = runList(shop, RunKind::Update, S::RizavaPriceBreaks, fixtureBytes("rizava_breaks.txt") + commas, 1, rate(2));
    ASSERT_TRUE(r.ok) << r.problem.toStdString() << r.summary().toStdString();
    EXPECT_EQ(r.updated, 3);
    EXPECT_EQ(priceTable(shop, 1).at("rz1"), "20.00 10.00 10.00 9.00 50.00 8.00");
    EXPECT_DOUBLE_EQ(shop.item(1, "rz1", {"MATPRICE"}).value("MATPRICE").toDouble(), 20.0);

    PriceShop silver({"rizavaspl.DBF"});
    r = runList(silver, RunKind::Load, S::RizavaSilverCore, fixtureBytes("silvercore.txt") + commas);
    ASSERT_TRUE(r.ok) << r.problem.toStdString() << r.summary().toStdString();
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(silver.itemCount(1), 2);
}

} // namespace list_runs_test
