#pragma once
// The stock card's three summaries of one item over a range of days: what
// was ordered from suppliers, sold at the counter and invoiced to
// customers, each with its lines, total items, total value and last date.
//
//   StockCardSummaries s = stockCardSummaries(dataFolder, 1, "APPLE", from, to);
//   label->setText(pos::Money::textOfCents(s.sales.totalCents));
//
// A line counts when a header of the same company with its number is dated
// within the range (days only, both ends in); lines and headers of other
// companies never meet, whatever their numbers.  Sales: a line's items are
// its NOITEMS, negative when its price is below 0 (a refund), and the total
// items are the sum of those, as the grid shows them.  Values are summed in
// cents.  The sales summary is left out (shown false) when the docket tables
// are not in the data folder.  Lines are in header date order (then table
// order).  Everything is read once per call; nothing is written.  Each
// line table is read once, compared as stored bytes in blocks; only the
// headers of the item's numbers are then read (through a tag on the number
// where the header table has one).  Failures to open a table throw
// data::DataError naming it.
#include <QDate>
#include <QString>

#include <vector>

namespace brindle::stockreports {

struct StockCardLine {
    QString number;     // ORDERNO / SLIPNO / INVOICENO
    QDate date;         // ORDDATE / SALEDATE of the line / INVDATE
    double items = 0;   // LINEUNITS, or the docket line's signed NOITEMS
    double amount = 0;  // LINEAMT / NETPRICE
    QString cliCode;    // invoices: CLICODE
};

struct StockCardSummary {
    bool shown = true;
    std::vector<StockCardLine> lines;
    double totalItems = 0;
    qint64 totalCents = 0;
    QDate lastDate;     // the last line's date; invalid when total items are 0
};

struct StockCardSummaries {
    StockCardSummary orders, sales, invoiced;
};

// The item panel's texts of one item.
struct StockCardPanel {
    QString code, description, status, inStock, stockValue, createdOn;
    QString edition, publisher, author;   // book mode
};

namespace stock_card_detail {
struct Item;
}

// The company's items as the card moves over and searches them, read once.
// Searches match anywhere in the field, letter case ignored; an empty
// text finds nothing.  Indexes are positions in the list, -1 for none.
class StockCardItems {
public:
    StockCardItems(const QString& dataFolder, int coyCode);
    ~StockCardItems();
    int count() const;
    int indexOf(const QString& matCode) const;    // exact code
    int searchCode(const QString& text) const;
    int searchDescription(const QString& text) const;
    int searchAlternate(const QString& text) const;
    QString matCode(int index) const;
    StockCardPanel panel(int index) const;

private:
    std::vector<stock_card_detail::Item> items_;
};

StockCardSummaries stockCardSummaries(const QString& dataFolder, int coyCode, const QString& matCode,
                                      const QDate& from, const QDate& to);

}  // namespace brindle::stockreports
