#pragma once
// The item catalogue the shop-scale benchmarks share: company 2's items
// spread evenly among company 1's, with their codes, descriptions and bar
// codes, and (from the stock benchmarks) the SQLite error check of the
// baselines.
#include "data/Table.h"
#include "stock_bench_common.h"

#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace itembench {

// The company of row `row` when rows1 items of company 1 and rows2 of
// company 2 are spread evenly (every fifth row of 200,000 and 50,000).
inline int companyOf(int row, int rows1, int rows2)
{
    const qint64 total = qint64(rows1) + rows2;
    return (qint64(row) + 1) * rows2 / total > qint64(row) * rows2 / total ? 2 : 1;
}
inline QString codeOf(int row) { return QString("C%1").arg(row, 7, 10, QChar('0')); }
inline QString descOf(int row) { return QString("Item number %1 of the shop").arg((row * 7919) % 1000003); }
inline QString barOf(int row) { return QString("94%1").arg(row, 11, 10, QChar('0')); }

// Appends row `row` of company `coy` to an open Materials.DBF: its code, its
// code-and-company key, description and bar code; the caller sets the rest
// and posts.
inline void appendItemKeys(brindle::data::Table& t, int row, int coy)
{
    t.append();
    t.field("COYCODE").setInteger(coy);
    t.field("MATCODE").setString(codeOf(row));
    t.field("MATCODECOY").setString(codeOf(row) + "-" + QString::number(coy));
    t.field("MATDESC").setString(descOf(row));
    t.field("BARCODE").setString(barOf(row));
}

// The company's row of JXCntrl.DBF in folder.
inline void addCompanyRow(const QString& folder, int coyCode, const QString& busName)
{
    brindle::data::Table c;
    c.open(folder, "JXCntrl.DBF");
    c.append();
    c.field("COYCODE").setInteger(coyCode);
    c.field("BUSNAME").setString(busName);
    c.post();
}

// Stops the run on an SQLite error.
using stockbench::check;

} // namespace itembench
