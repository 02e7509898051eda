/*
 * Builds the widgets that the sub-row screens are made of and gives them their shared behaviour.
 * fillSubRowGrid lays out grid rows in the order of the caller's vector, and gridSubRow turns the
 * grid's current row back into an entry of that vector, so both must be given the same list in the
 * same order. Widgets get their parent when they are created and the parent frees them; the
 * returned structs hold plain pointers and own nothing.
 */
#include "stock/forms/SubRowFormParts.h"

#include "platform/Dialogs.h"
#include "stock/ComponentLists.h"
#include "stock/StockRecords.h"
#include "stock/forms/ItemPickerForms.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace brindle::stock::forms {

QPushButton* namedButton(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QLineEdit* namedEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

void beepAndTell(int beeps, const QString& message)
{
    for (int i = 0; i < beeps; ++i)
        platform::dialogs().beep();
    platform::dialogs().information(message);
}

QTableWidget* subRowGrid(QWidget* parent, const QStringList& titles)
{
    // The titles fix the column count, and fillSubRowGrid asks its cell function for just that
    // many columns.
    auto* grid = new QTableWidget(0, int(titles.size()), parent);
    grid->setObjectName(QStringLiteral("Grid"));
    grid->setHorizontalHeaderLabels(titles);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setStyleSheet(QStringLiteral("QTableWidget { color: black; }"
                                       " QTableWidget::item:selected { background: blue; color: white; }"));
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

void fillSubRowGrid(QTableWidget* grid, const std::vector<SubRow>& rows,
                    const std::function<QTableWidgetItem*(const SubRow&, int column)>& cell, uint32_t keepRecNo,
                    int fallback)
{
    grid->setRowCount(int(rows.size()));
    // With three rows a fallback of 5 gives row 2 and a fallback of -1 gives row 0. An empty list
    // is handled apart, because std::clamp needs an upper bound that is not below the lower one
    // and here it would be -1.
    int current = rows.empty() ? -1 : std::clamp(fallback, 0, int(rows.size()) - 1);
    for (int r = 0; r < int(rows.size()); ++r) {
        // setItem takes ownership of the new item and deletes the one it replaces, so cell must
        // make a fresh item on each call.
        for (int c = 0; c < grid->columnCount(); ++c)
            grid->setItem(r, c, cell(rows[size_t(r)], c));
        // A keepRecNo of 0 means that no row is to be kept, and the fallback then decides.
        if (keepRecNo != 0 && rows[size_t(r)].recNo == keepRecNo)
            current = r;
    }
    if (current >= 0)
        grid->selectRow(current);
}

std::optional<SubRow> gridSubRow(const QTableWidget* grid, const std::vector<SubRow>& rows)
{
    // currentRow() is -1 when the grid stands on nothing.
    const int r = grid->currentRow();
    if (r < 0 || r >= int(rows.size()))
        return std::nullopt;
    return rows[size_t(r)];
}

CodeWithPicker addCodeRow(QWidget* box, QGridLayout* grid, int row)
{
    CodeWithPicker c{namedEdit(box, "CodeEdit"), new QToolButton(box)};
    c.code->setMaxLength(kComponentCodeWidth + 1);
    c.pick->setObjectName(QStringLiteral("PickButton"));
    c.pick->setText(QStringLiteral("..."));
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(c.code);
    codeRow->addWidget(c.pick);
    grid->addWidget(new QLabel(QStringLiteral("Code : "), box), row, 0);
    grid->addLayout(codeRow, row, 1);
    return c;
}

void pickCodeInto(QLineEdit* code, const QString& dataFolder, int iCoyCode, QWidget* owner)
{
    const PickedItem picked = pickItem(dataFolder, iCoyCode, owner);
    // When nothing was selected, the text already in the box stays.
    if (picked.bSelected)
        code->setText(picked.CodeHolder);
}

SubRowButtons addSubRowButtonBar(QWidget* parent, QBoxLayout* layout, const QString& addCaption,
                                 const char* addName)
{
    // Braces evaluate from left to right, so the buttons are created, and by default tabbed
    // through, in the order they stand in the bar.
    const SubRowButtons bar{namedButton(parent, addCaption, addName),
                            namedButton(parent, QStringLiteral("Edit"), "EditButton"),
                            namedButton(parent, QStringLiteral("Save"), "SaveButton"),
                            namedButton(parent, QStringLiteral("Cancel "), "CancelButton"),
                            namedButton(parent, QStringLiteral("Delete"), "DeleteButton"),
                            namedButton(parent, QStringLiteral("Exit"), "ExitButton")};
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {bar.add, bar.edit, bar.save, bar.cancel, bar.remove, bar.exit})
        row->addWidget(b);
    layout->addLayout(row);
    return bar;
}

// The code box has its own rule besides that of the entry box around it. With mode {false, false,
// true} the entry box is on but the code stays locked, so an edit can't move the row to another
// item.
void setSubRowControls(const SubRowButtons& bar, QWidget* entryBox, QWidget* grid, const CodeWithPicker& code,
                       SubRowMode mode, bool cancelWhileBrowsing)
{
    const bool b = mode.browsing;
    entryBox->setEnabled(!b);
    for (QWidget* w : {static_cast<QWidget*>(bar.add), static_cast<QWidget*>(bar.edit),
                       static_cast<QWidget*>(bar.exit), grid, static_cast<QWidget*>(bar.remove)})
        w->setEnabled(b);
    bar.cancel->setEnabled(b ? cancelWhileBrowsing : true);
    bar.save->setEnabled(mode.editing);
    code.code->setEnabled(mode.appending);
    code.pick->setEnabled(mode.appending);
}

} // namespace brindle::stock::forms
