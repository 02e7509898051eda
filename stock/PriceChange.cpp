#include "stock/PriceChange.h"

#include "data/DataError.h"
#include "data/PlanJournal.h"
#include "data/RowBatch.h"
#include "data/Table.h"

#include <QDataStream>
#include <QStringList>

#include <array>
#include <cmath>
#include <memory>

namespace brindle::stock {

namespace {

const QString kPriceChangeTable = QStringLiteral("Materials.DBF");
const std::array<QString, 4> kPriceColumns = {QStringLiteral("MATBUY"), QStringLiteral("MATCOST"),
                                              QStringLiteral("MATPRICE"), QStringLiteral("RETURNED")};

const QString kPriceChangeJournal = QStringLiteral("PriceChange-");
constexpr char kPlanVersion[] = "PRICECHG1";

// One row of a change's plan: the row, its key (MATCODECOY, so a row that
// is no longer the item is left) and the prices as read and as planned.
struct PlannedPriceRow {
    uint32_t recNo = 0;
    QString key;
    std::array<double, 4> before{};
    std::array<double, 4> after{};
};

struct PriceChangePlan {
    int coyCode = 0;
    std::array<bool, 4> covered{};
    std::vector<PlannedPriceRow> rows;
};

QByteArray encodePlan(const PriceChangePlan& plan)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    s << QByteArray(kPlanVersion) << qint32(plan.coyCode);
    for (bool c : plan.covered)
        s << c;
    s << quint32(plan.rows.size());
    for (const PlannedPriceRow& r : plan.rows) {
        s << quint32(r.recNo) << r.key;
        for (size_t c = 0; c < 4; ++c)
            s << r.before[c] << r.after[c];
    }
    return out;
}

PriceChangePlan decodePlan(const QByteArray& bytes)
{
    PriceChangePlan plan;
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_0);
    QByteArray version;
    qint32 coy = 0;
    s >> version >> coy;
    if (version != QByteArray(kPlanVersion))
        throw data::DataError("not a price change journal");
    plan.coyCode = coy;
    for (bool& c : plan.covered)
        s >> c;
    quint32 n = 0;
    s >> n;
    for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        PlannedPriceRow r;
        quint32 recNo = 0;
        s >> recNo >> r.key;
        r.recNo = recNo;
        for (size_t c = 0; c < 4; ++c)
            s >> r.before[c] >> r.after[c];
        plan.rows.push_back(r);
    }
    if (s.status() != QDataStream::Ok)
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
        for (t.first(); !t.eof(); t.next()) {
            if (t.field(cols.coy).asInteger() != coyCode)
                continue;
            PlannedPriceRow row;
            row.recNo = t.recNo();
            row.key = t.field(cols.key).asString();
            for (size_t c = 0; c < kPriceColumns.size(); ++c) {
                if (!plan.covered[c] || cols.prices[c] < 0)
                    continue;
                row.before[c] = t.field(cols.prices[c]).asFloat();
                row.after[c] = changedPrice(row.before[c], percentage);
                if (!std::isfinite(row.after[c]))   // a percentage too large for the price
                    throw data::DataError(PriceChangeText::BeyondReach.arg(kPriceColumns[c]).toStdString());
            }
            plan.rows.push_back(row);
        }
        if (plan.rows.empty())
            return result;
        plan.coyCode = coyCode;
        journal = data::PlanJournal::create(dataFolder, kPriceChangeJournal, encodePlan(plan));
        // 2. The writes: a batch of neighbouring rows at a time, locked and
        // read again together, each row changed on its fresh read.
        std::vector<uint32_t> recNos;
        recNos.reserve(plan.rows.size());
        for (const PlannedPriceRow& planned : plan.rows)
            recNos.push_back(planned.recNo);
        auto planned = plan.rows.cbegin();
        for (const data::RowSpan& span : data::RowBatch::spans(recNos)) {
            data::RowBatch batch(t);
            batch.hold(span);   // when another lane keeps a row locked, each row locks itself
            std::vector<ChangedPriceRow> posted;
            for (; planned != plan.rows.cend() && planned->recNo <= span.last; ++planned) {
                t.goTo(planned->recNo);
                t.edit();
                if (t.field(cols.coy).asInteger() != coyCode || t.field(cols.key).asString() != planned->key) {
                    t.cancel();   // another lane moved it meanwhile
                    continue;
                }
                ChangedPriceRow row;
                row.recNo = planned->recNo;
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
                if (t.field(cols.coy).asInteger() != plan.coyCode || t.field(cols.key).asString() != planned.key) {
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
