#pragma once
// The parts the sub-row screens (package and combo components, option
// buttons, item details, multi-item discounts) are built of: named buttons
// and edit boxes, the beeps before a message, and a small read-only grid of
// sub-rows that keeps the row it stood on.
//
//   QTableWidget* grid = subRowGrid(this, {"Code", "Description"});
//   fillSubRowGrid(grid, rows, [](const SubRow& r, int column) { ... }, savedRecNo);
//   std::optional<SubRow> row = gridSubRow(grid, rows);
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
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

} // namespace brindle::stock::forms
