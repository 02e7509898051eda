#include "pos/SaleJournal.h"

#include "data/DataError.h"
#include "data/FolderLock.h"
#include "data/PlanJournal.h"
#include "data/Table.h"
#include "pos/Money.h"
#include "pos/SaleColumns.h"
#include "pos/SaleCompletion.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace brindle::pos {

FloatTotals FloatTotals::of(const TillFloat& f)
{
    return {f.totSales, f.totRefunds, f.totInTill, f.change, f.tendered, f.cashIn, f.cashOut};
}

void FloatTotals::applyTo(TillFloat& f) const
{
    f.totSales = totSales;
    f.totRefunds = totRefunds;
    f.totInTill = totInTill;
    f.change = change;
    f.tendered = tendered;
    f.cashIn = cashIn;
    f.cashOut = cashOut;
}

bool FloatTotals::sameAs(const FloatTotals& o) const
{
    using Money::cents;
    return cents(totSales) == cents(o.totSales) && cents(totRefunds) == cents(o.totRefunds)
        && cents(totInTill) == cents(o.totInTill) && cents(change) == cents(o.change)
        && cents(tendered) == cents(o.tendered) && cents(cashIn) == cents(o.cashIn)
        && cents(cashOut) == cents(o.cashOut);
}

namespace {

// The columns of each record in the journal, by the table's column names.
template <typename Record, typename Visit>
void visitFloat(Record& f, Visit visit)
{
    visit("TOTSALES", f.totSales);
    visit("TOTREFUNDS", f.totRefunds);
    visit("TOTINTILL", f.totInTill);
    visit("CHANGE", f.change);
    visit("TENDERED", f.tendered);
    visit("CASHIN", f.cashIn);
    visit("CASHOUT", f.cashOut);
}

// The payment row is kept whole, column by column, under the table's names.
struct JsonWriter {
    QJsonObject& o;
    void operator()(const char* name, double v) const { o.insert(QLatin1String(name), v); }
    void operator()(const char* name, const QString& v) const { o.insert(QLatin1String(name), v); }
    void operator()(const char* name, const QDate& v) const { o.insert(QLatin1String(name), v.toString(Qt::ISODate)); }
};

struct JsonReader {
    const QJsonObject& o;
    void operator()(const char* name, double& v) const { v = o.value(QLatin1String(name)).toDouble(); }
    void operator()(const char* name, QString& v) const { v = o.value(QLatin1String(name)).toString(); }
    void operator()(const char* name, QDate& v) const
    {
        v = QDate::fromString(o.value(QLatin1String(name)).toString(), Qt::ISODate);
    }
};

template <typename Record, typename Visit>
void visitHeaderAmounts(Record& s, Visit visit)
{
    visit("NETAMT", s.netAmt);
    visit("GSTAMT", s.gstAmt);
    visit("TENDERED", s.tendered);
    visit("CHANGE", s.change);
    visit("CASHOUT", s.cashOut);
    visit("CASHIN", s.cashIn);
}

QJsonObject floatJson(FloatTotals f)
{
    QJsonObject o;
    visitFloat(f, [&](const char* name, double& v) { o.insert(QLatin1String(name), v); });
    return o;
}

FloatTotals floatFromJson(const QJsonObject& o)
{
    FloatTotals f;
    visitFloat(f, [&](const char* name, double& v) { v = o.value(QLatin1String(name)).toDouble(); });
    return f;
}

QJsonObject toJson(StoredSale s)
{
    QJsonObject payment;
    paymentColumns(s.payment, JsonWriter{payment});
    QJsonObject header;
    visitHeaderAmounts(s, [&](const char* name, double& v) { header.insert(QLatin1String(name), v); });
    header.insert("CASHIER", s.cashier);
    header.insert("SALETYPE", s.saleType);
    header.insert("TIMESTR", s.timeStr);
    header.insert("DATESTR", s.dateStr);
    QJsonObject o;
    o.insert("coyCode", s.coyCode);
    o.insert("slipNo", s.slipNo);
    o.insert("floatRecNo", double(s.floatRecNo));
    o.insert("floatBefore", floatJson(s.floatBefore));
    o.insert("floatAfter", floatJson(s.floatAfter));
    o.insert("withPayment", s.withPayment);
    o.insert("payment", payment);
    o.insert("paymentsBefore", s.paymentsBefore);
    o.insert("header", header);
    return o;
}

StoredSale fromJson(const QJsonObject& o)
{
    StoredSale s;
    s.coyCode = o.value("coyCode").toInt();
    s.slipNo = o.value("slipNo").toDouble();
    s.floatRecNo = uint32_t(o.value("floatRecNo").toDouble());
    s.floatBefore = floatFromJson(o.value("floatBefore").toObject());
    s.floatAfter = floatFromJson(o.value("floatAfter").toObject());
    s.withPayment = o.value("withPayment").toBool();
    const QJsonObject payment = o.value("payment").toObject();
    paymentColumns(s.payment, JsonReader{payment});
    s.paymentsBefore = o.value("paymentsBefore").toInt();
    const QJsonObject header = o.value("header").toObject();
    visitHeaderAmounts(s, [&](const char* name, double& v) { v = header.value(QLatin1String(name)).toDouble(); });
    s.cashier = header.value("CASHIER").toString();
    s.saleType = header.value("SALETYPE").toString();
    s.timeStr = header.value("TIMESTR").toString();
    s.dateStr = header.value("DATESTR").toString();
    return s;
}

} // namespace

SaleJournal::SaleJournal(QString programDir)
    : path_(QDir(programDir).filePath(kFileName))
{
}

void SaleJournal::write(const StoredSale& sale)
{
    // Written beside the journal, synced and renamed over it: a kill leaves
    // either the old journal or the new one whole.
    data::writeJournalFile(path_, kMark, QJsonDocument(toJson(sale)).toJson(QJsonDocument::Compact));
}

std::optional<StoredSale> SaleJournal::read() const
{
    // The builds before wrote the JSON alone.
    const std::optional<QByteArray> bytes = data::readJournalFile(path_, {kMark}, true);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !doc.object().contains("slipNo"))
        throw data::DataError("The journal of the sale is damaged: " + path_.toStdString());
    return fromJson(doc.object());
}

void SaleJournal::clear()
{
    data::removeJournalFile(path_, false);
}

void storeSale(SaleRecords& records, const StoredSale& sale, const std::function<void()>& afterWrite)
{
    // A save or restore of the data folder waits until the last write.
    const data::FolderLock storing(records.dataFolder(), data::FolderLock::Mode::Shared,
                                   data::FolderLock::kLaneWaitMs);
    const auto written = [&] {
        if (afterWrite)
            afterWrite();
    };
    // The tables written after the float row are asked first: one that
    // cannot take its write refuses the sale before the float is counted.
    records.checkTablesBeforeWrite({kPaymentTable, kDocketHeaderTable, kDocketLineTable});
    if (sale.floatRecNo != 0) {
        editTillFloat(records, sale.floatRecNo, [&](TillFloat& f) {
            const FloatTotals now = FloatTotals::of(f);
            if (now.sameAs(sale.floatAfter))
                return;
            if (!now.sameAs(sale.floatBefore))
                throw data::DataError("JXFloat: the till float row changed while docket "
                                      + docketNumberText(sale.slipNo).toStdString()
                                      + " was being stored; its totals were left as they are");
            sale.floatAfter.applyTo(f);
        });
    }
    written();
    if (sale.withPayment)
        appendPaymentOnce(records, sale.payment, sale.paymentsBefore);
    written();
    // The day the sale is paid is the day its money belongs to, for every
    // figure of end of day: the docket's lines and header take the date of
    // its payment row (a docket held overnight, or started before midnight,
    // was opened on an earlier day).  The float row is of that day too
    // (SaleRecords::payingFloat).
    const QDate paid = sale.payment.recDate;
    if (paid.isValid())
        records.dateLines(sale.slipNo, paid);
    editDocketHeader(records, sale.slipNo, [&](DocketHeader& h) {
        if (paid.isValid())
            h.slipDate = paid;
        // A paid docket is held no longer, however it was paid.
        if (h.linkCode.trimmed() == DocketState::Held)
            h.linkCode.clear();
        h.cashier = sale.cashier;
        h.netAmt = sale.netAmt;
        h.gstAmt = sale.gstAmt;
        h.tendered = sale.tendered;
        h.change = sale.change;
        h.cashOut = sale.cashOut;
        h.cashIn = sale.cashIn;
        h.saleType = sale.saleType;
        h.timeStr = sale.timeStr;
        h.dateStr = sale.dateStr;
    });
    written();
    records.flushSale();
    written();
}

std::optional<double> completeInterruptedSale(SaleRecords& records, SaleJournal& journal)
{
    const std::optional<StoredSale> sale = journal.read();
    if (!sale)
        return std::nullopt;
    storeSale(records, *sale);
    journal.clear();
    qWarning("Docket %s of company %d had been paid but not yet stored when the lane stopped; its storing was "
             "completed.", qPrintable(docketNumberText(sale->slipNo)), sale->coyCode);
    return sale->slipNo;
}

} // namespace brindle::pos
