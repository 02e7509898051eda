/*
 * Turns items into lines of the inventory CSV and such lines back into items, in the layouts named
 * by InventoryLayout. The options pick a layout, which decides the header and the columns of each
 * line; on the way in, the header is checked against the reader's options before rows are read by
 * them. The column order is held in three places that must agree: inventoryHeader, inventoryLine
 * and readInventoryRow. The website layout is only written, as checkInventoryHeader refuses it for
 * loading.
 */
#include "pricelists/InventoryFile.h"

#include "data/TextValues.h"
#include "platform/CodePage.h"
#include "pricelists/LineCursor.h"
#include "pricelists/PriceRules.h"

namespace brindle::pricelists {

// Lines and groups outrank the website choice, which outranks the distributor price. All three set
// gives LinesGroupsDistributor; website with distributor price gives plain Website, without that
// price.
InventoryLayout inventoryLayout(bool linesAndGroups, bool distributorPrice, bool website)
{
    if (linesAndGroups)
        return distributorPrice ? InventoryLayout::LinesGroupsDistributor : InventoryLayout::LinesGroups;
    if (website)
        return InventoryLayout::Website;
    return distributorPrice ? InventoryLayout::StandardDistributor : InventoryLayout::Standard;
}

bool layoutHasLinesAndGroups(InventoryLayout layout)
{
    return layout == InventoryLayout::LinesGroups || layout == InventoryLayout::LinesGroupsDistributor;
}

bool layoutHasDistributorPrice(InventoryLayout layout)
{
    return layout == InventoryLayout::StandardDistributor || layout == InventoryLayout::LinesGroupsDistributor;
}

QString inventoryHeader(InventoryLayout layout)
{
    // layoutOfHeader compares against these texts exactly, uneven blanks after the commas
    // included, so changing one character stops files exported earlier from being recognised.
    switch (layout) {
    case InventoryLayout::Standard:
        return QStringLiteral("Stock code,Barcode,Description, Supplier Code, UOM, RRP,Trade Price, Buy Price, In Stock, On Order");
    case InventoryLayout::StandardDistributor:
        return QStringLiteral("Stock code,Barcode,Description, Supplier Code, UOM, RRP,Trade Price, Buy Price, "
                              "Distributor Price, In Stock, On Order");
    case InventoryLayout::LinesGroups:
        return QStringLiteral("Stock code,Barcode,Description, Line, Group, Supplier Code, UOM, RRP,Trade Price, "
                              "Buy Price, In Stock, On Order");
    case InventoryLayout::LinesGroupsDistributor:
        return QStringLiteral("Stock code,Barcode,Description, Line, Group, Supplier Code, UOM, RRP,Trade Price, "
                              "Buy Price, Distributor Price, In Stock, On Order");
    case InventoryLayout::Website: return QStringLiteral("Stock code,Description, UOM, RRP,In Stock");
    }
    return {};
}

std::optional<InventoryLayout> layoutOfHeader(const QString& line)
{
    QString l = line;
    // The mark is one character when the file was decoded as Unicode, but three when its UTF-8
    // bytes were each read as a single-byte character; hence cutting 1 or 3.
    if (l.startsWith(QChar(0xFEFF)) || l.startsWith(QStringLiteral("\u00EF\u00BB\u00BF")))
        l = l.mid(l.startsWith(QChar(0xFEFF)) ? 1 : 3);   // a byte-order mark another program added
    while (l.endsWith(QLatin1Char(' ')))
        l.chop(1);
    for (InventoryLayout layout : {InventoryLayout::Standard, InventoryLayout::StandardDistributor,
                                   InventoryLayout::LinesGroups, InventoryLayout::LinesGroupsDistributor,
                                   InventoryLayout::Website})
        if (l == inventoryHeader(layout))
            return layout;
    return std::nullopt;
}

QString inventoryNumber(double value)
{
    // Only NaN differs from itself, so it is written as 0, as is negative zero.
    if (value == 0 || value != value)
        return QStringLiteral("0");
    return data::doubleText(value);
}

QString inventoryText(const QString& text, bool alwaysQuoted)
{
    QString t = text;
    // A line break inside a text would split the row in two. Each character becomes its own blank,
    // so CR LF leaves two.
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!alwaysQuoted && !t.contains(QLatin1Char(',')) && !t.contains(QLatin1Char('"')))
        return t;
    // Inner quotes are doubled before the outer pair is added: 5" pipe becomes "5"" pipe". The
    // other order would double the enclosing quotes as well.
    t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString inventoryLine(const InventoryItem& item, InventoryLayout layout)
{
    const QChar comma(QLatin1Char(','));
    QString out;
    out.reserve(160);
    // This layout has five columns of its own and shares none of the optional ones below.
    if (layout == InventoryLayout::Website) {
        out += inventoryText(item.matCode) + comma + inventoryText(item.matDesc, true) + comma + inventoryText(item.units)
               + comma + inventoryNumber(item.matPrice) + comma + inventoryNumber(item.noItems);
        return out;
    }
    out += inventoryText(item.matCode) + comma + inventoryText(item.barCode) + comma + inventoryText(item.matDesc, true);
    if (layoutHasLinesAndGroups(layout))
        out += comma + inventoryText(item.stkLine) + comma + inventoryText(item.stkGroup);
    out += comma + inventoryText(item.suppCode) + comma + inventoryText(item.units) + comma
           + inventoryNumber(item.matPrice) + comma + inventoryNumber(item.matCost) + comma + inventoryNumber(item.matBuy);
    // The distributor price, held in returned, sits between buy price and stock, as in the header.
    if (layoutHasDistributorPrice(layout))
        out += comma + inventoryNumber(item.returned);
    out += comma + inventoryNumber(item.noItems) + comma + inventoryNumber(item.itemStock);
    return out;
}

QByteArray inventoryHeaderBytes(InventoryLayout layout)
{
    return platform::cp1252::encode(inventoryHeader(layout)) + "\r\n";
}

// Gives the same bytes that exportInventory appends for a row, so a change to encoding or line end
// has to be made in both.
QByteArray inventoryLineBytes(const InventoryItem& item, InventoryLayout layout)
{
    return platform::cp1252::encode(inventoryLine(item, layout)) + "\r\n";
}

InventoryRead readInventoryRow(const QString& line, const InventoryReadOptions& options)
{
    InventoryRead out;
    InventoryItem item;
    LineCursor c(line);
    // Each call takes the next field from the cursor, so these reads must stay in column order;
    // options that do not match the file shift each later field.
    item.matCode = c.csvField();
    item.barCode = c.csvField();
    item.matDesc = c.csvField();
    if (options.linesAndGroups) {
        item.stkLine = c.csvField();
        item.stkGroup = c.csvField();
    }
    item.suppCode = c.csvField();
    item.units = c.csvField();
    struct Number {
        const char* column;
        double* into;
    };
    // The pointers lead into the local item, which must therefore stay in place until the loop has
    // filled it.
    std::vector<Number> numbers = {{"RRP", &item.matPrice}, {"Trade Price", &item.matCost}, {"Buy Price", &item.matBuy}};
    if (options.distributorPrice)
        numbers.push_back({"Distributor Price", &item.returned});
    numbers.push_back({"In Stock", &item.noItems});
    numbers.push_back({"On Order", &item.itemStock});
    for (const Number& n : numbers) {
        const QString text = c.csvField();
        const std::optional<double> v = listNumber(text);
        // The first bad number ends the row: problem names column, text and item, and out.row is
        // left unfilled.
        if (!v) {
            // Passing all three values in one arg call keeps a percent sign in the file's text
            // from being taken as a placeholder.
            out.problem = QStringLiteral("the %1 \"%2\" of item %3 is not a number.")
                              .arg(QLatin1String(n.column), text, item.matCode);
            return out;
        }
        *n.into = *v;
    }
    out.row = std::move(item);
    return out;
}

// nullopt means there is no objection, either because the header matches the options or because it
// is unknown.
std::optional<QString> checkInventoryHeader(const QString& line, const InventoryReadOptions& options)
{
    const std::optional<InventoryLayout> layout = layoutOfHeader(line);
    if (!layout)
        return std::nullopt;   // a header of another program: the options say the layout
    // Tested before the options, since no combination of them describes the five website columns.
    if (*layout == InventoryLayout::Website)
        return QStringLiteral("the file is an export for a website, which holds too little to load from.");
    const bool lines = layoutHasLinesAndGroups(*layout);
    const bool distributor = layoutHasDistributorPrice(*layout);
    // Both choices must agree. A LinesGroups file read with linesAndGroups off is reported as
    // showing "lines and groups" and "no distributor price".
    if (lines == options.linesAndGroups && distributor == options.distributorPrice)
        return std::nullopt;
    return QStringLiteral("the file's header shows %1 and %2; set \"Includes lines and groups\" and "
                          "\"Includes distributor price\" to match the file.")
        .arg(lines ? QStringLiteral("lines and groups") : QStringLiteral("no lines and groups"),
             distributor ? QStringLiteral("a distributor price") : QStringLiteral("no distributor price"));
}

} // namespace brindle::pricelists
