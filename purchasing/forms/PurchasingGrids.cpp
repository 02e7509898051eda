/*
 * Builds the read-only tables that the purchasing forms share, and fills one row of such a table
 * from a list of texts.
 */
#include "purchasing/forms/PurchasingGrids.h"

#include <QHeaderView>
#include <QTableWidget>

namespace brindle::purchasing {

QTableWidget* purchasingGrid(QWidget* parent, const QStringList& heads)
{
    auto* g = new QTableWidget(0, int(heads.size()), parent);
    g->setHorizontalHeaderLabels(heads);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setAlternatingRowColors(true);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

void setPurchasingGridRow(QTableWidget* grid, int row, const QStringList& cells)
{
    // The table owns the new items and deletes the ones they replace; columns beyond the given
    // texts are left as they were.
    for (int c = 0; c < cells.size(); ++c)
        grid->setItem(row, c, new QTableWidgetItem(cells[c]));
}

} // namespace brindle::purchasing
