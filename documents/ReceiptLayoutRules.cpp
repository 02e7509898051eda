/*
 * Answers what the receipt layout dialogs ask about their boxes from one constant table per paper
 * width. A caller takes its table from layoutDialogRules and calls the methods on it, so the
 * widths differ by data and not by separate code. firstDocketOf stands apart and reads the sales
 * table.
 */
#include "documents/ReceiptLayoutRules.h"

#include "data/Table.h"

namespace brindle::documents {

bool ReceiptLayoutDialogRules::barcodeTicked(const QString& on) const
{
    // An empty value leaves the box unticked at both widths; without this test the 80 mm rule
    // would tick it, as empty is not "yes".
    if (on.isEmpty())
        return false;
    // Case counts: a stored "Yes" ticks the box at 80 mm but not at 60 mm.
    return barcodeTickedByAnyOther ? on != u"yes" : on == u"no";
}

int ReceiptLayoutDialogRules::sizeFor(int listIndex) const
{
    return listIndex >= 0 && listIndex < sizes.size() ? sizes.at(listIndex).toInt() : 0;
}

bool ReceiptLayoutDialogRules::memoIsEmpty(const QString& text) const
{
    if (!trimmedMemoIsEmpty)
        return text.isEmpty();
    for (QChar c : text)
        if (c != u' ' && c != u'\n' && c != u'\r' && c != u'\t')
            return false;
    return true;
}

std::optional<QStringList> ReceiptLayoutDialogRules::memoSave(const QString& text) const
{
    // A memo of a single line break is saved at 80 mm as one empty line, while at 60 mm it gives
    // nullopt.
    if (memoIsEmpty(text))
        return std::nullopt;
    return memoLines(text);
}

const ReceiptLayoutDialogRules& layoutDialogRules(ReceiptWidth width)
{
    // The values match the struct's fields by position, so a field added or moved there must be
    // added or moved in both tables.
    static const ReceiptLayoutDialogRules mm80{ReceiptWidth::Mm80,
                                               QStringLiteral("Receipt80FormatForm"),
                                               QStringLiteral("Receipt settings for 80mm receipts."),
                                               {"6", "8", "10", "12", "14"},
                                               QStringLiteral("Turn off barcodes on receipts"),
                                               true,
                                               false,
                                               true,
                                               8,
                                               QSize(772, 515)};
    static const ReceiptLayoutDialogRules mm60{ReceiptWidth::Mm58,
                                               QStringLiteral("Receipt60FormatForm"),
                                               QStringLiteral("Receipt settings for 60mm receipts."),
                                               {"6", "8", "10", "12"},
                                               QStringLiteral("Turn off barcodes/stock codes on receipts"),
                                               false,
                                               true,
                                               false,
                                               6,
                                               QSize(722, 518)};
    return width == ReceiptWidth::Mm80 ? mm80 : mm60;
}

std::optional<double> firstDocketOf(const QString& dataDir, int coyCode)
{
    data::Table sales;
    sales.open(dataDir, QStringLiteral("CshSales"), data::OpenMode::Shared);
    sales.setOrder(QStringLiteral("COYCODE"));
    sales.setRange({coyCode}, {coyCode});
    sales.first();
    if (sales.eof())
        return std::nullopt;
    return sales.field(QStringLiteral("SLIPNO")).asFloat();
}

}  // namespace brindle::documents
