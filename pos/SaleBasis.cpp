#include "pos/SaleBasis.h"

#include "data/DataError.h"
#include "pos/SaleCompletion.h"

namespace brindle::pos {

SaleBasis readSaleBasis(const SaleRecords& records, const SaleBasisQuery& query)
{
    const std::optional<DocketHeader> header = records.header(query.slipNo);
    const std::optional<TillFloat> till = tillFloatAt(records, query.floatRecNo);
    if (!header || !till || (query.needsLines && records.lines(query.slipNo).empty()))
        throw data::DataError("the docket cannot be stored");
    // A docket stored before keeps the payment rows it has.
    const bool storedBefore = query.storedBefore || !header->saleType.isEmpty();
    return {*header, *till, storedBefore ? paymentRowCount(records, query.slipNo) : 0};
}

TenderBasis::TenderBasis(std::function<SaleBasis()> read) : read_(std::move(read)) {}

void TenderBasis::open()
{
    try {
        atOpen_ = read_();
    } catch (const data::DataError&) {
        atOpen_.reset();
    }
}

SaleBasis TenderBasis::paid() const
{
    try {
        return read_();
    } catch (const data::DataError&) {
        // The tables out of reach once the screen opened: the money is
        // taken all the same, so the sale is worked out as they stood then.
        if (!atOpen_)
            throw;
        return *atOpen_;
    }
}

} // namespace brindle::pos
