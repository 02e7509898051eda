// The stock line and group maintenance screen's rules: the buttons each
// state enables, the duplicate rules of lines and groups, the saves of a
// group's sale and tax switches, and the deletes with their refusals.
#include "stock/StockCodes.h"
#include "stock/StockLineMaintenance.h"

#include "stock_fixture.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace stock_line_maintenance_test {

using C = LineControl;

// The enabled buttons of each state, as the screen's table gives them.
TEST(StockLineMaintenance, EachStateEnablesItsButtonsOnly)
{
    // A case names just the enabled buttons. Whatever else stands in the full list below is
    // expected to be disabled, so one short row settles both sides for its state.
    struct Case {
        MaintenanceMode mode;
        std::vector<C> enabled;
    };
    const Case cases[] = {
        {MaintenanceMode::Browsing, {C::Exit, C::New, C::Edit, C::Delete, C::NewGroup, C::EditGroup, C::DeleteGroup}},
        {MaintenanceMode::LineEdit, {C::Cancel, C::Save}},
        {MaintenanceMode::GroupEdit, {C::SaveGroup, C::GroupCancel}},
    };
    // All eleven controls, each tried in all three states, 33 checks in total. A control missing
    // from this list is not checked at all, so a new button has to be added here as well as to the
    // states that enable it.
    const C all[] = {C::Exit,     C::New,       C::Edit,        C::Cancel,    C::Save,       C::Delete,
                     C::NewGroup, C::EditGroup, C::DeleteGroup, C::SaveGroup, C::GroupCancel};
    for (const Case& c : cases)
        for (C b : all) {
            // Membership in the case's list gives the expected answer, so a button wrongly enabled
            // fails just as one wrongly disabled does.
            const bool expected = std::find(c.enabled.begin(), c.enabled.end(), b) != c.enabled.end();
            EXPECT_EQ(lineControlEnabled(c.mode, b), expected) << int(c.mode) << " button " << int(b);
        }
}

// One screen is walked through its states, and the order of the steps matters: a cancel must bring
// it back to browsing before the next command, because a command that is disabled in the current
// state is ignored.
TEST(StockLineMaintenance, CommandsMoveBetweenTheStatesAndOnlyEnabledOnesAct)
{
    StockShop shop;
    shop.line(1, "BAR", "Bar drinks");
    shop.group(1, "BAR", "BEER", "Beer");
    StockLineMaintenance m(shop.dataDir(), 1);
    // Activation comes before any check, here and in the other screen tests. After it the first
    // line and that line's first group are expected to be current.
    m.FormActivate();
    EXPECT_EQ(m.caption(), "Stock line maintenance for :  Corner Shop");
    EXPECT_EQ(m.mode(), MaintenanceMode::Browsing);
    EXPECT_EQ(m.line.code, "BAR");
    EXPECT_EQ(m.group.code, "BEER");
    EXPECT_FALSE(m.groupPanelVisible());

    // A new line starts from blank values with the cursor in the code box, the one state so far
    // where the code may be typed.
    m.NewClick();
    EXPECT_EQ(m.mode(), MaintenanceMode::LineEdit);
    EXPECT_TRUE(m.lineCodeEditable());
    EXPECT_FALSE(m.groupGridVisible()) << "adding a line hides the groups";
    EXPECT_EQ(m.focus(), MaintenanceFocus::LineCode);
    EXPECT_TRUE(m.line.code.isEmpty());
    // The handler is called directly, without a button in between, so the handler itself must
    // refuse a command its state does not enable.
    m.NewGroupClick();
    EXPECT_EQ(m.mode(), MaintenanceMode::LineEdit) << "a disabled button does nothing";
    EXPECT_FALSE(m.canExit());
    // Cancelling throws the blank entry away and shows BAR again, the line that was current before
    // New.
    m.CancelClick();
    EXPECT_EQ(m.line.code, "BAR");

    // Group rows carry their line's code in CNTRLCODE and in the joined key STKCOY (BAR-1), so a
    // changed code would part a line from its groups. Editing therefore leaves the other boxes
    // open and locks the code. The groups stay visible, but the navigators are off so that the
    // current row cannot move under the edit.
    m.EditClick();
    EXPECT_TRUE(m.lineBoxEditable());
    EXPECT_FALSE(m.lineCodeEditable()) << "the code of a line cannot change";
    EXPECT_TRUE(m.groupGridVisible());
    EXPECT_FALSE(m.navigatorsEnabled());
    m.CancelClick();

    // The code of an existing group is locked too, which is why the focus goes to the description
    // instead.
    m.EditGroupClick();
    EXPECT_EQ(m.mode(), MaintenanceMode::GroupEdit);
    EXPECT_EQ(m.groupPanelTitle(), "Editing group.");
    EXPECT_FALSE(m.groupCodeEditable());
    EXPECT_EQ(m.focus(), MaintenanceFocus::GroupDescription);
    m.GroupCancelClick();
    m.NewGroupClick();
    EXPECT_EQ(m.groupPanelTitle(), "Adding new group.");
    EXPECT_TRUE(m.groupCodeEditable());
    EXPECT_EQ(m.group.percent, "00");
    EXPECT_EQ(m.group.saleStart, QDate(2024, 3, 10));
    // A new group is offered a period of 30 days: 10 March plus 30 is 9 April. Ticking the sale on
    // replaces this with a shorter proposal, checked in the test of group saves.
    EXPECT_EQ(m.group.saleEnd, QDate(2024, 4, 9));
    EXPECT_TRUE(m.group.taxEnabled);
    m.GroupCancelClick();
    EXPECT_EQ(m.group.code, "BEER") << "cancel shows the group again";
    // None of the steps above opened a dialog, the ignored New Group command included.
    EXPECT_TRUE(shop.dialogs.texts().isEmpty());
}

// The duplicate rules of lines, groups and suppliers in one table: each
// case stores its rows, then adds one more.
TEST(StockCodes, DuplicateCodesAreRefusedAsTheyWillBeStored)
{
    // The kind picks the append function that is called and the table and column the result is
    // read back from.
    enum Kind { Line, Group, Supplier };
    struct Case {
        const char* what;
        Kind kind;
        QString lineOfGroup;   // groups: the line added to
        QString code;
        AddOutcome expected;
        // Read for added rows alone; a refused case leaves it empty.
        QString storedAs;      // code as stored when added
    };
    // Blanks at the ends do not make a code new, but letter case does: \" BAR\" and \"BAR \" both
    // collide with BAR, while \"Bar\" is added. For lines a leading blank is ignored in the
    // comparison and yet kept in storage, as \" WINE\" shows. An empty group code counts as a code
    // like the others, allowed once in a line.
    const Case cases[] = {
        {"line differing in letter case", Line, {}, "Bar", AddOutcome::Added, "Bar"},
        {"line with a leading blank of a stored code", Line, {}, " BAR", AddOutcome::Duplicate, {}},
        {"line of a code stored with a leading blank", Line, {}, " SNACK", AddOutcome::Duplicate, {}},
        {"new line with a leading blank keeps it", Line, {}, " WINE", AddOutcome::Added, " WINE"},
        {"line with a trailing blank", Line, {}, "BAR ", AddOutcome::Duplicate, {}},
        {"line of another company's code", Line, {}, "OTHER", AddOutcome::Added, "OTHER"},
        {"second empty group code in a line", Group, "BAR", "", AddOutcome::Duplicate, {}},
        {"empty group code in another line", Group, "FOOD", "", AddOutcome::Added, ""},
        {"group code used in another line", Group, "FOOD", "BEER", AddOutcome::Added, "BEER"},
        {"group code again in its line", Group, "BAR", "BEER", AddOutcome::Duplicate, {}},
        {"group code with a trailing blank", Group, "BAR", "BEER ", AddOutcome::Duplicate, {}},
        {"group code differing in letter case", Group, "BAR", "beer", AddOutcome::Added, "beer"},
        {"supplier code with blanks around it", Supplier, {}, " ACME ", AddOutcome::Duplicate, {}},
        {"supplier code of another company", Supplier, {}, "ZED", AddOutcome::Added, "ZED"},
    };
    // One shop for every case: no case adds a code a later case looks for.
    StockShop shop;
    shop.line(1, "BAR", "Bar drinks");
    // Stored with its leading blank on purpose, so that the comparison is tried against a row
    // whose own code is not trimmed.
    shop.line(1, " SNACK", "Snacks");
    shop.line(1, "FOOD", "Food");
    // Codes OTHER and ZED exist for company 2 alone; adding them to company 1 must succeed, since
    // duplicates are sought within one company.
    shop.line(2, "OTHER", "Other company");
    // The empty code is already taken in BAR but free in FOOD, which gives the two empty-code
    // cases their different outcomes.
    shop.group(1, "BAR", "", "No group");
    shop.group(1, "BAR", "BEER", "Beer");
    shop.supplier(1, "ACME", "Acme Ltd");
    shop.supplier(2, "ZED", "Zed Ltd");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddResult r;
        QString table, column;
        if (c.kind == Line) {
            r = appendLineIfNew(shop.dataDir(), 1, {c.code, "New line", {}});
            table = "StkLine.dbf";
            column = "CNTRLCODE";
        } else if (c.kind == Group) {
            // A line's key is its code, a hyphen and the company number, so FOOD of company 1 is
            // looked up as FOOD-1.
            const std::optional<StockLine> line = StockRecords(shop.dataDir()).stockLine(c.lineOfGroup + "-1");
            // Ends the whole test and not just this case, because the line is dereferenced a few
            // rows further down.
            ASSERT_TRUE(line);
            GroupValues v;
            v.code = c.code;
            r = appendGroupIfNew(shop.dataDir(), 1, *line, v);
            table = "StckGrp.DBF";
            column = "STKGRP";
        } else {
            SupplierValues v;
            v.code = c.code;
            v.busName = "New supplier";
            r = appendSupplierIfNew(shop.dataDir(), 1, v);
            table = "JXSupp.DBF";
            column = "SUPPCODE";
        }
        EXPECT_EQ(r.outcome, c.expected);
        if (c.expected == AddOutcome::Added) {
            // Read back from the table by the returned record number, so this compares the text as
            // stored and not the text passed in.
            EXPECT_EQ(shop.data.value(table, r.recNo, column).toString(), c.storedAs);
            // Suppliers hold their company in COYNO, lines and groups in COYCODE. All the adds are
            // made for company 1.
            EXPECT_EQ(shop.data.value(table, r.recNo, c.kind == Supplier ? "COYNO" : "COYCODE").toInt(), 1);
        } else {
            // Record numbers start at 1, so 0 tells the caller that no row was written.
            EXPECT_EQ(r.recNo, 0u);
        }
    }
}

TEST(StockCodes, NewRowsCarryTheirKeysAndCompany)
{
    StockShop shop;
    // The bytes c3 a9 are an accented e in UTF-8. Reading the text back unchanged from fdesc shows
    // that a letter outside ASCII survives the trip through the table.
    const AddResult line = appendLineIfNew(shop.dataDir(), 1, {" WINE", "Wines", QString::fromUtf8("Vins \xc3\xa9")});
    ASSERT_EQ(line.outcome, AddOutcome::Added);
    // The joined key repeats the code exactly as stored, leading blank included. A key built from
    // a trimmed code would not match its own row's code.
    EXPECT_EQ(shop.data.value("StkLine.dbf", line.recNo, "STKCOY").toString(), " WINE-1");
    EXPECT_EQ(shop.data.value("StkLine.dbf", line.recNo, "COYCODE").toInt(), 1);
    EXPECT_EQ(shop.data.value("StkLine.dbf", line.recNo, "fdesc").toString(), QString::fromUtf8("Vins \xc3\xa9"));

    SupplierValues v;
    v.code = " ACME ";
    v.busName = "Acme Ltd";
    v.conFName = "Jo";
    v.conLName = "Bloggs ";
    const AddResult s = appendSupplierIfNew(shop.dataDir(), 1, v);
    ASSERT_EQ(s.outcome, AddOutcome::Added);
    EXPECT_EQ(shop.data.value("JXSupp.DBF", s.recNo, "SUPPCODE").toString(), "ACME");
    // A supplier's key puts the company first, 1-ACME, the reverse of a line's BAR-1. The supplier
    // code is trimmed before both it and the key are stored, unlike the code of a line.
    EXPECT_EQ(shop.data.value("JXSupp.DBF", s.recNo, "SUPPCOY").toString(), "1-ACME");
    // Neither this value nor GSTREG was set above, so these are the defaults a new supplier row
    // receives.
    EXPECT_EQ(shop.data.value("JXSupp.DBF", s.recNo, "SUPTRNO").toString(), "0");
    EXPECT_EQ(shop.data.value("JXSupp.DBF", s.recNo, "GSTREG").toInt(), 1);
    // Both blanks between the names come from the joining, and the one at the end comes from the
    // last name as typed.
    EXPECT_EQ(supplierFullName(v), "Jo  Bloggs ") << "built untrimmed";
}

TEST(StockLineMaintenance, SavesLinesAndRefusesAnEmptyOrDuplicateCode)
{
    StockShop shop;
    shop.line(1, "BAR", "Bar drinks");
    StockLineMaintenance m(shop.dataDir(), 1);
    m.FormActivate();
    m.NewClick();
    // Blanks alone count as no code at all.
    m.line.code = "   ";
    m.SaveClick();
    // The recorded texts pile up through the test, so index 0 is the first refusal and index 1 the
    // next. With value() a missing dialog reads as an empty string and fails the comparison
    // instead of running past the list.
    EXPECT_EQ(shop.dialogs.texts().value(0), "Cannot save.  Need a stock line code.");
    EXPECT_EQ(m.mode(), MaintenanceMode::LineEdit) << "the edit goes on";

    m.line.code = " BAR";
    m.SaveClick();
    EXPECT_EQ(shop.dialogs.texts().value(1), "This line code duplicates an existing one.  Not allowed.");
    // One beep in all: the duplicate beeped, the empty code before it did not. The two refusals
    // also end differently, as an empty code keeps the edit open while a duplicate drops it and
    // returns to browsing.
    EXPECT_EQ(shop.dialogs.beeps(), 1);
    EXPECT_EQ(m.mode(), MaintenanceMode::Browsing);
    EXPECT_EQ(m.line.code, "BAR") << "the current line shows again";
    EXPECT_EQ(shop.data.recordCount("StkLine.dbf"), 1u);

    m.NewClick();
    m.line = {"FOOD", "Food", "Kai"};
    m.SaveClick();
    EXPECT_EQ(m.mode(), MaintenanceMode::Browsing);
    EXPECT_EQ(m.line.code, "FOOD") << "the new line is shown";
    ASSERT_EQ(m.lines().size(), 2u);
    // Positions count from 0, so 1 is the second of the two lines, the one just added.
    EXPECT_EQ(m.currentLine(), 1);

    m.EditClick();
    m.line.description = "Food and snacks";
    m.SaveClick();
    // The edited text is found in exactly one row, written over the stored line FOOD.
    EXPECT_EQ(shop.rowsWith("StkLine.dbf", "STKDESC", "Food and snacks"), 1);
    m.moveLine(NavMove::First);
    EXPECT_EQ(m.line.code, "BAR");
}

TEST(StockLineMaintenance, GroupSaveWritesTheSaleTaxAndBothDates)
{
    StockShop shop;
    shop.line(1, "BAR", "Bar drinks");
    StockLineMaintenance m(shop.dataDir(), 1);
    m.FormActivate();
    // The sale box is never ticked here, so the group is saved with the sale off and the dates
    // proposed for a new group.
    m.NewGroupClick();
    m.group.code = "BEER";
    m.group.description = "Beer";
    m.group.taxEnabled = false;
    m.SaveGroupClick();
    // Both asserts guard the indexing that follows: had the save been refused, there would be no
    // first group to read.
    ASSERT_EQ(m.mode(), MaintenanceMode::Browsing);
    ASSERT_EQ(m.groups().size(), 1u);
    // The record number is kept because the later edit must change this same row, and the checks
    // after it read the row again by this number.
    const uint32_t beer = m.groups()[0].recNo;
    // A group saved with the sale off keeps the dates the hidden boxes held.
    EXPECT_EQ(shop.data.value("StckGrp.DBF", beer, "GRPSALE").toInt(), 0);
    EXPECT_EQ(shop.data.value("StckGrp.DBF", beer, "GRPPERCENT").toDouble(), 0.0);
    EXPECT_EQ(shop.data.value("StckGrp.DBF", beer, "SALESTART").toDate(), QDate(2024, 3, 10));
    EXPECT_EQ(shop.data.value("StckGrp.DBF", beer, "SALEEND").toDate(), QDate(2024, 4, 9));
    // The tax switch is stored as text in STKSUBGRP, NO when off and YES when on, whatever the
    // column's name suggests.
    EXPECT_EQ(shop.data.value("StckGrp.DBF", beer, "STKSUBGRP").toString(), "NO");
    EXPECT_EQ(shop.data.value("StckGrp.DBF", beer, "STKCOY").toString(), "BAR-1");
    EXPECT_EQ(shop.data.value("StckGrp.DBF", beer, "CNTRLCODE").toString(), "BAR");

    m.EditGroupClick();
    // Ticking keeps the start at 10 March and moves the end from 9 April to 17 March. The user's
    // own end date has to be set after the tick, or the proposal would overwrite it.
    m.SaleOnClick(true);
    EXPECT_EQ(m.group.saleStart, QDate(2024, 3, 10));
    EXPECT_EQ(m.group.saleEnd, QDate(2024, 3, 17)) << "ticking proposes a week";
    m.group.percent = "12.5";
    m.group.saleEnd = QDate(2024, 3, 31);
    m.group.taxEnabled = true;
    m.SaveGroupClick();
    EXPECT_EQ(shop.data.value("StckGrp.DBF", beer, "GRPSALE").toInt(), 1);
    EXPECT_EQ(shop.data.value("StckGrp.DBF", beer, "GRPPERCENT").toDouble(), 12.5);
    EXPECT_EQ(shop.data.value("StckGrp.DBF", beer, "SALEEND").toDate(), QDate(2024, 3, 31));
    EXPECT_EQ(shop.data.value("StckGrp.DBF", beer, "STKSUBGRP").toString(), "YES");

    // Shown again later, the group shows its stored period, not a proposal.
    shop.clock.setNow(QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
    // A second screen reads the group from the tables on 20 March. A proposal made on that day
    // would not begin on 10 March, so the dates below can only be the stored ones.
    StockLineMaintenance again(shop.dataDir(), 1);
    again.FormActivate();
    EXPECT_TRUE(again.group.saleOn);
    // Typed as 12.5 but shown with two decimals once it has been read from the table.
    EXPECT_EQ(again.group.percent, "12.50");
    EXPECT_EQ(again.group.saleStart, QDate(2024, 3, 10));
    EXPECT_EQ(again.group.saleEnd, QDate(2024, 3, 31));
}

TEST(StockLineMaintenance, APercentInAnotherNotationKeepsTheEdit)
{
    // A default-constructed QLocale copies the current default, so this must be taken before the
    // loop changes it. The default is shared by the whole process, and the last statement puts it
    // back for the tests that follow.
    const QLocale before;
    StockShop shop;
    shop.line(1, "BAR", "Bar drinks");
    struct Case {
        QLocale locale;
        QString typed;
        // Chooses the branch checked: the stored value is read for saved cases, the refusal text
        // for the others.
        bool saved;
        double stored;
        QString refusal;
    };
    const QLocale nz(QLocale::English, QLocale::NewZealand);
    // The decimal sign must be the one of the current locale, so 12,5 and 12.5 swap roles between
    // New Zealand and Germany instead of being read as some other number. An empty box is saved as
    // 0, and 100 itself is still inside the range.
    const Case cases[] = {
        {nz, "12,5", false, 0, "'12,5' is not a valid number."},
        {nz, "12.5", true, 12.5, {}},
        {QLocale(QLocale::German, QLocale::Germany), "12,5", true, 12.5, {}},
        {QLocale(QLocale::German, QLocale::Germany), "12.5", false, 0, "'12.5' is not a valid number."},
        {nz, "", true, 0, {}},
        {nz, "100", true, 100, {}},
        {nz, "150", false, 0, "'150' is not between 0 and 100."},
        {nz, "-20", false, 0, "'-20' is not between 0 and 100."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.typed.toStdString());
        // Set before the screen is built, so that everything the screen reads or shows runs under
        // the case's locale.
        QLocale::setDefault(c.locale);
        // A refused case leaves its screen in the middle of an edit, so each case gets a new one.
        StockLineMaintenance m(shop.dataDir(), 1);
        m.FormActivate();
        // Cleared so that the refusal can be compared with the complete list of texts, which also
        // catches an extra dialog.
        shop.dialogs.clearRecord();
        const uint32_t rows = shop.data.recordCount("StckGrp.DBF");
        m.NewGroupClick();
        // The row count makes the code unique: the first two cases both use G0, because the first
        // is refused and adds no row, and the third then uses G1.
        m.group.code = QString("G%1").arg(rows);
        m.SaleOnClick(true);
        m.group.percent = c.typed;
        m.SaveGroupClick();
        if (c.saved) {
            EXPECT_EQ(m.mode(), MaintenanceMode::Browsing);
            // Record numbers count from 1 and a new row goes to the end, so with the count grown
            // by one the new group is record rows + 1.
            ASSERT_EQ(shop.data.recordCount("StckGrp.DBF"), rows + 1);
            EXPECT_EQ(shop.data.value("StckGrp.DBF", rows + 1, "GRPPERCENT").toDouble(), c.stored);
        } else {
            EXPECT_EQ(shop.dialogs.texts(), QStringList{c.refusal});
            EXPECT_EQ(m.mode(), MaintenanceMode::GroupEdit) << "the edit goes on";
            // The rejected text stays in the box as typed, ready to be corrected.
            EXPECT_EQ(m.group.percent, c.typed);
            EXPECT_EQ(shop.data.recordCount("StckGrp.DBF"), rows);
        }
    }
    QLocale::setDefault(before);
}

TEST(StockLineMaintenance, GroupDuplicateAndNoLineAreRefused)
{
    StockShop shop;
    {
        // This screen lives in a block of its own and is gone before the line is added, so what
        // follows starts from a newly read screen.
        StockLineMaintenance empty(shop.dataDir(), 1);
        empty.FormActivate();
        EXPECT_TRUE(empty.line.code.isEmpty());
        empty.NewGroupClick();
        // New Group is enabled while browsing, so it is the missing line and not the state that
        // stops it. The screen says why and stays where it was.
        EXPECT_EQ(empty.mode(), MaintenanceMode::Browsing);
        EXPECT_EQ(shop.dialogs.texts(), QStringList{"You must create a stock line first"});
    }
    shop.dialogs.clearRecord();
    shop.line(1, "BAR", "Bar drinks");
    shop.group(1, "BAR", "BEER", "Beer");
    StockLineMaintenance m(shop.dataDir(), 1);
    m.FormActivate();
    m.NewGroupClick();
    m.group.code = "BEER";
    m.SaveGroupClick();
    EXPECT_EQ(shop.dialogs.texts(), QStringList{"The group code is a duplicate - enter another."});
    // A duplicate group code ends the edit, whereas a bad percent keeps it open.
    EXPECT_EQ(m.mode(), MaintenanceMode::Browsing);
    EXPECT_EQ(shop.data.recordCount("StckGrp.DBF"), 1u);
}

TEST(StockLineMaintenance, DeletesAskFirstAndAreRefusedWhileInUse)
{
    StockShop shop;
    shop.line(1, "BAR", "Bar drinks");
    shop.line(1, "FOOD", "Food");
    shop.line(1, "EMPTY", "No groups");
    shop.group(1, "BAR", "BEER", "Beer");
    shop.group(1, "BAR", "WINE", "Wine");
    shop.group(1, "FOOD", "HOT", "Hot food");
    // WINE exists under both BAR and FOOD, which lets an item of one line block the group of the
    // other.
    shop.group(1, "FOOD", "WINE", "Wine with food");
    // An item of line BAR names WINE; an item of another company names HOT.
    shop.item(1, "MERLOT", "Merlot", "", 20, 10, 5, 0, {{"STKLINE", "BAR"}, {"STKGROUP", "WINE"}});
    shop.item(2, "PIE", "Pie", "", 5, 2, 5, 0, {{"STKLINE", "FOOD"}, {"STKGROUP", "HOT"}});
    StockLineMaintenance m(shop.dataDir(), 1);
    m.FormActivate();

    // BAR is current after activation and owns two groups. No answer has been prepared at this
    // point, and the refusal is the last text recorded.
    m.DeleteClick();
    EXPECT_EQ(shop.dialogs.texts().last(), "Cannot delete.  This line has groups.  Delete the groups first.");
    EXPECT_EQ(shop.rowsWith("StkLine.dbf", "CNTRLCODE", "BAR"), 1);

    // Lines follow the order they were stored in: FOOD comes after BAR, and EMPTY is last although
    // it would sort before FOOD.
    m.moveLine(NavMove::Next);
    ASSERT_EQ(m.line.code, "FOOD");
    m.moveGroup(NavMove::Last);
    ASSERT_EQ(m.group.code, "WINE");
    // The one item naming WINE belongs to line BAR, yet the WINE of FOOD is refused: the check
    // goes by company and group code and leaves the line out.
    m.DeleteGroupClick();
    EXPECT_EQ(shop.dialogs.texts().last(), "This group is linked to a materials item.")
        << "an item of another line names the code";

    m.moveGroup(NavMove::First);
    ASSERT_EQ(m.group.code, "HOT");
    // The answer is prepared together with the question it belongs to, so the wording of the
    // question is part of the test.
    shop.dialogs.answer(platform::Answer::No, "Delete the group HOT?");
    m.DeleteGroupClick();
    EXPECT_EQ(shop.rowsWith("StckGrp.DBF", "STKGRP", "HOT"), 1) << "answered No";
    shop.dialogs.answer(platform::Answer::Yes, "Delete the group HOT?");
    m.DeleteGroupClick();
    EXPECT_EQ(shop.rowsWith("StckGrp.DBF", "STKGRP", "HOT"), 0) << "another company's item does not count";
    EXPECT_EQ(m.group.code, "WINE") << "the group that takes its place is shown";

    m.moveLine(NavMove::Last);
    ASSERT_EQ(m.line.code, "EMPTY");
    // A line without groups has no current group, so the delete stops with a message.
    m.DeleteGroupClick();
    EXPECT_EQ(shop.dialogs.texts().last(), "Nothing to delete.");
    shop.dialogs.answer(platform::Answer::Yes, "Delete the stock line EMPTY?");
    m.DeleteClick();
    EXPECT_EQ(shop.rowsWith("StkLine.dbf", "CNTRLCODE", "EMPTY"), 0);
    EXPECT_EQ(m.line.code, "FOOD") << "the last line gone, the one before it shows";
    EXPECT_EQ(m.lines().size(), 2u);
}

TEST(StockLineMaintenance, ALineGivenGroupsByAnotherLaneMeanwhileIsKept)
{
    StockShop shop;
    shop.line(1, "EMPTY", "No groups");
    // The screen has read the line while it still had no groups; the group added next goes
    // straight to the table without the screen being told.
    StockLineMaintenance m(shop.dataDir(), 1);
    m.FormActivate();
    shop.group(1, "EMPTY", "NEW", "Added by another lane");
    // Yes stands ready, so if the line survives, that is owed to the check for groups and not to
    // the answer.
    shop.dialogs.answer(platform::Answer::Yes);
    m.DeleteClick();
    EXPECT_EQ(shop.rowsWith("StkLine.dbf", "CNTRLCODE", "EMPTY"), 1);
    EXPECT_EQ(shop.dialogs.texts().last(), "Cannot delete.  This line has groups.  Delete the groups first.");
    // The refused delete also refreshes the screen, so the user can see the group that blocked it.
    EXPECT_EQ(m.groups().size(), 1u) << "the new group shows";
}

} // namespace stock_line_maintenance_test
