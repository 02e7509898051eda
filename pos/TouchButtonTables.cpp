/*
 * Reads the touch-button rows of one company out of two optional DBF tables. Both readers go
 * through rowsOf, which opens the table, walks it once in stored order and hands the company's
 * matching rows to a function that builds the result. Nothing is cached, so hasItemButtons and
 * nextItemButtonId each read the item table afresh.
 */
#include "pos/TouchButtonTables.h"

#include "data/Table.h"

namespace brindle::pos {

namespace {

QString joined(const QString& caption, const QString& second)
{
    // The test trims, but the second caption is joined as it stands.
    return second.trimmed().isEmpty() ? caption : caption + QLatin1Char(' ') + second;
}

// A column the table lacks reads as empty text, and as 0 in integer below, so the rows still load
// without it.
QString text(const data::Table& t, const char* name)
{
    return t.hasField(QLatin1String(name)) ? t.field(QLatin1String(name)).asString() : QString();
}

int integer(const data::Table& t, const char* name)
{
    return t.hasField(QLatin1String(name)) ? int(t.field(QLatin1String(name)).asInteger()) : 0;
}

} // namespace

QString StockLineButton::caption() const
{
    return joined(btnCaption, fdescptn);
}

QString ItemButton::caption() const
{
    return joined(shortDesc, fdesc);
}

TouchButtonTables::TouchButtonTables(QString dataFolder, int coyCode)
    : dataFolder_(std::move(dataFolder)), coyCode_(coyCode)
{
}

bool TouchButtonTables::available() const
{
    return data::tableExists(dataFolder_, kStockLineButtonTable);
}

namespace {

// The rows of the company's table that match, each read by make; none when
// the table is missing.
template <typename Row, typename Match, typename Make>
std::vector<Row> rowsOf(const QString& folder, const QString& table, int coyCode, Match match, Make make)
{
    std::vector<Row> out;
    if (!data::tableExists(folder, table))
        return out;
    data::Table t;
    t.open(folder, table);
    for (t.first(); !t.eof(); t.next())
        if (integer(t, "COYCODE") == coyCode && match(t))
            out.push_back(make(t));
    return out;
}

} // namespace

std::vector<StockLineButton> TouchButtonTables::stockLineButtons(int menu) const
{
    return rowsOf<StockLineButton>(
        dataFolder_, kStockLineButtonTable, coyCode_,
        [menu](const data::Table& t) {
            bool isNumber = false;
            // toInt gives 0 for text that is no number, so without isNumber a blank MENUID would
            // show up on menu 0. Blanks around a number do no harm.
            const int rowMenu = text(t, "MENUID").trimmed().toInt(&isNumber);
            return isNumber && rowMenu == menu;
        },
        [this](const data::Table& t) {
            StockLineButton b;
            b.coyCode = coyCode_;
            b.stkLine = text(t, "STKLINE");
            b.btnId = integer(t, "BTNID");
            b.btnCaption = text(t, "BTNCAPTION");
            b.menuId = text(t, "MENUID");
            b.fdescptn = text(t, "fdescptn");
            b.hasPics = integer(t, "HASPICS") == 1;
            b.btnColor = text(t, "btncolor");
            return b;
        });
}

std::vector<ItemButton> TouchButtonTables::itemButtons(const QString& stkLine) const
{
    // STKLINE has to equal stkLine exactly: neither side is trimmed here and letter case counts.
    return rowsOf<ItemButton>(
        dataFolder_, kItemButtonTable, coyCode_,
        [&stkLine](const data::Table& t) { return text(t, "STKLINE") == stkLine; },
        [&](const data::Table& t) {
            ItemButton b;
            b.coyCode = coyCode_;
            b.stkLine = stkLine;
            b.btnId = integer(t, "BTNID");
            b.matCode = text(t, "MATCODE");
            b.shortDesc = text(t, "SHORTDESC");
            b.imageLoc = text(t, "IMAGELOC");
            b.colour = text(t, "button");
            b.fdesc = text(t, "fdesc");
            return b;
        });
}

bool TouchButtonTables::hasItemButtons(const QString& stkLine) const
{
    return !itemButtons(stkLine).empty();
}

int TouchButtonTables::nextItemButtonId(const QString& stkLine) const
{
    const std::vector<ItemButton> rows = itemButtons(stkLine);
    // rowsOf keeps table order, so back() is the last row stored, not the highest id: ids 0, 1 and
    // 2 give 3. No rows, or no table, give 0.
    return rows.empty() ? 0 : rows.back().btnId + 1;
}

} // namespace brindle::pos
