/*
 * Feeds table views from lists the caller keeps, and builds the widgets around them. ListGridModel
 * holds no row data: it asks one callback for the row count and another for each cell, so reset
 * must follow when a list is replaced. Once paging is set, the count comes from shown_ instead,
 * which moves only on a reset or a fetched page. The free functions build the grid, move its
 * selection silently, make a navigator row and colour a widget.
 */
#include "stock/forms/StockFormParts.h"

#include "stock/StockRecords.h"

#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>

namespace brindle::stock::forms {

ListGridModel::ListGridModel(QStringList titles, std::function<int()> rowCount, Cell cell, QObject* parent)
    : QAbstractTableModel(parent), titles_(std::move(titles)), count_(std::move(rowCount)), cell_(std::move(cell)),
      titleAlign_(size_t(titles_.size()), Qt::AlignLeft | Qt::AlignVCenter)
{
}

int ListGridModel::rowCount(const QModelIndex& parent) const
{
    // Without a fetch step the count is read live. With one, the view may only hear of rows
    // already announced to it, so shown_ is answered even if the list has grown. A valid parent
    // gives 0 because table cells have no children.
    return parent.isValid() ? 0 : fetch_ ? shown_ : count_();
}

int ListGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(titles_.size());
}

QVariant ListGridModel::data(const QModelIndex& index, int role) const
{
    // The row test protects the cell callback, which may index its list unchecked, as the one in
    // groupGridModel does.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    return cell_(index.row(), index.column(), role);
}

QVariant ListGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= titles_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return titles_[section];
    case Qt::FontRole: {
        QFont f;
        f.setBold(section == bold_);
        return f;
    }
    case Qt::TextAlignmentRole:
        return int(titleAlign_[size_t(section)]);
    default:
        return {};
    }
}

void ListGridModel::reset()
{
    beginResetModel();
    shown_ = count_();
    endResetModel();
}

void ListGridModel::setPaging(std::function<bool()> canFetchMore, std::function<int()> fetchMore)
{
    // Setting fetch_ changes where rowCount gets its answer, so the switch is wrapped in a reset.
    beginResetModel();
    canFetch_ = std::move(canFetchMore);
    fetch_ = std::move(fetchMore);
    shown_ = count_();
    endResetModel();
}

bool ListGridModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && canFetch_ && canFetch_();
}

void ListGridModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !fetch_)
        return;
    fetch_();
    // The number fetch_ returns is not used; the list is counted again. With shown_ at 50 and 80
    // rows now listed, rows 50 to 79 are inserted. If nothing was added no insert is announced,
    // since its last row would come before its first.
    const int now = count_();
    if (now > shown_) {
        beginInsertRows({}, shown_, now - 1);
        shown_ = now;
        endInsertRows();
    }
}

void ListGridModel::setBoldTitle(int column)
{
    bold_ = column;
    // The whole header is announced because the title that was bold before must be redrawn too.
    if (!titles_.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(titles_.size()) - 1);
}

void ListGridModel::setTitleAlignment(int column, Qt::Alignment alignment)
{
    if (column >= 0 && size_t(column) < titleAlign_.size())
        titleAlign_[size_t(column)] = alignment | Qt::AlignVCenter;
}

ListGridModel* groupGridModel(QObject* parent, std::function<const std::vector<StockGroup>&()> groups)
{
    // Both callbacks call groups() afresh each time, so no reference to the vector is kept between
    // calls.
    return new ListGridModel(
        {QStringLiteral("Group Code"), QStringLiteral("Description")}, [groups] { return int(groups().size()); },
        [groups](int row, int column, int role) -> QVariant {
            if (role != Qt::DisplayRole)
                return {};
            const StockGroup& g = groups()[size_t(row)];
            return column == 0 ? g.stkGrp : g.grpDesc;
        },
        parent);
}

QTableView* listGrid(QWidget* parent, const char* name, QAbstractItemModel* model)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->verticalHeader()->setFixedWidth(11);
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setCursor(Qt::PointingHandCursor);
    grid->setStyleSheet(QStringLiteral("QTableView::item:selected { background-color: blue; color: white; }"));
    return grid;
}

void showGridRow(QTableView* grid, int row)
{
    QItemSelectionModel* selection = grid->selectionModel();
    // The blocker silences the selection model for the view as well, which is why the viewport is
    // repainted by hand at the end.
    const QSignalBlocker quiet(selection);
    if (row >= 0 && row < grid->model()->rowCount()) {
        const QModelIndex at = grid->model()->index(row, 0);
        selection->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grid->scrollTo(at);
    } else {
        selection->clear();
    }
    grid->viewport()->update();
}

QHBoxLayout* navigator(QWidget* parent, const QString& prefix, const std::function<void(NavMove)>& moved)
{
    auto* row = new QHBoxLayout;
    const std::pair<const char*, NavMove> moves[] = {
        {"First", NavMove::First}, {"Prior", NavMove::Prior}, {"Next", NavMove::Next}, {"Last", NavMove::Last}};
    for (const auto& [caption, move] : moves) {
        auto* b = new QPushButton(QLatin1String(caption), parent);
        b->setObjectName(prefix + QLatin1String(caption));
        b->setAutoDefault(false);
        // Each button keeps its own copy of moved, as the reference may be gone by the time of a
        // click.
        QObject::connect(b, &QPushButton::clicked, parent, [moved, m = move] { moved(m); });
        row->addWidget(b);
    }
    row->addStretch();
    return row;
}

void paintBackground(QWidget* w, const QColor& colour, const QColor& text)
{
    // Without auto fill a child widget would not paint its Window colour.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::WindowText, text);
    w->setPalette(p);
}

void paintBackground(QWidget* w, const QColor& colour)
{
    paintBackground(w, colour, Qt::black);
}

} // namespace brindle::stock::forms
