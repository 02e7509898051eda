// The rules of the receipt layout dialogs, apart from their widgets: the
// two widths' differences in one table, and how the dialog's boxes map onto
// the look file's keys and back.
#pragma once

#include "documents/ReceiptLook.h"
#include "documents/ReceiptVariant.h"

#include <QSize>
#include <QString>
#include <QStringList>

namespace brindle::documents {

struct ReceiptLayoutDialogRules {
    ReceiptWidth width = ReceiptWidth::Mm80;
    QString formName;        // the form's name, also its section in YWQCash.ini
    QString caption;         // set by the chooser
    QStringList sizes;       // the name size list
    QString barcodeCaption;  // the barcode box
    bool barcodeTickedByAnyOther = true;  // ticked for any On but "yes" (80 mm), else only for "no"
    bool trimmedMemoIsEmpty = false;      // a memo of blanks and line breaks counts as empty (60 mm)
    bool previewTest = true;              // the previews show the test line
    double sampleLinePt = 8;              // the sample lines, date to cashier
    QSize clientSize;

    // Whether the barcode box is ticked for a stored [BARCODES] On.
    bool barcodeTicked(const QString& on) const;
    // The size stored for the size box: the list entry chosen, 0 when none is.
    int sizeFor(int listIndex) const;
    // Whether a memo's text counts as empty (its file is deleted).
    bool memoIsEmpty(const QString& text) const;
    // What a memo saves: its lines, or nullopt to delete the file.
    std::optional<QStringList> memoSave(const QString& text) const;
};

const ReceiptLayoutDialogRules& layoutDialogRules(ReceiptWidth width);

// The first docket header of a company in the order of the CSHSALES COYCODE
// index (the docket the previews show); nullopt when it has none.
std::optional<double> firstDocketOf(const QString& dataDir, int coyCode);

}  // namespace brindle::documents
