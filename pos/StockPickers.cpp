#include "pos/StockPickers.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "platform/Dialogs.h"
#include "shell/CashierTables.h"

namespace brindle::pos {

StockRowLook stockRowLook(const StockItemRow& row)
{
    switch (stock::rowLook(row.matActive, row.itemWarn, row.noItems, {})) {
    case stock::RowLook::Discontinued:
        return StockRowLook::Discontinued;
    case stock::RowLook::Reorder:
        return StockRowLook::Reorder;
    default:
        return StockRowLook::Normal;
    }
}

stock::RowColours stockRowColours(StockRowLook look)
{
    switch (look) {
    case StockRowLook::Discontinued:
        return stock::rowColours(stock::RowLook::Discontinued);
    case StockRowLook::Reorder:
        return stock::rowColours(stock::RowLook::Reorder);
    case StockRowLook::Normal:
        break;
    }
    return stock::rowColours(stock::RowLook::Plain);
}

bool mayOpenStockHub(int accessLevel)
{
    return accessLevel == shell::kAdministratorLevel;
}

std::optional<QString> chooseItem(const StockItemRow& row)
{
    if (row.matActive == 0) {
        platform::dialogs().beep();
        if (platform::dialogs().ask(kDiscontinuedQuestion, platform::MessageButtons::YesNo) != platform::Answer::Yes)
            return std::nullopt;
    }
    return row.matCode;
}

StockPicker::StockPicker(QString dataFolder, int coyCode) : dataFolder_(std::move(dataFolder)), coyCode_(coyCode)
{
}

std::vector<StockLineRow> StockPicker::stockLines() const
{
    data::sql::Connection db(dataFolder_);
    data::sql::Query q(db);
    q.setSql({QStringLiteral("SELECT CNTRLCODE, STKDESC FROM STKLINE"), QStringLiteral("WHERE COYCODE =:iCoyCode"),
              QStringLiteral("ORDER BY CNTRLCODE")});
    q.setParam(QStringLiteral("iCoyCode"), coyCode_);
    q.open();
    std::vector<StockLineRow> out;
    for (q.first(); !q.eof(); q.next())
        out.push_back({q.field(QStringLiteral("CNTRLCODE")).asString(), q.field(QStringLiteral("STKDESC")).asString()});
    return out;
}

namespace {

QString orderClause(StockOrder order, bool descending)
{
    const QString way = descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    switch (order) {
    case StockOrder::Code:
        return QStringLiteral("ORDER BY MATCODE") + way;
    case StockOrder::Description:
        return QStringLiteral("ORDER BY MATDESC") + way;
    case StockOrder::AltSearch:
        return QStringLiteral("ORDER BY SRCHNAME") + way;
    case StockOrder::Group:
        return QStringLiteral("ORDER BY STKGROUP") + way;
    case StockOrder::Supplier:
        return QStringLiteral("ORDER BY SUPPCODE") + way;
    case StockOrder::Line:
        return QStringLiteral("ORDER BY STKLINE") + way;
    case StockOrder::SupplierThenCode:
        return QStringLiteral("ORDER BY SUPPCODE, MATCODE");
    }
    return {};
}

StockItemRow readItem(data::sql::Query& q)
{
    StockItemRow r;
    r.matCode = q.field(QStringLiteral("MATCODE")).asString();
    r.suppCode = q.field(QStringLiteral("SUPPCODE")).asString();
    r.stkLine = q.field(QStringLiteral("STKLINE")).asString();
    r.stkGroup = q.field(QStringLiteral("STKGROUP")).asString();
    r.matDesc = q.field(QStringLiteral("MATDESC")).asString();
    r.matPrice = q.field(QStringLiteral("MATPRICE")).asFloat();
    r.noItems = q.field(QStringLiteral("NOITEMS")).asFloat();
    r.srchName = q.field(QStringLiteral("SRCHNAME")).asString();
    r.matActive = int(q.field(QStringLiteral("MATACTIVE")).asInteger());
    r.itemWarn = q.field(QStringLiteral("ITEMWARN")).asFloat();
    r.imageLoc = q.field(QStringLiteral("IMAGELOC")).asString();
    return r;
}

} // namespace

std::vector<StockItemRow> StockPicker::run(const QString& condition, const QString& pattern, StockOrder order,
                                           bool descending, const QString& stkLine) const
{
    QStringList sql{QStringLiteral("SELECT * FROM MATERIALS"), QStringLiteral("WHERE COYCODE =:iCoyCode")};
    if (!stkLine.isEmpty())
        sql << QStringLiteral("AND STKLINE =:sStkLine");
    if (!condition.isEmpty())
        sql << condition;
    sql << orderClause(order, descending);
    data::sql::Connection db(dataFolder_);
    data::sql::Query q(db);
    q.setSql(sql);
    q.setParam(QStringLiteral("iCoyCode"), coyCode_);
    if (!stkLine.isEmpty())
        q.setParam(QStringLiteral("sStkLine"), stkLine);
    if (!condition.isEmpty())
        q.setParam(q.paramNames().last(), QStringLiteral("%") + pattern + QStringLiteral("%"));
    q.open();
    std::vector<StockItemRow> out;
    for (q.first(); !q.eof(); q.next())
        out.push_back(readItem(q));
    return out;
}

std::vector<StockItemRow> StockPicker::listing(StockOrder order, bool descending, const QString& stkLine) const
{
    return run({}, {}, order, descending, stkLine);
}

std::vector<StockItemRow> StockPicker::searchDescription(const QString& text, StockOrder order, bool descending,
                                                         const QString& stkLine) const
{
    return run(QStringLiteral("AND UPPER(MATDESC) LIKE UPPER(:sMatDesc)"), text.trimmed(), order, descending, stkLine);
}

std::vector<StockItemRow> StockPicker::searchCode(const QString& text, bool descending, const QString& stkLine) const
{
    for (const QString& tried : {text.trimmed().toUpper(), text.toLower(), text.trimmed()}) {
        for (const QString& condition : {QStringLiteral("AND UPPER(MATCODE) LIKE UPPER(:sMatCode)"),
                                         QStringLiteral("AND UPPER(BARCODE) LIKE UPPER(:sMatCode)")}) {
            std::vector<StockItemRow> rows = run(condition, tried, StockOrder::Code, descending, stkLine);
            if (!rows.empty())
                return rows;
        }
    }
    return {};
}

std::vector<StockItemRow> StockPicker::searchGroup(const QString& text, bool descending, const QString& stkLine) const
{
    return run(QStringLiteral("AND UPPER(STKGROUP) LIKE UPPER(:sStkGrp)"), text.trimmed(), StockOrder::Code,
               descending, stkLine);
}

} // namespace brindle::pos
