#include "pos/forms/DocketGrid.h"

#include "data/DataError.h"
#include "platform/Dialogs.h"
#include "pos/Money.h"
#include "pos/forms/FormParts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <limits>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>

namespace brindle::pos::forms {

DocketListModel::DocketListModel(std::vector<DocketColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns))
{
}

void DocketListModel::setList(DocketList* list)
{
    beginResetModel();
    list_ = list;
    shown_ = 0;
    if (list_) {
        try {
            if (int(list_->rows().size()) < kPage)
                list_->fetch(kPage - int(list_->rows().size()));
        } catch (const data::DataError& e) {
            platform::dialogs().error(QString::fromStdString(e.what()));
        }
        shown_ = int(list_->rows().size());
    }
    endResetModel();
}

const DocketHeader* DocketListModel::docket(int row) const
{
    return list_ && row >= 0 && row < shown_ ? &list_->rows()[size_t(row)] : nullptr;
}

void DocketListModel::loadTo(int row)
{
    if (!list_ || row < shown_)
        return;
    const int loaded = int(list_->rows().size());
    if (loaded <= shown_)
        return;
    beginInsertRows({}, shown_, loaded - 1);
    shown_ = loaded;
    endInsertRows();
}

int DocketListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shown_;
}

int DocketListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DocketListModel::data(const QModelIndex& index, int role) const
{
    const DocketHeader* h = docket(index.row());
    if (!h || index.column() < 0 || index.column() >= int(columns_.size()))
        return {};
    const DocketColumn& c = columns_[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return c.text(*h);
    case Qt::BackgroundRole:
        return c.colour;
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    case Qt::TextAlignmentRole:
        return int(c.alignment);
    default:
        return {};
    }
}

QVariant DocketListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < int(columns_.size()))
        return columns_[size_t(section)].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool DocketListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && list_ && (shown_ < int(list_->rows().size()) || !list_->atEnd());
}

void DocketListModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !list_)
        return;
    try {
        if (shown_ >= int(list_->rows().size()))
            list_->fetch(kPage);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    loadTo(int(list_->rows().size()) - 1);
}

QTableView* docketGrid(QWidget* parent, const char* name)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(32);
    grid->verticalHeader()->setFixedWidth(11);
    QPalette p = grid->palette();
    p.setColor(QPalette::Highlight, Qt::blue);
    p.setColor(QPalette::HighlightedText, Qt::white);
    grid->setPalette(p);
    // The selected row is drawn over the column colours.
    grid->setStyleSheet(QStringLiteral("QTableView::item:selected { background-color: blue; color: white; }"));
    return grid;
}

void shareSpareWidth(QTableView* grid, const std::vector<std::pair<int, int>>& columnsAndMinimums)
{
    if (!grid->model() || columnsAndMinimums.empty())
        return;
    int others = grid->verticalHeader()->width();
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const bool shared = std::any_of(columnsAndMinimums.begin(), columnsAndMinimums.end(),
                                        [c](const auto& p) { return p.first == c; });
        if (!shared)
            others += grid->columnWidth(c);
    }
    const int spare = grid->viewport()->width() + grid->verticalHeader()->width() - others;
    const int share = spare / int(columnsAndMinimums.size());
    for (const auto& [column, minimum] : columnsAndMinimums)
        grid->setColumnWidth(column, std::max(minimum, share));
}

void selectRow(QTableView* grid, int row)
{
    if (row < 0) {
        grid->clearSelection();
        return;
    }
    grid->selectRow(row);
    grid->scrollTo(grid->model()->index(row, 0));
}

int selectedRow(const QTableView* grid)
{
    const QModelIndexList rows = grid->selectionModel() ? grid->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QWidget* gridNavigator(QWidget* parent, QTableView* grid, bool withEnds)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(grid->objectName() + QStringLiteral("Navigator"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto button = [&](const char* name, const QString& caption, std::function<int(int, int)> target) {
        QPushButton* b = touchButton(bar, name, caption);
        b->setObjectName(grid->objectName() + QLatin1String(name));
        row->addWidget(b);
        QObject::connect(b, &QPushButton::clicked, grid, [grid, target] {
            QAbstractItemModel* m = grid->model();
            if (!m)
                return;
            const int current = selectedRow(grid);
            // Stepping past the rows read so far reads the next page.
            if (current + 1 >= m->rowCount() && m->canFetchMore({}))
                m->fetchMore({});
            int to = target(current, m->rowCount());
            if (to == std::numeric_limits<int>::max()) {
                while (m->canFetchMore({}))
                    m->fetchMore({});
                to = m->rowCount() - 1;
            }
            if (m->rowCount() > 0)
                selectRow(grid, std::clamp(to, 0, m->rowCount() - 1));
        });
    };
    if (withEnds)
        button("First", QStringLiteral("|<"), [](int, int) { return 0; });
    button("Prior", QStringLiteral("<"), [](int current, int) { return current - 1; });
    button("Next", QStringLiteral(">"), [](int current, int) { return current + 1; });
    if (withEnds)
        button("Last", QStringLiteral(">|"), [](int, int) { return std::numeric_limits<int>::max(); });
    return bar;
}

QString currencyText(double amount)
{
    return amount < 0 ? QStringLiteral("-$") + Money::text(-amount) : QStringLiteral("$") + Money::text(amount);
}

} // namespace brindle::pos::forms
