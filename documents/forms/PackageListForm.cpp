/*
 * Loads one package's components into a read-only grid and takes a yes or no from the user. The
 * caller fills the public fields before showing the form, since showEvent() starts the loading and
 * the print button builds its request from the same fields. The answer travels back in bConfirmed,
 * which each loading resets and only the confirm button sets.
 */
#include "documents/forms/PackageListForm.h"

#include "documents/PackageSlip.h"
#include "documents/ReceiptRules.h"
#include "documents/forms/FormParts.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brindle::documents {

namespace {

const QSize kButton(120, 51);

}  // namespace

TPackageListForm::TPackageListForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("PackageListForm"));
    setWindowTitle(QStringLiteral("Package list confirmation"));
    resize(800, 250);
    QFont font(QStringLiteral("Microsoft Sans Serif"));
    font.setPixelSize(16);
    setFont(font);

    // Starts without rows; FormActivate() sizes it. The three columns match the three cell texts
    // built there, so a new column has to be added in both places.
    Grid = new QTableWidget(0, 3, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Description"), QStringLiteral("Price"),
                                     QStringLiteral("No. of items")});
    Grid->setColumnWidth(0, 428);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setStyleSheet(QStringLiteral("QTableWidget { background-color: #C0DCC0; }"));
    CancelBtn = touchButton(this, QStringLiteral("Cancel"), QStringLiteral("CancelBtn"), kButton, "#FF8080");
    ConfirmBtn = touchButton(this, QStringLiteral("Confirm"), QStringLiteral("ConfirmBtn"), kButton, "#80FF80");
    PrintBtn = touchButton(this, QStringLiteral("Print"), QStringLiteral("PrintBtn"), kButton, "#C0DCC0");

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {CancelBtn, ConfirmBtn, PrintBtn})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);

    connect(CancelBtn, &QPushButton::clicked, this, &TPackageListForm::CancelBtnClick);
    connect(ConfirmBtn, &QPushButton::clicked, this, &TPackageListForm::ConfirmBtnClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TPackageListForm::PrintBtnClick);
}

void TPackageListForm::showEvent(QShowEvent* event)
{
    // Loads at every showing, unlike a form that loads once, so a reused form follows the fields
    // the caller has set for the next package.
    QDialog::showEvent(event);
    FormActivate();
}

void TPackageListForm::FormActivate()
{
    // Reset before anything can fail, so an earlier confirmation cannot carry over to this
    // showing.
    bConfirmed = false;
    setWindowTitle(QStringLiteral("Package details for:  ") + sDesc);
    // Emptied before the read: if reading throws, the grid is blank rather than showing the
    // previous package's components.
    Grid->setRowCount(0);
    std::vector<PackageComponent> components;
    try {
        components = readPackageComponents(platform::paths().dataDir(), iCoyCode, sMatCode);
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return;
    }
    Grid->setRowCount(int(components.size()));
    for (int row = 0; row < int(components.size()); ++row) {
        const PackageComponent& c = components[size_t(row)];
        // Listed in column order, as the inner loop uses the position in this array as the grid
        // column.
        const QString cells[] = {c.itemDesc, twoDecimals(c.itemPrice), generalNumberText(c.itemStkd)};
        for (int col = 0; col < 3; ++col) {
            // The grid takes ownership in setItem() and deletes the cell when the rows are
            // cleared.
            auto* cell = new QTableWidgetItem(cells[col]);
            // Column 0 is the description and keeps the default alignment; the two number columns
            // line up on the right.
            if (col > 0)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grid->setItem(row, col, cell);
        }
    }
}

void TPackageListForm::CancelBtnClick()
{
    reject();
}

void TPackageListForm::ConfirmBtnClick()
{
    bConfirmed = true;
    accept();
}

void TPackageListForm::PrintBtnClick()
{
    // Built afresh at each press, so the slip can be printed repeatedly. Neither a printed slip
    // nor a failed one touches bConfirmed or closes the form.
    PackageSlipRequest request;
    request.coyCode = iCoyCode;
    request.matCode = sMatCode;
    request.desc = sDesc;
    request.width = packageSlipWidthFor(sPrintSize);
    request.printer = sPrinter;
    const SlipOutcome done = printPackageSlip(request);
    if (!done.ok) {
        platform::dialogs().beep();
        platform::dialogs().warning(done.error);
    }
}

}  // namespace brindle::documents
