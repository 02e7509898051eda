#include "labels/LabelItems.h"

#include "data/KeptTables.h"
#include "data/Table.h"
#include "stock/StockRecords.h"

namespace brindle::labels {

using data::Table;

namespace {

LabelItem labelItemOf(const stock::StockItem& item, const QDate& today)
{
    LabelItem out;
    out.matCode = item.matCode;
    out.description = item.matDesc;
    out.price = item.matPrice;
    out.barCode = item.barCode;
    out.onSpecial = item.onSpecial(today);
    out.specialPrice = stock::specialPrice(item);
    return out;
}

// The company's items whose column (the tag's own field) holds the code.
std::vector<LabelItem> itemsOfKey(Table& t, const QString& column, const QString& code, int coyCode,
                                  const QDate& today, bool firstOnly)
{
    std::vector<LabelItem> out;
    if (code.isEmpty() || !t.seek({code}))
        return out;
    const int key = t.fieldIndex(column);
    const int coy = t.fieldIndex(QStringLiteral("COYCODE"));
    for (; !t.eof() && t.field(key).asString() == code; t.next()) {
        if (t.field(coy).asInteger() != coyCode)
            continue;
        out.push_back(labelItemOf(stock::readStockItem(t), today));
        if (firstOnly)
            break;
    }
    return out;
}

}  // namespace

LabelLookup::LabelLookup(QString dataFolder, int coyCode)
    : coyCode_(coyCode), tables_(std::make_unique<data::KeptTables>(std::move(dataFolder)))
{
}

LabelLookup::~LabelLookup() = default;

std::vector<LabelItem> LabelLookup::stockItems(const QString& code, const QDate& today)
{
    const QString barcodeTag = QStringLiteral("BARCODE");
    std::vector<LabelItem> found =
        itemsOfKey(tables_->get(stock::kItemTable, barcodeTag), barcodeTag, code, coyCode_, today, false);
    if (!found.empty())
        return found;
    const QString codeTag = QStringLiteral("MATCODE");
    return itemsOfKey(tables_->get(stock::kItemTable, codeTag), codeTag, code, coyCode_, today, false);
}

std::optional<LabelItem> LabelLookup::itemByCode(const QString& code, const QDate& today)
{
    const QString codeTag = QStringLiteral("MATCODE");
    std::vector<LabelItem> found =
        itemsOfKey(tables_->get(stock::kItemTable, codeTag), codeTag, code, coyCode_, today, true);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

std::vector<LabelItem> LabelLookup::itemDetails(const QString& barCode)
{
    std::vector<LabelItem> out;
    if (barCode.isEmpty())
        return out;
    // No tag leads to a detail's bar code: the rows are walked in file order.
    Table& t = tables_->get(stock::kSubRowTable);
    const int coy = t.fieldIndex(QStringLiteral("COYCODE"));
    const int bar = t.fieldIndex(QStringLiteral("BARCODE"));
    for (t.first(); !t.eof(); t.next()) {
        if (t.field(coy).asInteger() != coyCode_ || t.field(bar).asString() != barCode)
            continue;
        const stock::SubRow row = stock::readSubRow(t);
        LabelItem item;
        item.matCode = row.barCode;
        item.itemCode = row.itemCode;
        item.description = row.itemDesc;
        item.price = row.itemPrice;
        out.push_back(item);
    }
    return out;
}

std::vector<LabelItem> LabelLookup::jobCards(const QString& jobNo)
{
    std::vector<LabelItem> out;
    const QString code = jobNo.trimmed();
    if (code.isEmpty())
        return out;
    // The job cards keep the company as text.
    const QString coy = QString::number(coyCode_);
    Table& t = tables_->get(QStringLiteral("cliJobs.DBF"), QStringLiteral("JOBNO"));
    t.setRange({code}, {code});
    for (t.first(); !t.eof(); t.next()) {
        if (t.field(QStringLiteral("JOBNO")).asString() != code
            || t.field(QStringLiteral("COYCODE")).asString().trimmed() != coy)
            continue;
        LabelItem item;
        item.matCode = t.field(QStringLiteral("JOBNO")).asString();
        item.description = t.field(QStringLiteral("DESC")).asString();
        item.barCode = t.field(QStringLiteral("CLIJOBNO")).asString().trimmed();
        out.push_back(item);
    }
    t.clearRange();
    return out;
}

}  // namespace brindle::labels
