/*
 * Joins the company's credit and debit notes to their suppliers and invoices and shows them in a
 * read-only grid. creditDebitNoteRows does the join without widgets: one pass over the note table,
 * with a supplier map read up front and an invoice map filled as notes need it, then a sort by
 * supplier code. The dialog builds an empty grid in its constructor and fills it in showEvent, so
 * the rows are read when the dialog is shown.
 */
#include "payables/forms/NotesListForm.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "payables/forms/InvoiceListForm.h"
#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"
#include "pos/Money.h"
#include "purchasing/SupplierInvoices.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace brindle::payables {

// Notes of other companies drop out because their supplier is not in the map; with no suppliers
// the note table is not opened at all. Amounts stay in cents as read. Data errors pass to the
// caller, and showEvent catches them.
std::vector<CreditDebitNoteRow> creditDebitNoteRows(const QString& dataFolder, int coyCode)
{
    std::map<QString, stock::Supplier> suppliers;
    // The key is copied before the supplier is moved: std::move is just a cast, and the map's pair
    // builds its key first.
    for (stock::Supplier& s : companySuppliers(dataFolder, coyCode))
        suppliers.emplace(s.suppCoy, std::move(s));
    std::vector<CreditDebitNoteRow> out;
    if (suppliers.empty())
        return out;
    const purchasing::SupplierInvoices invoices(dataFolder);
    std::map<QString, std::optional<purchasing::SupplierInvoice>> invoiceOf;
    data::Table t;
    t.open(dataFolder, purchasing::kNoteTable);
    for (t.first(); !t.eof(); t.next()) {
        const purchasing::InvoiceNote n = purchasing::readInvoiceNote(t);
        const auto supplier = suppliers.find(n.suppCoy);
        if (supplier == suppliers.end())
            continue;
        // Several notes may belong to one invoice, so each invoice is looked up once and kept. A
        // lookup that finds nothing is kept too, as an empty optional, and is not repeated.
        auto inv = invoiceOf.find(n.invCodeCoy);
        if (inv == invoiceOf.end())
            inv = invoiceOf.emplace(n.invCodeCoy, invoices.invoice(n.invCodeCoy)).first;
        if (!inv->second)
            continue;
        out.push_back({supplier->second.suppCode, supplier->second.busName, inv->second->invoiceNo, n.crDr,
                       n.crDrAmount, n.gstAmt, n.crDrDate, inv->second->desc});
    }
    // Stable, so the notes of one supplier stay in table order: codes B, A, B come out as A, first
    // B, second B.
    std::stable_sort(out.begin(), out.end(),
                     [](const CreditDebitNoteRow& a, const CreditDebitNoteRow& b) { return a.suppCode < b.suppCode; });
    return out;
}

TCrDrNotesListForm::TCrDrNotesListForm(QString dataFolder, int iCoyCode, QWidget* parent)
    : QDialog(parent), dataFolder_(std::move(dataFolder)), coy_(iCoyCode)
{
    setObjectName(QStringLiteral("CrDrNotesListForm"));
    platform::WindowPlacement::keep(*this, QStringLiteral("CrDrNotesListForm"));
    setWindowTitle(QStringLiteral("List of credit and debit notes."));
    resize(820, 440);
    auto* outer = new QVBoxLayout(this);
    NotesGrid = new QTableWidget(0, 8, this);
    NotesGrid->setObjectName(QStringLiteral("NotesGrid"));
    NotesGrid->setHorizontalHeaderLabels({QStringLiteral("Supplier Code"), QStringLiteral("Company"),
                                          QStringLiteral("Invoice No."), QStringLiteral("Cr/Dr"),
                                          QStringLiteral("Amount"), QStringLiteral("Tax"), QStringLiteral("Date"),
                                          QStringLiteral("Description")});
    NotesGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    NotesGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    NotesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    NotesGrid->horizontalHeader()->setStretchLastSection(true);
    outer->addWidget(NotesGrid, 1);
    auto* buttons = new QHBoxLayout;
    const std::pair<const char*, stock::NavMove> moves[] = {{"|<", stock::NavMove::First},
                                                            {"<", stock::NavMove::Prior},
                                                            {">", stock::NavMove::Next},
                                                            {">|", stock::NavMove::Last}};
    for (const auto& [caption, step] : moves) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        // The init-capture copies step because C++17 does not let a lambda capture a structured
        // binding by name.
        connect(b, &QPushButton::clicked, this, [this, step = step] { moveRow(step); });
    }
    buttons->addStretch(1);
    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setAutoDefault(false);
    buttons->addWidget(exit);
    outer->addLayout(buttons);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TCrDrNotesListForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    std::vector<CreditDebitNoteRow> rows;
    try {
        rows = creditDebitNoteRows(dataFolder_, coy_);
    } catch (const data::DataError& e) {
        platform::dialogs().showMessage(QString::fromLocal8Bit(e.what()));
    }
    // Set before the cells, since setItem ignores a row the grid does not have. After a failed
    // read rows is empty, and this clears the grid.
    NotesGrid->setRowCount(int(rows.size()));
    const QColor odd(135, 206, 235);
    const QColor even = palette().color(QPalette::Base);
    for (int r = 0; r < int(rows.size()); ++r) {
        const CreditDebitNoteRow& n = rows[size_t(r)];
        const QStringList cells = {n.suppCode, n.busName, n.invoiceNo, n.crDr,
                                   pos::Money::textOfCents(n.amount), pos::Money::textOfCents(n.tax),
                                   QLocale().toString(n.date, QLocale::ShortFormat), n.desc};
        for (int c = 0; c < int(cells.size()); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setBackground(r % 2 == 0 ? odd : even);   // rows count from 1: the first is odd
            if (c == 4 || c == 5)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            NotesGrid->setItem(r, c, item);
        }
    }
    if (!rows.empty())
        NotesGrid->selectRow(0);
}

void TCrDrNotesListForm::moveRow(stock::NavMove step)
{
    // With no current row currentRow is -1, which counts as the first row here. A negative result
    // from movedRow leaves the selection as it is.
    const int row = stock::movedRow(std::max(0, NotesGrid->currentRow()), NotesGrid->rowCount(), step);
    if (row >= 0)
        NotesGrid->selectRow(row);
}

} // namespace brindle::payables
