/*
 * Books a typed quantity to one stock item: codeChanged looks the item up through the hub and
 * remembers its key and code, and accept changes the level of the row under that key. accept does
 * nothing until codeChanged has found an item. Clear forgets the item after a successful booking,
 * while a failure keeps it selected for another try.
 */
#include "stock/StockLevels.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "platform/Dialogs.h"
#include "platform/TypedNumber.h"
#include "stock/StockContext.h"
#include "stock/StockHub.h"
#include "stock/StockRecords.h"

#include <optional>

namespace brindle::stock {

QString StockLevelText::notANumber(const QString& typed)
{
    return QStringLiteral("'%1' is not a valid number.").arg(typed.trimmed());
}

QString StockLevelText::notBooked(const QString& matCode, const QString& why)
{
    return QStringLiteral("The stock level of %1 was not changed.  %2").arg(matCode, why);
}

double bookedLevel(double onHand, double quantity)
{
    // 10 on hand and 5 booked gives 15, but -3 on hand and 5 booked gives 5, not 2: a negative
    // level is dropped rather than set off against the quantity.
    return onHand > 0 ? onHand + quantity : quantity;
}

namespace {

// The quantity as typed, by the one reader of typed numbers.
std::optional<double> quantityOf(const QString& text)
{
    return platform::readTypedNumber(text).value;
}

} // namespace

StockLevels::StockLevels(StockHub& hub) : hub_(hub) {}

void StockLevels::FormActivate()
{
    itemDesc.clear();
}

void StockLevels::codeChanged(const QString& text)
{
    if (text.isEmpty())
        return;
    std::optional<StockItem> item;
    if (hub_.GotoStockCode(text)) {
        try {
            item = hub_.currentItem();
        } catch (const data::DataError&) {
            // A row that cannot be read counts as not found, so nothing stays selected that accept
            // could write to.
            item.reset();
        }
    }
    bFound = item.has_value();
    if (item) {
        itemDesc = item->matDesc;
        // A row without a stored key gets one built from its code and company, since accept finds
        // the row by this key alone.
        foundKey_ = item->matCodeCoy.isEmpty() ? matCodeCoy(item->matCode, item->coyCode) : item->matCodeCoy;
        foundCode_ = item->matCode;
    } else {
        itemDesc = StockLevelText::NotFound;
        foundKey_.clear();
        foundCode_.clear();
    }
}

StockLevels::Booking StockLevels::accept(const QString& quantityText)
{
    if (!bFound || quantityText.trimmed().isEmpty())
        return Booking::Ignored;
    const std::optional<double> quantity = quantityOf(quantityText);
    if (!quantity) {
        platform::dialogs().beep();
        platform::dialogs().warning(StockLevelText::notANumber(quantityText));
        return Booking::NotANumber;
    }
    if (*quantity == 0)
        return Booking::Ignored;
    StockRecords& records = hub_.context().records();
    try {
        double before = 0;
        const StockItem written = records.updateItem(foundKey_, [&](data::Table& t) {
            data::Field onHand = t.field(QStringLiteral("NOITEMS"));
            before = onHand.asFloat();
            onHand.setFloat(bookedLevel(before, *quantity));
        });
        // Booked once it is on the disk; a disk that refuses the sync gets
        // the level put back (unless a sale moved it since), as reported.
        try {
            records.flushItems();
        } catch (const data::DataError&) {
            try {
                records.updateItem(foundKey_, [&](data::Table& t) {
                    data::Field onHand = t.field(QStringLiteral("NOITEMS"));
                    // A level equal to what this booking wrote is taken as unchanged since: 10
                    // became 15, and 15 goes back to 10, but 14 is left alone.
                    if (onHand.asFloat() == written.noItems)
                        onHand.setFloat(before);
                });
            } catch (const data::DataError&) {
                // the booking stands; the failure is still reported
            }
            // Passes the flush error to the outer handler, which reports it; lastLevel_ and the
            // selection stay as they were.
            throw;
        }
        lastLevel_ = written.noItems;
    } catch (const data::DataError& e) {
        platform::dialogs().beep();
        platform::dialogs().warning(StockLevelText::notBooked(foundCode_, QString::fromStdString(e.what())));
        return Booking::Failed;
    }
    Clear();
    return Booking::Booked;
}

void StockLevels::Clear()
{
    bFound = false;
    itemDesc.clear();
    foundKey_.clear();
    foundCode_.clear();
}

} // namespace brindle::stock
