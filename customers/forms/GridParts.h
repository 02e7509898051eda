#pragma once
// What the customer forms' grids share: a read-only table model over a
// vector of rows with one text function per column and a row colour, the
// column fitting on resize, and the mouse wheel that scrolls by the
// system's line count.
#include "customers/GridFitting.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHeaderView>
#include <QString>
#include <QTableView>

#include <functional>
#include <vector>

namespace brindle::customers::forms {

struct GridColumn {
    QString title;
    int width = 100;        // 0: the view's default
    int minimum = 0;        // >0: fitted on resize, never below it
    bool rightAligned = false;
};

// Rows: any container with size() and operator[] (a view of rows kept
// elsewhere, say, which the model then shows without copying them).
template <typename Row, typename Rows>
class RowsModelOver : public QAbstractTableModel {
public:
    using Text = std::function<QString(const Row&, int column)>;
    using Colour = std::function<QColor(const Row&)>;   // invalid: the view's

    RowsModelOver(std::vector<GridColumn> columns, Text text, Colour colour, QObject* parent = nullptr)
        : QAbstractTableModel(parent), columns_(std::move(columns)), text_(std::move(text)), colour_(std::move(colour))
    {
    }

    void setRows(Rows rows)
    {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    const Rows& rows() const { return rows_; }
    const std::vector<GridColumn>& columns() const { return columns_; }
    // A list read a page at a time: whether rows may follow those shown,
    // and the rows shown with the next page (asked as the grid scrolls).
    void setMore(std::function<bool()> canMore, std::function<Rows()> more)
    {
        canMore_ = std::move(canMore);
        more_ = std::move(more);
    }
    bool canFetchMore(const QModelIndex& parent) const override
    {
        return !parent.isValid() && canMore_ && canMore_();
    }
    void fetchMore(const QModelIndex& parent) override
    {
        if (parent.isValid() || !more_)
            return;
        Rows next = more_();
        if (next.size() <= rows_.size())
            return;
        beginInsertRows({}, int(rows_.size()), int(next.size()) - 1);
        rows_ = std::move(next);
        endInsertRows();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(columns_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(rows_.size()))
            return {};
        const Row& r = rows_[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            return text_(r, index.column());
        case Qt::BackgroundRole:
            if (colour_) {
                const QColor c = colour_(r);
                if (c.isValid())
                    return c;
            }
            return {};
        case Qt::ForegroundRole:
            return QColor(Qt::black);
        case Qt::TextAlignmentRole:
            return columns_[size_t(index.column())].rightAligned ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                                  : QVariant();
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section < int(columns_.size()))
            return columns_[size_t(section)].title;
        if (o == Qt::Horizontal && role == Qt::FontRole && section == boldColumn) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return QAbstractTableModel::headerData(section, o, role);
    }

    int boldColumn = -1;

private:
    std::vector<GridColumn> columns_;
    Rows rows_;
    std::function<bool()> canMore_;
    std::function<Rows()> more_;
    Text text_;
    Colour colour_;
};

template <typename Row>
class RowsModel : public RowsModelOver<Row, std::vector<Row>> {
public:
    using RowsModelOver<Row, std::vector<Row>>::RowsModelOver;
};

// A grid view: whole-row selection, blue with white text, a hand over the
// titles, columns fitted on every resize.
class CustomerGrid : public QTableView {
public:
    explicit CustomerGrid(QWidget* parent, std::vector<GridColumn> columns);
    // Applies the designed widths, then fits them to the view.
    void fit();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<GridColumn> columns_;
};

} // namespace brindle::customers::forms
