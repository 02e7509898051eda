#pragma once
// The read-only lists of the purchasing screens: whole rows selected one at
// a time, alternate row colours, no row numbers, the last column taking
// the spare width.
//
//   QTableWidget* g = purchasingGrid(this, {"Order", "Description"});
//   g->setRowCount(1);
//   setPurchasingGridRow(g, 0, {"41", "Stock replenishment order"});
#include <QStringList>

class QTableWidget;
class QWidget;

namespace brindle::purchasing {

QTableWidget* purchasingGrid(QWidget* parent, const QStringList& heads);
// Fills row (which must exist) with one cell per text.
void setPurchasingGridRow(QTableWidget* grid, int row, const QStringList& cells);

} // namespace brindle::purchasing
