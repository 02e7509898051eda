#pragma once
// The company's first row of each of several codes, the codes looked up
// together (Table::forEachEqualIn: one look-up of the index, neighbouring
// rows read in one read):
//
//   const auto prices = firstRowOfEachCode<double>(items, "MATCODE", coy, codes,
//                                                  [](const data::Table& r) { return r.field("MATPRICE").asFloat(); });
//
// A code's rows come in record order, so its first row of the company is
// the one a look-up of that code alone finds first.  A code listed twice
// has the row of its first listing.
#include "data/Table.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

namespace brindle::stock {

template <class Value, class Reader>
std::vector<std::optional<Value>> firstRowOfEachCode(data::Table& t, const QString& codeField, int coyCode,
                                                     const QStringList& codes, Reader read)
{
    std::vector<std::optional<Value>> out(size_t(codes.size()));
    // Each code asked for once.
    QVariantList values;
    std::vector<qsizetype> valueOf(size_t(codes.size()));
    QHash<QString, qsizetype> seen;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        auto it = seen.constFind(codes[i]);
        if (it == seen.cend()) {
            it = seen.insert(codes[i], values.size());
            values.push_back(codes[i]);
        }
        valueOf[size_t(i)] = *it;
    }
    if (values.isEmpty())
        return out;
    std::vector<std::optional<Value>> found(size_t(values.size()));
    const int coy = t.fieldIndex(QStringLiteral("COYCODE"));
    t.forEachEqualIn(codeField, values, [&](const data::Table& r, qsizetype v) {
        std::optional<Value>& row = found[size_t(v)];
        if (!row && r.field(coy).asInteger() == coyCode)
            row = read(r);
    });
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = found[size_t(valueOf[i])];
    return out;
}

} // namespace brindle::stock
