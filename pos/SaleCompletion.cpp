#include "pos/SaleCompletion.h"

#include "data/DataError.h"
#include "data/Table.h"

#include <functional>

namespace brindle::pos {

using data::Table;

CompletionSteps& CompletionSteps::forDocket(double slipNo)
{
    if (slipNo != slipNo_) {
        slipNo_ = slipNo;
        done_ = {};
        attempts_ = {};
    }
    return *this;
}

void CompletionSteps::run(Step step, const std::function<void()>& write)
{
    if (done_[step])
        return;
    ++attempts_[step];
    write();
    done_[step] = true;
}

bool CompletionSteps::complete() const
{
    return done_[FloatTotals] && done_[PaymentRow] && done_[DocketHeader];
}

namespace {

// Edits the current row: locked and re-read by edit(), cancelled on failure.
template <typename Read, typename Write, typename Change>
void editCurrent(Table& t, Read read, Write write, const Change& change)
{
    t.editRow([&](data::Table&) {
        auto row = read(t);
        change(row);
        write(t, row);
    });
}

} // namespace

void editTillFloat(const SaleRecords& records, uint32_t recNo, const std::function<void(TillFloat&)>& change)
{
    Table t;
    t.open(records.dataFolder(), kFloatTable);
    if (recNo == 0 || recNo > t.recordCount())
        throw data::DataError("JXFloat: the till float row of this logon is missing");
    t.goTo(recNo);
    if (t.isDeleted())
        throw data::DataError("JXFloat: the till float row of this logon was deleted");
    editCurrent(t, readTillFloat, writeTillFloat, [&](TillFloat& f) {
        f.recNo = recNo;
        change(f);
    });
}

std::optional<TillFloat> tillFloatAt(const SaleRecords& records, uint32_t recNo)
{
    Table t;
    t.open(records.dataFolder(), kFloatTable);
    if (recNo == 0 || recNo > t.recordCount())
        return std::nullopt;
    t.goTo(recNo);
    if (t.isDeleted())
        return std::nullopt;
    TillFloat f = readTillFloat(t);
    f.recNo = recNo;
    return f;
}

void editDocketHeader(const SaleRecords& records, double slipNo, const std::function<void(DocketHeader&)>& change)
{
    Table t;
    t.open(records.dataFolder(), kDocketHeaderTable);
    t.setOrder(QStringLiteral("SLIPCOY"));
    if (!t.seek({docketKey(slipNo, records.coyCode())}))
        throw data::DataError("CshSales: docket " + docketNumberText(slipNo).toStdString() + " has no header");
    editCurrent(t, readDocketHeader, writeDocketHeader, change);
}

namespace {

// The docket's payment rows, newest first, each one's LINKCODE handed to
// visit until it answers true (then true).  paidSince, when valid, ends the
// search at the first row paid before it: rows are appended in the order
// they are paid, so a docket paid on a day has its row among the rows of
// that day and later.
bool walkPaymentRows(const SaleRecords& records, const QString& number, const QString& coy, const QDate& paidSince,
                     const std::function<bool(const QString& tag)>& visit)
{
    Table t;
    t.open(records.dataFolder(), kPaymentTable);
    // Newest rows last: a docket being stored is near the end.
    for (t.last(); !t.bof() && t.recNo() != 0; t.prior()) {
        if (paidSince.isValid()) {
            const QDate paid = t.field("RECDATE").asDate();
            if (paid.isValid() && paid < paidSince)
                break;
        }
        if (t.field("RECEIPTNO").asString().trimmed() == number && t.field("COYCODE").asString().trimmed() == coy
            && visit(t.field("LINKCODE").asString().trimmed()))
            return true;
    }
    return false;
}

bool hasPaymentRowNumbered(const SaleRecords& records, const QString& number, const QString& coy,
                           const QDate& paidSince = {})
{
    return walkPaymentRows(records, number, coy, paidSince, [](const QString&) { return true; });
}

} // namespace

bool hasPaymentRow(const SaleRecords& records, double slipNo)
{
    return hasPaymentRowNumbered(records, docketNumberText(slipNo), QString::number(records.coyCode()));
}

namespace {

int paymentRowsNumbered(const SaleRecords& records, const QString& number, const QString& coy)
{
    Table t;
    t.open(records.dataFolder(), kPaymentTable);
    int count = 0;
    for (t.first(); !t.eof(); t.next()) {
        if (t.field("RECEIPTNO").asString().trimmed() == number && t.field("COYCODE").asString().trimmed() == coy)
            ++count;
    }
    return count;
}

} // namespace

int paymentRowCount(const SaleRecords& records, double slipNo)
{
    return paymentRowsNumbered(records, docketNumberText(slipNo), QString::number(records.coyCode()));
}

namespace {

// The docket's rows as appendPaymentOnce weighs them: whether one carries
// the tag, and how many carry none.  paidSince as hasPaymentRowNumbered.
struct DocketPayments {
    bool tagged = false;
    int untagged = 0;
};

DocketPayments docketPayments(const SaleRecords& records, const PaymentRow& row, const QDate& paidSince)
{
    const QString tag = row.linkCode.trimmed();
    DocketPayments found;
    found.tagged = walkPaymentRows(records, row.receiptNo.trimmed(), row.coyCode.trimmed(), paidSince,
                                   [&](const QString& rowTag) {
                                       if (rowTag.isEmpty())
                                           ++found.untagged;
                                       return !rowTag.isEmpty() && rowTag == tag;
                                   });
    return found;
}

} // namespace

namespace {

// A day's margin covers lanes whose clocks disagree around midnight.
QDate paidSinceFor(const PaymentRow& row, int rowsBefore)
{
    return rowsBefore == 0 && row.recDate.isValid() ? row.recDate.addDays(-1) : QDate();
}

} // namespace

bool hasTaggedPaymentRow(const SaleRecords& records, const PaymentRow& row, int rowsBefore)
{
    return !row.linkCode.trimmed().isEmpty() && docketPayments(records, row, paidSinceFor(row, rowsBefore)).tagged;
}

bool appendPaymentOnce(SaleRecords& records, const PaymentRow& row, int rowsBefore)
{
    const QDate since = paidSinceFor(row, rowsBefore);
    if (!row.linkCode.trimmed().isEmpty()) {
        // The row carrying the sale's tag is its own; a row with another tag
        // is another payment (another lane's, another part) and never
        // stands in for it.  Rows without a tag (the builds before) count
        // as the builds before counted them.
        const DocketPayments found = docketPayments(records, row, since);
        if (found.tagged || found.untagged > rowsBefore)
            return false;
    } else if (rowsBefore > 0) {
        if (paymentRowsNumbered(records, row.receiptNo.trimmed(), row.coyCode.trimmed()) > rowsBefore)
            return false;
    } else {
        if (hasPaymentRowNumbered(records, row.receiptNo.trimmed(), row.coyCode.trimmed(), since))
            return false;
    }
    records.appendPayment(row);
    return true;
}

} // namespace brindle::pos
