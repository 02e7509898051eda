/*
 * Shows the security log in a read-only grid and empties it on request. Each show of the window
 * reads the log again through loadLog, which fills rows_ and then the grid from it, so row r of
 * the grid is rows_[r]. Clearing asks first, then goes through the same loadLog, so the grid
 * follows the stored log and not an assumption about it.
 */
#include "shell/forms/SecurityLogForm.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brindle::shell {

namespace {

const QString kClearQuestion = QStringLiteral("Clear every event from the security log?");

} // namespace

TSecurityLogForm::TSecurityLogForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SecurityLogForm"));
    setWindowTitle(QStringLiteral("View and clear the security log"));
    ClearButton = new QPushButton(QStringLiteral("Clear all events"), this);
    ClearButton->setObjectName(QStringLiteral("ClearButton"));
    ExitButton = new QPushButton(QStringLiteral("E&xit"), this);
    ExitButton->setObjectName(QStringLiteral("ExitButton"));
    // The five columns here, the header captions and the cells array in loadLog must keep the same
    // number and order.
    SecurityDBGrid = new QTableWidget(0, 5, this);
    SecurityDBGrid->setObjectName(QStringLiteral("SecurityDBGrid"));
    SecurityDBGrid->setHorizontalHeaderLabels(
        {QStringLiteral("First Name"), QStringLiteral("Last Name"), QStringLiteral("Entry Date"),
         QStringLiteral("Entry Time"), QStringLiteral("Action")});
    SecurityDBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    SecurityDBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid is a view only: an edit in a cell would reach neither rows_ nor the log.
    SecurityDBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SecurityDBGrid->verticalHeader()->hide();
    SecurityDBGrid->horizontalHeader()->setStretchLastSection(true);
    // Black on money green; the selected row in the window colour on blue.
    SecurityDBGrid->setStyleSheet(QStringLiteral(
        "QTableWidget { background: rgb(192, 220, 192); color: black; }"
        "QTableWidget::item:selected { background: blue; color: palette(window); }"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ClearButton);
    buttons->addStretch();
    buttons->addWidget(ExitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(SecurityDBGrid);
    resize(760, 480);

    connect(ClearButton, &QPushButton::clicked, this, &TSecurityLogForm::ClearButtonClick);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TSecurityLogForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TSecurityLogForm::FormActivate()
{
    loadLog();
}

// Replaces rows_ and the grid together. It serves both the opening of the window and the refresh
// after clearing.
void TSecurityLogForm::loadLog()
{
    try {
        rows_ = loadSecurityLog(platform::paths().dataDir());
    } catch (const std::exception& e) {
        // After a failed read the old rows are dropped, so the grid goes empty instead of showing
        // entries that may no longer be there.
        rows_.clear();
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    // Shrinking the count deletes surplus rows from an earlier load; setItem below replaces the
    // cells that stay, and the grid owns the new items.
    SecurityDBGrid->setRowCount(int(rows_.size()));
    for (int r = 0; r < int(rows_.size()); ++r) {
        const SecLogRow& row = rows_[size_t(r)];
        // An entry without a valid date gets an empty cell, and the rest of its row still shows.
        const QString date = row.date.isValid() ? row.date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        const QString cells[] = {row.fname, row.lname, date, row.time, row.purpose};
        for (int c = 0; c < 5; ++c)
            SecurityDBGrid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // With an empty log there is no row 0 to select.
    if (!rows_.empty())
        SecurityDBGrid->selectRow(0);
}

void TSecurityLogForm::ClearButtonClick()
{
    // Asked first: one touch would otherwise empty the log for good.
    if (platform::dialogs().ask(kClearQuestion) != platform::Answer::Ok)
        return;
    try {
        clearSecurityLog(platform::paths().dataDir());
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    // Runs after a failed clearing too, so the user sees what the log still holds.
    loadLog();
}

} // namespace brindle::shell
