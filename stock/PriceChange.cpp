#include "stock/PriceChange.h"

#include "data/DataError.h"
#include "data/Table.h"

#include <array>
#include <cmath>

namespace brindle::stock {

namespace {

const QString kPriceChangeTable = QStringLiteral("Materials.DBF");
const std::array<QString, 4> kPriceColumns = {QStringLiteral("MATBUY"), QStringLiteral("MATCOST"),
                                              QStringLiteral("MATPRICE"), QStringLiteral("RETURNED")};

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
void putBackPrices(data::Table& t, const std::vector<ChangedPriceRow>& changed, const std::array<int, 4>& fields,
                   const std::array<bool, 4>& covered, PriceChangeResult& result)
{
    for (auto it = changed.rbegin(); it != changed.rend(); ++it) {
        try {
            t.goTo(it->recNo);
            t.edit();
            for (size_t c = 0; c < kPriceColumns.size(); ++c) {
                if (!covered[c])
                    continue;
                data::Field f = t.field(fields[c]);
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
    return text + QStringLiteral("\n%1 item(s) could not be put back and keep their new prices.").arg(rowsNotPutBack);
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
    const std::array<bool, 4> covered = coveredColumns(coverage);
    data::Table t;
    std::vector<ChangedPriceRow> changed;
    std::array<int, 4> fields{};
    try {
        t.open(dataFolder, kPriceChangeTable);
        for (size_t c = 0; c < kPriceColumns.size(); ++c)
            fields[c] = t.fieldIndex(kPriceColumns[c]);
        const int coyField = t.fieldIndex(QStringLiteral("COYCODE"));
        if (coyField < 0)
            throw data::DataError("Materials: no COYCODE column");
        for (t.first(); !t.eof(); t.next()) {
            if (t.field(coyField).asInteger() != coyCode)
                continue;
            ChangedPriceRow row;
            row.recNo = t.recNo();
            t.edit();   // locks the row and reads it again
            if (t.field(coyField).asInteger() != coyCode) {   // another lane moved it meanwhile
                t.cancel();
                continue;
            }
            for (size_t c = 0; c < kPriceColumns.size(); ++c) {
                if (!covered[c] || fields[c] < 0)
                    continue;
                data::Field f = t.field(fields[c]);
                row.before[c] = f.asFloat();
                row.after[c] = changedPrice(row.before[c], percentage);
                if (!std::isfinite(row.after[c]))   // a percentage too large for the price
                    throw data::DataError(PriceChangeText::BeyondReach.arg(kPriceColumns[c]).toStdString());
                if (row.after[c] != row.before[c])
                    f.setFloat(row.after[c]);
            }
            if (probe)
                probe(row.recNo);
            t.post();
            changed.push_back(row);
        }
        t.flush();
        result.rowsChanged = int(changed.size());
    } catch (const data::DataError& e) {
        result.ok = false;
        result.error = QString::fromUtf8(e.what());
        if (t.isOpen()) {
            if (t.state() != data::TableState::Browse)
                t.cancel();
            putBackPrices(t, changed, fields, covered, result);
            try {
                t.flush();
            } catch (const data::DataError&) {
                // the rows are back in the file; the disk writes them later
            }
        }
    }
    return result;
}

} // namespace brindle::stock
