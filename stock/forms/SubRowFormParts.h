#pragma once
// The parts the sub-row screens (package and combo components, option
// buttons, item details, multi-item discounts) are built of: named buttons
// and edit boxes, the beeps before a message, and a small read-only grid of
// sub-rows that keeps the row it stood on.  The package, combo and option
// screens also share their code box with its picker, their bar of six
// buttons, and which of those parts each mode enables.
//
//   QTableWidget* grid = subRowGrid(this, {"Code", "Description"});
//   fillSubRowGrid(grid, rows, [](const SubRow& r, int column) { ... }, savedRecNo);
//   std::optional<SubRow> row = gridSubRow(grid, rows);
//
//   CodeWithPicker code = addCodeRow(box, boxLayout, 0);
//   SubRowButtons bar = addSubRowButtonBar(this, layout, "Add to package", "AddButton");
//   setSubRowControls(bar, box, grid, code, {bBrowsing, bAppending, bEditing}, cancelWhileBrowsing);
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QBoxLayout;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;
class QWidget;

namespace brindle::stock {
struct SubRow;
}

namespace brindle::stock::forms {

QPushButton* namedButton(QWidget* parent, const QString& text, const char* name);
QLineEdit* namedEdit(QWidget* parent, const char* name);
// The beeps, then the message box.
void beepAndTell(int beeps, const QString& message);

// A read-only grid selecting whole rows, the selected one white on blue.
QTableWidget* subRowGrid(QWidget* parent, const QStringList& titles);
// One grid row per sub-row, each cell made by cell(row, column).  Selects
// the row numbered keepRecNo, else the row at fallback (clamped to the
// list), none when the list is empty.
void fillSubRowGrid(QTableWidget* grid, const std::vector<SubRow>& rows,
                    const std::function<QTableWidgetItem*(const SubRow&, int column)>& cell, uint32_t keepRecNo,
                    int fallback = 0);
// The sub-row the grid stands on, if any.
std::optional<SubRow> gridSubRow(const QTableWidget* grid, const std::vector<SubRow>& rows);

// The "Code : " box of a sub-row entry with the "..." picker button beside
// it, added at row of grid.  The box takes one character more than an item
// code holds, so a longer code is refused, not cut.
struct CodeWithPicker {
    QLineEdit* code;
    QToolButton* pick;
};
CodeWithPicker addCodeRow(QWidget* box, QGridLayout* grid, int row);
// Opens the stock picker; a chosen item's code goes into code.
void pickCodeInto(QLineEdit* code, const QString& dataFolder, int iCoyCode, QWidget* owner);

// The bar of a sub-row screen, added to layout: its add button (caption and
// name per screen), then "Edit", "Save", "Cancel ", "Delete" and "Exit".
struct SubRowButtons {
    QPushButton* add;
    QPushButton* edit;
    QPushButton* save;
    QPushButton* cancel;
    QPushButton* remove;
    QPushButton* exit;
};
SubRowButtons addSubRowButtonBar(QWidget* parent, QBoxLayout* layout, const QString& addCaption,
                                 const char* addName);

struct SubRowMode {
    bool browsing;
    bool appending;
    bool editing;
};
// Enables a sub-row screen's parts for its mode: while browsing the bar and
// the grid, not the entry box ("Cancel " only when cancelWhileBrowsing);
// while adding or editing the entry box and "Cancel "; "Save" while editing
// (an added row enables it once its code is found); the code box and its
// picker only while adding.
void setSubRowControls(const SubRowButtons& bar, QWidget* entryBox, QWidget* grid, const CodeWithPicker& code,
                       SubRowMode mode, bool cancelWhileBrowsing);

} // namespace brindle::stock::forms
