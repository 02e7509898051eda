/*
 * Lets an operator pick one piece of a stock item and marks it sold or returned in the item row
 * table. Activation loads the item's pieces and selects the first; choosing a row or typing a
 * barcode moves the selection, and the sell button then updates the table and the list in memory
 * together. Quantity, value and description are left in public fields for the caller to read. The
 * item code, barcode and action must be set before activation, which reads but does not reset
 * them.
 */
#include "pos/DetailItems.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "pos/PriceRules.h"

namespace brindle::pos {

namespace {

const QString kDetailEdition = QStringLiteral("CLSH");

} // namespace

// A refund alone is not enough: when the posting path's steps do not take refund pieces before
// posting, the answer is still Sale.
QString actionBeforePosting(PostingPath path, bool refund)
{
    return refund && entrySteps(path).refundPiecesBeforePosting ? DetailAction::Refund : DetailAction::Sale;
}

DetailsPrompt::DetailsPrompt(const ItemLookup& lookup, QString dataFolder)
    : lookup_(lookup), dataFolder_(std::move(dataFolder))
{
}

QString DetailsPrompt::caption() const
{
    return DetailText::Caption + sMatCode + QLatin1Char(' ') + sDesc;
}

void DetailsPrompt::FormActivate()
{
    dNoSold = dSalesValue = 0;
    sItemDesc.clear();
    qtyText = QStringLiteral("1");
    closeRequested = false;
    // Loads first, because SetButtons judges the selection that the load makes.
    UpDateItemsQu();
    SetButtons();
}

void DetailsPrompt::UpDateItemsQu()
{
    try {
        rows_ = lookup_.subRowsOf(sMatCode, std::nullopt, kDetailEdition);
        // The item's barcode is tried as the code only when the item code finds no pieces.
        if (rows_.empty() && !sBarCode.isEmpty())
            rows_ = lookup_.subRowsOf(sBarCode, std::nullopt, kDetailEdition);
    } catch (const data::DataError& e) {
        // A failed read leaves an empty list, so the selection becomes -1 and BitBtn7Click
        // refuses.
        rows_.clear();
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    selected = rows_.empty() ? -1 : 0;
}

void DetailsPrompt::SetButtons()
{
    sellCaption = sAction == DetailAction::Sale ? DetailText::Sell : DetailText::ReturnItem;
    sellEnabled = selected >= 0;
    // A piece sold already is not sold again.
    if (sellEnabled && sAction == DetailAction::Sale && rows_[size_t(selected)].sold == 1)
        sellEnabled = false;
}

void DetailsPrompt::select(int row)
{
    // A row out of range keeps the earlier selection.
    if (row >= 0 && row < int(rows_.size()))
        selected = row;
    SetButtons();
}

void DetailsPrompt::edbarcodeChange(const QString& text)
{
    barcodeText = text;
    if (text.isEmpty() || rows_.empty())
        return;
    // The first exact match wins; a text that matches nothing leaves the selection alone.
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].barCode == text) {
            select(int(i));
            return;
        }
    }
}

bool DetailsPrompt::BitBtn7Click()
{
    if (selected < 0)
        return false;
    const std::optional<double> q = entryNumber(qtyText.trimmed());
    if (!q) {
        platform::dialogs().showMessage(DetailText::UpdateFailed);
        return false;
    }
    if (*q <= 0) {
        platform::dialogs().showMessage(DetailText::QuantityAboveZero);
        return false;
    }
    if (!ChangeStatus(*q))
        return false;
    const stock::SubRow& r = rows_[size_t(selected)];
    sItemDesc = r.itemDesc;
    dNoSold = *q;
    SetButtons();
    // A sale ends the dialog after one piece; a refund keeps it open.
    if (sAction == DetailAction::Sale)
        closeRequested = true;
    return true;
}

// The piece's row locked and read again: still the same piece (a packed
// table moves rows), for a sale not sold meanwhile; then its stock, sold
// mark and date.
bool DetailsPrompt::ChangeStatus(double q)
{
    stock::SubRow& r = rows_[size_t(selected)];
    const bool sale = sAction == DetailAction::Sale;
    data::Table t;
    try {
        t.open(dataFolder_, kItemRowTable);
        // Record numbers start at 1, and a packed table may now be shorter than the remembered
        // number.
        if (r.recNo == 0 || r.recNo > t.recordCount())
            throw data::DataError("The piece is no longer in the table.");
        t.goTo(r.recNo);
        t.edit();
        try {
            const bool samePiece = t.field(QStringLiteral("COYCODE")).asInteger() == r.coyCode
                                && t.field(QStringLiteral("STKCODE")).asString() == r.stkCode
                                && t.field(QStringLiteral("EDITION")).asString() == kDetailEdition
                                && t.field(QStringLiteral("BARCODE")).asString() == r.barCode;
            if (!samePiece)
                throw data::DataError("The piece is no longer in the table.");
            if (sale && t.field(QStringLiteral("SOLD")).asInteger() == 1) {
                // The row is released before the message, so it is not held while the operator
                // reads.
                t.cancel();
                r.sold = 1;
                SetButtons();
                platform::dialogs().showMessage(DetailText::AlreadySold);
                return false;
            }
            const double stock = t.field(QStringLiteral("ITEMSTKD")).asFloat();
            // With 5 in stock and a quantity of 2, a sale leaves 3 and a return leaves 7.
            t.field(QStringLiteral("ITEMSTKD")).setFloat(sale ? stock - q : stock + q);
            t.field(QStringLiteral("SOLD")).setInteger(sale ? 1 : 0);
            if (sale)
                t.field(QStringLiteral("ITEMOUT")).setDate(platform::appClock().today());
            t.post();
            // The list changes only after the post succeeds, so a failed write leaves it as it
            // was.
            r.itemStkd = sale ? stock - q : stock + q;
            r.sold = sale ? 1 : 0;
        } catch (...) {
            // Cancels only an edit still pending, then passes the error on to the outer handler.
            if (t.state() != data::TableState::Browse)
                t.cancel();
            throw;
        }
    } catch (const data::DataError&) {
        platform::dialogs().showMessage(DetailText::UpdateFailed);
        return false;
    }
    dSalesValue += q * r.itemPrice;
    return true;
}

} // namespace brindle::pos
