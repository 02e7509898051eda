/*
 * Sets up a counter that a benchmark can run with nobody at it. Building a Lane makes a temporary
 * program and data folder, installs its paths and dialogs, then writes one company, one cashier
 * and as many items as asked for. The items come from itemCode, barCode and itemPrice, so a
 * benchmark can call these again to know what the tables hold. seams() hands over the prompts,
 * display and screens for a counter session, where LogonPrompts logs on the cashier the Lane
 * wrote. Keep one Lane at a time, and keep it alive longer than the sessions that use it.
 */
#pragma once
// Shared set-up of the counter benchmarks: a data folder with every table, company 1 with GST at 15 %, automatic entry, cashier
// 101, an item catalogue of the size asked for, and quiet seams (no
// dialogs, no pole display), installed for the life of the object.
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "pos/CounterAccess.h"
#include "pos/CounterSession.h"
#include "pos/seams/CounterPrompts.h"
#include "pos/seams/LineDisplay.h"
#include "pos/seams/SaleDocuments.h"
#include "pos/seams/StockScreens.h"
#include "pos/seams/TenderScreens.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace counterbench {

using Clock = std::chrono::steady_clock;

inline double median(std::vector<double> v)
{
    // v is a copy, so the caller's order stays as it was. It must hold at least one value. With an
    // even count the upper of the two middle values is taken: 3 for 1, 2, 3, 4.
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double millisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline QString itemCode(int i) { return QStringLiteral("ITEM%1").arg(i, 6, 10, QLatin1Char('0')); }
// Eleven padded digits after the 94 give 13 characters: item 42 gets 9400000000042.
inline QString barCode(int i) { return QStringLiteral("94%1").arg(i, 11, 10, QLatin1Char('0')); }
// Prices run from 1.00 to 100.75 and start again at every 400th item. Quarters are exact in a
// double, so sums of them bring no rounding error.
inline double itemPrice(int i) { return 1.00 + (i % 400) * 0.25; }

// Answers every message OK, no sound.
class QuietDialogs : public brindle::platform::Dialogs {
public:
    brindle::platform::Answer message(const brindle::platform::Message&) override
    {
        return brindle::platform::Answer::Ok;
    }
    int runModal(QDialog&) override { return 0; }
    void beep() override {}
};

// Cashier 101 logs on; nothing else is asked.
class LogonPrompts : public brindle::pos::CounterPrompts {
public:
    bool cashierLogon(brindle::pos::CashierLogon& rules, const QString&, QString&) override
    {
        // The id has to be set before okEnabled is asked, and logOn runs only if that allows it.
        // The id must match the USERNO that Lane writes to Vuxpword.DBF.
        rules.idChanged(QStringLiteral("101"));
        return rules.okEnabled() && rules.logOn();
    }
    bool suspend(brindle::pos::SuspendCheck&, const QString&, bool) override { return false; }
    bool confirm(const QString&, const QString&, const QString&) override { return false; }
    void showChange(double) override {}
    void showCashOut(double) override {}
    void showOptions(brindle::pos::OptionButtons&) override {}
    void showDetails(brindle::pos::DetailsPrompt&) override {}
    QString payOutReason() override { return {}; }
};

// The cash screen takes the amount due, in cash.
class CashTender : public brindle::pos::UnbuiltTenderScreens {
public:
    // Lane::seams() does not use this class: a benchmark that takes payment puts a CashTender into
    // its seams in place of the Lane's tenders.
    brindle::pos::TenderResult tender(const brindle::pos::TenderRequest& request) override
    {
        return {true, true, request.dTotal, request.dTotal, 0, 0};
    }
};

class Lane {
public:
    // priceTable: the folder keeps rizavaspl.DBF (price breaks and sets).
    explicit Lane(int items, bool priceTable = false)
    {
        using namespace brindle;
        programDir = root.path() + "/program";
        dataDir = root.path() + "/data";
        QDir().mkpath(programDir);
        QDir().mkpath(dataDir);
        // A whole data folder, without the optional price table unless asked
        // (no price breaks or sets in that shop).
        data::DataFolderOptions folder;
        if (!priceTable)
            folder.leaveOut = {QStringLiteral("rizavaspl.DBF")};
        // The company's row is written by the first insert below.
        folder.newShopRow = false;
        data::createDataFolder(dataDir, folder);
        paths = std::make_unique<platform::Paths>(programDir, dataDir);
        platform::setPaths(paths.get());
        platform::setDialogs(&dialogs);
        insert("JXCntrl.DBF", {"COYCODE", "BUSNAME", "GSTENABLED", "GSTPERCENT"}, {1, "Bench Shop", 1, 15.0});
        insert("WZGlobal.dbf", {"COYCODE", "AUTODEF"}, {1, 1});
        insert("Vuxpword.DBF", {"USERNO", "FNAME", "LNAME", "ACCESLEVEL", "ACTIVE"}, {"101", "Cal", "Cashier", 3, true});
        data::Table t;
        t.open(dataDir, "Materials.DBF");
        for (int i = 0; i < items; ++i) {
            t.append();
            t.field("COYCODE").setInteger(1);
            t.field("MATCODE").setString(itemCode(i));
            t.field("MATCODECOY").setString(itemCode(i) + "-1");
            t.field("BARCODE").setString(barCode(i));
            t.field("MATDESC").setString(QStringLiteral("Bench item %1").arg(i));
            t.field("MATPRICE").setFloat(itemPrice(i));
            t.field("MATACTIVE").setInteger(1);
            t.field("NOITEMS").setFloat(1000);
            t.post();
        }
    }
    ~Lane()
    {
        // This runs before the members are destroyed, so the installed pointers are cleared while
        // dialogs and paths still exist.
        brindle::platform::setDialogs(nullptr);
        brindle::platform::setPaths(nullptr);
    }

    // Appends one row, pairing columns and values by position. There must be at least as many
    // values as columns; values beyond the last column are ignored.
    void insert(const QString& table, const QStringList& columns, const QVariantList& values)
    {
        brindle::data::Table t;
        t.open(dataDir, table);
        t.append();
        for (int i = 0; i < columns.size(); ++i)
            t.field(columns[i]).setValue(values[i]);
        t.post();
    }

    brindle::pos::CounterSeams seams() { return {prompts, display, tenders, documents, stock}; }

    // Declared first and so destroyed last: the folder is removed only after the other members are
    // gone.
    QTemporaryDir root;
    QString programDir;
    QString dataDir;
    std::unique_ptr<brindle::platform::Paths> paths;
    QuietDialogs dialogs;
    LogonPrompts prompts;
    brindle::pos::NoLineDisplay display;
    brindle::pos::UnbuiltTenderScreens tenders;
    brindle::pos::UnbuiltSaleDocuments documents;
    brindle::pos::UnbuiltStockScreens stock;
};

} // namespace counterbench
