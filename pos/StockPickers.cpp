#include "pos/StockPickers.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "platform/Dialogs.h"
#include "shell/CashierTables.h"

namespace brindle::pos {

bool mayOpenStockHub(int accessLevel)
{
    return accessLevel == shell::kAdministratorLevel;
}

bool openStockHubFor(StockScreens& screens, const StockHubRequest& request)
{
    if (!mayOpenStockHub(request.iAccessLevel)) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(kStockHubRefused);
        return false;
    }
    screens.openStockHub(request);
    return true;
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

std::vector<StockGroupRow> StockPicker::lineGroups(const QString& stkLine) const
{
    std::vector<StockGroupRow> out;
    const QString line = stkLine.trimmed();
    if (line.isEmpty())
        return out;
    data::sql::Connection db(dataFolder_);
    data::sql::Query q(db);
    q.setSql({QStringLiteral("SELECT STKGRP, GRPDESC FROM STCKGRP"), QStringLiteral("WHERE COYCODE =:iCoyCode"),
              QStringLiteral("AND STKCOY =:sStkLine"), QStringLiteral("ORDER BY STKGRP")});
    q.setParam(QStringLiteral("iCoyCode"), coyCode_);
    q.setParam(QStringLiteral("sStkLine"), line);
    q.open();
    for (q.first(); !q.eof(); q.next())
        out.push_back({q.field(QStringLiteral("STKGRP")).asString(), q.field(QStringLiteral("GRPDESC")).asString()});
    return out;
}

namespace {

QString orderClause(StockOrder order, bool descending)
{
    const stock::SortWay way = descending ? stock::SortWay::Descending : stock::SortWay::Ascending;
    switch (order) {
    case StockOrder::Code:
        return stock::itemOrderLine(QStringLiteral("MATCODE"), way);
    case StockOrder::Description:
        return stock::itemOrderLine(QStringLiteral("MATDESC"), way);
    case StockOrder::AltSearch:
        return stock::itemOrderLine(QStringLiteral("SRCHNAME"), way);
    case StockOrder::Group:
        return stock::itemOrderLine(QStringLiteral("STKGROUP"), way);
    case StockOrder::Supplier:
        return stock::itemOrderLine(QStringLiteral("SUPPCODE"), way);
    case StockOrder::Line:
        return stock::itemOrderLine(QStringLiteral("STKLINE"), way);
    case StockOrder::SupplierThenCode:
        break;
    }
    return stock::itemOrderLine(QStringLiteral("SUPPCODE, MATCODE"), stock::SortWay::None);
}

} // namespace

std::vector<StockItemRow> StockPicker::run(const std::optional<stock::ItemSearch>& search, StockOrder order,
                                           bool descending, const QString& stkLine) const
{
    stock::ItemQuery iq;
    iq.coyCode = coyCode_;
    if (!stkLine.isEmpty())
        iq.stkLine = stkLine;
    iq.search = search;
    iq.orderLine = orderClause(order, descending);
    const stock::ListStatement s = stock::itemStatement(iq);
    data::sql::Connection db(dataFolder_);
    data::sql::Query q(db);
    q.setSql(s.sql);
    for (const auto& [name, value] : s.params)
        q.setParam(name, value);
    q.open();
    std::vector<StockItemRow> out;
    for (q.first(); !q.eof(); q.next())
        out.push_back(stock::readItemRow(q));
    return out;
}

std::vector<StockItemRow> StockPicker::listing(StockOrder order, bool descending, const QString& stkLine) const
{
    return run(std::nullopt, order, descending, stkLine);
}

std::vector<StockItemRow> StockPicker::searchDescription(const QString& text, StockOrder order, bool descending,
                                                         const QString& stkLine) const
{
    return run(stock::descriptionSearch(text.trimmed()), order, descending, stkLine);
}

std::vector<StockItemRow> StockPicker::searchCode(const QString& text, bool descending, const QString& stkLine) const
{
    for (const QString& tried : {text.trimmed().toUpper(), text.toLower(), text.trimmed()}) {
        for (const stock::ItemSearch& search : {stock::codeSearch(tried), stock::barCodeSearch(tried)}) {
            std::vector<StockItemRow> rows = run(search, StockOrder::Code, descending, stkLine);
            if (!rows.empty())
                return rows;
        }
    }
    return {};
}

std::vector<StockItemRow> StockPicker::searchGroup(const QString& text, bool descending, const QString& stkLine) const
{
    return run(stock::groupSearch(text.trimmed()), StockOrder::Code, descending, stkLine);
}

} // namespace brindle::pos
