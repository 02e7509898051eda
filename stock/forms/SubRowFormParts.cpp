#include "stock/forms/SubRowFormParts.h"

#include "platform/Dialogs.h"
#include "stock/StockRecords.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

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
    int current = rows.empty() ? -1 : std::clamp(fallback, 0, int(rows.size()) - 1);
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c)
            grid->setItem(r, c, cell(rows[size_t(r)], c));
        if (keepRecNo != 0 && rows[size_t(r)].recNo == keepRecNo)
            current = r;
    }
    if (current >= 0)
        grid->selectRow(current);
}

std::optional<SubRow> gridSubRow(const QTableWidget* grid, const std::vector<SubRow>& rows)
{
    const int r = grid->currentRow();
    if (r < 0 || r >= int(rows.size()))
        return std::nullopt;
    return rows[size_t(r)];
}

} // namespace brindle::stock::forms
