#pragma once
// The parts the stock list windows are built of: a read-only grid over a
// model's rows (whole rows selected, the selected row blue with white text,
// a pointing hand over the titles), the First/Prior/Next/Last navigator,
// and the wheat background of the stock windows.
//
//   auto* model = new ListGridModel(titles, [&] { return m.rowCount(); },
//                                   [&](int row, int col, int role) { return ...; }, this);
//   QTableView* grid = listGrid(this, "DBGrid1", model);
//   layout->addLayout(navigator(this, "Line", [&](NavMove mv) { m.move(mv); }));
//
// The grid asks the model for the rows it draws only, so a list of any
// size shows at once.
#include "stock/Navigator.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <vector>

class QColor;
class QHBoxLayout;
class QTableView;
class QWidget;

namespace brindle::stock {
struct StockGroup;
}

namespace brindle::stock::forms {

class ListGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Answers one cell: its text (Qt::DisplayRole), colours, alignment.
    using Cell = std::function<QVariant(int row, int column, int role)>;
    ListGridModel(QStringList titles, std::function<int()> rowCount, Cell cell, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The rows changed (a new list).
    void reset();
    // For a list read a page at a time: whether more rows may follow, and
    // the step that lists the next page (returning the rows it added), taken
    // when the grid scrolls to the end.  The grid then counts the rows it
    // was told of (at reset and each page).
    void setPaging(std::function<bool()> canFetchMore, std::function<int()> fetchMore);
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // The title drawn bold, -1 for none.
    void setBoldTitle(int column);
    int boldTitle() const { return bold_; }
    // A title drawn right-aligned.
    void setTitleAlignment(int column, Qt::Alignment alignment);

private:
    QStringList titles_;
    std::function<int()> count_;
    Cell cell_;
    std::function<bool()> canFetch_;
    std::function<int()> fetch_;
    int shown_ = 0;   // the rows the grid was told of (paged lists)
    int bold_ = -1;
    std::vector<Qt::Alignment> titleAlign_;
};

// The model of a grid of a line's groups: "Group Code" (STKGRP) and
// "Description" (GRPDESC).
ListGridModel* groupGridModel(QObject* parent, std::function<const std::vector<StockGroup>&()> groups);

// A read-only grid over model.
QTableView* listGrid(QWidget* parent, const char* name, QAbstractItemModel* model);
// Selects the row (or clears the selection for -1) and scrolls to it,
// without telling the grid's own selection handlers to run the model again.
void showGridRow(QTableView* grid, int row);
// The navigator's four buttons, named prefix + "First" and so on.
QHBoxLayout* navigator(QWidget* parent, const QString& prefix, const std::function<void(NavMove)>& moved);
// Paints the widget's background and, for a label, its text colour.
void paintBackground(QWidget* w, const QColor& colour, const QColor& text);
void paintBackground(QWidget* w, const QColor& colour);

} // namespace brindle::stock::forms
