#pragma once
// A data folder for the payables tests, with the program's paths installed
// for the life of the object.
//
//   company 1 "Corner Shop", GST 15 %        company 2 "Other Shop", GST off
//   departments of 1: SHOP (link SH1, branch 1, GST), FARM (link FM1, branch 2, no GST)
//   suppliers of 1: ACME, ACME2 (registered), PLAIN (not registered); ACME of 2
//   accounts of 1: POWER  expense, company level, GST applies
//                  FEED   expense, FARM, GST applies
//                  STOCK  expense, SHOP, GST applies
//                  CAR    expense, company level, GST applies, 40 % domestic
//                  BANKFEE expense, company level, no GST
//                  SALES  income
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "platform/Paths.h"
#include "support/DataFixture.h"

#include <QStringList>

#include <memory>

namespace brindle::testing {

struct PayablesShop {
    static QStringList payablesTablesLeftOut()
    {
        static const QStringList used = {"JXCntrl.DBF",  "JXCoy.DBF",   "JXSupp.DBF",  "JXAccDet.DBF",
                                         "JXActTr.DBF",  "Creditors.DBF", "JXCrDet.DBF", "JXNotes.DBF",
                                         "JXChqDet.DBF", "StkOrder.DBF"};
        QStringList out;
        for (const data::schema::TableDef& t : data::schema::catalogue())
            if (!used.contains(QString::fromStdString(t.fileName)))
                out << QString::fromStdString(t.fileName);
        return out;
    }

    PayablesShop()
    {
        data.create({.leaveOut = payablesTablesLeftOut()});
        paths = std::make_unique<platform::Paths>(data.programDir(), data.path());
        platform::setPaths(paths.get());
        data.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Corner Shop"}, {"GSTENABLED", 1},
                                    {"GSTPERCENT", 15.0}});
        data.insert("JXCntrl.DBF", {{"COYCODE", 2}, {"BUSNAME", "Other Shop"}, {"GSTENABLED", 0},
                                    {"GSTPERCENT", 0.0}});
        data.insert("JXCoy.DBF", {{"COYCODE", 1}, {"DEPTCODE", "SHOP"}, {"BUSNAME", "Shop floor"},
                                  {"LINKCODE", "SH1"}, {"BRANCH", 1.0}, {"GSTENABLED", 1}});
        data.insert("JXCoy.DBF", {{"COYCODE", 1}, {"DEPTCODE", "FARM"}, {"BUSNAME", "Home farm"},
                                  {"LINKCODE", "FM1"}, {"BRANCH", 2.0}, {"GSTENABLED", 0}});
        supplier(1, "ACME", 1);
        supplier(1, "ACME2", 1);
        supplier(1, "PLAIN", 0);
        supplier(2, "ACME", 1);
        account("POWER", "EXP", "0", 1);
        account("FEED", "EXP", "FM1", 1);
        account("STOCK", "EXP", "SH1", 1);
        account("CAR", "EXP", "0", 1, 40);
        account("BANKFEE", "EXP", "0", 0);
        account("SALES", "INC", "0", 1);
    }
    ~PayablesShop() { platform::setPaths(nullptr); }

    void supplier(int coy, const QString& code, int gstReg)
    {
        data.insert("JXSupp.DBF", {{"COYNO", coy}, {"SUPPCODE", code}, {"SUPPCOY", QString::number(coy) + "-" + code},
                                   {"BUSNAME", code + " Ltd"}, {"GSTREG", gstReg}, {"SUPTRNO", "0"}});
    }
    void account(const QString& code, const QString& type, const QString& link, int gst, int domesticPer = 0)
    {
        data.insert("JXAccDet.DBF", {{"COYCODE", "1"}, {"ACCTCODE", code}, {"TYPECODE", type}, {"LINKCODE", link},
                                     {"FULLCODE", link + "-" + code}, {"DESCR", code + " costs"},
                                     {"GSTAPPLIES", gst}, {"DOMESTIC", domesticPer ? 1 : 0},
                                     {"ALLOCPER", domesticPer}, {"ACTACTIVE", 1}});
    }

    QString dataDir() const { return data.path(); }

    DataFixture data;
    std::unique_ptr<platform::Paths> paths;
};

} // namespace brindle::testing
