/*
 * Runs the screen on which a company's stock lines and their groups are added, changed and
 * deleted. mode_ decides which commands act: New and Edit leave Browsing, and a successful save or
 * a cancel comes back to it. currentLine_ and currentGroup_ say which rows the public boxes line
 * and group are filled from, and an edit is saved to those same rows, so both stay put until the
 * mode is Browsing again. After a save the tables are read again, the row is found by its record
 * number, and the boxes are filled from it.
 */
#include "stock/StockLineMaintenance.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/TypedNumber.h"
#include "shell/CompanyControl.h"
#include "stock/StockCodes.h"

#include <algorithm>

namespace brindle::stock {

using data::Table;
using platform::dialogs;

const std::vector<LineControlRule>& lineControlRules()
{
    using C = LineControl;
    static const std::vector<LineControlRule> rules = {
        {MaintenanceMode::Browsing, {C::Exit, C::New, C::Edit, C::Delete, C::NewGroup, C::EditGroup, C::DeleteGroup}},
        {MaintenanceMode::LineEdit, {C::Cancel, C::Save}},
        {MaintenanceMode::GroupEdit, {C::SaveGroup, C::GroupCancel}},
    };
    return rules;
}

bool lineControlEnabled(MaintenanceMode mode, LineControl control)
{
    for (const LineControlRule& r : lineControlRules())
        if (r.mode == mode)
            return std::find(r.enabled.begin(), r.enabled.end(), control) != r.enabled.end();
    // A mode without a rule enables nothing.
    return false;
}

std::vector<StockLine> companyLines(const QString& dataFolder, int coyCode)
{
    std::vector<StockLine> out;
    Table t;
    t.open(dataFolder, kStockLineTable);
    t.setOrder(QStringLiteral("COYCODE"));
    if (!t.seek({coyCode}))
        return out;
    const int c = t.fieldIndex(QStringLiteral("COYCODE"));
    // The order set above puts the rows of a company next to each other, so the walk can stop at
    // the first row of another company.
    for (; !t.eof() && t.field(c).asInteger() == coyCode; t.next())
        out.push_back(readStockLine(t));
    return out;
}

namespace {

int indexOfRecord(const auto& rows, uint32_t recNo)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].recNo == recNo)
            return int(i);
    return -1;
}

} // namespace

StockLineMaintenance::StockLineMaintenance(QString dataFolder, int coyCode)
    : dataFolder_(std::move(dataFolder)), coyCode_(coyCode)
{
    // showGroup leaves the dates alone for a group without a sale, so they need a valid start
    // value here.
    group.saleStart = platform::appClock().today();
    group.saleEnd = group.saleStart;
}

void StockLineMaintenance::failed(const std::exception& e) const
{
    dialogs().error(QString::fromUtf8(e.what()));
}

void StockLineMaintenance::FormActivate()
{
    mode_ = MaintenanceMode::Browsing;
    adding_ = false;
    focus_ = MaintenanceFocus::None;
    try {
        caption_ = LineText::CaptionPrefix + shell::CompanyControl(dataFolder_).businessName(coyCode_);
        lines_ = companyLines(dataFolder_, coyCode_);
    } catch (const std::exception& e) {
        // An empty list makes showLine below clear the boxes and the groups too.
        lines_.clear();
        failed(e);
    }
    currentLine_ = lines_.empty() ? -1 : 0;
    showLine();
}

void StockLineMaintenance::readLines(uint32_t keepRecNo)
{
    const int before = currentLine_;
    try {
        lines_ = companyLines(dataFolder_, coyCode_);
    } catch (const std::exception& e) {
        failed(e);
    }
    currentLine_ = indexOfRecord(lines_, keepRecNo);
    // The record is gone or none was asked for, so the old position is used, cut to the list:
    // deleting the last of three lines gives clamp(2, 0, 1), which is the new last line.
    if (currentLine_ < 0)
        currentLine_ = lines_.empty() ? -1 : std::clamp(before, 0, int(lines_.size()) - 1);
}

void StockLineMaintenance::showLine()
{
    if (currentLine_ < 0) {
        line = {};
        groups_.clear();
        currentGroup_ = -1;
        showGroup();
        return;
    }
    const StockLine& l = lines_[size_t(currentLine_)];
    line = {l.cntrlCode, l.stkDesc, l.fdesc};
    // 0 asks for no particular record. The next line then picks the first group, because the
    // position readGroups falls back to belongs to the line shown before.
    readGroups(0);
    currentGroup_ = groups_.empty() ? -1 : 0;
    showGroup();
}

void StockLineMaintenance::readGroups(uint32_t keepRecNo)
{
    const int before = currentGroup_;
    // Emptied first, so a failed read shows no groups rather than those of another line.
    groups_.clear();
    if (currentLine_ >= 0) {
        try {
            groups_ = StockRecords(dataFolder_).groupsOfLine(lines_[size_t(currentLine_)].stkCoy);
        } catch (const std::exception& e) {
            failed(e);
        }
    }
    currentGroup_ = indexOfRecord(groups_, keepRecNo);
    if (currentGroup_ < 0)
        currentGroup_ = groups_.empty() ? -1 : std::clamp(before, 0, int(groups_.size()) - 1);
}

void StockLineMaintenance::newGroupFields()
{
    // A new group starts with tax on and dates 30 days apart, though saleOn is off; ticking the
    // sale in SaleOnClick replaces these dates with a 7-day span.
    const QDate today = platform::appClock().today();
    group.code.clear();
    group.description.clear();
    group.saleOn = false;
    group.percent = QStringLiteral("00");
    group.saleStart = today;
    group.saleEnd = today.addDays(30);
    group.taxEnabled = true;
}

void StockLineMaintenance::showGroup()
{
    if (currentGroup_ < 0) {
        newGroupFields();
        return;
    }
    const StockGroup& g = groups_[size_t(currentGroup_)];
    group.code = g.stkGrp;
    group.description = g.grpDesc;
    if (flagOn(g.grpSale)) {
        group.saleOn = true;
        group.percent = localAmountText(g.grpPercent);
        group.saleStart = g.saleStart;
        group.saleEnd = g.saleEnd;
    } else {
        // The dates stay as the hidden boxes hold them.
        group.saleOn = false;
        group.percent = QStringLiteral("00");
    }
    // Only the exact text NO turns tax off; an empty or any other value leaves it on.
    group.taxEnabled = g.stkSubGrp != QLatin1String("NO");
}

void StockLineMaintenance::browse()
{
    // The boxes still hold what was typed, so callers follow this with showLine or showGroup to
    // fill them from the stored rows.
    mode_ = MaintenanceMode::Browsing;
    adding_ = false;
    focus_ = MaintenanceFocus::None;
}

void StockLineMaintenance::setCurrentLine(int index)
{
    // Refused while editing, because SaveClick writes to the row at currentLine_ and a move would
    // send the typed text to another line.
    if (mode_ != MaintenanceMode::Browsing || index < 0 || index >= int(lines_.size()))
        return;
    currentLine_ = index;
    showLine();
}

void StockLineMaintenance::moveLine(NavMove move)
{
    setCurrentLine(movedRow(currentLine_, int(lines_.size()), move));
}

void StockLineMaintenance::setCurrentGroup(int index)
{
    // The same holds here for SaveGroupClick, which takes its row from currentGroup_.
    if (mode_ != MaintenanceMode::Browsing || index < 0 || index >= int(groups_.size()))
        return;
    currentGroup_ = index;
    showGroup();
}

void StockLineMaintenance::moveGroup(NavMove move)
{
    setCurrentGroup(movedRow(currentGroup_, int(groups_.size()), move));
}

void StockLineMaintenance::SaleOnClick(bool ticked)
{
    group.saleOn = ticked;
    // Ticked on 1 June, the sale runs to 8 June. Unticking leaves percent and dates as they are.
    if (ticked) {
        group.saleStart = platform::appClock().today();
        group.saleEnd = group.saleStart.addDays(7);
    }
}

// ---- Lines -----------------------------------------------------------------

void StockLineMaintenance::NewClick()
{
    if (!enabled(LineControl::New))
        return;
    mode_ = MaintenanceMode::LineEdit;
    adding_ = true;
    // Only the boxes are emptied; currentLine_ stays, which is how CancelClick can bring back the
    // line shown before.
    line = {};
    focus_ = MaintenanceFocus::LineCode;
}

void StockLineMaintenance::EditClick()
{
    if (!enabled(LineControl::Edit) || currentLine_ < 0)
        return;
    mode_ = MaintenanceMode::LineEdit;
    adding_ = false;
    focus_ = MaintenanceFocus::None;
}

void StockLineMaintenance::SaveClick()
{
    if (!enabled(LineControl::Save))
        return;
    // The code is tested in the form it is stored in, so text that storedCode reduces to blanks
    // counts as no code.
    if (storedCode(line.code, kLineCodeWidth).trimmed().isEmpty()) {
        dialogs().showMessage(LineText::NeedCode);
        return;
    }
    try {
        uint32_t saved = 0;
        if (adding_) {
            const AddResult r =
                appendLineIfNew(dataFolder_, coyCode_, {line.code, line.description, line.addDescription});
            if (r.outcome == AddOutcome::Duplicate) {
                dialogs().beep();
                dialogs().showMessage(LineText::DuplicateLine);
                browse();
                showLine();
                return;
            }
            saved = r.recNo;
        } else {
            saved = lines_[size_t(currentLine_)].recNo;
            // The code is not among the fields written: an edit changes the descriptions only, and
            // the second of them only where the table has that column.
            updateRow(dataFolder_, kStockLineTable, saved, [this](Table& t) {
                t.field(QStringLiteral("STKDESC")).setString(line.description);
                if (t.hasField(QStringLiteral("fdesc")))
                    t.field(QStringLiteral("fdesc")).setString(line.addDescription);
            });
        }
        // Reached only after the write succeeded. If the write throws, the mode stays LineEdit and
        // the typed text is kept for another try.
        browse();
        readLines(saved);
        showLine();
    } catch (const std::exception&) {
        dialogs().showMessage(LineText::LineNotSaved);
    }
}

void StockLineMaintenance::CancelClick()
{
    if (!enabled(LineControl::Cancel))
        return;
    browse();
    showLine();
}

void StockLineMaintenance::DeleteClick()
{
    if (!enabled(LineControl::Delete) || currentLine_ < 0)
        return;
    // Answers from the groups on the screen and spares the question; deleteLineIfNoGroups has the
    // last word and can still report HasGroups.
    if (!groups_.empty()) {
        dialogs().showMessage(LineText::LineHasGroups);
        return;
    }
    const StockLine l = lines_[size_t(currentLine_)];
    if (dialogs().ask(QStringLiteral("Delete the stock line %1?").arg(l.cntrlCode), platform::MessageButtons::YesNo)
        != platform::Answer::Yes)
        return;
    try {
        const DeleteLineResult r = deleteLineIfNoGroups(dataFolder_, coyCode_, l.recNo);
        if (r == DeleteLineResult::HasGroups)
            dialogs().showMessage(LineText::LineHasGroups);
    } catch (const std::exception& e) {
        failed(e);
    }
    // Runs after a refusal or a failure as well, so the screen follows what is in the tables.
    readLines(0);
    showLine();
}

// ---- Groups ----------------------------------------------------------------

void StockLineMaintenance::NewGroupClick()
{
    if (!enabled(LineControl::NewGroup))
        return;
    if (currentLine_ < 0) {
        dialogs().showMessage(LineText::NoLineYet);
        return;
    }
    mode_ = MaintenanceMode::GroupEdit;
    adding_ = true;
    newGroupFields();
    focus_ = MaintenanceFocus::GroupCode;
}

void StockLineMaintenance::EditGroupClick()
{
    if (!enabled(LineControl::EditGroup) || currentGroup_ < 0)
        return;
    mode_ = MaintenanceMode::GroupEdit;
    adding_ = false;
    focus_ = MaintenanceFocus::GroupDescription;
}

void StockLineMaintenance::SaveGroupClick()
{
    if (!enabled(LineControl::SaveGroup))
        return;
    if (group.percent.isEmpty())
        group.percent = QStringLiteral("00");
    // A sale takes 0 to 100 % off; more would sell below nothing.
    const platform::TypedNumber percent = platform::readTypedNumber(group.percent, platform::NumberRange::between(0, 100));
    // 120 ends here with a message and the panel still open; past this point percent.value can be
    // read.
    if (!percent.ok()) {
        dialogs().showMessage(percent.message);
        return;
    }
    const GroupValues values{group.code,      group.description, group.saleOn,     *percent.value,
                             group.saleStart, group.saleEnd,     group.taxEnabled};
    try {
        uint32_t saved = 0;
        if (adding_) {
            const AddResult r = appendGroupIfNew(dataFolder_, coyCode_, lines_[size_t(currentLine_)], values);
            if (r.outcome == AddOutcome::Duplicate) {
                dialogs().showMessage(LineText::DuplicateGroup);
                browse();
                // currentGroup_ was not moved by NewGroupClick, so this brings back the group
                // shown before the add.
                showGroup();
                return;
            }
            if (r.outcome == AddOutcome::Gone) {
                // Another lane deleted the line: the screen lists what is left.
                dialogs().showMessage(LineText::LineGone);
                browse();
                readLines(0);
                showLine();
                return;
            }
            saved = r.recNo;
        } else {
            saved = groups_[size_t(currentGroup_)].recNo;
            updateRow(dataFolder_, kGroupTable, saved, [&values](Table& t) { writeGroupValues(t, values); });
        }
        browse();
        // The saved record number makes the new or changed group the current one wherever it comes
        // in the order.
        readGroups(saved);
        showGroup();
    } catch (const std::exception&) {
        dialogs().showMessage(LineText::GroupNotSaved);
    }
}

void StockLineMaintenance::GroupCancelClick()
{
    if (!enabled(LineControl::GroupCancel))
        return;
    browse();
    showGroup();
}

void StockLineMaintenance::DeleteGroupClick()
{
    if (!enabled(LineControl::DeleteGroup))
        return;
    if (currentGroup_ < 0) {
        dialogs().showMessage(LineText::NothingToDelete);
        return;
    }
    const StockGroup g = groups_[size_t(currentGroup_)];
    try {
        // Tested first so that no question is asked about a group that cannot go.
        if (groupInUse(dataFolder_, coyCode_, g.stkGrp)) {
            dialogs().showMessage(LineText::GroupInUse);
            return;
        }
        if (dialogs().ask(QStringLiteral("Delete the group %1?").arg(g.stkGrp), platform::MessageButtons::YesNo)
            != platform::Answer::Yes)
            return;
        // Looked at again after the answer: another lane may have saved an
        // item into the group while the question was open.
        if (!deleteRowIf(dataFolder_, kGroupTable, g.recNo,
                         [&] { return !groupInUse(dataFolder_, coyCode_, g.stkGrp); }))
            dialogs().showMessage(LineText::GroupInUse);
    } catch (const std::exception& e) {
        failed(e);
    }
    // Keeps the position: with four groups and the second deleted, index 1 now shows the former
    // third.
    readGroups(0);
    showGroup();
}

} // namespace brindle::stock
