/*
 * Builds and prints a list of chosen stock items with totals for quantity and retail value.
 * printItemList has itemListReport describe the page, then lays the report out and prints it. The
 * rows come from a data source that walks a list of record numbers and reads each item from the
 * table as it gets there, so the order of the list is the order on paper. The totals have their
 * own rules and can differ from a plain sum of the printed columns.
 */
#include "stock/ItemListReport.h"

#include "data/Table.h"
#include "platform/Clock.h"
#include "report/ReportLayout.h"
#include "report/ReportPrint.h"
#include "stock/ItemLists.h"
#include "stock/StockRecords.h"

namespace brindle::stock {

namespace {

// The listed records of the item table, read as the report moves over them.
class ListedItemsSource : public report::ReportDataSource {
public:
    // Takes its own copy of the record numbers, as the report may outlive the caller's list. No
    // row is read yet: first() must run before value() has anything to give.
    ListedItemsSource(const QString& dataFolder, std::vector<uint32_t> records) : records_(std::move(records))
    {
        table_.open(dataFolder, kItemTable);
    }

    void first() override
    {
        pos_ = 0;
        read();
    }
    void next() override
    {
        // The guard stops the position at the list's size, so further calls at the end leave eof()
        // true.
        if (pos_ < records_.size())
            ++pos_;
        read();
    }
    bool eof() const override { return pos_ >= records_.size(); }
    QVariant value(const QString& field) const override
    {
        if (eof())
            return {};
        // Names are matched without regard to case. An unknown name, like a call past the end,
        // gives an invalid QVariant and no error.
        const QString f = field.toUpper();
        if (f == QLatin1String("MATCODE"))
            return row_.matCode;
        if (f == QLatin1String("MATDESC"))
            return row_.matDesc;
        if (f == QLatin1String("NOITEMS"))
            return row_.noItems;
        if (f == QLatin1String("MATPRICE"))
            return row_.matPrice;
        if (f == QLatin1String("NONSTOCK"))
            return row_.nonStock;
        return {};
    }
    QStringList fieldNames() const override
    {
        return {QStringLiteral("MATCODE"), QStringLiteral("MATDESC"), QStringLiteral("NOITEMS"),
                QStringLiteral("MATPRICE"), QStringLiteral("NONSTOCK")};
    }

private:
    void read()
    {
        // At the end, or with an empty list, there is no record to go to. row_ then keeps its last
        // content, which value() hides by testing eof().
        if (eof())
            return;
        table_.goTo(records_[pos_]);
        row_ = readItemRow(table_);
    }

    std::vector<uint32_t> records_;
    size_t pos_ = 0;
    data::Table table_;
    ItemRow row_;
};

// The totals' own selections.
double stockedItems(const report::PrintContext& c)
{
    // Negative stock counts as 0, so quantities of 3 and -2 total 3, not 1. Non-stock items are
    // included here, though stockValue leaves them out.
    const double n = c.value(QStringLiteral("NOITEMS")).toDouble();
    return n > 0 ? n : 0;
}

double stockValue(const report::PrintContext& c)
{
    const double n = c.value(QStringLiteral("NOITEMS")).toDouble();
    const double price = c.value(QStringLiteral("MATPRICE")).toDouble();
    const bool stockItem = c.value(QStringLiteral("NONSTOCK")).toInt() == 0;
    // Three in stock at 10.00 add 30.00; a negative quantity or a non-stock item adds nothing.
    return stockItem && price != 0 && n > 0 ? n * price : 0;
}

} // namespace

report::Report itemListReport(const QString& dataFolder, const std::vector<uint32_t>& records)
{
    using report::Align;
    using report::FontSpec;
    using report::Item;
    report::Report r;
    r.title = QStringLiteral("List of items from selection list.");
    r.page = report::PageSetup::of(report::Paper::A4Portrait);
    r.page.leftMm = r.page.rightMm = 12;
    r.page.topMm = r.page.bottomMm = 10;
    r.printTime = platform::appClock().now();
    // Taken after the margins are set, because the columns on the right are placed back from this
    // width.
    const double w = r.page.printableWidth();
    const FontSpec plain = FontSpec::arial(10);
    FontSpec heading = FontSpec::arial(10, true);
    heading.underline = true;

    report::Band& header = r.addPageHeader(8);
    header.add(Item::computed(
        "printedOn", {0, 1, 100, 5}, [](const report::PrintContext& c) { return QVariant(c.printTime()); },
        QStringLiteral("'Printed on : 'dd/mm/yyyy"), plain));
    header.add(Item::computed(
        "pageNo", {w - 40, 1, 40, 5},
        [](const report::PrintContext& c) { return QStringLiteral("Page : %1").arg(c.pageNumber()); }, {}, plain,
        Align::Right));

    report::Band& title = r.addTitle(12);
    title.add(Item::label("title", {0, 2, w, 7}, r.title, FontSpec::arial(12, true), Align::Centre));

    report::Band& columns = r.addColumnHeader(8);
    columns.add(Item::label("codeHeading", {0, 1, 35, 5}, QStringLiteral("Code "), heading));
    columns.add(Item::label("descHeading", {37, 1, 90, 5}, QStringLiteral("Description "), heading));
    columns.add(Item::label("stockHeading", {w - 65, 1, 30, 5}, QStringLiteral("Items in Stock"), heading,
                            Align::Right));
    columns.add(Item::label("priceHeading", {w - 30, 1, 30, 5}, QStringLiteral("Retail Price"), heading,
                            Align::Right));

    // The report shares ownership of the source, which therefore lives on after this function
    // returns.
    report::Band& line = r.setDetail(std::make_shared<ListedItemsSource>(dataFolder, records), 5.5);
    line.add(Item::dataField("MATCODE", {0, 0.5, 35, 4.5}, QStringLiteral("MATCODE"), {}, plain));
    // Starts at 37 and is w - 104 wide, so it ends at w - 67, two short of the stock column at w -
    // 65. Moving either column means changing this width too.
    line.add(Item::dataField("MATDESC", {37, 0.5, w - 104, 4.5}, QStringLiteral("MATDESC"), {}, plain));
    line.add(Item::dataField("NOITEMS", {w - 65, 0.5, 30, 4.5}, QStringLiteral("NOITEMS"), {}, plain, Align::Right));
    line.add(Item::dataField("MATPRICE", {w - 30, 0.5, 30, 4.5}, QStringLiteral("MATPRICE"), QStringLiteral("0.00"),
                             plain, Align::Right));
    // The names "items" and "value" are the keys by which the summary band below fetches the sums,
    // so both places must agree.
    r.detail.totals.push_back({QStringLiteral("items"), {}, stockedItems, {}});
    r.detail.totals.push_back({QStringLiteral("value"), {}, stockValue, {}});

    report::Band& summary = r.addSummary(10);
    summary.add(Item::line("totalRule", {w - 65, 1}, {w, 1}, 0.3));
    const FontSpec bold = FontSpec::arial(10, true);
    summary.add(Item::label("totalsCaption", {37, 3, 60, 5}, QStringLiteral("Totals :"), bold));
    // The inner lambda copies the total's name because it runs during layout, when this function's
    // variables are gone.
    const auto totalItem = [&](const char* name, const QString& total, double x) {
        summary.add(Item::computed(
            QLatin1String(name), {x, 3, 30, 5}, [total](const report::PrintContext& c) { return c.total(total); },
            QStringLiteral("0.00"), bold, Align::Right));
    };
    totalItem("totalItems", QStringLiteral("items"), w - 65);
    totalItem("totalValue", QStringLiteral("value"), w - 30);
    return r;
}

bool printItemList(const QString& dataFolder, const std::vector<uint32_t>& records, QString* error)
{
    // An empty selection counts as success: nothing is printed and error is left alone.
    if (records.empty())
        return true;
    // Building the report opens the item table and layout reads its rows, so both stand inside the
    // try. A standard exception from either becomes a false result with its text in error, if the
    // caller gave one.
    try {
        report::Report r = itemListReport(dataFolder, records);
        const report::PageList pages = report::layoutReport(r);
        return report::printReport(pages, report::PrintTarget::systemDefault(), 1, error);
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace brindle::stock
