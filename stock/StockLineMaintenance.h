#pragma once
// The stock line and group maintenance screen's rules without widgets
// (TStockControlForm in stock/forms shows them): the company's lines one at
// a time with the groups of the line shown, the three states of the screen
// (browsing, editing a line, editing a group) with the buttons each
// enables, and the saves and deletes of lines and groups.
//
//   StockLineMaintenance m(dataFolder, 1);
//   m.FormActivate();                       // browsing, the first line shown
//   m.NewClick();                           // adding a line
//   m.line.code = "BAR";  m.line.description = "Bar drinks";
//   m.SaveClick();                          // browsing, BAR shown
//   m.NewGroupClick();  m.group.code = "BEER";  m.SaveGroupClick();
//
// The boxes are the public fields line and group, which the form copies
// from its widgets before a command and back after it.  Every line and group
// shown is read from the tables when it is shown; an add goes through
// StockCodes.h (the duplicate test and the append in one locked step), an
// edit locks the row and reads it again before it writes, and a delete
// asks first.  Messages and questions go through platform::dialogs();
// a table failure is shown as a message and leaves the screen as it was.
#include "stock/Navigator.h"
#include "stock/StockRecords.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

namespace brindle::stock {

// The screen's three states.
enum class MaintenanceMode { Browsing, LineEdit, GroupEdit };

// The screen's buttons.
enum class LineControl { Exit, New, Edit, Cancel, Save, Delete, NewGroup, EditGroup, DeleteGroup, SaveGroup,
                         GroupCancel };

// Which buttons a state enables; every other button is disabled.
struct LineControlRule {
    MaintenanceMode mode;
    std::vector<LineControl> enabled;
};
const std::vector<LineControlRule>& lineControlRules();
bool lineControlEnabled(MaintenanceMode mode, LineControl control);

namespace LineText {
inline const QString CaptionPrefix = QStringLiteral("Stock line maintenance for :  ");
inline const QString NeedCode = QStringLiteral("Cannot save.  Need a stock line code.");
inline const QString DuplicateLine = QStringLiteral("This line code duplicates an existing one.  Not allowed.");
inline const QString LineNotSaved = QStringLiteral("Did not save line.  Try again.");
inline const QString NoLineYet = QStringLiteral("You must create a stock line first");
inline const QString DuplicateGroup = QStringLiteral("The group code is a duplicate - enter another.");
inline const QString GroupNotSaved = QStringLiteral("Record not saved.  Try again.");
inline const QString LineHasGroups = QStringLiteral("Cannot delete.  This line has groups.  Delete the groups first.");
inline const QString NothingToDelete = QStringLiteral("Nothing to delete.");
inline const QString GroupInUse = QStringLiteral("This group is linked to a materials item.");
inline const QString LineGone = QStringLiteral("The group was not saved: its stock line has been deleted.");
inline const QString AddingGroup = QStringLiteral("Adding new group.");
inline const QString EditingGroup = QStringLiteral("Editing group.");
} // namespace LineText

// The line box.
struct LineBoxFields {
    QString code;             // "Line Code : "
    QString description;      // "Description :"
    QString addDescription;   // "Add description: " (fdesc)
};

// The group panel.
struct GroupPanelFields {
    QString code;             // "Code :"
    bool taxEnabled = true;   // "Sales tax enabled"
    QString description;      // "Description :"
    bool saleOn = false;      // " Sale on"
    QString percent;          // "Percent :"
    QDate saleStart;          // "Sale between :"
    QDate saleEnd;            // "and :"
};

// Which box gets the focus after a command.
enum class MaintenanceFocus { None, LineCode, GroupCode, GroupDescription };

class StockLineMaintenance {
public:
    StockLineMaintenance(QString dataFolder, int coyCode);

    int coyCode() const { return coyCode_; }
    QString caption() const { return caption_; }

    // Opening: browsing, the tables read, the first line shown.
    void FormActivate();

    MaintenanceMode mode() const { return mode_; }
    bool adding() const { return adding_; }
    bool enabled(LineControl control) const { return lineControlEnabled(mode_, control); }
    bool canExit() const { return mode_ == MaintenanceMode::Browsing; }
    // What the widgets around the buttons allow in the current state.
    bool lineBoxEditable() const { return mode_ == MaintenanceMode::LineEdit; }
    bool lineCodeEditable() const { return mode_ == MaintenanceMode::LineEdit && adding_; }
    bool navigatorsEnabled() const { return mode_ == MaintenanceMode::Browsing; }
    bool groupGridVisible() const { return !(mode_ == MaintenanceMode::LineEdit && adding_); }
    bool groupPanelVisible() const { return mode_ == MaintenanceMode::GroupEdit; }
    bool groupCodeEditable() const { return mode_ == MaintenanceMode::GroupEdit && adding_; }
    QString groupPanelTitle() const { return adding_ ? LineText::AddingGroup : LineText::EditingGroup; }
    // "Percent :", "Sale between :" and "and :" are shown while " Sale on" is ticked.
    bool saleFieldsVisible() const { return group.saleOn; }
    MaintenanceFocus focus() const { return focus_; }

    // The boxes.
    LineBoxFields line;
    GroupPanelFields group;

    // The company's lines, in the order of the tag COYCODE.
    const std::vector<StockLine>& lines() const { return lines_; }
    int currentLine() const { return currentLine_; }
    void setCurrentLine(int index);
    void moveLine(NavMove move);
    // The groups of the line shown.
    const std::vector<StockGroup>& groups() const { return groups_; }
    int currentGroup() const { return currentGroup_; }
    void setCurrentGroup(int index);
    void moveGroup(NavMove move);

    // The " Sale on" tick: ticked proposes today to today + 7 days.
    void SaleOnClick(bool ticked);

    // The buttons.
    void NewClick();
    void EditClick();
    void SaveClick();
    void CancelClick();
    void DeleteClick();
    void NewGroupClick();
    void EditGroupClick();
    void SaveGroupClick();
    void GroupCancelClick();
    void DeleteGroupClick();

private:
    void readLines(uint32_t keepRecNo);
    void showLine();
    void readGroups(uint32_t keepRecNo);
    void showGroup();
    void newGroupFields();
    void browse();
    void failed(const std::exception& e) const;

    QString dataFolder_;
    int coyCode_;
    QString caption_;
    MaintenanceMode mode_ = MaintenanceMode::Browsing;
    bool adding_ = false;
    MaintenanceFocus focus_ = MaintenanceFocus::None;
    std::vector<StockLine> lines_;
    int currentLine_ = -1;
    std::vector<StockGroup> groups_;
    int currentGroup_ = -1;
};

// The company's lines in the order of the tag COYCODE (record order).
std::vector<StockLine> companyLines(const QString& dataFolder, int coyCode);

} // namespace brindle::stock
