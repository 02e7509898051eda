#pragma once
// The sale's basis: what a tender's sale is worked out from besides what the
// tender screen took -- the docket's header as stored, the float row the
// money goes into and the docket's payment rows before this payment.
//
//   TenderBasis basis([&] { return readSaleBasis(records, {slipNo, floatRecNo, storedBefore, true}); });
//   basis.open();                          // as the tender screen opens
//   ...                                    // the card approved, the cash taken
//   const SaleBasis b = basis.paid();      // read again; the opening's when the tables are out of reach
//
// Every road that opens a tender on the counter's docket (the tender keys,
// "Other tenders", the review's tender of what a part-paid docket still
// owes) reads it so.  Read once more when the money is taken, it is the
// docket as it stands; but once the money is taken the sale must be worked
// out even when the data folder went away meanwhile (a share that dropped,
// a folder closed to writes), so that the lane's own journal keeps it and
// its next start stores it (pos/SaleJournal.h): then the basis read as the
// tender opened stands in.  Nothing else of a lane changes the docket or
// its float row while its tender screen is open.
#include "pos/SaleRecords.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace brindle::pos {

struct SaleBasis {
    DocketHeader header;        // the docket's header as stored
    TillFloat till;             // the float row the money goes into
    int paymentsBefore = 0;     // the docket's payment rows, when it was stored before; else 0
};

// Which docket and float row a basis is read for.
struct SaleBasisQuery {
    double slipNo = 0;
    uint32_t floatRecNo = 0;
    // Stored before (completed after a part payment, tendered again under
    // review): its payment rows are kept and counted.  A header that
    // already carries a sale type counts them too.
    bool storedBefore = false;
    // A docket with no lines is no sale (refused unless it is a refund
    // loaded with a negative total, which the caller says by false).
    bool needsLines = false;
};

// Read from the tables; data::DataError ("the docket cannot be stored")
// when the header or the float row is not there, or the docket has no
// lines and needs them; a read that fails passes its own DataError on.
SaleBasis readSaleBasis(const SaleRecords& records, const SaleBasisQuery& query);

// The basis of one tender: read as its screen opens and again once paid.
class TenderBasis {
public:
    explicit TenderBasis(std::function<SaleBasis()> read);
    // As the tender screen opens.  A read that fails keeps none: the sale
    // is read again once paid, and said to fail then.
    void open();
    // Once paid: read again; when that fails, the basis read at open.
    // data::DataError when neither could be read.
    SaleBasis paid() const;

private:
    std::function<SaleBasis()> read_;
    std::optional<SaleBasis> atOpen_;
};

} // namespace brindle::pos
