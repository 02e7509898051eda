#pragma once
// Storing a completed sale: the till float's totals, the docket's payment
// row and its finished header, written as separate posts.  Any of them can
// fail (a lock another lane holds, a full disk); the screen then says so and
// the cashier presses Accept again.  CompletionSteps remembers which writes
// of the docket already went through, so the retry carries on from the one
// that failed: the float totals are never added twice and the docket never
// gets a second payment row.
//
//   CompletionSteps& steps = progress.forDocket(slipNo);
//   steps.run(CompletionSteps::FloatTotals, [&] { editTillFloat(records, recNo, addTotals); });
//   steps.run(CompletionSteps::PaymentRow, [&] { appendPaymentOnce(records, row); });
//   steps.run(CompletionSteps::DocketHeader, [&] { editDocketHeader(records, slipNo, finish); });
//
// Every completing screen (the sale screen's single tenders and the
// payment-method screen) stores through these.
#include "pos/SaleRecords.h"

#include <array>
#include <functional>

namespace brindle::pos {

class CompletionSteps {
public:
    enum Step { FloatTotals, PaymentRow, DocketHeader };

    // The steps of the docket; a different docket starts with none done.
    CompletionSteps& forDocket(double slipNo);
    double slipNo() const { return slipNo_; }

    bool done(Step step) const { return done_[step]; }
    // How often the write was started for this docket (2 and more: a retry).
    int attempts(Step step) const { return attempts_[step]; }
    // Runs the write unless it already went through for this docket; it is
    // marked done only when it returns.  Whatever it throws is passed on.
    void run(Step step, const std::function<void()>& write);
    // All three writes went through.
    bool complete() const;

private:
    double slipNo_ = 0;
    std::array<bool, 3> done_{};
    std::array<int, 3> attempts_{};
};

// The float row at recNo, read under the row's lock, changed by change and
// posted; data::DataError when the row is gone or cannot be written (the
// edit is cancelled).
void editTillFloat(const SaleRecords& records, uint32_t recNo, const std::function<void(TillFloat&)>& change);
// The float row at recNo as it stands; nullopt when there is none.
std::optional<TillFloat> tillFloatAt(const SaleRecords& records, uint32_t recNo);
// The docket's header, read under its lock, changed and posted;
// data::DataError when the docket has no header or it cannot be written.
void editDocketHeader(const SaleRecords& records, double slipNo, const std::function<void(DocketHeader&)>& change);
// True when the docket already has its payment row (reads the whole table:
// for retries only).
bool hasPaymentRow(const SaleRecords& records, double slipNo);
// The docket's payment rows (reads the whole table).
int paymentRowCount(const SaleRecords& records, double slipNo);
// Appends the payment row unless the docket already has more than
// rowsBefore rows (the payment's own row went in before a retry); true when
// appended.  A docket paid before (a part payment completed later) keeps
// every payment: rowsBefore is the number of its rows when this payment was
// taken.  For rowsBefore 0 only the rows paid from the day before the row's
// RECDATE on are read.  A row with a tag (PaymentRow::linkCode) is taken
// as appended only when a row of the docket carries that tag: rows of other
// tags are other payments, whoever wrote them.
bool appendPaymentOnce(SaleRecords& records, const PaymentRow& row, int rowsBefore = 0);
// Whether a payment row of the docket carries the row's tag (the rows read
// as appendPaymentOnce reads them).
bool hasTaggedPaymentRow(const SaleRecords& records, const PaymentRow& row, int rowsBefore = 0);

} // namespace brindle::pos
