/*
 * Shows the hub's batches in a read-only grid, one row per batch, in the order the hub holds them.
 * The constructor does all the work: it copies the rows into table items once, so later changes in
 * the hub do not reach an open dialog.
 */
#include "stock/forms/BatchDetailsForm.h"

#include "report/DisplayFormat.h"
#include "shell/forms/FormParts.h"
#include "stock/StockHub.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brindle::stock::forms {

namespace {

QString longDate(const QDate& d)
{
    // An unset date gives an empty cell. The pattern is formatDateTime's: in Qt's own patterns
    // lower-case m means minutes, so it cannot go to QDate::toString unchanged.
    return dateSet(d) ? report::formatDateTime(QDateTime(d, QTime()), QStringLiteral("dddd d mmmm yyyy")) : QString();
}

} // namespace

TBatchDetailsForm::TBatchDetailsForm(const StockHub& hub, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BatchDetailsForm"));
    // CustomizeWindowHint drops the default title bar buttons, leaving only the title.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kWheat);
    setPalette(p);

    const std::vector<BatchRow>& rows = hub.batches();
    DBGrid1 = new QTableWidget(int(rows.size()), 4, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("Order #"), QStringLiteral("Batch id"), QStringLiteral("Manufactured"),
         QStringLiteral("Expiration")});
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DBGrid1->setColumnWidth(2, 150);
    DBGrid1->setColumnWidth(3, 150);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setShowGrid(true);
    DBGrid1->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background-color: blue; color: white; }"));
    for (int r = 0; r < int(rows.size()); ++r) {
        const BatchRow& b = rows[size_t(r)];
        // The order here must match the header labels, and the count the 4 columns.
        const QString texts[] = {b.ordNum, b.batchId, longDate(b.manDate), longDate(b.expDate)};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setBackground(kMoneyGreen);
            // The table takes ownership of the item, so nothing here deletes it.
            DBGrid1->setItem(r, c, item);
        }
    }
    CloseButton = shell::formparts::button(this, "CloseButton", QStringLiteral("Close"));
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(CloseButton, 0, Qt::AlignRight);
    resize(620, 300);
}

} // namespace brindle::stock::forms
