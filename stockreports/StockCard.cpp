#include "stockreports/StockCard.h"

#include "data/Table.h"
#include "pos/Money.h"
#include "stock/StockRecords.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace brindle::stockreports {

namespace {

// A column's value as a key text: trimmed text, or a number without
// decimals when it is whole (number columns hold slips as 12.0).
QString stockCardKey(const data::Table& t, const char* field)
{
    const QVariant v = t.field(QString::fromLatin1(field)).value();
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    return v.toString().trimmed();
}

bool stockCardCompany(const data::Table& t, const QString& coy)
{
    return stockCardKey(t, "COYCODE") == coy;
}

struct StockCardHeader {
    QDate date;
    QString cliCode;   // invoices: the header's CLICODE
};

// The company's headers dated within the range, by number.
QHash<QString, StockCardHeader> stockCardHeaders(const QString& folder, const QString& table, const char* numberField,
                                                 const char* dateField, const QString& coy, const QDate& from,
                                                 const QDate& to)
{
    QHash<QString, StockCardHeader> out;
    data::Table t;
    t.open(folder, table);
    const bool hasClient = t.hasField(QStringLiteral("CLICODE"));
    for (t.first(); !t.eof(); t.next()) {
        if (!stockCardCompany(t, coy))
            continue;
        QDate date = t.field(QString::fromLatin1(dateField)).asDate();
        if (!date.isValid())
            date = t.field(QString::fromLatin1(dateField)).asDateTime().date();
        if (date.isValid() && date >= from && date <= to)
            out.insert(stockCardKey(t, numberField),
                       {date, hasClient ? t.field(QStringLiteral("CLICODE")).asString().trimmed() : QString()});
    }
    return out;
}

struct StockCardJoin {
    const char* lineTable;
    const char* codeField;
    const char* numberField;
    const char* itemsField;
    const char* amountField;
    const char* headerTable;
    const char* headerNumber;
    const char* headerDate;
};

void stockCardFill(StockCardSummary& s, const QString& folder, const StockCardJoin& j, const QString& coy,
                   const QString& matCode, const QDate& from, const QDate& to, bool sales)
{
    const QHash<QString, StockCardHeader> headers =
        stockCardHeaders(folder, QString::fromLatin1(j.headerTable), j.headerNumber, j.headerDate, coy, from, to);
    struct Found {
        QDate headerDate;
        StockCardLine line;
    };
    std::vector<Found> found;
    if (!headers.isEmpty()) {
        data::Table t;
        t.open(folder, QString::fromLatin1(j.lineTable));
        const QString codeField = QString::fromLatin1(j.codeField);
        // Invoice lines of the accounting product keep their amount as NETAMT.
        QString amountField = QString::fromLatin1(j.amountField);
        if (!t.hasField(amountField) && t.hasField(QStringLiteral("NETAMT")))
            amountField = QStringLiteral("NETAMT");
        for (t.first(); !t.eof(); t.next()) {
            if (t.field(codeField).asString().trimmed() != matCode || !stockCardCompany(t, coy))
                continue;
            const QString number = stockCardKey(t, j.numberField);
            const auto header = headers.constFind(number);
            if (header == headers.constEnd())
                continue;
            StockCardLine line;
            line.number = number;
            line.amount = t.field(amountField).asFloat();
            const double items = t.field(QString::fromLatin1(j.itemsField)).asFloat();
            if (sales) {
                line.items = line.amount < 0 ? -items : items;
                line.date = t.field(QStringLiteral("SALEDATE")).asDate();
            } else {
                line.items = items;
                line.date = header->date;
            }
            line.cliCode = header->cliCode;
            found.push_back({header->date, std::move(line)});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.headerDate < b.headerDate; });
    for (Found& f : found) {
        s.totalItems += f.line.items;
        s.totalCents += pos::Money::cents(f.line.amount);
        s.lines.push_back(std::move(f.line));
    }
    if (s.totalItems != 0 && !s.lines.empty())
        s.lastDate = s.lines.back().date;
}

}  // namespace

namespace stock_card_detail {
struct Item {
    QString matCode, matDesc, srchName, author, edition, publisher;
    int matActive = 1;
    double noItems = 0, matPrice = 0;
    QDate created;
};
}  // namespace stock_card_detail

StockCardItems::StockCardItems(const QString& dataFolder, int coyCode)
{
    data::Table t;
    t.open(dataFolder, stock::kItemTable);
    t.forEachEqual(QStringLiteral("COYCODE"), coyCode, [&](const data::Table& row) {
        const stock::StockItem item = stock::readStockItem(row);
        items_.push_back({item.matCode.trimmed(), item.matDesc.trimmed(), item.srchName.trimmed(),
                          item.author.trimmed(), item.edition.trimmed(), item.publisher.trimmed(), item.matActive,
                          item.noItems, item.matPrice, item.lastSold});
    });
}

StockCardItems::~StockCardItems() = default;

int StockCardItems::count() const
{
    return int(items_.size());
}

int StockCardItems::indexOf(const QString& matCode) const
{
    const QString code = matCode.trimmed();
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].matCode == code)
            return int(i);
    return -1;
}

namespace {

template <typename Get>
int stockCardSearch(const std::vector<stock_card_detail::Item>& items, const QString& text, Get get)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (get(items[i]).contains(wanted, Qt::CaseInsensitive))
            return int(i);
    return -1;
}

}  // namespace

int StockCardItems::searchCode(const QString& text) const
{
    return stockCardSearch(items_, text, [](const stock_card_detail::Item& i) { return i.matCode; });
}

int StockCardItems::searchDescription(const QString& text) const
{
    return stockCardSearch(items_, text, [](const stock_card_detail::Item& i) { return i.matDesc; });
}

int StockCardItems::searchAlternate(const QString& text) const
{
    return stockCardSearch(items_, text, [](const stock_card_detail::Item& i) { return i.srchName; });
}

QString StockCardItems::matCode(int index) const
{
    return index >= 0 && index < count() ? items_[size_t(index)].matCode : QString();
}

StockCardPanel StockCardItems::panel(int index) const
{
    StockCardPanel p;
    if (index < 0 || index >= count())
        return p;
    const stock_card_detail::Item& i = items_[size_t(index)];
    p.code = i.matCode;
    p.description = i.matDesc;
    p.status = i.matActive == 1 ? QStringLiteral("Active") : QStringLiteral("Discontinued.");
    p.inStock = QString::number(i.noItems, 'g', 15);
    p.stockValue = pos::Money::text(i.matPrice * i.noItems);
    p.createdOn = i.created.isValid() ? QStringLiteral("Created on: ") + i.created.toString(QStringLiteral("dd/MM/yyyy"))
                                      : QString();
    p.edition = i.edition;
    p.publisher = i.publisher;
    p.author = i.author;
    return p;
}

StockCardSummaries stockCardSummaries(const QString& dataFolder, int coyCode, const QString& matCode,
                                      const QDate& from, const QDate& to)
{
    StockCardSummaries out;
    const QString coy = QString::number(coyCode);
    const QString code = matCode.trimmed();
    if (!from.isValid() || !to.isValid() || to < from || code.isEmpty()) {
        out.sales.shown = QFileInfo::exists(QDir(dataFolder).filePath(QStringLiteral("CshSales.dbf")));
        return out;
    }
    stockCardFill(out.orders, dataFolder,
                  {"OrdDetail.dbf", "STOCKNO", "ORDNUM", "LINEUNITS", "LINEAMT", "StkOrder.DBF", "ORDERNO", "ORDDATE"},
                  coy, code, from, to, false);
    out.sales.shown = QFileInfo::exists(QDir(dataFolder).filePath(QStringLiteral("CshSales.dbf"))) &&
                      QFileInfo::exists(QDir(dataFolder).filePath(QStringLiteral("SalesDet.dbf")));
    if (out.sales.shown)
        stockCardFill(out.sales, dataFolder,
                      {"SalesDet.dbf", "MATCODE", "SLIPNO", "NOITEMS", "NETPRICE", "CshSales.dbf", "SLIPNO", "SLIPDATE"},
                      coy, code, from, to, true);
    stockCardFill(out.invoiced, dataFolder,
                  {"InvDetail.DBF", "STOCKNO", "INVNUM", "LINEUNITS", "LINEAMT", "JXInvoice.DBF", "INVOICENO", "INVDATE"},
                  coy, code, from, to, false);
    return out;
}

}  // namespace brindle::stockreports
