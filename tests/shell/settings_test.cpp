// The settings row and the lane-local rule: which reader takes which
// columns from the copy in the program folder, and when.
#include "shell/Settings.h"

#include "data/Table.h"
#include "security_fixture.h"
#include "support/QtPrinting.h"

#include <QFile>
#include <gtest/gtest.h>

namespace settings_test {

using namespace brindle;
using namespace brindle::shell;

namespace {

// A settings row whose lane columns all differ from the off values, so a
// reader that leaves them off shows.
PosSettings sharedRow()
{
    PosSettings s;
    s.coyCode = 1;
    s.clothing = 1;
    s.autoDef = 1;
    // Exactly 1.0 is the one value for which stockLineButtons() is true; the lane row's 0.5 turns
    // it off.
    s.markup = 1.0;
    s.receipt80 = 1;
    s.hasOptions = 1;
    s.receiptPrn = "Shared receipt";
    s.kitchPrn = "Shared kitchen";
    s.reportPrn = "Shared A4";
    s.marquee1 = "/shared/pictures";
    s.marquee2 = "/shared/still.jpg";
    s.eftposOn = 1;
    s.eftProv = "NZEFTPOS";
    s.ocxLoc = "C:\\EFT\\";
    s.merchId = "7";
    s.dept = "MAIN";
    s.floatAmt = 150;
    return s;
}

// A lane-local row with a value other than the shared one in every column.
PosSettings laneRow()
{
    PosSettings s;
    // Differs from the company the tests ask for. The lane row is used all the same, and because
    // laneColumns includes the company code, a reader that copied it over would be caught.
    s.coyCode = 9;
    s.clothing = 0;
    s.autoDef = 2;
    s.markup = 0.5;
    s.receipt80 = 0;
    s.hasOptions = 0;
    s.receiptPrn = "Lane receipt";
    // Empty on purpose: the sale screen has to replace "Shared kitchen" with this empty text and
    // not treat it as missing.
    s.kitchPrn = "";
    // No expected change touches REPORTPRN, so the shared value must survive whichever reader is
    // used. The same holds for the float amount below.
    s.reportPrn = "Lane A4";
    s.marquee1 = "/lane/pictures";
    // Empty beside a filled marquee1, for the case where the display takes both pictures and the
    // shared still is replaced by nothing.
    s.marquee2 = "";
    s.eftposOn = 0;
    s.eftProv = "NITRO";
    s.ocxLoc = "/lane/nitro.xml";
    s.merchId = "2011";
    s.dept = "BAR";
    s.floatAmt = 999;
    return s;
}

// A lane-local row holding nothing but off values and empty texts.
PosSettings blankRow()
{
    PosSettings s;
    // Only the company code is set, so each of the other columns keeps the default of PosSettings.
    s.coyCode = 9;
    return s;
}

// The columns the rule deals in, as text, for comparing whole rows.
QStringList laneColumns(const PosSettings& s)
{
    // Also lists columns that no reader takes, such as the report printer, float amount and
    // company code, so that a reader taking too much fails just like one taking too little.
    return {QString::number(s.clothing), QString::number(s.autoDef), QString::number(s.markup),
            QString::number(s.receipt80), QString::number(s.hasOptions), s.receiptPrn, s.kitchPrn,
            s.reportPrn, s.marquee1, s.marquee2, QString::number(s.eftposOn), s.eftProv, s.ocxLoc,
            s.merchId, s.dept, QString::number(s.floatAmt), QString::number(s.coyCode)};
}

// States of the copy in the program folder. NoCopy means there is no table, EmptyCopy a table
// without rows; the rest have one row.
enum Copy { NoCopy, EmptyCopy, CopyWithRow, BlankCopy, CopyWithoutMarquee };

// One line of the rule table, used both by the test on values in memory and by the one that goes
// through real files.
struct RuleCase {
    SettingsReader reader;
    Copy copy;
    std::function<void(PosSettings&)> expectedChange;  // applied to the shared row
    // The expected answer to whether the copy was used, which is checked apart from the values.
    bool used;
    const char* what;
};

// Gives no row for NoCopy and EmptyCopy alike; copyOf is what keeps those two apart.
std::optional<PosSettings> rowOf(Copy copy)
{
    switch (copy) {
    case NoCopy:
    case EmptyCopy:
        return std::nullopt;
    case CopyWithRow:
        return laneRow();
    case BlankCopy:
        return blankRow();
    case CopyWithoutMarquee: {
        PosSettings s = laneRow();
        // With marquee1 empty and marquee2 filled, the display should show the shared slides
        // together with the lane's still picture.
        s.marquee1.clear();
        s.marquee2 = "/lane/still.jpg";
        return s;
    }
    }
    return std::nullopt;
}

LaneCopy copyOf(Copy copy)
{
    // The first member tells whether the copy exists. NoCopy becomes false without a row,
    // EmptyCopy true without a row.
    return {copy != NoCopy, rowOf(copy)};
}

// The columns each reader takes, from the given row (the off values when the
// copy has no row).
std::function<void(PosSettings&)> saleScreenColumns(Copy copy)
{
    // Captured by value, since the lambda is stored in the static case table and outlives this
    // call.
    return [copy](PosSettings& s) {
        // For EmptyCopy this is a default row, so receipt80 goes from the shared 1 to 0 and the
        // receipt printer from "Shared receipt" to an empty text.
        const PosSettings lane = rowOf(copy).value_or(PosSettings{});
        s.clothing = lane.clothing;
        s.autoDef = lane.autoDef;
        s.markup = lane.markup;
        s.receipt80 = lane.receipt80;
        s.hasOptions = lane.hasOptions;
        s.receiptPrn = lane.receiptPrn;
        s.kitchPrn = lane.kitchPrn;
    };
}

std::function<void(PosSettings&)> eftposColumns(Copy copy)
{
    return [copy](PosSettings& s) {
        // Needs a copy that has a row, as dereferencing an empty optional is undefined. The table
        // calls this only for CopyWithRow and BlankCopy, and uses nothing for the others.
        const PosSettings lane = *rowOf(copy);
        s.eftposOn = lane.eftposOn;
        s.eftProv = lane.eftProv;
        s.ocxLoc = lane.ocxLoc;
        s.merchId = lane.merchId;
    };
}

void displayColumns(PosSettings& s)
{
    // Both columns go together: the slides become "/lane/pictures" and the shared still gives way
    // to an empty text.
    s.marquee1 = laneRow().marquee1;
    s.marquee2 = laneRow().marquee2;
}

std::function<void(PosSettings&)> deptColumn(Copy copy)
{
    // Needs a copy with a row, like eftposColumns.
    return [copy](PosSettings& s) { s.dept = rowOf(copy)->dept; };
}

// The expected change for cases in which the shared row must come through untouched.
void nothing(PosSettings&) {}

const std::vector<RuleCase>& ruleCases()
{
    using R = SettingsReader;
    // The readers differ most on a copy without rows: the sale screen counts it as used and
    // switches its columns off, while the others keep the shared values. On a blank row it is the
    // display that stands apart, keeping the shared pictures where the sale screen, tender and
    // layout dialogs take the empty values.
    static const std::vector<RuleCase> cases{
        {R::SaleScreen, CopyWithRow, saleScreenColumns(CopyWithRow), true, "sale screen takes its seven columns"},
        {R::SaleScreen, BlankCopy, saleScreenColumns(BlankCopy), true, "sale screen: the copy's off values win"},
        {R::SaleScreen, EmptyCopy, saleScreenColumns(EmptyCopy), true,
         "sale screen, copy without rows: its seven columns off, the rest shared"},
        {R::SaleScreen, NoCopy, nothing, false, "sale screen, no copy"},
        {R::CustomerDisplay, CopyWithRow, displayColumns, true, "display takes both pictures, the empty one too"},
        // Mend: the lane's own fixed picture was dropped with an empty marquee1.
        {R::CustomerDisplay, CopyWithoutMarquee, [](PosSettings& s) { s.marquee2 = "/lane/still.jpg"; }, true,
         "display: empty marquee1 keeps the shared slides, the lane's own picture shows"},
        {R::CustomerDisplay, BlankCopy, nothing, false, "display: a blank copy keeps the shared pictures"},
        {R::CustomerDisplay, EmptyCopy, nothing, false, "display, copy without rows"},
        {R::CustomerDisplay, NoCopy, nothing, false, "display, no copy"},
        {R::EftposTender, CopyWithRow, eftposColumns(CopyWithRow), true, "EFTPOS tender takes the provider columns"},
        {R::EftposTender, BlankCopy, eftposColumns(BlankCopy), true, "EFTPOS tender: the copy's empty provider wins"},
        {R::EftposTender, EmptyCopy, nothing, false, "EFTPOS tender, copy without rows"},
        {R::EftposTender, NoCopy, nothing, false, "EFTPOS tender, no copy"},
        {R::LayoutDialogs, CopyWithRow, deptColumn(CopyWithRow), true, "layout dialogs take DEPT"},
        {R::LayoutDialogs, BlankCopy, deptColumn(BlankCopy), true, "layout dialogs: the copy's empty DEPT wins"},
        {R::LayoutDialogs, EmptyCopy, nothing, false, "layout dialogs, copy without rows"},
        {R::LayoutDialogs, NoCopy, nothing, false, "layout dialogs, no copy"},
        {R::DataFolderOnly, CopyWithRow, nothing, false, "start-up and settings form ignore the copy"},
        {R::DataFolderOnly, EmptyCopy, nothing, false, "start-up and settings form ignore an empty copy"},
    };
    return cases;
}

void writeSettingsRow(const QString& folder, const PosSettings& s)
{
    data::Table t;
    t.open(folder, kSettingsTable);
    // Each call adds a row, so the order of the calls sets the order in the file, which the
    // start-up test relies on.
    t.append();
    t.field("COYCODE").setInteger(s.coyCode);
    t.field("CLOTHING").setInteger(s.clothing);
    t.field("AUTODEF").setInteger(s.autoDef);
    t.field("MARKUP").setFloat(s.markup);
    t.field("RECEIPT80").setInteger(s.receipt80);
    t.field("HASOPTIONS").setInteger(s.hasOptions);
    t.field("RECEIPTPRN").setString(s.receiptPrn);
    t.field("KITCHPRN").setString(s.kitchPrn);
    t.field("REPORTPRN").setString(s.reportPrn);
    t.field("EFTPOSON").setInteger(s.eftposOn);
    t.field("EFTPROV").setString(s.eftProv);
    t.field("OCXLOC").setString(s.ocxLoc);
    t.field("MERCHID").setString(s.merchId);
    t.field("FLOATAMT").setFloat(s.floatAmt);
    t.field("SECON").setInteger(s.secOn);
    // DEPT stands for the whole group of later columns: in the older structure it is absent, and
    // then the marquee columns are left unwritten too. This lets one helper fill both structures.
    if (t.hasField("DEPT")) {
        t.field("DEPT").setString(s.dept);
        t.field("marquee1").setString(s.marquee1);
        t.field("marquee2").setString(s.marquee2);
    }
    t.post();
}

// The lane-local copy as the installer leaves it: the catalogue's layout
// with the display columns as plain varchar, no index file.
void makeLaneCopy(const QString& programDir, const std::optional<PosSettings>& row)
{
    std::vector<data::ColumnDef> columns;
    for (const auto& c : data::schema::findTable("WZGlobal.dbf")->columns) {
        // Lower-cased so that the prefix test below works whatever case the catalogue uses; the
        // column itself is created under its original name.
        const QString name = QString::fromStdString(c.name).toLower();
        columns.push_back(name.startsWith("marquee") ? data::ColumnDef::varchar(c.name, 250)
                                                     : data::toTableColumn(c));
    }
    data::createTable(programDir, kSettingsTable, columns);
    // Without a row the table is still created, which is just what EmptyCopy needs.
    if (row)
        writeSettingsRow(programDir, *row);
}

// A lane-local copy as the case has it (none for NoCopy).
void makeLaneCopy(const QString& programDir, Copy copy)
{
    // The check has to be made here, because the other overload gets an empty optional for both
    // NoCopy and EmptyCopy and would create a table for either.
    if (copy != NoCopy)
        makeLaneCopy(programDir, rowOf(copy));
}

} // namespace

TEST(LaneLocalRule, EachReaderTakesItsColumnsOnlyWhenTheCopyHasThem)
{
    for (const RuleCase& c : ruleCases()) {
        PosSettings actual = sharedRow();
        // Tests the rule on values in memory, without files; actual is changed in place and the
        // result tells whether the copy was used.
        const bool used = applyLaneCopy(c.reader, actual, copyOf(c.copy));
        // Built afresh for each case, so a change expected in one case does not carry over into
        // the next.
        PosSettings expected = sharedRow();
        c.expectedChange(expected);
        EXPECT_EQ(used, c.used) << c.what;
        EXPECT_EQ(laneColumns(actual), laneColumns(expected)) << c.what;
    }
}

TEST(LaneLocalRule, WhereEachReaderLooks)
{
    brindle::testing::ShellLane lane;
    const platform::Paths& p = *lane.paths;
    EXPECT_EQ(laneCopyFolder(SettingsReader::SaleScreen, p), lane.programDir) << "C:\\VRD";
    EXPECT_EQ(laneCopyFolder(SettingsReader::CustomerDisplay, p), lane.programDir);
    EXPECT_EQ(laneCopyFolder(SettingsReader::EftposTender, p), lane.programDir);
    EXPECT_EQ(laneCopyFolder(SettingsReader::LayoutDialogs, p), lane.programDir);
    // An empty folder name means that this reader has no lane copy to look for.
    EXPECT_EQ(laneCopyFolder(SettingsReader::DataFolderOnly, p), "");
}

TEST(LaneLocalRule, ReadFromTheFilesOfBothFolders)
{
    for (const RuleCase& c : ruleCases()) {
        // A new lane for each case keeps the tables written for one case out of the next.
        brindle::testing::ShellLane lane;
        PosSettings other = sharedRow();
        other.coyCode = 2;
        other.receiptPrn = "Other company's printer";
        // Company 2's row goes in first. A reader that took the first row instead of looking for
        // company 1 would return "Other company's printer".
        writeSettingsRow(lane.dataDir, other);
        writeSettingsRow(lane.dataDir, sharedRow());
        makeLaneCopy(lane.programDir, c.copy);

        const LaneSettings read = readSettingsFor(c.reader, 1);
        PosSettings expected = sharedRow();
        c.expectedChange(expected);
        EXPECT_TRUE(read.hasSettingsRow) << c.what;
        EXPECT_EQ(read.usedLaneCopy, c.used) << c.what;
        EXPECT_EQ(laneColumns(read.values), laneColumns(expected)) << c.what;
    }
}

TEST(SettingsRow, StartUpReadsTheFirstRowAndIgnoresTheCopy)
{
    // The copy asks for 60 mm receipts, the settings rows for 80 mm.
    brindle::testing::ShellLane lane;
    PosSettings first = sharedRow();
    first.coyCode = 3;
    first.secOn = 1;
    // Despite the column's name, 1 makes uses60mm() true and 0 makes it false. Both shared rows
    // hold 0 and only the copy holds 1, so a true result can come from the copy alone.
    first.receipt80 = 0;
    PosSettings company1 = sharedRow();
    company1.receipt80 = 0;
    writeSettingsRow(lane.dataDir, first);
    writeSettingsRow(lane.dataDir, company1);
    PosSettings copy = laneRow();
    copy.receipt80 = 1;
    makeLaneCopy(lane.programDir, copy);

    // Without a company number the first row in the file is read, here the one of company 3.
    const LaneSettings read = readSettingsFor(SettingsReader::DataFolderOnly, std::nullopt);
    EXPECT_EQ(read.values.coyCode, 3) << "first row in file order";
    EXPECT_TRUE(read.values.passwordAccess());
    EXPECT_FALSE(read.values.uses60mm()) << "RECEIPT80 of the copy does not reach the start-up";
    // The counter-check on the same files: the sale screen does pick up the copy's 1, so the
    // start-up result above is not due to an unreadable copy.
    EXPECT_TRUE(readSettingsFor(SettingsReader::SaleScreen, 1).values.uses60mm());
}

TEST(SettingsRow, NoSettingsRowGivesOffValuesAndTheLaneColumns)
{
    brindle::testing::ShellLane lane;
    makeLaneCopy(lane.programDir, laneRow());
    const LaneSettings read = readSettingsFor(SettingsReader::SaleScreen, 1);
    EXPECT_FALSE(read.hasSettingsRow);
    EXPECT_TRUE(read.usedLaneCopy);
    EXPECT_EQ(read.values.receiptPrn, "Lane receipt");
    // The lane row holds 999, but the float amount is not among the sale screen's columns, so the
    // off value stays.
    EXPECT_EQ(read.values.floatAmt, 0.0);
    // Asked directly, a missing row gives nullopt; readSettingsFor instead gives off values and
    // clears hasSettingsRow.
    EXPECT_EQ(readCompanySettings(lane.dataDir, 1), std::nullopt);
}

TEST(SettingsRow, OlderDataWithoutTheUpgradeColumnsReadsThemAsOff)
{
    // Builds the settings table in its older structure, which has no DEPT or marquee columns.
    brindle::testing::ShellLane lane({.leaveOut = {}, .oldStructure = {"WZGlobal.dbf"}, .newShopRow = true});
    writeSettingsRow(lane.dataDir, sharedRow());
    const auto row = readCompanySettings(lane.dataDir, 1);
    // ASSERT, because the lines below dereference the row.
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->receiptPrn, "Shared receipt");
    // The shared row's "MAIN" had no column to be stored in, so reading must give an empty text
    // and not fail on the missing field.
    EXPECT_EQ(row->dept, "");
    EXPECT_EQ(row->promptRecp, 0);
    EXPECT_EQ(row->marquee1, "");
}

TEST(SettingsRow, MarkupOnlyExactlyOneTurnsTheButtonsOn)
{
    // 0.5 and 2.0 are there to catch a test for non-zero or for at least one; only 1.0 may turn
    // the buttons on.
    for (const double markup : {0.0, 0.5, 2.0, 1.0}) {
        PosSettings s;
        s.markup = markup;
        EXPECT_EQ(s.stockLineButtons(), markup == 1.0) << markup;
    }
}

} // namespace settings_test
