#pragma once
// TCrDrNotesListForm: every credit and debit note of the company's
// suppliers, by supplier code, opened from the charges screen's "List
// Notes".  The rows are read by creditDebitNoteRows (no widgets), which
// joins each note to its supplier (SUPPCOY) and its invoice (INVCODECOY = the
// invoice's INVSUPCOY); a note whose supplier or invoice is gone is left
// out.  A table failure is shown as a message and leaves the list empty.
#include "stock/Navigator.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QtGlobal>

#include <vector>

class QTableWidget;

namespace brindle::payables {

struct CreditDebitNoteRow {
    QString suppCode;       // "Supplier Code"
    QString busName;        // "Company": the supplier's BUSNAME
    QString invoiceNo;      // "Invoice No."
    QString crDr;           // "Cr/Dr"
    qint64 amount = 0;      // "Amount": CRDRAMOUNT, cents
    qint64 tax = 0;         // "Tax": the note's GSTAMT, cents
    QDate date;             // "Date": CRDR_DATE
    QString desc;           // "Description": the invoice's DESC
};

std::vector<CreditDebitNoteRow> creditDebitNoteRows(const QString& dataFolder, int coyCode);

class TCrDrNotesListForm : public QDialog {
    Q_OBJECT
public:
    TCrDrNotesListForm(QString dataFolder, int iCoyCode, QWidget* parent = nullptr);

    QTableWidget* NotesGrid;
    // First, prior, next and last row.
    void moveRow(stock::NavMove step);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString dataFolder_;
    int coy_;
};

} // namespace brindle::payables
