/*
 * Builds a table view that recomputes its column widths from the designed ones at each resize, so
 * earlier fittings never build up.
 */
#include "customers/forms/GridParts.h"

#include <QResizeEvent>

namespace brindle::customers::forms {

CustomerGrid::CustomerGrid(QWidget* parent, std::vector<GridColumn> columns)
    : QTableView(parent), columns_(std::move(columns))
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setStyleSheet(QStringLiteral("QTableView::item:selected { background: blue; color: white; }"));
    horizontalHeader()->setCursor(Qt::PointingHandCursor);
    horizontalHeader()->setSectionsClickable(true);
    verticalHeader()->setDefaultSectionSize(22);
    // The wheel moves by the system's line count per notch (Qt's default).
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

void CustomerGrid::fit()
{
    // A resize can arrive before setModel(), when there are no columns to size.
    if (!model())
        return;
    std::vector<int> widths, minimums;
    for (const GridColumn& c : columns_) {
        // A designed width of 180 is used as it is, while 0 takes the header's default section
        // size.
        widths.push_back(c.width > 0 ? c.width : horizontalHeader()->defaultSectionSize());
        minimums.push_back(c.minimum);
    }
    const auto fitted = fitColumns(widths, minimums, viewport()->width(), showGrid(), verticalHeader()->isVisible());
    // Bounded by both counts, because the grid and its model are given their column lists
    // separately and could differ in length.
    for (size_t i = 0; i < fitted.size() && int(i) < model()->columnCount(); ++i)
        setColumnWidth(int(i), fitted[i]);
}

void CustomerGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    fit();
}

} // namespace brindle::customers::forms
