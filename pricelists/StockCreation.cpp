/*
 * Builds the field lists that a new stock item starts with, and adds missing stock lines, stock
 * groups and suppliers to their tables. The item fields are only planned here, as FieldWrite
 * values, while the other three are written straight to an open table. newItemFields joins the two
 * halves that a large run can use separately, so both ways give the same set of fields. The create
 * functions share one pattern: append a row, fill it along with its key, then let postIfAbsent
 * decide whether it is added.
 */
#include "pricelists/StockCreation.h"

#include "data/Table.h"
#include "stock/StockValues.h"

namespace brindle::pricelists {

std::shared_ptr<const std::vector<FieldWrite>> sharedNewItemFields(int coyCode, int invLine, const QDate& today)
{
    auto out = std::make_shared<std::vector<FieldWrite>>();
    out->reserve(8);
    out->emplace_back(QStringLiteral("COYCODE"), coyCode);
    out->emplace_back(QStringLiteral("MATACTIVE"), 1);
    out->emplace_back(QStringLiteral("MATNUM"), 0.0);
    out->emplace_back(QStringLiteral("HASITEMS"), 0);
    out->emplace_back(QStringLiteral("AUTOLOAD"), 1);
    out->emplace_back(QStringLiteral("LINENO"), double(invLine));
    out->emplace_back(QStringLiteral("ITEMSTOCK"), 0.0);
    out->emplace_back(QStringLiteral("LAST_SOLD"), today);
    return out;
}

std::vector<FieldWrite> ownNewItemFields(int coyCode, const QString& matCode, size_t room)
{
    std::vector<FieldWrite> out;
    out.reserve(2 + room);
    out.emplace_back(QStringLiteral("MATCODE"), matCode);
    out.emplace_back(QStringLiteral("MATCODECOY"), stock::matCodeCoy(matCode, coyCode));
    return out;
}

std::vector<FieldWrite> newItemFields(int coyCode, const QString& matCode, int invLine, const QDate& today,
                                      size_t room)
{
    const std::shared_ptr<const std::vector<FieldWrite>> shared = sharedNewItemFields(coyCode, invLine, today);
    // Room is asked for once, for the shared fields and the caller's extras together: with room 5,
    // ownNewItemFields reserves 2 + 8 + 5 = 15 entries, so neither the insert below nor the
    // caller's additions move the vector.
    std::vector<FieldWrite> out = ownNewItemFields(coyCode, matCode, shared->size() + room);
    out.insert(out.end(), shared->begin(), shared->end());
    return out;
}

QVariant plannedValue(const std::vector<FieldWrite>& fields, const QString& name)
{
    // The first match wins, so a field planned twice gives its earlier value.
    for (const FieldWrite& f : fields)
        if (f.field == name)
            return f.value;
    return {};
}

int columnWidth(const data::Table& table, const QString& column)
{
    const int i = table.fieldIndex(column);
    if (i < 0)
        return 0;
    const data::FieldDesc& d = table.field(i).desc();
    return d.type == data::FieldType::Character || d.type == data::FieldType::Varchar ? d.length : 0;
}

bool createStockLine(data::Table& lines, int coyCode, const QString& code, const QString& description)
{
    lines.append();
    lines.field("COYCODE").setInteger(coyCode);
    lines.field("CNTRLCODE").setString(code);
    lines.field("STKDESC").setString(description);
    lines.field("STKCOY").setString(stock::stkCoy(code, coyCode));
    return lines.postIfAbsent({"STKCOY"}) == data::KeyedAppend::Added;
}

bool createStockGroup(data::Table& groups, int coyCode, const QString& line, const QString& group,
                      const QString& description)
{
    groups.append();
    groups.field("COYCODE").setInteger(coyCode);
    groups.field("CNTRLCODE").setString(line);
    groups.field("GRPDESC").setString(description);
    groups.field("STKGRP").setString(group);
    groups.field("STKCOY").setString(stock::stkCoy(line, coyCode));
    groups.field("GRPSALE").setInteger(0);
    groups.field("GRPPERCENT").setFloat(0);
    return groups.postIfAbsent({"STKCOY", "STKGRP"}) == data::KeyedAppend::Added;
}

bool createSupplier(data::Table& suppliers, int coyCode, const QString& code, const QString& name)
{
    suppliers.append();
    suppliers.field("COYNO").setInteger(coyCode);
    suppliers.field("SUPPCODE").setString(code);
    suppliers.field("BUSNAME").setString(name);
    // suppCoy takes the company first, the reverse of stkCoy, in step with the keys themselves:
    // 1-ACME for a supplier, TOOLS-1 for a stock line.
    suppliers.field("SUPPCOY").setString(stock::suppCoy(coyCode, code));
    suppliers.field("SUPTRNO").setString(QStringLiteral("0"));
    suppliers.field("GSTREG").setInteger(1);
    return suppliers.postIfAbsent({"SUPPCOY"}) == data::KeyedAppend::Added;
}

} // namespace brindle::pricelists
