#pragma once
// A data folder with the stock of two companies for the label tests, on a
// fake clock (10 March 2024) with scripted dialogs, fake printers and the
// program's paths installed for the life of the object.
//
//   company 1                                         company 2
//   code     description      bar code        price   APPLE  Apple (other)  9400001000015  6.00
//   APPLE    Apple box        9400001000015    5.00
//   BANANA   Banana bunch     9400001000022    3.00
//   CHEESE   Cheddar          9400001000039    8.00
//   NOBAR    Loose nails                      12.50
//   BADCHK   Wrong check      9400001000016    4.00   (check digit should be 5)
//   SHORT    Twelve digits    940000100004     2.00
//   TWIN1    Twin one         9400001000053    1.00
//   TWIN2    Twin two         9400001000053    1.50
//   CODEX    Coded item                        9.00
//   OTHER    Other item       CODEX            7.00   (its bar code is CODEX's stock code)
//
//   item details (StkItems.dbf), company 1: 2000000000015 twice (APPLE, 5.50 and 5.75),
//   2000000000022 once (CHEESE, 8.25); company 2: 2000000000015 (APPLE, 6.50).
//
//   LabelShop shop;
//   LabelLookup lookup(shop.dataDir(), 1);
#include "data/Table.h"
#include "platform/Paths.h"
#include "platform/Printers.h"
#include "stock/StockContext.h"
#include "support/DataFixture.h"
#include "support/FakeClock.h"
#include "support/FakePrinters.h"
#include "support/ScriptedDialogs.h"
#include "stock/stock_fixture.h"

#include <memory>

namespace brindle::testing {

struct LabelShop {
    // The stock tests' tables and the label queue.
    static QStringList tablesLeftOut()
    {
        QStringList out = StockShop::tablesLeftOut();
        out.removeAll(QStringLiteral("BarCodes.dbf"));
        out.removeAll(QStringLiteral("cliJobs.DBF"));
        return out;
    }

    LabelShop()
    {
        data.create({.leaveOut = tablesLeftOut()});
        paths = std::make_unique<platform::Paths>(data.programDir(), data.path());
        platform::setPaths(paths.get());
        data.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Corner Shop"}});
        data.insert("JXCntrl.DBF", {{"COYCODE", 2}, {"BUSNAME", "Other Shop"}});
        data.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"BOOKLIST", 0}});
        data.insert("StkCntrl.DBF", {{"COYCODE", 2}, {"BOOKLIST", 0}});
        item(1, "APPLE", "Apple box", "9400001000015", 5.00);
        item(1, "BANANA", "Banana bunch", "9400001000022", 3.00);
        item(1, "CHEESE", "Cheddar", "9400001000039", 8.00);
        item(1, "NOBAR", "Loose nails", "", 12.50);
        item(1, "BADCHK", "Wrong check", "9400001000016", 4.00);
        item(1, "SHORT", "Twelve digits", "940000100004", 2.00);
        item(1, "TWIN1", "Twin one", "9400001000053", 1.00);
        item(1, "TWIN2", "Twin two", "9400001000053", 1.50);
        item(1, "CODEX", "Coded item", "", 9.00);
        item(1, "OTHER", "Other item", "CODEX", 7.00);
        item(2, "APPLE", "Apple (other)", "9400001000015", 6.00);
        detail(1, "APPLE", "2000000000015", "Apple box, piece", 5.50);
        detail(1, "APPLE", "2000000000015", "Apple box, second piece", 5.75);
        detail(1, "CHEESE", "2000000000022", "Cheddar, wheel", 8.25);
        detail(2, "APPLE", "2000000000015", "Apple (other), piece", 6.50);
    }
    ~LabelShop() { platform::setPaths(nullptr); }

    QString dataDir() const { return data.path(); }

    uint32_t item(int coy, const QString& code, const QString& desc, const QString& bar, double price,
                  const Row& more = {})
    {
        Row r = {{"COYCODE", coy},     {"MATCODE", code},  {"MATCODECOY", code + "-" + QString::number(coy)},
                 {"MATDESC", desc},    {"BARCODE", bar},   {"MATPRICE", price},
                 {"MATACTIVE", 1},     {"NOITEMS", 5}};
        r.insert(r.end(), more.begin(), more.end());
        return data.insert("Materials.DBF", r);
    }

    uint32_t detail(int coy, const QString& parent, const QString& bar, const QString& desc, double price)
    {
        return data.insert("StkItems.dbf", {{"COYCODE", coy},
                                            {"STKCODE", parent},
                                            {"ITEMCODE", parent},
                                            {"MATCODECOY", parent + "-" + QString::number(coy)},
                                            {"EDITION", "CLSH"},
                                            {"BARCODE", bar},
                                            {"ITEMDESC", desc},
                                            {"ITEMPRICE", price}});
    }

    // A job card as the job card screen writes one (the company as text).
    uint32_t job(int coy, const QString& jobNo, const QString& desc, const QString& bar)
    {
        return data.insert("cliJobs.DBF", {{"COYCODE", QString::number(coy)}, {"JOBNO", jobNo},
                                           {"CLIENTCOY", jobNo.section('-', 0, 0) + "-" + QString::number(coy)},
                                           {"DESC", desc}, {"CLIJOBNO", bar}, {"JOBOPEN", 1}});
    }

    // Changes columns of the company's item by its key, as the item editor would.
    void setItem(const QString& matCodeCoy, const Row& values)
    {
        data::Table t;
        t.open(data.path(), "Materials.DBF");
        ASSERT_TRUE(t.locate({"MATCODECOY"}, {matCodeCoy})) << matCodeCoy.toStdString();
        t.edit();
        for (const auto& [column, value] : values)
            t.field(column).setValue(value);
        t.post();
    }

    // Queue rows as a sheet would read them: company and code, live rows only.
    QStringList queued(int coy = 1) const
    {
        QStringList codes;
        data::Table t;
        t.open(data.path(), "BarCodes.dbf");
        for (t.first(); !t.eof(); t.next())
            if (t.field("COYCODE").asInteger() == coy)
                codes << t.field("BARCODE").asString();
        codes.sort();
        return codes;
    }
    void queue(int coy, const QString& code, int count)
    {
        for (int i = 0; i < count; ++i)
            data.insert("BarCodes.dbf", {{"COYCODE", coy}, {"BARCODE", code}});
    }

    stock::StockHubRequest request(int coy = 1) const
    {
        stock::StockHubRequest r;
        r.iCoyCode = coy;
        r.bfrmCash = true;
        r.bFrmCashReg = true;
        return r;
    }

    DataFixture data;
    std::unique_ptr<platform::Paths> paths;
    FakeClock clock{QDateTime(QDate(2024, 3, 10), QTime(9, 0))};
    ScriptedDialogs dialogs;
    ScopedFakePrinters printers{{"Brother QL-570", "Zebra LP2844", "Zebra GC420", "DYMO LabelWriter 450", "Office A4"},
                                "Office A4"};
};

// n copies of a code, for queue expectations.
inline QStringList times(int n, const QString& code)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << code;
    return out;
}

}  // namespace brindle::testing
