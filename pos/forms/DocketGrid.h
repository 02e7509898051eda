#pragma once
// The docket grids of the review and held dockets screens: a table model
// over a DocketList that reads the list a page at a time as the grid
// scrolls (so the first rows show at once however many dockets there are),
// its columns given as a table of title, text, colour and alignment.
#include "pos/DocketList.h"
#include "stock/StockValues.h"

#include <QAbstractTableModel>
#include <QColor>

#include <functional>
#include <vector>

class QTableView;
class QWidget;

namespace brindle::pos::forms {

// Column colours of the docket grids.
using stock::kMoneyGreen;
inline const QColor kHighlight(0, 120, 215);

struct DocketColumn {
    QString title;
    std::function<QString(const DocketHeader&)> text;
    QColor colour = kMoneyGreen;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

class DocketListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPage = 60;

    DocketListModel(std::vector<DocketColumn> columns, QObject* parent = nullptr);

    // Shows the list (not owned) from its first page; nullptr empties the grid.
    void setList(DocketList* list);
    // The docket of a row, nullptr when there is none.
    const DocketHeader* docket(int row) const;
    // Reads on until the row is loaded (for a search that found it).
    void loadTo(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    std::vector<DocketColumn> columns_;
    DocketList* list_ = nullptr;
    int shown_ = 0;
};

// A grid that selects whole rows, black on its column colours, the selected
// row white on blue.
QTableView* docketGrid(QWidget* parent, const char* name);
// The spare width of the grid goes to the given columns in equal shares,
// each keeping its minimum.
void shareSpareWidth(QTableView* grid, const std::vector<std::pair<int, int>>& columnsAndMinimums);
// Selects the row (or nothing for -1) and shows it.
void selectRow(QTableView* grid, int row);
// The selected row, -1 when none.
int selectedRow(const QTableView* grid);
// The first, prior, next and last buttons of a grid (prior and next only
// without ends), named after the grid.
QWidget* gridNavigator(QWidget* parent, QTableView* grid, bool withEnds);
// Money as the grids show currency: "$12.50", "-$3.00".
QString currencyText(double amount);

} // namespace brindle::pos::forms
