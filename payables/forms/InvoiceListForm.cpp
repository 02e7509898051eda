/*
 * Fills a dialog with one supplier's invoices and hands the picked one back through public fields.
 * The caller sets iCoyCode and sSuppCoy before showing it, because showEvent loads the suppliers,
 * settles which one is current and reads its invoices. From then on supplier_ indexes suppliers_,
 * and rows_ matches the grid row for row. Navigation and the supplier lookup first change
 * supplier_ through showSupplier and then call readList, which refills rows_ and the grid for
 * whichever supplier is current.
 */
#include "payables/forms/InvoiceListForm.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "payables/InvoiceLedger.h"
#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"
#include "pos/Money.h"
#include "shell/CompanyControl.h"
#include "stock/StockHub.h"
#include "stock/forms/SupplierForms.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace brindle::payables {

namespace {

// The header labels and the cells built in readList follow this order, so a new column has to go
// into all three at the same place, and into the number list in fitColumns. kInvListColumns stays
// last because it is the column count, and the columns from kInvListPaid on are right-aligned as
// amounts.
enum InvoiceListColumn { kInvListNumber, kInvListDesc, kInvListDue, kInvListPaid, kInvListCharged, kInvListColumns };

QPushButton* invoiceListButton(QWidget* owner, const QString& caption, QBoxLayout* row)
{
    auto* b = new QPushButton(caption, owner);
    // A push button in a QDialog is auto-default, so without this Enter could press one of these
    // buttons unasked.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

} // namespace

std::vector<stock::Supplier> companySuppliers(const QString& dataFolder, int coyCode)
{
    std::vector<stock::Supplier> out;
    data::Table t;
    t.open(dataFolder, stock::kSupplierTable);
    for (t.first(); !t.eof(); t.next())
        if (t.field(QStringLiteral("COYNO")).asInteger() == coyCode)
            out.push_back(stock::readSupplier(t));
    // Stable, so suppliers that share a code keep their table order, and the code search in
    // ViewSelectBtnClick lands on the first of them.
    std::stable_sort(out.begin(), out.end(),
                     [](const stock::Supplier& a, const stock::Supplier& b) { return a.suppCode < b.suppCode; });
    return out;
}

TSupplierChargesForm::TSupplierChargesForm(QString dataFolder, QWidget* parent)
    : QDialog(parent), dataFolder_(std::move(dataFolder))
{
    setObjectName(QStringLiteral("SupplierChargesForm"));
    platform::WindowPlacement::keep(*this, QStringLiteral("SupplierChargesForm"));
    resize(760, 460);
    auto* outer = new QVBoxLayout(this);
    auto* supplierRow = new QHBoxLayout;
    supplierRow->addWidget(new QLabel(QStringLiteral("Supplier Code :"), this));
    SuppCodeLabel = new QLabel(this);
    supplierRow->addWidget(SuppCodeLabel);
    supplierRow->addWidget(new QLabel(QStringLiteral("Name : "), this));
    NameLabel = new QLabel(this);
    supplierRow->addWidget(NameLabel, 1);
    FirstBtn = invoiceListButton(this, QStringLiteral("|<"), supplierRow);
    PriorBtn = invoiceListButton(this, QStringLiteral("<"), supplierRow);
    NextBtn = invoiceListButton(this, QStringLiteral(">"), supplierRow);
    LastBtn = invoiceListButton(this, QStringLiteral(">|"), supplierRow);
    outer->addLayout(supplierRow);

    InvGrid = new QTableWidget(0, kInvListColumns, this);
    InvGrid->setObjectName(QStringLiteral("InvGrid"));
    InvGrid->setHorizontalHeaderLabels({QStringLiteral("Invoice No."), QStringLiteral("Description"),
                                        QStringLiteral("Due Date"), QStringLiteral("Amount Paid"),
                                        QStringLiteral("Total Charged")});
    InvGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    InvGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    InvGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    InvGrid->setStyleSheet(QStringLiteral("QTableWidget { selection-background-color: blue; "
                                          "selection-color: palette(window); }"));
    InvGrid->horizontalHeader()->setCursor(Qt::PointingHandCursor);
    outer->addWidget(InvGrid, 1);

    auto* buttons = new QHBoxLayout;
    ViewSelectBtn = invoiceListButton(this, QStringLiteral("View/Select"), buttons);
    buttons->addStretch(1);
    SelectBtn = invoiceListButton(this, QStringLiteral("Select"), buttons);
    ExitBtn = invoiceListButton(this, QStringLiteral("Exit"), buttons);
    outer->addLayout(buttons);

    connect(InvGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TSupplierChargesForm::TitleClick);
    // A double click picks like Select but is ignored while that button is hidden or disabled, so
    // hiding SelectBtn makes the list view-only.
    connect(InvGrid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (SelectBtn->isVisible() && SelectBtn->isEnabled())
            SelectBtnClick();
    });
    connect(SelectBtn, &QPushButton::clicked, this, &TSupplierChargesForm::SelectBtnClick);
    connect(ExitBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ViewSelectBtn, &QPushButton::clicked, this, &TSupplierChargesForm::ViewSelectBtnClick);
    connect(FirstBtn, &QPushButton::clicked, this, [this] { moveSupplier(stock::NavMove::First); });
    connect(PriorBtn, &QPushButton::clicked, this, [this] { moveSupplier(stock::NavMove::Prior); });
    connect(NextBtn, &QPushButton::clicked, this, [this] { moveSupplier(stock::NavMove::Next); });
    connect(LastBtn, &QPushButton::clicked, this, [this] { moveSupplier(stock::NavMove::Last); });
}

void TSupplierChargesForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const bool given = !sSuppCoy.isEmpty();
    for (QPushButton* b : {FirstBtn, PriorBtn, NextBtn, LastBtn, ViewSelectBtn})
        b->setVisible(!given);
    setWindowTitle(QStringLiteral("Viewing unpaid invoices by supplier."));
    // Both reads share one try: if either fails, suppliers_ is emptied, so entries from an earlier
    // show are not reused and the index below becomes -1.
    try {
        companyName_ = shell::CompanyControl(dataFolder_).businessName(iCoyCode);
        suppliers_ = companySuppliers(dataFolder_, iCoyCode);
    } catch (const data::DataError& e) {
        platform::dialogs().showMessage(QString::fromLocal8Bit(e.what()));
        suppliers_.clear();
    }
    // -1 stands for no supplier. A given sSuppCoy that is not in the list also ends at -1, which
    // gives blank labels and an empty grid instead of the first supplier's invoices.
    int index = suppliers_.empty() ? -1 : 0;
    if (given) {
        const auto it = std::find_if(suppliers_.begin(), suppliers_.end(),
                                     [&](const stock::Supplier& s) { return s.suppCoy == sSuppCoy; });
        index = it == suppliers_.end() ? -1 : int(it - suppliers_.begin());
    }
    // Showing the dialog starts it in descending order, whatever sSortOrder held before. This has
    // to come ahead of readList, which takes the direction from it.
    sSortOrder = QStringLiteral("DESC");
    bold_ = -1;
    showSupplier(index);
    readList(false);
    fitColumns();
}

// index is -1 or a valid position in suppliers_. Of what is on screen this updates just the
// labels; the grid keeps the former supplier's rows until readList runs.
void TSupplierChargesForm::showSupplier(int index)
{
    supplier_ = index;
    const stock::Supplier s = index >= 0 ? suppliers_[size_t(index)] : stock::Supplier{};
    SuppCodeLabel->setText(s.suppCode);
    NameLabel->setText(s.busName);
}

void TSupplierChargesForm::readList(bool byDueDate)
{
    // Cleared first, so a failed read or a missing supplier gives an empty grid rather than the
    // previous invoices, which SelectBtnClick could otherwise return.
    rows_.clear();
    if (supplier_ >= 0) {
        try {
            rows_ = InvoiceLedger(dataFolder_, iCoyCode)
                        .supplierInvoices(suppliers_[size_t(supplier_)].suppCode, byDueDate,
                                          sSortOrder == QStringLiteral("DESC"));
        } catch (const data::DataError& e) {
            platform::dialogs().showMessage(QString::fromLocal8Bit(e.what()));
        }
    }
    InvGrid->setRowCount(int(rows_.size()));
    for (int r = 0; r < int(rows_.size()); ++r) {
        const purchasing::SupplierInvoice& inv = rows_[size_t(r)];
        const QStringList cells = {inv.invoiceNo, inv.desc, QLocale().toString(inv.dueDate, QStringLiteral("dd MMMM yyyy")),
                                   pos::Money::textOfCents(inv.amtPaid), pos::Money::textOfCents(inv.amount)};
        for (int c = 0; c < kInvListColumns; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c >= kInvListPaid)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            InvGrid->setItem(r, c, item);
        }
    }
    // Makes the first invoice current, so Select works without a click on the grid first.
    if (!rows_.empty())
        InvGrid->selectRow(0);
}

// The direction flips even on titles that do not sort. After opening in DESC, a click on
// Description sets ASC and leaves the rows as they are; a click on Due Date then flips back to
// DESC and reads by due date in that direction.
void TSupplierChargesForm::TitleClick(int column)
{
    sSortOrder = sSortOrder == QStringLiteral("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
    bold_ = -1;
    if (column == kInvListNumber || column == kInvListDue) {
        bold_ = column;
        readList(column == kInvListDue);
    }
    for (int c = 0; c < kInvListColumns; ++c) {
        QFont f = InvGrid->horizontalHeaderItem(c)->font();
        f.setBold(c == bold_);
        InvGrid->horizontalHeaderItem(c)->setFont(f);
    }
}

void TSupplierChargesForm::moveSupplier(stock::NavMove step)
{
    if (suppliers_.empty())
        return;
    showSupplier(stock::movedRow(supplier_, int(suppliers_.size()), step));
    readList(true);
}

void TSupplierChargesForm::ViewSelectBtnClick()
{
    stock::forms::TSupplierViewForm lookup(dataFolder_, this);
    lookup.model().iCoyNo = iCoyCode;
    lookup.setWindowTitle(QStringLiteral("View/select Supplier for : ") + companyName_);
    if (platform::dialogs().runModal(lookup) != QDialog::Accepted)
        return;
    const QString code = lookup.model().sSelCode;
    // The lookup gives back a supplier code, which is turned into a position in suppliers_ here. A
    // code that is not there leaves the supplier and the rows unchanged.
    const auto it = std::find_if(suppliers_.begin(), suppliers_.end(),
                                 [&](const stock::Supplier& s) { return s.suppCode == code; });
    if (it == suppliers_.end())
        return;
    showSupplier(int(it - suppliers_.begin()));
    readList(true);
}

void TSupplierChargesForm::SelectBtnClick()
{
    const int row = InvGrid->currentRow();
    // currentRow is -1 when nothing is current, as with an empty grid; the dialog then stays open.
    if (row < 0 || row >= int(rows_.size()))
        return;
    const purchasing::SupplierInvoice& inv = rows_[size_t(row)];
    // The results are filled before accept, so they are ready when the modal run returns. After
    // Exit they still hold what they held before.
    sInvSupCoy = inv.invSupCoy;
    sSuppCode = inv.suppCode;
    sSuppInv = inv.invoiceNo;
    accept();
}

void TSupplierChargesForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitColumns();
}

void TSupplierChargesForm::fitColumns()
{
    std::vector<int> widths;
    for (int c = 0; c < kInvListColumns; ++c)
        widths.push_back(InvGrid->columnWidth(c));
    // The spare width goes to the number and the description only.
    widths = stock::fittedColumnWidths(widths, {65, 250, 0, 0, 0}, InvGrid->viewport()->width());
    for (int c = 0; c < kInvListColumns; ++c)
        InvGrid->setColumnWidth(c, widths[size_t(c)]);
}

} // namespace brindle::payables
