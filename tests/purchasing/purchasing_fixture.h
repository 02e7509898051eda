#pragma once
// A data folder for the purchasing tests, on a fake clock (10 March 2024)
// with scripted dialogs and the program's paths installed for the life of
// the object.
//
//   company 1 "Corner Shop", GST 15 %          company 2 "Other Shop", GST 0
//   code     line   kind       stock  buy       APPLE   FRUIT  7 on hand
//   APPLE    FRUIT             10     2.00
//   BANANA   FRUIT             4      1.00      stock lines: FRUIT and DELI of company 1,
//   CHEESE   DELI              6      4.00      TOOLS of company 2
//   HAMPER   FRUIT  package    0      10.00     suppliers: ACME and BETA of company 1,
//   COMBO1   FRUIT  combo      2      3.00      ACME of company 2
//   SERVICE  FRUIT  non-stock  9      0.00
//   MINUS    DELI              -2     1.00
//
//   PurchasingShop shop;
//   StockTake take(shop.dataDir(), 1);
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "platform/Paths.h"
#include "support/DataFixture.h"
#include "support/FakeClock.h"
#include "support/ScriptedDialogs.h"

#include <QStringList>

#include <memory>

namespace brindle::testing {

struct PurchasingShop {
    static QStringList tablesLeftOut()
    {
        static const QStringList used = {
            "JXCntrl.DBF",  "StkCntrl.DBF",  "StkCust.dbf",  "JXSupp.DBF",  "Materials.DBF", "StkLine.dbf",
            "StkTake.DBF",  "StkOrder.DBF",  "OrdDetail.dbf", "Creditors.DBF", "JXCrDet.DBF", "JXNotes.DBF",
            "JXChqDet.DBF", "StkItems.dbf", "WZGlobal.dbf", "StckGrp.DBF", "SalesDet.dbf", "rizavaspl.DBF",
            "WZBuckPr.dbf", "WZBuckCode.dbf", "HospBtnLnk.dbf", "JXRequisition.DBF", "JXReqDet.DBF"};
        QStringList out;
        for (const data::schema::TableDef& t : data::schema::catalogue())
            if (!used.contains(QString::fromStdString(t.fileName)))
                out << QString::fromStdString(t.fileName);
        return out;
    }

    explicit PurchasingShop(bool withItems = true)
    {
        data.create({.leaveOut = tablesLeftOut()});
        paths = std::make_unique<platform::Paths>(data.programDir(), data.path());
        platform::setPaths(paths.get());
        data.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Corner Shop"}, {"GSTENABLED", 1},
                                    {"GSTPERCENT", 15.0}});
        data.insert("JXCntrl.DBF", {{"COYCODE", 2}, {"BUSNAME", "Other Shop"}, {"GSTENABLED", 0},
                                    {"GSTPERCENT", 0.0}});
        data.insert("StkLine.dbf", {{"COYCODE", 1}, {"CNTRLCODE", "FRUIT"}, {"STKCOY", "FRUIT-1"},
                                    {"STKDESC", "Fresh fruit"}});
        data.insert("StkLine.dbf", {{"COYCODE", 1}, {"CNTRLCODE", "DELI"}, {"STKCOY", "DELI-1"},
                                    {"STKDESC", "Delicatessen"}});
        data.insert("StkLine.dbf", {{"COYCODE", 2}, {"CNTRLCODE", "TOOLS"}, {"STKCOY", "TOOLS-2"},
                                    {"STKDESC", "Tools"}});
        data.insert("JXSupp.DBF", {{"COYNO", 1}, {"SUPPCODE", "ACME"}, {"SUPPCOY", "1-ACME"},
                                   {"BUSNAME", "Acme Wholesale"}});
        data.insert("JXSupp.DBF", {{"COYNO", 1}, {"SUPPCODE", "BETA"}, {"SUPPCOY", "1-BETA"},
                                   {"BUSNAME", "Beta Foods"}});
        data.insert("JXSupp.DBF", {{"COYNO", 2}, {"SUPPCODE", "ACME"}, {"SUPPCOY", "2-ACME"},
                                   {"BUSNAME", "Acme South"}});
        if (!withItems)
            return;
        item(1, "APPLE", "Apple box", "FRUIT", 10, 2.00, {{"BARCODE", "9400001"}});
        item(1, "BANANA", "Banana bunch", "FRUIT", 4, 1.00, {{"BARCODE", "9400002"}});
        item(1, "CHEESE", "Cheddar", "DELI", 6, 4.00, {{"BARCODE", "9400003"}});
        item(1, "HAMPER", "Gift hamper", "FRUIT", 0, 10.00, {{"SUBGROUP", "PACKAGE"}});
        item(1, "COMBO1", "Fruit combo", "FRUIT", 2, 3.00, {{"SUBGROUP", "COMBO"}});
        item(1, "SERVICE", "Gift wrapping", "FRUIT", 9, 0.00, {{"NONSTOCK", 1}});
        item(1, "MINUS", "Returned", "DELI", -2, 1.00);
        item(2, "APPLE", "Apple (other)", "TOOLS", 7, 2.50);
    }
    ~PurchasingShop() { platform::setPaths(nullptr); }

    QString dataDir() const { return data.path(); }

    uint32_t item(int coy, const QString& code, const QString& desc, const QString& line, double onHand, double buy,
                  const Row& more = {})
    {
        Row r = {{"COYCODE", coy},       {"MATCODE", code},          {"MATCODECOY", code + "-" + QString::number(coy)},
                 {"MATDESC", desc},      {"STKLINE", line},          {"NOITEMS", onHand},
                 {"MATBUY", buy},        {"MATPRICE", buy * 2},      {"MATACTIVE", 1},
                 {"LINKCODE", "NO"},     {"AUTHOR", desc.left(4)}};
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

    // A column of the company's item as stored now.
    QVariant itemValue(int coy, const QString& code, const QString& column) const
    {
        data::Table t;
        t.open(data.path(), "Materials.DBF");
        if (!t.locate({"MATCODECOY"}, {code + "-" + QString::number(coy)}))
            return {};
        return t.field(column).value();
    }

    // The values of one column of every visible row of a table whose
    // COYCODE is coy (any company when coy is 0), in file order.
    QVariantList column(const QString& table, const QString& name, int coy = 0) const
    {
        QVariantList out;
        data::Table t;
        t.open(data.path(), table);
        for (t.first(); !t.eof(); t.next())
            if (coy == 0 || t.field("COYCODE").asInteger() == coy)
                out << t.field(name).value();
        return out;
    }

    DataFixture data;
    std::unique_ptr<platform::Paths> paths;
    FakeClock clock{QDateTime(QDate(2024, 3, 10), QTime(9, 0))};
    ScriptedDialogs dialogs;
};

} // namespace brindle::testing
