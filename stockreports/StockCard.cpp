/*
 * Supplies the data of a stock card: a searchable list of the company's items, and an item's
 * orders, sales and invoices within a range of days. StockCardItems reads the items once and then
 * answers by position in its list. stockCardSummaries runs stockCardFill for each kind of
 * document, which finds the item's lines, looks up the headers for their numbers, and joins, sorts
 * and totals the two. Company and number are compared as texts made by stockCardKey, since a
 * column may hold either text or numbers.
 */
#include "stockreports/StockCard.h"

#include "data/DataError.h"
#include "data/StoredText.h"
#include "data/Table.h"
#include "data/TableIndex.h"
#include "pos/Money.h"
#include "pos/SaleRecords.h"
#include "stock/StockRecords.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace brindle::stockreports {

namespace {

// A column's value as a key text: trimmed text, or a number without
// decimals when it is whole (number columns hold slips as 12.0).
QString stockCardKey(const data::Table& t, int field)
{
    const QVariant v = t.field(field).value();
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // A stored 12.0 becomes "12" and so matches a text column holding "12"; 12.5 stays "12.5".
        // Below 1e15 a double holds whole numbers exactly and the conversion to qint64 cannot
        // overflow.
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    return v.toString().trimmed();
}

QString stockCardKey(const data::Table& t, const char* field)
{
    return stockCardKey(t, t.fieldIndex(QString::fromLatin1(field)));
}

// Compares as text, so company 1 matches whether the column holds the number 1.0 or the text "1",
// but not the text "01".
bool stockCardCompany(const data::Table& t, const QString& coy)
{
    // Static because this runs for row after row, and the name need be built only once.
    static const QString company = QStringLiteral("COYCODE");
    return stockCardKey(t, t.fieldIndex(company)) == coy;
}

struct StockCardHeader {
    QDate date;
    QString cliCode;   // invoices: the header's CLICODE
};

// The header the table is on, when it is the company's and dated within
// the range.
std::optional<StockCardHeader> stockCardHeaderHere(const data::Table& t, int dateField, int clientField,
                                                   const QString& coy, const QDate& from, const QDate& to)
{
    if (!stockCardCompany(t, coy))
        return std::nullopt;
    // A column that gives no plain date is tried as a date and time. Its time of day is dropped,
    // so a slip of 23:50 on the last day is still in range.
    QDate date = t.field(dateField).asDate();
    if (!date.isValid())
        date = t.field(dateField).asDateTime().date();
    if (!date.isValid() || date < from || date > to)
        return std::nullopt;
    // clientField is negative when the header table has no CLICODE, and the code is then left
    // empty.
    return StockCardHeader{date, clientField >= 0 ? t.field(clientField).asString().trimmed() : QString()};
}

// The record numbers of the header rows of each number, through an
// ascending tag on the number column; nothing when the table has no such
// tag (or its index cannot answer), and the caller reads every row.
std::optional<std::vector<uint32_t>> stockCardTaggedHeaders(data::Table& t, int numberField,
                                                            const QSet<QString>& numbers)
{
    data::TableIndex* index = t.index();
    if (!index)
        return std::nullopt;
    // The position is used unchecked, so the caller must have made sure that the column exists.
    const data::FieldDesc& f = t.structure().fields[size_t(numberField)];
    // An empty list is a real answer, that no header has these numbers, while nullopt sends the
    // caller to a full read. One number that the tag cannot answer gives up the whole list, as a
    // partial one would silently lose headers.
    std::vector<uint32_t> rows;
    try {
        for (const QString& number : numbers) {
            QVariant key;
            if (f.type == data::FieldType::Character) {
                // Numbers are plain ASCII, the same bytes in every code page.
                for (QChar c : number)
                    if (c.unicode() >= 0x80)
                        return std::nullopt;
                key = number.toLatin1();
            } else {
                // A text such as "A12" does not convert, so it is passed over and the other
                // numbers still use the tag.
                bool ok = false;
                key = number.toDouble(&ok);
                if (!ok)
                    continue;   // no number column holds it
            }
            const std::optional<std::vector<uint32_t>> found = index->recordsWithKey(f.name, key, false);
            if (!found)
                return std::nullopt;
            rows.insert(rows.end(), found->begin(), found->end());
        }
    } catch (const data::DataError&) {
        return std::nullopt;
    }
    // Puts the rows in record order and drops repeats, so the caller visits each row once and
    // duplicates of a number are met in ascending record order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// The company's headers with one of the numbers, dated within the range,
// by number.
QHash<QString, StockCardHeader> stockCardHeaders(const QString& folder, const QString& table, const char* numberName,
                                                 const char* dateName, const QString& coy, const QDate& from,
                                                 const QDate& to, const QSet<QString>& numbers)
{
    QHash<QString, StockCardHeader> out;
    // Without lines there is nothing to look up, so the header table is not even opened.
    if (numbers.isEmpty())
        return out;
    data::Table t;
    t.open(folder, table);
    const int numberField = t.fieldIndex(QString::fromLatin1(numberName));
    const int dateField = t.fieldIndex(QString::fromLatin1(dateName));
    const int clientField = t.fieldIndex(QStringLiteral("CLICODE"));
    if (numberField < 0 || dateField < 0)
        throw data::DataError("The table " + table.toStdString() + " has no column " +
                              (numberField < 0 ? numberName : dateName) + ".");
    // Shared by both ways of reading. The number is checked on the row itself even when a tag led
    // to it, and insert replaces, so of two fitting headers with one number the one read last
    // stays.
    const auto take = [&](const data::Table& row) {
        const QString number = stockCardKey(row, numberField);
        if (!numbers.contains(number))
            return;
        if (const std::optional<StockCardHeader> h = stockCardHeaderHere(row, dateField, clientField, coy, from, to))
            out.insert(number, *h);
    };
    if (const std::optional<std::vector<uint32_t>> rows = stockCardTaggedHeaders(t, numberField, numbers)) {
        for (uint32_t r : *rows) {
            t.goTo(r);
            // A record reached by its number may be a deleted one, so that is tested before it is
            // taken.
            if (!t.isDeleted())
                take(t);
        }
        return out;
    }
    for (t.first(); !t.eof(); t.next())
        take(t);
    return out;
}

// The record numbers of the rows whose code column, trimmed, is the code,
// in record order.  A plain text column and an ASCII code are compared as
// stored bytes, read in blocks (the same bytes in every code page the
// tables use); anything else is read field by field.
std::vector<uint32_t> stockCardLineRows(data::Table& t, int codeField, const QString& code)
{
    std::vector<uint32_t> rows;
    const data::FieldDesc& f = t.structure().fields[size_t(codeField)];
    // An empty code counts as not ASCII here and so goes the field-by-field way.
    bool ascii = !code.isEmpty();
    for (QChar c : code)
        ascii = ascii && c.unicode() < 0x80;
    const auto slowMatch = [&] { return t.field(codeField).asString().trimmed() == code; };
    // Columns with a null or variable-length bit keep part of their state outside their own bytes,
    // so comparing those bytes alone could mislead.
    if (f.type != data::FieldType::Character || f.nullBit >= 0 || f.varLengthBit >= 0 || !ascii) {
        for (t.first(); !t.eof(); t.next())
            if (slowMatch())
                rows.push_back(t.recNo());
        return rows;
    }
    const QByteArray want = code.toLatin1();
    const uint32_t length = t.structure().recordLength;
    constexpr uint32_t kStockCardBlock = 2048;
    // One buffer serves every block: with records of 100 bytes it takes 204,800 bytes.
    std::vector<uint8_t> buf(size_t(kStockCardBlock) * length);
    std::vector<uint32_t> unsure;
    // Record numbers start at 1, and r moves on by what was really read. With 2548 records it goes
    // 1, 2049, 2549, and the next read returns 0 and ends the loop.
    for (uint32_t r = 1;;) {
        const uint32_t got = t.readRecords(r, kStockCardBlock, buf.data());
        if (got == 0)
            break;
        for (uint32_t i = 0; i < got; ++i) {
            const uint8_t* rec = buf.data() + size_t(i) * length;
            // The first byte of a DBF record is its deletion mark, and an asterisk means deleted.
            if (rec[0] == '*')
                continue;
            // The answer has three values: yes, no, or undecided from the bytes alone. Undecided
            // rows are set aside and read through the field below.
            const std::optional<bool> is = data::storedTextIs(rec + f.offset, f.length, want);
            if (!is)
                unsure.push_back(r + i);
            else if (*is)
                rows.push_back(r + i);
        }
        r += got;
    }
    for (uint32_t r : unsure) {
        t.goTo(r);
        if (!t.isDeleted() && slowMatch())
            rows.push_back(r);
    }
    // The rows settled late were added at the end. Sorting restores record order, which
    // stockCardFill keeps for lines with the same header date.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Names the tables and columns that one summary joins. It is filled by position from string
// literals, so reordering these members would silently mix up the columns.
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

// One summary: the item's lines are found first (the line table read once,
// as bytes where it can), then only the headers of their numbers (through
// the number's tag where the header table has one).
void stockCardFill(StockCardSummary& s, const QString& folder, const StockCardJoin& j, const QString& coy,
                   const QString& matCode, const QDate& from, const QDate& to, bool sales)
{
    // The header date is kept beside the line because a sales line shows its own SALEDATE but is
    // sorted by its slip's date.
    struct Found {
        QDate headerDate;
        StockCardLine line;
    };
    struct Candidate {
        QString number;
        double items = 0, amount = 0;
        QDate saleDate;
    };
    std::vector<Candidate> candidates;
    QSet<QString> numbers;
    {
        // The inner block ends the line table's life before the header table is opened.
        data::Table t;
        t.open(folder, QString::fromLatin1(j.lineTable));
        const int codeField = t.fieldIndex(QString::fromLatin1(j.codeField));
        if (codeField < 0)
            throw data::DataError("The table " + std::string(j.lineTable) + " has no column " + j.codeField + ".");
        // Invoice lines of the accounting product keep their amount as NETAMT.
        QString amountField = QString::fromLatin1(j.amountField);
        if (!t.hasField(amountField) && t.hasField(QStringLiteral("NETAMT")))
            amountField = QStringLiteral("NETAMT");
        // -1 stands for a column that is missing or, outside sales, not wanted; it is tested
        // before each use.
        const int packIdField = sales ? t.fieldIndex(QStringLiteral("PACKID")) : -1;
        const int packItemsField = sales ? t.fieldIndex(QStringLiteral("PACKITEMS")) : -1;
        for (uint32_t r : stockCardLineRows(t, codeField, matCode)) {
            t.goTo(r);
            // The row as it is now: another lane may have changed it since.
            if (t.isDeleted() || t.field(codeField).asString().trimmed() != matCode || !stockCardCompany(t, coy))
                continue;
            Candidate c;
            c.number = stockCardKey(t, j.numberField);
            c.amount = t.field(amountField).asFloat();
            c.items = t.field(QString::fromLatin1(j.itemsField)).asFloat();
            if (sales) {
                // The units the line moved the item's stock by, as the
                // counter's void and the sales reports count them: a
                // refund's taken off, a package's component by its
                // PACKITEMS.
                const bool component = packIdField >= 0 && !t.field(packIdField).asString().trimmed().isEmpty();
                c.items = pos::lineStockUnits(c.amount, c.items, component,
                                              packItemsField >= 0 ? t.field(packItemsField).asFloat() : 0);
                c.saleDate = t.field(QStringLiteral("SALEDATE")).asDate();
            }
            // A set, so several lines of one slip ask for its header only once.
            numbers.insert(c.number);
            candidates.push_back(std::move(c));
        }
    }
    const QHash<QString, StockCardHeader> headers = stockCardHeaders(
        folder, QString::fromLatin1(j.headerTable), j.headerNumber, j.headerDate, coy, from, to, numbers);
    std::vector<Found> found;
    for (Candidate& c : candidates) {
        const auto header = headers.constFind(c.number);
        // This is where the range takes effect: a line whose number has no header of this company
        // within the dates is dropped. For sales it is the slip's date that counts, not the line's
        // SALEDATE.
        if (header == headers.constEnd())
            continue;
        StockCardLine line;
        line.number = c.number;
        line.amount = c.amount;
        line.items = c.items;
        line.date = sales ? c.saleDate : header->date;
        line.cliCode = header->cliCode;
        found.push_back({header->date, std::move(line)});
    }
    // Lines whose headers share a date keep the record order they were found in.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.headerDate < b.headerDate; });
    for (Found& f : found) {
        s.totalItems += f.line.items;
        // Each amount is turned into cents before it is added, so fractions that binary cannot
        // hold exactly do not build up: three lines of 0.10 add 10 each and give 30.
        s.totalCents += pos::Money::cents(f.line.amount);
        s.lines.push_back(std::move(f.line));
    }
    // The date is that of the last line in header order, and is set only when the units do not
    // cancel out. Two sold and two refunded total 0 and leave it unset.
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

// Reads the company's items once; later changes to the table are not seen. The order of the list
// is the order in which the rows are delivered, and the positions given out by the searches refer
// to it.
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

// Defined here because destroying the list needs the full Item type, which is only declared in
// this file.
StockCardItems::~StockCardItems() = default;

int StockCardItems::count() const
{
    return int(items_.size());
}

// Wants the exact code, upper and lower case told apart, after trimming. The first match wins, and
// -1 means none.
int StockCardItems::indexOf(const QString& matCode) const
{
    const QString code = matCode.trimmed();
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].matCode == code)
            return int(i);
    return -1;
}

namespace {

// Finds the first item whose chosen text contains the wanted one, ignoring case, so "min" finds
// "Jasmine". Each search starts from the top, so repeating it gives the same item. Blank text
// returns -1, since an empty text is contained in every other and would match the first item.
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

// Positions out of range, including the -1 of a failed search, give an empty text, so a search
// result can be passed in unchecked.
QString StockCardItems::matCode(int index) const
{
    return index >= 0 && index < count() ? items_[size_t(index)].matCode : QString();
}

StockCardPanel StockCardItems::panel(int index) const
{
    StockCardPanel p;
    // A position out of range gives a panel with nothing filled in.
    if (index < 0 || index >= count())
        return p;
    const stock_card_detail::Item& i = items_[size_t(index)];
    p.code = i.matCode;
    p.description = i.matDesc;
    p.status = i.matActive == 1 ? QStringLiteral("Active") : QStringLiteral("Discontinued.");
    // Up to 15 significant digits without padding: 12.0 shows as "12" and 2.5 as "2.5".
    p.inStock = QString::number(i.noItems, 'g', 15);
    // Price times stock, so 3 items at 4.50 give 13.50, and negative stock gives a negative value.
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
    // A bad range or a blank code leaves the summaries empty without reading any lines, but
    // whether sales are shown is still filled in.
    if (!from.isValid() || !to.isValid() || to < from || code.isEmpty()) {
        out.sales.shown = data::tableExists(dataFolder, QStringLiteral("CshSales.dbf"));
        return out;
    }
    stockCardFill(out.orders, dataFolder,
                  {"OrdDetail.dbf", "STOCKNO", "ORDNUM", "LINEUNITS", "LINEAMT", "StkOrder.DBF", "ORDERNO", "ORDDATE"},
                  coy, code, from, to, false);
    // The sales tables are optional: when either is absent, sales are marked as not shown instead
    // of failing. Orders and invoices are read without such a test.
    out.sales.shown = data::tableExists(dataFolder, QStringLiteral("CshSales.dbf")) &&
                      data::tableExists(dataFolder, QStringLiteral("SalesDet.dbf"));
    if (out.sales.shown)
        stockCardFill(out.sales, dataFolder,
                      {"SalesDet.dbf", "MATCODE", "SLIPNO", "NOITEMS", "NETPRICE", "CshSales.dbf", "SLIPNO", "SLIPDATE"},
                      coy, code, from, to, true);
    // The final false keeps the units as stored and takes each line's date from the invoice
    // header; only sales correct their units for refunds and packages.
    stockCardFill(out.invoiced, dataFolder,
                  {"InvDetail.DBF", "STOCKNO", "INVNUM", "LINEUNITS", "LINEAMT", "JXInvoice.DBF", "INVOICENO", "INVDATE"},
                  coy, code, from, to, false);
    return out;
}

}  // namespace brindle::stockreports
