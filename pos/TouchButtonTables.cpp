#include "pos/TouchButtonTables.h"

#include "data/Table.h"

namespace brindle::pos {

namespace {

QString joined(const QString& caption, const QString& second)
{
    return second.trimmed().isEmpty() ? caption : caption + QLatin1Char(' ') + second;
}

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

std::vector<StockLineButton> TouchButtonTables::stockLineButtons(int menu) const
{
    std::vector<StockLineButton> out;
    if (!available())
        return out;
    data::Table t;
    t.open(dataFolder_, kStockLineButtonTable);
    for (t.first(); !t.eof(); t.next()) {
        bool isNumber = false;
        const int rowMenu = text(t, "MENUID").trimmed().toInt(&isNumber);
        if (integer(t, "COYCODE") != coyCode_ || !isNumber || rowMenu != menu)
            continue;
        StockLineButton b;
        b.coyCode = coyCode_;
        b.stkLine = text(t, "STKLINE");
        b.btnId = integer(t, "BTNID");
        b.btnCaption = text(t, "BTNCAPTION");
        b.menuId = text(t, "MENUID");
        b.fdescptn = text(t, "fdescptn");
        b.hasPics = integer(t, "HASPICS") == 1;
        b.btnColor = text(t, "btncolor");
        out.push_back(b);
    }
    return out;
}

std::vector<ItemButton> TouchButtonTables::itemButtons(const QString& stkLine) const
{
    std::vector<ItemButton> out;
    if (!data::tableExists(dataFolder_, kItemButtonTable))
        return out;
    data::Table t;
    t.open(dataFolder_, kItemButtonTable);
    for (t.first(); !t.eof(); t.next()) {
        if (integer(t, "COYCODE") != coyCode_ || text(t, "STKLINE") != stkLine)
            continue;
        ItemButton b;
        b.coyCode = coyCode_;
        b.stkLine = stkLine;
        b.btnId = integer(t, "BTNID");
        b.matCode = text(t, "MATCODE");
        b.shortDesc = text(t, "SHORTDESC");
        b.imageLoc = text(t, "IMAGELOC");
        b.colour = text(t, "button");
        b.fdesc = text(t, "fdesc");
        out.push_back(b);
    }
    return out;
}

bool TouchButtonTables::hasItemButtons(const QString& stkLine) const
{
    return !itemButtons(stkLine).empty();
}

int TouchButtonTables::nextItemButtonId(const QString& stkLine) const
{
    const std::vector<ItemButton> rows = itemButtons(stkLine);
    return rows.empty() ? 0 : rows.back().btnId + 1;
}

} // namespace brindle::pos
