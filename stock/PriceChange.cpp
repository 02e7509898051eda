#include "stock/PriceChange.h"

#include "data/DataError.h"
#include "data/PlanJournal.h"
#include "data/RowBatch.h"
#include "data/Table.h"

#include <QDataStream>
#include <QtEndian>
#include <QStringList>

#include <array>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <chrono>
#include <cstdio>
namespace brindle::stock {

namespace {

const QString kPriceChangeTable = QStringLiteral("Materials.DBF");
const std::array<QString, 4> kPriceColumns = {QStringLiteral("MATBUY"), QStringLiteral("MATCOST"),
                                              QStringLiteral("MATPRICE"), QStringLiteral("RETURNED")};

const QString kPriceChangeJournal = QStringLiteral("PriceChange-");
// The plan's layouts: the first kept every row's key as text and its
// prices as read and as planned; the second keeps the key's stored bytes
// and only the covered prices as read (the planned ones follow from the
// percentage), half the bytes to write and sync before the run.
constexpr char kPlanVersionText[] = "PRICECHG1";
constexpr char kPlanVersion[] = "PRICECHG2";

// One row of a change's plan: the row, its key (MATCODECOY's stored bytes
// without trailing blanks, so a row that is no longer the item is left)
// and the prices as read and as planned.
struct PlannedPriceRow {
    uint32_t recNo = 0;
    QByteArray key;
    QString keyText;   // the first layout's key instead
    std::array<double, 4> before{};
    std::array<double, 4> after{};
};

struct PriceChangePlan {
    int coyCode = 0;
    std::array<bool, 4> covered{};
    double percentage = 0;
    bool textKeys = false;   // the first layout's
    std::vector<PlannedPriceRow> rows;
};

// A key's stored bytes without the blanks that pad them.
QByteArray storedKey(const data::Table& t, int column)
{
    QByteArray b = t.field(column).asBytes();
    qsizetype n = b.size();
    while (n > 0 && (b[n - 1] == ' ' || b[n - 1] == '\0'))
        --n;
    b.truncate(n);
    return b;
}

// The version text leads the plan as a stream's byte array, as the first
// layout wrote it, so either layout is told by it.
QByteArray planPrefix(const char* version)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    s << QByteArray(version);
    return out;
}

// The plan in the second layout, written as the rows are read: the
// version, the company, the covered columns, the percentage and the number
// of rows, then each row's record number, key (its length in a byte) and
// covered prices as read.
class PlanWriter {
public:
    PlanWriter(int coyCode, const std::array<bool, 4>& covered, double percentage) : covered_(covered)
    {
        bytes_ = planPrefix(kPlanVersion);
        uchar head[4 + 4 + 8 + 4] = {};
        qToLittleEndian<qint32>(coyCode, head);
        for (size_t c = 0; c < 4; ++c)
            head[4 + c] = covered[c] ? 1 : 0;
        qToLittleEndian<double>(percentage, head + 8);
        countAt_ = bytes_.size() + 16;
        bytes_.append(reinterpret_cast<const char*>(head), sizeof head);
    }
    void reserve(qsizetype rows, qsizetype keyWidth)
    {
        qsizetype covered = 0;
        for (bool c : covered_)
            covered += c ? 1 : 0;
        bytes_.reserve(bytes_.size() + rows * (5 + keyWidth + 8 * covered));
    }
    void add(uint32_t recNo, QByteArrayView key, const std::array<double, 4>& before)
    {
        uchar row[4 + 1 + 255 + 4 * 8];
        uchar* p = row;
        qToLittleEndian<quint32>(recNo, p);
        p += 4;
        const qsizetype keyLength = std::min<qsizetype>(key.size(), 255);
        *p++ = uchar(keyLength);
        std::memcpy(p, key.data(), size_t(keyLength));
        p += keyLength;
        for (size_t c = 0; c < 4; ++c)
            if (covered_[c]) {
                qToLittleEndian<double>(before[c], p);
                p += 8;
            }
        bytes_.append(reinterpret_cast<const char*>(row), p - row);
        ++rows_;
    }
    quint32 rows() const { return rows_; }
    // The plan's bytes with the number of rows filled in.
    const QByteArray& bytes()
    {
        qToLittleEndian<quint32>(rows_, reinterpret_cast<uchar*>(bytes_.data()) + countAt_);
        return bytes_;
    }

private:
    std::array<bool, 4> covered_;
    QByteArray bytes_;
    qsizetype countAt_ = 0;
    quint32 rows_ = 0;
};

// The rows of a plan in the second layout, one at a time: the run reads
// them back from its journal's bytes rather than keeping a copy.
class PlanRows {
public:
    PlanRows(const QByteArray& bytes, const std::array<bool, 4>& covered, double percentage)
        : covered_(covered), percentage_(percentage)
    {
        const qsizetype at = planPrefix(kPlanVersion).size() + 20;
        p_ = reinterpret_cast<const uchar*>(bytes.constData()) + std::min(at, bytes.size());
        end_ = reinterpret_cast<const uchar*>(bytes.constData()) + bytes.size();
        for (bool c : covered)
            coveredCount_ += c ? 1 : 0;
    }
    // The next row, its key viewing the plan's bytes; false at the end.
    // DataError when the bytes end inside a row.
    bool next(uint32_t& recNo, QByteArrayView& key, std::array<double, 4>& before, std::array<double, 4>& after)
    {
        if (p_ == end_)
            return false;
        if (end_ - p_ < 5)
            throw data::DataError("the price change journal is damaged");
        recNo = qFromLittleEndian<quint32>(p_);
        p_ += 4;
        const size_t keyLength = *p_++;
        if (size_t(end_ - p_) < keyLength + 8 * coveredCount_)
            throw data::DataError("the price change journal is damaged");
        key = QByteArrayView(reinterpret_cast<const char*>(p_), qsizetype(keyLength));
        p_ += keyLength;
        before = {};
        after = {};
        for (size_t c = 0; c < 4; ++c)
            if (covered_[c]) {
                before[c] = qFromLittleEndian<double>(p_);
                after[c] = changedPrice(before[c], percentage_);
                p_ += 8;
            }
        return true;
    }

private:
    std::array<bool, 4> covered_;
    double percentage_;
    size_t coveredCount_ = 0;
    const uchar* p_ = nullptr;
    const uchar* end_ = nullptr;
};

PriceChangePlan decodeTextPlan(QDataStream& s)
{
    PriceChangePlan plan;
    plan.textKeys = true;
    qint32 coy = 0;
    s >> coy;
    plan.coyCode = coy;
    for (bool& c : plan.covered)
        s >> c;
    quint32 n = 0;
    s >> n;
    for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        PlannedPriceRow r;
        quint32 recNo = 0;
        s >> recNo >> r.keyText;
        r.recNo = recNo;
        for (size_t c = 0; c < 4; ++c)
            s >> r.before[c] >> r.after[c];
        plan.rows.push_back(r);
    }
    if (s.status() != QDataStream::Ok)
        throw data::DataError("the price change journal is damaged");
    return plan;
}

PriceChangePlan decodePlan(const QByteArray& bytes)
{
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_0);
    QByteArray version;
    s >> version;
    if (version == QByteArray(kPlanVersionText))
        return decodeTextPlan(s);
    if (version != QByteArray(kPlanVersion))
        throw data::DataError("not a price change journal");
    const qsizetype head = planPrefix(kPlanVersion).size();
    if (bytes.size() < head + 20)
        throw data::DataError("the price change journal is damaged");
    const uchar* p = reinterpret_cast<const uchar*>(bytes.constData()) + head;
    PriceChangePlan plan;
    plan.coyCode = qFromLittleEndian<qint32>(p);
    for (size_t c = 0; c < 4; ++c)
        plan.covered[c] = p[4 + c] != 0;
    plan.percentage = qFromLittleEndian<double>(p + 8);
    const quint32 n = qFromLittleEndian<quint32>(p + 16);
    PlanRows rows(bytes, plan.covered, plan.percentage);
    PlannedPriceRow r;
    QByteArrayView key;
    while (rows.next(r.recNo, key, r.before, r.after)) {
        r.key = key.toByteArray();
        plan.rows.push_back(r);
    }
    if (plan.rows.size() != n)
        throw data::DataError("the price change journal is damaged");
    return plan;
}

// The columns a change reads: the company, the item key and the four prices
// (-1 for a price column the table lacks).
struct PriceColumns {
    int coy = -1;
    int key = -1;
    std::array<int, 4> prices{};
};

PriceColumns priceColumns(const data::Table& t)
{
    PriceColumns cols;
    cols.coy = t.fieldIndex(QStringLiteral("COYCODE"));
    cols.key = t.fieldIndex(QStringLiteral("MATCODECOY"));
    if (cols.coy < 0 || cols.key < 0)
        throw data::DataError("Materials: no COYCODE or MATCODECOY column");
    for (size_t c = 0; c < kPriceColumns.size(); ++c)
        cols.prices[c] = t.fieldIndex(kPriceColumns[c]);
    return cols;
}

// One changed row: the values found and written, per covered column.
struct ChangedPriceRow {
    uint32_t recNo = 0;
    std::array<double, 4> before{};
    std::array<double, 4> after{};
};

std::array<bool, 4> coveredColumns(PriceCoverage coverage)
{
    for (const CoverageRow& r : coverageTable())
        if (r.coverage == coverage)
            return {r.matBuy, r.matCost, r.matPrice, r.returned};
    return {};
}

// Puts the changed rows back, last first; a column is restored only while
// it still holds what the run wrote.
void putBackPrices(data::Table& t, const std::vector<ChangedPriceRow>& changed, const std::array<bool, 4>& covered,
                   PriceChangeResult& result)
{
    for (auto it = changed.rbegin(); it != changed.rend(); ++it) {
        try {
            t.goTo(it->recNo);
            t.edit();
            for (size_t c = 0; c < kPriceColumns.size(); ++c) {
                if (!covered[c] || !t.hasField(kPriceColumns[c]))
                    continue;
                data::Field f = t.field(kPriceColumns[c]);
                if (f.asFloat() == it->after[c])
                    f.setFloat(it->before[c]);
            }
            t.post();
            ++result.rowsPutBack;
        } catch (const data::DataError&) {
            if (t.state() != data::TableState::Browse)
                t.cancel();
            ++result.rowsNotPutBack;
        }
    }
}

} // namespace

const std::vector<CoverageRow>& coverageTable()
{
    static const std::vector<CoverageRow> all = {
        {PriceCoverage::AllPrices, QStringLiteral("All prices"), true, true, true, true},
        {PriceCoverage::NotBuyPrice, QStringLiteral("Not buy price"), false, true, true, true},
        {PriceCoverage::RetailOnly, QStringLiteral("Retail only"), false, false, true, false},
        {PriceCoverage::RetailAndDistributor, QStringLiteral("Retail and distributor"), false, false, true, true},
    };
    return all;
}

QStringList coverageColumns(PriceCoverage coverage)
{
    const std::array<bool, 4> covered = coveredColumns(coverage);
    QStringList out;
    for (size_t c = 0; c < kPriceColumns.size(); ++c)
        if (covered[c])
            out << kPriceColumns[c];
    return out;
}

double changedPrice(double price, double percentage)
{
    if (price == 0)
        return 0;
    return price + price * percentage / 100;
}

QString PriceChangeResult::message() const
{
    if (ok)
        return {};
    QString text = PriceChangeText::Failed + QStringLiteral("\n") + error;
    if (rowsNotPutBack == 0)
        return text + QStringLiteral("\n") + PriceChangeText::PutBack;
    return text + QStringLiteral("\n%1 item(s) could not be put back and keep their new prices; the change is "
                                 "completed at the next start.")
                      .arg(rowsNotPutBack);
}

QString priceChangeQuestion(const QString& percentageText)
{
    return QStringLiteral("This will update stock prices by ") + percentageText + QStringLiteral("%.") +
           QStringLiteral(" ") + QStringLiteral("Proceed?");
}

PriceChangeResult changePrices(const QString& dataFolder, int coyCode, double percentage, PriceCoverage coverage,
                               const PriceChangeProbe& probe)
{
    PriceChangeResult result;
    if (percentage == 0)
        return result;
    if (!std::isfinite(percentage)) {
        result.ok = false;
        result.error = PriceChangeText::NotANumber;
        return result;
    }
    if (percentage <= kLowestPriceChange) {
        result.ok = false;
        result.error = PriceChangeText::ToZero.arg(percentage);
        return result;
    }
    // A change cut short before this one is completed first; one going on
    // on another lane refuses this one.
    try {
        for (const PriceChangeResult& earlier : completePriceChanges(dataFolder))
            if (!earlier.ok) {
                result.ok = false;
                result.error = PriceChangeText::EarlierNotCompleted.arg(earlier.error);
                return result;
            }
        if (!data::PlanJournal::pending(dataFolder, kPriceChangeJournal).isEmpty()) {
            result.ok = false;
            result.error = PriceChangeText::ChangeGoingOn;
            return result;
        }
    } catch (const data::DataError& e) {
        result.ok = false;
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    data::Table t;
    std::vector<ChangedPriceRow> changed;
    PriceChangePlan plan;
    plan.covered = coveredColumns(coverage);
    std::unique_ptr<data::PlanJournal> journal;
    try {
        t.open(dataFolder, kPriceChangeTable);
        const PriceColumns cols = priceColumns(t);
        // 1. The plan: every row of the company with the prices it changes,
        // journalled before any row is written.
        PlanWriter writer(coyCode, plan.covered, percentage);
        writer.reserve(t.recordCount(), 12);
        std::vector<uint32_t> recNos;
        for (t.first(); !t.eof(); t.next()) {
            if (t.field(cols.coy).asInteger() != coyCode)
                continue;
            std::array<double, 4> before{};
            for (size_t c = 0; c < kPriceColumns.size(); ++c) {
                if (!plan.covered[c] || cols.prices[c] < 0)
                    continue;
                before[c] = t.field(cols.prices[c]).asFloat();
                if (!std::isfinite(changedPrice(before[c], percentage)))   // a percentage too large for the price
                    throw data::DataError(PriceChangeText::BeyondReach.arg(kPriceColumns[c]).toStdString());
            }
            recNos.push_back(t.recNo());
            writer.add(t.recNo(), storedKey(t, cols.key), before);
        }
        if (recNos.empty())
            return result;
        const QByteArray& planBytes = writer.bytes();
        journal = data::PlanJournal::create(dataFolder, kPriceChangeJournal, planBytes);
        // 2. The writes: a batch of neighbouring rows at a time, locked and
        // read again together, each row changed on its fresh read.
        PlanRows planned(planBytes, plan.covered, percentage);
        uint32_t plannedRecNo = 0;
        QByteArrayView plannedKey;
        std::array<double, 4> plannedBefore{}, plannedAfter{};
        bool more = planned.next(plannedRecNo, plannedKey, plannedBefore, plannedAfter);
        changed.reserve(recNos.size());
        for (const data::RowSpan& span : data::RowBatch::spans(recNos)) {
            data::RowBatch batch(t);
            batch.hold(span);   // when another lane keeps a row locked, each row locks itself
            std::vector<ChangedPriceRow> posted;
            for (; more && plannedRecNo <= span.last;
                 more = planned.next(plannedRecNo, plannedKey, plannedBefore, plannedAfter)) {
                t.goTo(plannedRecNo);
                t.edit();
                if (t.field(cols.coy).asInteger() != coyCode || storedKey(t, cols.key) != plannedKey) {
                    t.cancel();   // another lane moved it meanwhile
                    continue;
                }
                ChangedPriceRow row;
                row.recNo = plannedRecNo;
                for (size_t c = 0; c < kPriceColumns.size(); ++c) {
                    if (!plan.covered[c] || cols.prices[c] < 0)
                        continue;
                    data::Field f = t.field(cols.prices[c]);
                    row.before[c] = f.asFloat();
                    row.after[c] = changedPrice(row.before[c], percentage);
                    if (!std::isfinite(row.after[c]))
                        throw data::DataError(PriceChangeText::BeyondReach.arg(kPriceColumns[c]).toStdString());
                    if (row.after[c] != row.before[c])
                        f.setFloat(row.after[c]);
                }
                if (probe)
                    probe(row.recNo);
                t.post();
                posted.push_back(row);
            }
            // A commit that fails part way may have written some of them:
            // putting back restores a price only where it holds the new one.
            changed.insert(changed.end(), posted.begin(), posted.end());
            batch.commit();
        }
        t.flush();
        journal->finish();
        result.rowsChanged = int(changed.size());
    } catch (const data::DataError& e) {
        result.ok = false;
        result.error = QString::fromUtf8(e.what());
        if (t.isOpen()) {
            if (t.state() != data::TableState::Browse)
                t.cancel();
            putBackPrices(t, changed, plan.covered, result);
            try {
                t.flush();
                // Every row back as it was: nothing is left to complete.
                if (journal && result.rowsNotPutBack == 0)
                    journal->finish();
            } catch (const data::DataError&) {
                // the journal stays: the next start completes the change
            }
        }
    }
    return result;
}

std::vector<PriceChangeResult> completePriceChanges(const QString& dataFolder)
{
    std::vector<PriceChangeResult> out;
    for (const QString& name : data::PlanJournal::pending(dataFolder, kPriceChangeJournal)) {
        std::unique_ptr<data::PlanJournal> journal = data::PlanJournal::claim(dataFolder, name);
        if (!journal)
            continue;   // a change going on on another lane, or completed meanwhile
        PriceChangeResult r;
        PriceChangePlan plan;
        try {
            plan = decodePlan(journal->read());
        } catch (const data::DataError& e) {
            journal->setAside();
            r.ok = false;
            r.error = PriceChangeText::JournalSetAside.arg(name, QString::fromUtf8(e.what()));
            out.push_back(r);
            continue;
        }
        data::Table t;
        try {
            t.open(dataFolder, kPriceChangeTable);
            const PriceColumns cols = priceColumns(t);
            for (const PlannedPriceRow& planned : plan.rows) {
                if (planned.recNo == 0 || planned.recNo > t.recordCount())
                    continue;
                t.goTo(planned.recNo);
                t.edit();
                if (t.field(cols.coy).asInteger() != plan.coyCode
                    || (plan.textKeys ? t.field(cols.key).asString() != planned.keyText
                                      : storedKey(t, cols.key) != planned.key)) {
                    t.cancel();
                    continue;
                }
                // Only a price still as the plan found it is changed: one the
                // run wrote already, or one another screen wrote since, stays.
                bool any = false;
                for (size_t c = 0; c < kPriceColumns.size(); ++c) {
                    if (!plan.covered[c] || cols.prices[c] < 0)
                        continue;
                    data::Field f = t.field(cols.prices[c]);
                    if (f.asFloat() == planned.before[c] && planned.after[c] != planned.before[c]) {
                        f.setFloat(planned.after[c]);
                        any = true;
                    }
                }
                if (!any) {
                    t.cancel();
                    continue;
                }
                t.post();
                ++r.rowsChanged;
            }
            t.flush();
            journal->finish();
        } catch (const data::DataError& e) {
            if (t.isOpen() && t.state() != data::TableState::Browse)
                t.cancel();
            r.ok = false;
            r.error = QString::fromUtf8(e.what());   // the journal stays for the next start
        }
        out.push_back(r);
    }
    return out;
}

QString completedPriceChangesMessage(const std::vector<PriceChangeResult>& results)
{
    QStringList parts;
    for (const PriceChangeResult& r : results)
        parts << (r.ok ? PriceChangeText::CompletedAtStart.arg(r.rowsChanged) : r.error);
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace brindle::stock
