/*
 * Gives out the next number of a company's stock counters from the shared stock-control table. A
 * raise first settles which row counts, adding one if there is none, and then passes that record
 * number to the table's own counter step. The folder overload opens a table for one call and takes
 * the same path.
 */
#include "stock/StockControlCounter.h"

#include "data/DataError.h"
#include "data/Table.h"

#include <cmath>

namespace brindle::stock {

namespace {

const QString kCoyCodeColumn = QStringLiteral("COYCODE");

} // namespace

uint32_t stockControlRow(data::Table& control, int coyCode)
{
    // The order is cleared and the table refreshed before the search, because the lowest matching
    // row in file order must win, rows just added by other lanes included.
    control.setOrder(QString());
    control.refresh();
    control.first();
    return control.locate({kCoyCodeColumn}, {coyCode}) ? control.recNo() : 0;
}

uint32_t stockControlRowMade(data::Table& control, int coyCode)
{
    if (const uint32_t row = stockControlRow(control, coyCode))
        return row;
    control.append();
    try {
        control.field(kCoyCodeColumn).setInteger(coyCode);
        // A counter column the table lacks is skipped.
        for (const QString& counter : {StockCounter::LastSlipNo, StockCounter::LastStockOrder})
            if (control.hasField(counter))
                control.field(counter).setFloat(0);
        control.post();
    } catch (...) {
        // Drops the half-filled row before the error goes on to the caller.
        control.cancel();
        throw;
    }
    // Another lane may have added one at the same moment: the first row wins.
    const uint32_t row = stockControlRow(control, coyCode);
    if (!row)
        throw data::DataError("The stock-control record of company " + std::to_string(coyCode)
                              + " could not be made.");
    return row;
}

double raiseStockControlCounter(data::Table& control, int coyCode, const QString& counter)
{
    const uint32_t row = stockControlRowMade(control, coyCode);
    const double value = control.incrementCounter(counter, row);
    if (!std::isfinite(value))
        throw data::DataError("The counter " + counter.toStdString() + " of company " + std::to_string(coyCode)
                              + " in " + kStockControlTable.toStdString()
                              + " holds no number; set it on the stock configuration screen.");
    return value;
}

double raiseStockControlCounter(const QString& dataFolder, int coyCode, const QString& counter)
{
    data::Table control;
    control.open(dataFolder, kStockControlTable);
    return raiseStockControlCounter(control, coyCode, counter);
}

} // namespace brindle::stock
