/*
 * Checks the start-up upgrade that gives the tables of an older shop the columns and index tags
 * added since. TableUpgrade goes through numbered pairs: it tests a table for a column and, where
 * that is missing, passes the pair's ALTER TABLE statements to a runner. The runner used here
 * notes the statements before the program's own runner carries them out, so a test can compare
 * what was asked for, what the dialogs showed and which columns the tables hold afterwards. The
 * pair list is also checked by itself, against its run order and the catalogue. The folders a test
 * upgrades are temporary ones filled by DataFixture in the old or the current structure.
 */
#include "shell/TableUpgrade.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "data/sql/SqlDialect.h"
#include "support/DataFixture.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace brindle;
using brindle::shell::TableUpgrade;
using brindle::shell::UpgradeFolder;

namespace {

// The program's runner, recording every statement, failing those the test
// picks.
class RecordingRunner : public shell::UpgradeStatementRunner {
public:
    // Kept in the order asked for. It outlives a single TableUpgrade, so a test that looks at a
    // second run clears it first.
    QStringList statements;
    // Left unset, no statement is refused; execute() tests for that because calling an empty
    // std::function throws.
    std::function<bool(const QString&)> failWhen;

    bool execute(const QString& folder, const QString& statement, QString* error) override
    {
        // Noted before the refusal, so a statement that fails is in the list too; the expected
        // lists of the failure tests count on it.
        statements << statement;
        if (failWhen && failWhen(statement)) {
            *error = "refused by the test";
            // The real runner is not reached, so the table keeps its old structure just as after a
            // genuine failure.
            return false;
        }
        return real.execute(folder, statement, error);
    }
    // Public so that a test can change a table without the change being recorded, as when it sets
    // up a pair that was cut short.
    shell::SqlUpgradeRunner real;
};

QStringList allTables()
{
    QStringList names;
    for (const auto& t : data::schema::catalogue())
        names << QString::fromStdString(t.fileName);
    return names;
}

// Opens the table afresh and lets it go on return, so the answer comes from the file as it is now
// and no open table is left to block a later ALTER TABLE.
bool hasColumn(const QString& folder, const QString& table, const QString& column)
{
    data::Table t;
    t.open(folder, table);
    return t.hasField(column);
}

// Statements, pairs and the catalogue spell the same name in different cases, so names are
// compared in upper case.
QString upper(const QString& s)
{
    return s.toUpper();
}

} // namespace

TEST(TableUpgradePairs, NumberedInOrderWithStatementsOnTheirOwnTable)
{
    const auto& pairs = shell::upgradePairs();
    ASSERT_EQ(pairs.size(), 61u);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto& p = pairs[i];
        // Numbers start at 1 and the list at 0, so pairs[9] is pair 10, the one upgradePair(10) is
        // expected to give.
        EXPECT_EQ(p.no, int(i) + 1);
        ASSERT_FALSE(p.statements.isEmpty()) << p.no;
        EXPECT_TRUE(p.message.endsWith("  Contact Varnok.")) << p.no;
        // Comparing the two truth values checks both directions: 53 and 54 must be in the program
        // folder, and no other pair may be.
        EXPECT_EQ(p.folder == UpgradeFolder::Program, p.no == 53 || p.no == 54) << p.no;
        // Each statement alters a tested table; the first adds the tested column.
        for (int s = 0; s < p.statements.size(); ++s) {
            const auto t = data::sql::translate(p.statements[s]);
            ASSERT_EQ(t.kind, data::sql::Translation::Kind::AlterTable) << p.statements[s].toStdString();
            // With two tables, statement and table go by the same position: in pair 10 the first
            // statement is for CSHSALES and the second for RCASHSALES. With one table, all the
            // pair's statements are for it.
            const QString target = p.tables.size() == 2 ? p.tables[s] : p.tables[0];
            // The pair names a file and the statement a table, so the extension is cut off:
            // CshSales.dbf is compared as CSHSALES.
            EXPECT_EQ(upper(t.alterTable), upper(target.section('.', 0, 0))) << p.no;
            if (s == 0) {
                EXPECT_EQ(upper(QString::fromStdString(t.addColumns.at(0).name)), upper(p.column)) << p.no;
            }
        }
    }
    EXPECT_EQ(shell::upgradePair(44).message, "Options print group field could not be created.  Contact Varnok.");
    EXPECT_EQ(shell::upgradePair(10).statements,
              QStringList({"ALTER TABLE CSHSALES ADD DEPT CHAR(20)", "ALTER TABLE RCASHSALES ADD DEPT CHAR(20)"}));
}

TEST(TableUpgradePairs, RunOrderPutsMenuNumbersAfter45AndDisplayTextTwice)
{
    std::vector<int> expected;
    for (int i = 1; i <= 45; ++i)
        expected.push_back(i);
    // Zero is no pair, as those start at 1; it marks the place where the empty menu numbers are
    // filled in.
    expected.push_back(0);
    for (int i = 46; i <= 52; ++i)
        expected.push_back(i);
    // 51 comes a second time, straight after 52. The whole order therefore has 63 entries: 61
    // pairs, the zero and the repeated 51.
    for (int i : {51, 53, 54, 55, 56, 57, 58, 59, 60, 61})
        expected.push_back(i);
    EXPECT_EQ(shell::upgradeRunOrder(), expected);
}

TEST(TableUpgradePairs, AddEveryColumnTheCatalogueMarksAsAddedAtStartUp)
{
    // A set, because a column may be added by more than one pair: DATESTR of RCASHSALES is in both
    // pair 2 and pair 4 and must count once.
    std::set<std::string> added;   // "TABLE.COLUMN" in upper case
    for (const auto& p : shell::upgradePairs()) {
        if (p.folder != UpgradeFolder::Data)
            continue;
        for (const QString& st : p.statements) {
            const auto t = data::sql::translate(st);
            for (const auto& c : t.addColumns)
                added.insert(upper(t.alterTable).toStdString() + "." + QString::fromStdString(c.name).toUpper().toStdString());
        }
    }
    std::set<std::string> catalogued;
    for (const auto& t : data::schema::catalogue())
        for (const auto& c : t.columns)
            if (c.addedByUpgrade)
                catalogued.insert(t.sqlName() + "." + QString::fromStdString(c.name).toUpper().toStdString());
    // Equality catches both mistakes: a column marked in the catalogue that no pair adds, and a
    // pair adding a column the catalogue does not mark. Whoever adds a pair for the data folder
    // must mark its column as well.
    EXPECT_EQ(added, catalogued);
}

class TableUpgradeRun : public ::testing::Test {
protected:
    brindle::testing::DataFixture fixture;
    brindle::testing::ScriptedDialogs dialogs;
    RecordingRunner runner;
    QString programDir() const { return fixture.root() + "/program"; }

    // Makes the folder but no table in it, so the program folder's pairs find nothing to change
    // unless a test creates WZGlobal there.
    void SetUp() override { QDir().mkpath(programDir()); }

    // A new object stands for a new start of the program. The runner is shared, so its record and
    // its chosen failures carry over from one start to the next.
    TableUpgrade upgrade() { return TableUpgrade(fixture.path(), programDir(), runner); }
};

TEST_F(TableUpgradeRun, OldStructureGetsEveryColumnThenNothingRunsAgain)
{
    fixture.create({.oldStructure = allTables()});
    data::createCatalogueTable(programDir(), *data::schema::findTable("WZGlobal.dbf"), true);
    // Proves that the fixture really made the old structure; on a current one the column checks
    // below would pass without any upgrade.
    ASSERT_FALSE(hasColumn(fixture.path(), "Materials", "NONSTOCK"));

    TableUpgrade u = upgrade();
    u.run();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("\n").toStdString();
    EXPECT_TRUE(u.failedPairs().empty());
    EXPECT_EQ(dialogs.beeps(), 0);

    for (const auto& t : data::schema::catalogue()) {
        const QString name = QString::fromStdString(t.fileName);
        for (const auto& c : t.columns)
            if (c.addedByUpgrade) {
                EXPECT_TRUE(hasColumn(fixture.path(), name, QString::fromStdString(c.name)))
                    << t.fileName << " " << c.name;
            }
    }
    for (const char* c : {"kitch2", "kitch3", "marquee1", "marquee2"})
        EXPECT_TRUE(hasColumn(programDir(), "WZGlobal", c)) << c;

    // Row 2 added DATESTR 20 wide with TIMESTR; row 4 then found it present.
    data::Table archive;
    archive.open(fixture.path(), "RCashSales");
    EXPECT_EQ(archive.field("DATESTR").desc().length, 20);
    archive.close();
    EXPECT_FALSE(runner.statements.contains("ALTER TABLE RCASHSALES ADD DATESTR CHAR(25)"));
    // The first statements run in pair order.
    EXPECT_EQ(runner.statements.first(), "ALTER TABLE CSHSALES ADD DATESTR CHAR(25)");
    // The run order ends with pair 61, so its statement must be the last one recorded.
    EXPECT_EQ(runner.statements.last(), "ALTER TABLE SALESDET ADD PRICEROW CHAR(60)");

    runner.statements.clear();
    // A second start with a new object has no memory of the first; it must find from the tables
    // themselves that nothing is missing.
    upgrade().run();
    EXPECT_TRUE(runner.statements.isEmpty()) << runner.statements.join("\n").toStdString();
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(TableUpgradeRun, CurrentStructureRunsNoStatementAndShowsNothing)
{
    fixture.create();
    upgrade().run();
    EXPECT_TRUE(runner.statements.isEmpty()) << runner.statements.join("\n").toStdString();
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // The run must also leave the structure matching the catalogue, not merely show no message.
    EXPECT_TRUE(data::checkDataFolder(fixture.path()).empty());
}

TEST_F(TableUpgradeRun, TableHeldOpenElsewhereShowsItsMessagesAndIsDoneAtTheNextStart)
{
    fixture.create({.oldStructure = {"Materials.DBF", "CshSales.dbf"}});
    {
        data::Table otherLane;   // another lane has the stock table open
        otherLane.open(fixture.path(), "Materials");
        otherLane.setLockWait(0);
        TableUpgrade u = upgrade();
        u.run();
        // The pairs that change Materials, in run order. 51 is listed twice because it is run
        // twice and fails both times; each of the seven failures has its own message and beep
        // below.
        EXPECT_EQ(u.failedPairs(), (std::vector<int>{6, 18, 25, 29, 51, 51, 59}));
        EXPECT_EQ(dialogs.texts(),
                  QStringList({"Could not create items nonstck field.  Contact Varnok.",
                               "Sales new prompt/reminder field could not be created.  Contact Varnok.",
                               "New loyalty limit field could not be created.  Contact Varnok.",
                               "New stock description field could not be created.  Contact Varnok.",
                               "Display text field could not be created.  Contact Varnok.",
                               "Display text field could not be created.  Contact Varnok.",
                               "Item identity field could not be created.  Contact Varnok."}));
        EXPECT_EQ(dialogs.beeps(), 7);
    }
    // The other changes were made.
    EXPECT_TRUE(hasColumn(fixture.path(), "CshSales", "DATESTR"));
    EXPECT_TRUE(hasColumn(fixture.path(), "CshSales", "saletext"));
    EXPECT_FALSE(hasColumn(fixture.path(), "Materials", "NONSTOCK"));

    // The seven messages from the first start would otherwise make the check for an empty record
    // fail.
    dialogs.clearRecord();
    TableUpgrade again = upgrade();
    again.run();
    EXPECT_TRUE(again.failedPairs().empty());
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // One column for each of the pairs 6, 18, 25, 29, 51 and 59 that failed before.
    for (const char* c : {"NONSTOCK", "PROMPT", "NOLOYALTY", "fdesc", "disptext", "ITEMUID"})
        EXPECT_TRUE(hasColumn(fixture.path(), "Materials", c)) << c;
}

// An index made before the held dockets' tag gets it at the start of a lane
// that finds nobody else using the table; otherwise at a later start, with
// no message (the screens work without it).
TEST_F(TableUpgradeRun, TheHeldDocketsTagIsAddedOnceNoOtherLaneHasTheTableOpen)
{
    fixture.create({.oldStructure = {"CshSales.dbf"}});
    // Choosing an order by a tag the index lacks throws, and that is the test used here. The
    // lambda's own table is closed when it returns, so asking does not keep the table in use.
    const auto hasTag = [&] {
        data::Table t;
        t.open(fixture.path(), "CshSales");
        try {
            t.setOrder("LINKCODE");
            return true;
        } catch (const data::DataError&) {
            return false;
        }
    };
    {
        data::Table held;
        held.open(fixture.path(), "CshSales");
        // The row is written while the tag does not exist yet, so finding it by LINKCODE later
        // shows that adding the tag also indexes rows already there.
        held.append();
        held.field("SLIPCOY").setString("7-1");
        held.field("LINKCODE").setString("HOLD");
        held.post();
        ASSERT_FALSE(hasTag());
        // The result names the tables whose tag is still to be added. It is called alone because
        // run() would try the table's missing columns too and show messages while the table is
        // held.
        EXPECT_EQ(upgrade().addUpgradeTags(), QStringList{"CshSales.dbf"}) << "another lane has the table open";
        EXPECT_FALSE(hasTag());
    }
    upgrade().run();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("\n").toStdString();
    ASSERT_TRUE(hasTag());
    data::Table t;
    t.open(fixture.path(), "CshSales");
    t.setOrder("LINKCODE");
    ASSERT_TRUE(t.seek({"HOLD"}));
    EXPECT_EQ(t.field("SLIPCOY").asString(), "7-1");
    // The table is open again through t, but with the tag present there is no work left that could
    // be refused.
    EXPECT_TRUE(upgrade().addUpgradeTags().isEmpty()) << "nothing to add, though the table is open";
    EXPECT_TRUE(data::checkDataFolder(fixture.path()).empty());
}

// The docket line tables of an older folder get the MATCODE tag by which
// the item sales reports read an item's lines; it finds lines of the code
// only, whatever was appended before.
TEST_F(TableUpgradeRun, TheLineTablesGetTheirCodeTag)
{
    fixture.create({.oldStructure = {"SalesDet.dbf", "RSalesDet.dbf"}});
    for (const char* table : {"SalesDet", "RSalesDet"}) {
        data::Table t;
        t.open(fixture.path(), table);
        // Appended as records 1, 2 and 3, with PEAR between the two APPLE rows so that record
        // order and code order differ.
        for (const char* code : {"APPLE", "PEAR", "APPLE"}) {
            t.append();
            t.field("MATCODE").setString(code);
            t.post();
        }
        EXPECT_THROW(t.setOrder("MATCODE"), data::DataError) << table;
    }
    upgrade().run();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("\n").toStdString();
    for (const char* table : {"SalesDet", "RSalesDet"}) {
        SCOPED_TRACE(table);
        data::Table t;
        t.open(fixture.path(), table);
        t.setOrder("MATCODE");
        ASSERT_TRUE(t.seek({"PEAR"}));
        EXPECT_EQ(t.recNo(), 2u);
        // By code the order is APPLE (1), APPLE (3), PEAR (2), so nothing follows PEAR. In record
        // order the next row would be record 3, and the end would not be reached.
        t.next();
        EXPECT_TRUE(t.eof());
    }
    EXPECT_TRUE(data::checkDataFolder(fixture.path()).empty());
}

TEST_F(TableUpgradeRun, FailedStatementStopsItsPairAndKeepsWhatWasAdded)
{
    fixture.create({.oldStructure = {"RCashSales.dbf"}});
    // Picks the middle of pair 2's three columns, so that one is added before the failure and one
    // is still to come after it.
    runner.failWhen = [](const QString& s) { return s == "ALTER TABLE RCASHSALES ADD CUSTOMER CHAR(20)"; };
    TableUpgrade u = upgrade();
    u.runPair(shell::upgradePair(2));
    EXPECT_EQ(runner.statements, QStringList({"ALTER TABLE RCASHSALES ADD TIMESTR CHAR(20)",
                                              "ALTER TABLE RCASHSALES ADD CUSTOMER CHAR(20)"}));
    EXPECT_EQ(dialogs.texts(), QStringList({"Could not create new receipt archive fields.  Contact Varnok."}));
    EXPECT_TRUE(hasColumn(fixture.path(), "RCashSales", "TIMESTR"));
    EXPECT_FALSE(hasColumn(fixture.path(), "RCashSales", "DATESTR"));
    // Row 4 then adds the date 25 wide.
    u.runPair(shell::upgradePair(4));
    data::Table t;
    t.open(fixture.path(), "RCashSales");
    EXPECT_EQ(t.field("DATESTR").desc().length, 25);
}

// A lane that stopped between a pair's statements, or another lane that had
// the table open at the second: the next start adds the columns still
// missing, and only those, without a message.
TEST_F(TableUpgradeRun, APairCutShortIsCompletedAtTheNextStart)
{
    fixture.create({.oldStructure = allTables()});
    data::createCatalogueTable(programDir(), *data::schema::findTable("WZGlobal.dbf"), true);
    int cut = 0;
    for (const shell::UpgradePair& p : shell::upgradePairs()) {
        // A pair with one statement cannot be cut short. Pairs on two tables are left out because
        // their second statement is for another table; DepartmentPair tries pair 10 in that form.
        if (p.tables.size() != 1 || p.statements.size() < 2)
            continue;
        SCOPED_TRACE(p.no);
        ++cut;
        const QString folder = p.folder == UpgradeFolder::Program ? programDir() : fixture.path();
        QString error;
        // Goes to the real runner directly, as if an earlier start had got through the first
        // statement and then stopped.
        ASSERT_TRUE(runner.real.execute(folder, p.statements.first(), &error)) << error.toStdString();
        runner.statements.clear();
        upgrade().runPair(p);
        // The column the pair tests is present by now, so this fails if the pair is judged by its
        // first column alone.
        EXPECT_EQ(runner.statements, p.statements.mid(1));
        for (const QString& s : p.statements)
            EXPECT_TRUE(hasColumn(folder, p.tables[0], shell::addedColumn(s))) << s.toStdString();
    }
    // Guards the loop itself: if its condition skipped everything, the checks inside would pass
    // without having run.
    EXPECT_EQ(cut, 14);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("\n").toStdString();

    // The automatic backup's pair with only its middle column missing.
    brindle::testing::DataFixture other;
    // The pattern matches names that do not begin with WZGlobal, so all other tables are left out
    // of this second folder.
    other.create({.leaveOut = allTables().filter(QRegularExpression("^(?!WZGlobal)")),
                  .oldStructure = {"WZGlobal.dbf"}});
    QString error;
    // The first and last columns of the pair are added and BUTIME between them is not, so neither
    // end of the pair gives the gap away.
    for (const char* s : {"ALTER TABLE WZGLOBAL ADD BUAUTO INTEGER", "ALTER TABLE WZGLOBAL ADD BUDRIVE CHAR(50)"})
        ASSERT_TRUE(runner.real.execute(other.path(), s, &error)) << error.toStdString();
    runner.statements.clear();
    TableUpgrade(other.path(), programDir(), runner).runPair(shell::upgradePair(24));
    EXPECT_EQ(runner.statements, QStringList({"ALTER TABLE WZGLOBAL ADD BUTIME CHAR(20)"}));
    EXPECT_TRUE(hasColumn(other.path(), "WZGlobal", "BUTIME"));
}

TEST_F(TableUpgradeRun, MissingOptionalTablesAndLaneCopyAreSkippedSilently)
{
    fixture.create({.leaveOut = {"HospBtn.dbf", "HospBtnLnk.dbf", "RCashSales.dbf"},
                    .oldStructure = {"CshSales.dbf"}});
    TableUpgrade u = upgrade();
    u.run();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("\n").toStdString();
    for (const QString& s : runner.statements) {
        EXPECT_FALSE(s.contains("HOSPBTN", Qt::CaseInsensitive)) << s.toStdString();
        EXPECT_FALSE(s.contains("RCASHSALES", Qt::CaseInsensitive)) << s.toStdString();
    }
    // Without the archive, the department still goes on the live table.
    EXPECT_TRUE(hasColumn(fixture.path(), "CshSales", "DEPT"));
    // The fixture's data folder has a WZGlobal but the program folder has none, so this statement
    // must not be tried.
    EXPECT_FALSE(runner.statements.contains("ALTER TABLE wzglobal ADD marquee1 varchar(250)"));
}

struct DeptCase {
    const char* name;
    QStringList oldTables;       // tables without DEPT
    QString failing;             // statement that fails, if any
    QStringList expectedStatements;
    bool messageShown;
};

// TableUpgradeRun is already a gtest Test, so just the parameter interface is added; TestWithParam
// would bring in Test a second time.
class DepartmentPair : public TableUpgradeRun, public ::testing::WithParamInterface<DeptCase> {};

// The last statement run settles the message. With both columns missing, a failure on the live
// table is passed over if the archive succeeds; with only the live column missing, that same
// failure is the last word and is shown.
TEST_P(DepartmentPair, AddsToEachTableLackingItAndReportsTheDecidingStatement)
{
    const DeptCase& c = GetParam();
    fixture.create({.oldStructure = c.oldTables});
    const QString failing = c.failing;
    runner.failWhen = [failing](const QString& s) { return s == failing; };
    upgrade().runPair(shell::upgradePair(10));
    EXPECT_EQ(runner.statements, c.expectedStatements);
    EXPECT_EQ(dialogs.texts().contains("Department field could not be created.  Contact Varnok."), c.messageShown);
}

// These must match pair 10's statements letter for letter, as both the chosen failure and the
// recorded list compare the whole text.
static const QString kCshDept = "ALTER TABLE CSHSALES ADD DEPT CHAR(20)";
static const QString kArcDept = "ALTER TABLE RCASHSALES ADD DEPT CHAR(20)";

// SecondDecides, for example: both tables lack DEPT, the live one gets it, the archive statement
// fails, both are recorded and the message appears. The names become part of the test names, so
// they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, DepartmentPair,
    ::testing::Values(
        DeptCase{"BothPresent", {}, {}, {}, false},
        DeptCase{"BothMissing", {"CshSales.dbf", "RCashSales.dbf"}, {}, {kCshDept, kArcDept}, false},
        DeptCase{"FirstFailureIgnored", {"CshSales.dbf", "RCashSales.dbf"}, kCshDept, {kCshDept, kArcDept}, false},
        DeptCase{"SecondDecides", {"CshSales.dbf", "RCashSales.dbf"}, kArcDept, {kCshDept, kArcDept}, true},
        DeptCase{"OnlyLiveMissingFails", {"CshSales.dbf"}, kCshDept, {kCshDept}, true},
        DeptCase{"OnlyArchiveMissing", {"RCashSales.dbf"}, {}, {kArcDept}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableUpgradeRun, CompanyTableIsClosedAroundItsOwnChangeOnly)
{
    fixture.create({.oldStructure = {"JXCntrl.DBF"}});
    QStringList events;
    TableUpgrade u = upgrade();
    u.closeCompanyTable = [&] { events << "close"; };
    u.openCompanyTable = [&] {
        // Looks for the column at the moment of reopening: "open:1" means it was already there, so
        // the table is opened after the change and not before it.
        events << QString("open:%1").arg(hasColumn(fixture.path(), "JXCntrl", "INCDEFAULT"));
    };
    u.runPair(shell::upgradePair(9));
    EXPECT_EQ(events, QStringList({"close", "open:1"}));

    events.clear();
    u.runPair(shell::upgradePair(9));   // column present now
    // With nothing to add the company table must not be closed at all, so neither hook is called.
    EXPECT_TRUE(events.isEmpty());

    // A failed change opens the table again too.
    brindle::testing::DataFixture other;
    // A second folder is needed because the first one has the column by now and would run no
    // statement that could fail.
    other.create({.oldStructure = {"JXCntrl.DBF"}});
    runner.failWhen = [](const QString&) { return true; };
    TableUpgrade failing(other.path(), programDir(), runner);
    failing.closeCompanyTable = [&] { events << "close"; };
    failing.openCompanyTable = [&] { events << "open"; };
    failing.runPair(shell::upgradePair(9));
    // Each close must be matched by an open even when the statement fails; otherwise the program
    // would go on with its company table closed.
    EXPECT_EQ(events, QStringList({"close", "open"}));
    EXPECT_EQ(dialogs.texts().last(), "Default income account field could not be created.  Contact Varnok.");
}

TEST_F(TableUpgradeRun, EmptyMenuNumbersBecomeZero)
{
    fixture.create();
    fixture.insert("HospBtn.dbf", {{"COYCODE", 1}, {"STKLINE", "DRINKS"}, {"MENUID", ""}});
    fixture.insert("HospBtn.dbf", {{"COYCODE", 1}, {"STKLINE", "FOOD"}, {"MENUID", "7"}});
    // Blanks alone count as empty too, while the 7 in the second row must stay as it is.
    fixture.insert("HospBtn.dbf", {{"COYCODE", 1}, {"STKLINE", "CAKES"}, {"MENUID", "  "}});
    EXPECT_TRUE(TableUpgrade::SetMenuIdToZero(fixture.path()));
    EXPECT_EQ(fixture.value("HospBtn.dbf", 1, "MENUID").toString().trimmed(), "0");
    EXPECT_EQ(fixture.value("HospBtn.dbf", 2, "MENUID").toString().trimmed(), "7");
    EXPECT_EQ(fixture.value("HospBtn.dbf", 3, "MENUID").toString().trimmed(), "0");
}

TEST_F(TableUpgradeRun, UnreadableTableShowsThePairsMessage)
{
    fixture.create();
    QFile f(data::findTableFile(fixture.path(), "StkLine"));
    // The file stays in place with contents that cannot be opened as a table. That sets it apart
    // from a missing optional table, which is skipped without a message.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not a table");
    f.close();
    upgrade().runPair(shell::upgradePair(30));
    EXPECT_EQ(dialogs.texts(), QStringList({"New line description field could not be created.  Contact Varnok."}));
    // The failure comes while looking for the column, before any statement is tried, and must
    // still end in the pair's own message.
    EXPECT_TRUE(runner.statements.isEmpty());
}
