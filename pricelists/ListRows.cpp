/*
 * Cuts one line of a supplier's price list into a ListRow, with a cutting function for each list
 * format. readListRow picks the function by source and gives it a LineCursor, the row to fill and
 * a RowPrices that converts the numbers. Most functions take fields strictly from left to right,
 * so a call whose result is dropped still matters: it moves the cursor past an unused field. The
 * first number that fails sets the shared problem text, cutting goes on, and readListRow then
 * returns either the row or the problem with the code and description.
 */
#include "pricelists/ListRows.h"

#include "pricelists/LineCursor.h"
#include "pricelists/PriceRules.h"

namespace brindle::pricelists {

namespace {

using RowSource = ListSource;

const QChar kComma = QLatin1Char(',');
const QChar kQuote = QLatin1Char('"');

// A fixed-width column without its trailing blanks.
QString trimEnd(QStringView s)
{
    qsizetype n = s.size();
    // Leading blanks stay, since only the end is walked back.
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n).toString();
}

// Converts a price field into out; false (with the problem set) when it is
// not a number.
class RowPrices {
public:
    // Keeps a reference to the caller's text, which must outlive this object.
    explicit RowPrices(QString& problem) : problem_(problem) {}

    bool take(QStringView text, const char* what, double& out)
    {
        return convert(listNumber(text), text, what, "a number", out);
    }
    bool takeWhole(QStringView text, const char* what, qint64& out)
    {
        return convert(listWholeNumber(text), text, what, "a whole number", out);
    }

private:
    // Keeps the first problem of the row: later fields are not converted.
    template <typename T>
    bool convert(const std::optional<T>& value, QStringView text, const char* what, const char* kind, T& out)
    {
        // The caller has already cut the text by now, so the cursor moves on as usual; only the
        // conversion is left out, and out keeps its value.
        if (!problem_.isEmpty())
            return false;
        if (!value) {
            // The three texts go in with one arg call, so a "%3" inside a field's own text is not
            // replaced.
            problem_ = QStringLiteral("the %1 \"%2\" is not %3.")
                           .arg(QLatin1String(what), text.trimmed(), QLatin1String(kind));
            return false;
        }
        out = *value;
        return true;
    }

    QString& problem_;
};

// A field standing in double quotes, found by its opening quote: the text
// through the next comma and the next quote is dropped (first: through the
// next quote only) and the field runs to the next quote.
QString nextQuoted(LineCursor& c, bool first)
{
    // After an earlier quoted field the cursor stands on the separating comma. With "A1","Tap" the
    // first call returns A1, and the second drops the comma and the quote and returns Tap.
    if (!first)
        c.dropThrough(kComma);
    c.dropThrough(kQuote);
    return c.field(kQuote);
}

QString firstWord(const QString& s)
{
    // Callers trim first, as a leading blank would give an empty word. "PL Plumbing" gives "PL".
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    return blank < 0 ? s : s.left(blank);
}

// A fixed-width price column: 0 when the line ends before it, else the
// text must be a number (a column of blanks is not).
void placemakersPrice(const LineCursor& c, int position, int width, const char* what, RowPrices& p, double& out)
{
    if (!c.reaches(position))
        return;
    const QStringView text = c.fixedView(position, width);
    if (text.trimmed().isEmpty()) {
        // Passes a word in place of the blanks so that the message shows what was found: the
        // retail price "(blank)" is not a number.
        p.take(QStringLiteral("(blank)"), what, out);
        return;
    }
    p.take(text, what, out);
}

void cutPlacemakers(const LineCursor& c, ListRow& r, RowPrices& p)
{
    // The columns adjoin up to position 109: a column's start plus its width is the next one's
    // start, as in 73 + 10 = 83. Positions 110 to 149 are not read.
    r.code = c.fixedView(1, 8).trimmed().toString();
    r.description = trimEnd(c.fixedView(9, 60));
    r.group = c.fixedView(69, 4).trimmed().toString();
    placemakersPrice(c, 73, 10, "retail price", p, r.retail);
    r.units = c.fixedView(83, 5).trimmed().toString();
    placemakersPrice(c, 88, 11, "buy price", p, r.buy);
    placemakersPrice(c, 99, 11, "trade price", p, r.trade);
    r.line = c.fixedRestView(150).trimmed().toString();
}

void cutCarters(LineCursor& c, ListRow& r, RowPrices& p, bool groups)
{
    r.code = c.commaField().trimmed();
    r.description = c.commaField();
    r.units = c.commaField();
    // The two extra fields stand between the unit and the buy price, so a wrong flag would have
    // the prices read from the wrong fields.
    if (groups) {
        r.line = c.commaField().trimmed();
        r.group = c.commaField().trimmed();
    }
    p.take(c.commaField(), "buy price", r.buy);
    // The last field has no comma after it; commaField would return empty here.
    p.take(c.rest(), "retail price", r.retail);
}

void cutMasterTrade(LineCursor& c, ListRow& r, RowPrices& p)
{
    // By field number: code 3, description 4, unit 5, trade price 8, retail price 10, and the buy
    // price from field 11 to the end.
    c.commaField();
    c.commaField();
    r.code = c.commaField().trimmed();
    r.description = c.commaField();
    r.units = c.commaField();
    c.commaField();
    c.commaField();
    p.take(c.commaField(), "trade price", r.trade);
    c.commaField();
    p.take(c.commaField(), "retail price", r.retail);
    p.take(c.rest(), "buy price", r.buy);
}

void cutMico(LineCursor& c, ListRow& r, RowPrices& p)
{
    r.code = c.commaField().trimmed();
    c.dropThrough(kQuote);   // field 2, unused
    c.dropThrough(kQuote);
    r.description = nextQuoted(c, false);
    r.units = nextQuoted(c, false);
    c.dropThrough(kComma);
    p.take(c.commaField(), "retail price", r.retail);
    p.take(c.commaField(), "buy price", r.buy);
    // Passes true because commaField has already taken the comma before this field. With false the
    // next comma, after the stock line, would be dropped and the line lost.
    r.line = nextQuoted(c, true).trimmed();
    r.group = nextQuoted(c, false).trimmed();
}

void cutJARussell(LineCursor& c, ListRow& r, RowPrices& p)
{
    r.code = c.commaField().trimmed();
    // The description comes in two parts, fields 2 and 10. The first is kept aside until the
    // cursor reaches the second, and they are joined with a blank.
    const QString first = c.commaField();
    r.units = c.commaField();
    c.commaField();
    r.barCode = c.commaField().trimmed();
    c.commaField();
    p.take(c.commaField(), "selling price", r.retail);
    c.commaField();
    c.commaField();
    r.description = first + QLatin1Char(' ') + c.commaField();
    c.commaField();
    c.commaField();
    p.take(c.rest(), "buy price", r.buy);
}

void cutTelfers(LineCursor& c, ListRow& r, RowPrices& p)
{
    r.barCode = nextQuoted(c, true).trimmed();
    r.code = nextQuoted(c, false).trimmed();
    r.description = nextQuoted(c, false);
    r.units = nextQuoted(c, false);
    c.dropThrough(kComma);
    p.take(c.commaField(), "trade price", r.trade);
    // The list has no retail price of its own. The copy has to follow the conversion of the trade
    // price.
    r.retail = r.trade;
    p.take(c.rest(), "buy price", r.buy);
}

void cutIdeal(LineCursor& c, ListRow& r, RowPrices& p)
{
    r.code = nextQuoted(c, true).trimmed();
    r.description = nextQuoted(c, false);
    r.units = nextQuoted(c, false);
    // The prices stand in quotes here too, so a comma inside one stays part of its text.
    p.take(nextQuoted(c, false), "retail price", r.retail);
    p.take(nextQuoted(c, false), "trade price", r.trade);
    p.take(nextQuoted(c, false), "buy price", r.buy);
}

void cutRizavaBreaks(LineCursor& c, ListRow& r, RowPrices& p)
{
    r.code = c.commaField().trimmed();
    c.commaField();
    r.description = c.commaField();
    p.take(c.commaField(), "retail price", r.retail);
    QString price1;
    // For "$1,234.56" the cut to the comma gives "1" and the cut to the quote "234.56", joined to
    // "1234.56". The comma after the closing quote is then dropped so that break 1 comes next.
    if (c.contains(kQuote)) {
        // "$1,234.56": the thousands, then the rest of the amount.
        c.dropThrough(kQuote);
        c.dropThrough(QLatin1Char('$'));
        price1 = c.field(kComma);
        price1 += c.field(kQuote);
        c.dropThrough(kComma);
    } else {
        c.dropThrough(QLatin1Char('$'));
        price1 = c.commaField();
    }
    // Compares the text, not the number: only "0.00" marks the row as not stocked, and "0" does
    // not.
    r.notStocked = price1.trimmed() == QLatin1String("0.00");
    p.take(price1, "price 1", r.price1);
    p.takeWhole(c.commaField(), "break 1", r.break1);
    p.take(c.commaField(), "price 2", r.price2);
    p.takeWhole(c.commaField(), "break 2", r.break2);
    p.take(c.commaField(), "price 3", r.price3);
}

void cutSilverCore(LineCursor& c, ListRow& r, RowPrices& p)
{
    r.code = c.commaField().trimmed();
    c.commaField();
    r.description = c.commaField();
    // Skips fields until one starts with "$" and returns it without the sign. fieldOrRest is
    // needed here: it moves to the end when no comma is left, where commaField would stay put and
    // the loop would never finish.
    auto nextDollar = [&]() -> std::optional<QString> {
        while (!c.atEnd()) {
            const QString f = c.fieldOrRest(kComma);
            if (f.startsWith(QLatin1Char('$')))
                return f.mid(1);
        }
        return std::nullopt;
    };
    const std::optional<QString> retail = nextDollar();
    const std::optional<QString> buy = retail ? nextDollar() : std::nullopt;
    r.twoPrices = retail && buy;
    // Fewer than two dollar fields is not a problem: the row goes back with twoPrices false and
    // its prices unset.
    if (!r.twoPrices)
        return;
    p.take(*retail, "retail price", r.retail);
    p.take(*buy, "buy price", r.buy);
    c.commaField();
    r.barCode = c.rest().trimmed();
}

void cutOrvanel(LineCursor& c, ListRow& r, RowPrices& p)
{
    // The first word of field 1 serves as both stock line and group: "PL Plumbing" gives "PL" for
    // each.
    r.line = firstWord(c.commaField().trimmed());
    r.group = r.line;
    r.code = c.commaField().trimmed();
    r.description = c.maybeQuoted();
    r.units = c.commaField();
    p.take(c.commaField(), "cost price", r.buy);
    p.take(c.commaField(), "retail price", r.retail);
    c.commaField();
    p.take(c.commaField(), "quantity on hand", r.onHand);
    p.take(c.commaField(), "quantity on order", r.onOrder);
}

void cutMyob(LineCursor& c, ListRow& r, RowPrices& p)
{
    // Every text stands in quotes and is read to its closing quote, so a
    // comma inside one is kept with it.
    r.code = nextQuoted(c, true).trimmed();
    r.description = nextQuoted(c, true);
    r.line = firstWord(nextQuoted(c, true).trimmed());
    r.group = r.line;
    r.units = nextQuoted(c, true);
    // Reads one quoted field for its position alone. The comma after it must go as well, or the
    // next comma field would be empty.
    nextQuoted(c, true);
    c.dropThrough(kComma);
    p.take(c.commaField(), "retail price", r.retail);
    c.commaField();
    r.status = nextQuoted(c, true);
    r.prompt = nextQuoted(c, true);
}

void cutQuickBooks(LineCursor& c, ListRow& r, RowPrices& p)
{
    c.commaField();
    // Field 2 holds line and name around a colon: "Plumbing:Elbow" gives the line "Plumbing" and
    // the name "Elbow". When no colon is left the line is empty, the cursor stays and the group is
    // not set.
    r.line = c.field(QLatin1Char(':'));
    if (!r.line.trimmed().isEmpty())
        r.group = r.line;
    r.name = c.commaField();
    r.code = c.commaField().trimmed();
    c.commaField();
    c.commaField();
    r.description = c.maybeQuoted();
    if (r.description.isEmpty())
        r.description = r.name;
    // Field 7 may be quoted and hold commas, so both its quotes are passed before the comma that
    // ends it is dropped.
    if (c.contains(kQuote)) {
        c.dropThrough(kQuote);
        c.dropThrough(kQuote);
    }
    c.dropThrough(kComma);
    // The loop counters are field numbers: 8 to 12 are passed over, 13 is the sales price, 14 is
    // skipped, 15 is the cost, and 16 to 34 lead up to the barcode in 35.
    for (int i = 8; i <= 12; ++i)
        c.commaField();
    p.take(c.commaField(), "sales price", r.retail);
    c.commaField();
    p.take(c.commaField(), "cost", r.buy);
    for (int i = 16; i <= 34; ++i)
        c.commaField();
    if (c.contains(QLatin1Char('~')))
        c.dropThrough(QLatin1Char('~'));
    r.barCode = c.commaField().trimmed();
}

void takeRetail(QStringView text, ListRow& r, RowPrices& p)
{
    // Taken from the text itself, so an empty price can be told from a written 0, and it is set
    // even when an earlier field has failed.
    r.retailEmpty = text.trimmed().isEmpty();
    p.take(text, "retail price", r.retail);
}

void cutEducational(LineCursor& c, ListRow& r, RowPrices& p)
{
    r.code = c.commaField().trimmed();
    r.description = c.maybeQuoted();
    c.commaField();
    c.commaField();
    r.status = c.commaField();
    takeRetail(c.commaField(), r, p);
}

void cutHarperCollins(const LineCursor& c, ListRow& r, RowPrices& p, QString& problem)
{
    r.code = c.fixedView(1, 20).trimmed().toString();
    r.description = trimEnd(c.fixedView(21, 40));
    r.author = trimEnd(c.fixedView(61, 40));
    r.searchName = trimEnd(c.fixedView(101, 20));
    r.status = c.fixedView(161, 7).trimmed().toString();
    // A line too short for its price is a problem here, while a short Placemakers line leaves the
    // price at 0. No number has been converted yet, so no earlier problem is overwritten.
    if (!c.reaches(kHarperCollinsPriceColumn)) {
        problem = QStringLiteral("the line ends before its price column (position %1).").arg(kHarperCollinsPriceColumn);
        return;
    }
    takeRetail(c.fixedRestView(kHarperCollinsPriceColumn), r, p);
}

void cutDavidBateman(LineCursor& c, ListRow& r, RowPrices& p)
{
    r.code = c.commaField().trimmed();
    r.author = nextQuoted(c, true);
    const QString title = nextQuoted(c, true);
    r.publisher = nextQuoted(c, true);
    const QString type = nextQuoted(c, true);
    r.description = title + QLatin1Char(' ') + type;
    // The cursor stands after the type's closing quote; dropping the comma brings it to the price.
    c.dropThrough(kComma);
    takeRetail(c.commaField(), r, p);
}

void cutReeds(LineCursor& c, ListRow& r, RowPrices& p)
{
    r.code = c.commaField().trimmed();
    r.description = c.maybeQuoted();
    takeRetail(c.rest(), r, p);
}

void cutCraigPotton(LineCursor& c, ListRow& r, RowPrices& p)
{
    c.commaField();
    r.code = c.commaField().trimmed();
    r.description = c.maybeQuoted();
    r.author = c.maybeQuoted();
    r.publisher = c.commaField();
    // Kept in a variable because the text is needed twice, for the empty flag and for the
    // conversion.
    const QString buy = c.commaField();
    r.buyEmpty = buy.trimmed().isEmpty();
    p.take(buy, "buying price", r.buy);
    takeRetail(c.commaField(), r, p);
}

} // namespace

ListRowRead readListRow(ListSource source, const QString& line)
{
    ListRowRead out;
    ListRow r;
    // Counts the commas of the whole line, those inside texts included: six commas make seven
    // fields.
    if (source == RowSource::CartersGroups || source == RowSource::CartersPlain)
        r.fieldCount = int(line.count(kComma)) + 1;
    // Bound to out.problem, so a failed conversion shows up in the result directly.
    // cutHarperCollins also gets that text itself, to report a short line.
    RowPrices p(out.problem);
    LineCursor c(line);
    switch (source) {
    case RowSource::Placemakers: cutPlacemakers(c, r, p); break;
    case RowSource::CartersGroups: cutCarters(c, r, p, true); break;
    case RowSource::CartersPlain: cutCarters(c, r, p, false); break;
    case RowSource::MasterTrade: cutMasterTrade(c, r, p); break;
    case RowSource::Mico: cutMico(c, r, p); break;
    case RowSource::JARussell: cutJARussell(c, r, p); break;
    case RowSource::Telfers: cutTelfers(c, r, p); break;
    case RowSource::IdealElectrical: cutIdeal(c, r, p); break;
    case RowSource::RizavaPriceBreaks: cutRizavaBreaks(c, r, p); break;
    case RowSource::RizavaSilverCore: cutSilverCore(c, r, p); break;
    case RowSource::OrvanelComplete: cutOrvanel(c, r, p); break;
    case RowSource::Myob: cutMyob(c, r, p); break;
    case RowSource::QuickBooks: cutQuickBooks(c, r, p); break;
    case RowSource::EducationalDistributors: cutEducational(c, r, p); break;
    case RowSource::HarperCollins: cutHarperCollins(c, r, p, out.problem); break;
    case RowSource::DavidBateman: cutDavidBateman(c, r, p); break;
    case RowSource::Reeds: cutReeds(c, r, p); break;
    case RowSource::CraigPotton: cutCraigPotton(c, r, p); break;
    case RowSource::BrindleInventory:
        out.problem = QStringLiteral("the inventory file is read by its own reader.");
        break;
    }
    // Row and problem exclude each other. After a failure the partly filled row is dropped, and
    // only its code and description go back to identify the line.
    if (out.problem.isEmpty()) {
        out.row = std::move(r);
    } else {
        out.code = r.code;
        out.description = r.description;
    }
    return out;
}

} // namespace brindle::pricelists
