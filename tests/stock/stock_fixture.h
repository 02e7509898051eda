#pragma once
// A data folder with the stock of two companies for the stock tests, on a
// fake clock (10 March 2024) with scripted dialogs and the program's paths
// installed for the life of the object.
//
//   company 1 "Corner Shop"                       company 2 "Other Shop"
//   code     description    bar code   price  buy  stock  warn  other
//   APPLE    Apple box      9400001    5.00   2.00   10     0
//   BANANA   Banana bunch   9400002    3.00   1.00    4     5    reorder
//   CHEESE   Cheddar        9400003    8.00   4.00    6     5
//   OLD      Old stock      9400004    1.00   0.50    3     0    discontinued
//   HAMPER   Gift hamper               20.00  10.00   0     0    package
//   SERVICE  Gift wrapping             2.00   0.00    9     0    non-stock
//   MINUS    Returned                  4.00   1.00   -2     0
//                                                                APPLE  Apple (other)  9400001  6.00 ...
//
//   StockShop shop;
//   StockHub hub(shop.dataDir(), shop.request());
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "platform/Paths.h"
#include "stock/StockContext.h"
#include "support/DataFixture.h"
#include "support/FakeClock.h"
#include "support/ScriptedDialogs.h"

#include <QDir>

#include <memory>

namespace brindle::testing {

struct StockShop {
    // The tables the stock screens read; the others are left out, which keeps
    // the fixture quick.
    static QStringList tablesLeftOut()
    {
        static const QStringList used = {"JXCntrl.DBF",  "Materials.DBF",  "StkItems.dbf", "rizavaspl.DBF",
                                         "WZBuckPr.dbf", "WZBuckCode.dbf", "StkLine.dbf",  "StckGrp.DBF",
                                         "JXSupp.DBF",   "StkCntrl.DBF",   "SalesDet.dbf", "HospBtnLnk.dbf",
                                         "OrdDetail.dbf", "WZGlobal.dbf", "Creditors.DBF"};
        QStringList out;
        for (const data::schema::TableDef& t : data::schema::catalogue())
            if (!used.contains(QString::fromStdString(t.fileName)))
                out << QString::fromStdString(t.fileName);
        return out;
    }

    StockShop()
    {
        data.create({.leaveOut = tablesLeftOut()});
        paths = std::make_unique<platform::Paths>(data.programDir(), data.path());
        platform::setPaths(paths.get());
        data.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Corner Shop"}});
        data.insert("JXCntrl.DBF", {{"COYCODE", 2}, {"BUSNAME", "Other Shop"}});
        data.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"BOOKLIST", 0}});
        data.insert("StkCntrl.DBF", {{"COYCODE", 2}, {"BOOKLIST", 0}});
        item(1, "APPLE", "Apple box", "9400001", 5.00, 2.00, 10, 0);
        item(1, "BANANA", "Banana bunch", "9400002", 3.00, 1.00, 4, 5);
        item(1, "CHEESE", "Cheddar", "9400003", 8.00, 4.00, 6, 5);
        item(1, "OLD", "Old stock", "9400004", 1.00, 0.50, 3, 0, {{"MATACTIVE", 0}});
        item(1, "HAMPER", "Gift hamper", "", 20.00, 10.00, 0, 0, {{"SUBGROUP", "PACKAGE"}});
        item(1, "SERVICE", "Gift wrapping", "", 2.00, 0.00, 9, 0, {{"NONSTOCK", 1}});
        item(1, "MINUS", "Returned", "", 4.00, 1.00, -2, 0);
        item(2, "APPLE", "Apple (other)", "9400001", 6.00, 2.50, 7, 0);
    }
    ~StockShop() { platform::setPaths(nullptr); }

    QString dataDir() const { return data.path(); }

    uint32_t item(int coy, const QString& code, const QString& desc, const QString& bar, double price, double buy,
                  double onHand, double warn, const Row& more = {})
    {
        Row r = {{"COYCODE", coy},
                 {"MATCODE", code},
                 {"MATCODECOY", code + "-" + QString::number(coy)},
                 {"MATDESC", desc},
                 {"BARCODE", bar},
                 {"MATPRICE", price},
                 {"MATBUY", buy},
                 {"NOITEMS", onHand},
                 {"ITEMWARN", warn},
                 {"MATACTIVE", 1},
                 {"SRCHNAME", desc.left(3).toUpper()}};
        for (const auto& [column, value] : more) {
            bool replaced = false;
            for (auto& [c, v] : r)
                if (c == column) {
                    v = value;
                    replaced = true;
                }
            if (!replaced)
                r.emplace_back(column, value);
        }
        return data.insert("Materials.DBF", r);
    }

    // A stock line of a company, stored as the maintenance screen stores it.
    uint32_t line(int coy, const QString& code, const QString& desc)
    {
        return data.insert("StkLine.dbf", {{"COYCODE", coy},
                                           {"CNTRLCODE", code},
                                           {"STKCOY", code + "-" + QString::number(coy)},
                                           {"STKDESC", desc}});
    }
    // A group of a company's line.
    uint32_t group(int coy, const QString& lineCode, const QString& code, const QString& desc, const Row& more = {})
    {
        Row r = {{"COYCODE", coy},         {"CNTRLCODE", lineCode},
                 {"STKCOY", lineCode + "-" + QString::number(coy)},
                 {"STKGRP", code},         {"GRPDESC", desc},
                 {"STKSUBGRP", "YES"}};
        r.insert(r.end(), more.begin(), more.end());
        return data.insert("StckGrp.DBF", r);
    }
    // A supplier of a company.
    uint32_t supplier(int coy, const QString& code, const QString& busName, const Row& more = {})
    {
        Row r = {{"SUPPCODE", code},
                 {"COYNO", coy},
                 {"SUPPCOY", QString::number(coy) + "-" + code},
                 {"BUSNAME", busName},
                 {"SUPTRNO", "0"},
                 {"GSTREG", 1}};
        r.insert(r.end(), more.begin(), more.end());
        return data.insert("JXSupp.DBF", r);
    }
    // Rows of a table whose column holds the value, deleted ones left out.
    int rowsWith(const QString& table, const QString& column, const QVariant& value) const
    {
        data::Table t;
        t.open(data.path(), table);
        int n = 0;
        for (t.first(); !t.eof(); t.next())
            n += t.field(column).value() == value ? 1 : 0;
        return n;
    }

    stock::StockHubRequest request(int coy = 1, bool fromMainMenu = true) const
    {
        stock::StockHubRequest r;
        r.iCoyCode = coy;
        r.bfrmCash = true;
        r.bFrmCashReg = fromMainMenu;
        return r;
    }

    // A column of an item row as stored now (the first row with the key).
    QVariant itemValue(const QString& matCodeCoy, const QString& column) const
    {
        data::Table t;
        t.open(data.path(), "Materials.DBF");
        if (!t.locate({"MATCODECOY"}, {matCodeCoy}))
            return {};
        return t.field(column).value();
    }
    bool itemExists(const QString& matCodeCoy) const { return itemValue(matCodeCoy, "MATCODE").isValid(); }

    DataFixture data;
    std::unique_ptr<platform::Paths> paths;
    FakeClock clock{QDateTime(QDate(2024, 3, 10), QTime(9, 0))};
    ScriptedDialogs dialogs;
};

} // namespace brindle::testing
