/*
 * Backs the counter's item picker: reads a company's stock lines and groups, lists and searches
 * its items, and guards the two choices that need a question or an access level. The listing and
 * search methods all go through run, which builds one ItemQuery and loads it into the single list_
 * they share. They return a reference to that member, so the next listing or search changes the
 * rows a caller still holds. The line and group readers use a connection of their own instead and
 * return copies.
 */
#include "pos/StockPickers.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "platform/Dialogs.h"
#include "shell/CashierTables.h"

#include <algorithm>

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

// list_ is built from dataFolder_, not from the parameter that was moved from, and this relies on
// dataFolder_ being declared before it.
StockPicker::StockPicker(QString dataFolder, int coyCode)
    : dataFolder_(std::move(dataFolder)), coyCode_(coyCode), list_(dataFolder_)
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
    // A blank code returns before a connection is opened.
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

// The field a listing is ordered by ("SUPPCODE, MATCODE": two).
QString orderField(StockOrder order)
{
    // The two-field order is returned after the switch, so a value outside the enum would get it
    // too.
    switch (order) {
    case StockOrder::Code:
        return QStringLiteral("MATCODE");
    case StockOrder::Description:
        return QStringLiteral("MATDESC");
    case StockOrder::AltSearch:
        return QStringLiteral("SRCHNAME");
    case StockOrder::Group:
        return QStringLiteral("STKGROUP");
    case StockOrder::Supplier:
        return QStringLiteral("SUPPCODE");
    case StockOrder::Line:
        return QStringLiteral("STKLINE");
    case StockOrder::SupplierThenCode:
        break;
    }
    return QStringLiteral("SUPPCODE, MATCODE");
}

} // namespace

// An empty stkLine leaves the query's line unset, which widens it to the whole company; a given
// code goes in untrimmed.
stock::ItemPages& StockPicker::run(const std::optional<stock::ItemSearch>& search, StockOrder order, bool descending,
                                  const QString& stkLine)
{
    stock::ItemQuery iq;
    iq.coyCode = coyCode_;
    if (!stkLine.isEmpty())
        iq.stkLine = stkLine;
    iq.search = search;
    // The two-field order passes no sort way, so descending has no effect on it.
    const stock::SortWay way = order == StockOrder::SupplierThenCode ? stock::SortWay::None
                               : descending                          ? stock::SortWay::Descending
                                                                     : stock::SortWay::Ascending;
    list_.run(iq, orderField(order), way);
    return list_;
}

stock::ItemPages& StockPicker::listing(StockOrder order, bool descending, const QString& stkLine)
{
    run(std::nullopt, order, descending, stkLine);
    // Comes after run, since it reads ahead for the listing that run has just loaded.
    list_.readAhead(stock::itemSearchColumns());
    return list_;
}

stock::ItemPages& StockPicker::searchDescription(const QString& text, StockOrder order, bool descending,
                                                 const QString& stkLine)
{
    return run(stock::descriptionSearch(text.trimmed()), order, descending, stkLine);
}

stock::ItemPages& StockPicker::searchCode(const QString& text, bool descending, const QString& stkLine)
{
    // The searches compare in capitals: a text tried already (in plain
    // ASCII, in other letter case) finds nothing again.
    QStringList triedTexts;
    // If nothing is found, " ab" gives the texts "AB", " ab" and "ab": the small-letter one keeps
    // its blank and so counts as new, while the third equals the first in capitals and is skipped.
    for (const QString& tried : {text.trimmed().toUpper(), text.toLower(), text.trimmed()}) {
        const bool ascii = std::all_of(tried.begin(), tried.end(), [](QChar c) { return c.unicode() < 0x80; });
        // Only plain ASCII is folded for the comparison; "É" and "é" stay different here, so both
        // are searched.
        const QString asTried = ascii ? tried.toUpper() : tried;
        if (triedTexts.contains(asTried))
            continue;
        triedTexts << asTried;
        for (const stock::ItemSearch& search : {stock::codeSearch(tried), stock::barCodeSearch(tried)}) {
            // Each run replaces list_, so a hit has to return before the next search overwrites
            // it. Both searches run for one text before the next is tried, so a bar code found in
            // capitals wins over a code found in small letters.
            if (!run(search, StockOrder::Code, descending, stkLine).empty())
                return list_;
        }
    }
    return list_;
}

stock::ItemPages& StockPicker::searchGroup(const QString& text, bool descending, const QString& stkLine)
{
    return run(stock::groupSearch(text.trimmed()), StockOrder::Code, descending, stkLine);
}

} // namespace brindle::pos
