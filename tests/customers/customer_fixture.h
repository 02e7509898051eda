#pragma once
// A data folder with two companies and a way to put customers, contacts and
// ledger rows into it, for the customer tests.
#include "customers/CustomerTables.h"
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "support/DataFixture.h"

#include <QDir>
#include <QFile>

namespace brindle::testing {

struct CustomerFolder {
    DataFixture data;

    // leaveOut: tables not made (the optional ledgers, Timcode.DBF ...).
    // Cliledg.DBF is made with two columns of the accounting product's own
    // beside the three this system writes.
    explicit CustomerFolder(QStringList leaveOut = {}, bool autoNo = false)
    {
        // Only the tables the customer screens touch: a whole data folder
        // takes seconds to make.
        static const QStringList used = {
            "JXCntrl.DBF", "Timcode.DBF", "JXAccDet.DBF", "Clients.DBF", "Cliwip.DBF", "Contacts.DBF",
            "cliJobs.DBF", "JXActTr.DBF", "Tranjou.DBF", "Writeoff.DBF", "Debtors.DBF", "JXInvoice.DBF",
            "InvDetail.DBF", "Tsledger.DBF", "MatLedg.dbf", "PLTLedger.dbf", "JXInvCon.DBF", "WZService.dbf",
            "WZMENU.DBF", "Jobtype.DBF", "INVNOTES.DBF", "JXNotes.DBF"};
        for (const auto& t : data::schema::catalogue()) {
            const QString name = QString::fromStdString(t.fileName);
            if (!used.contains(name, Qt::CaseInsensitive))
                leaveOut << name;
        }
        leaveOut << "Cliledg.DBF";
        data.create({.leaveOut = leaveOut});
        data::schema::TableDef ledg = *data::schema::findTable("Cliledg.DBF");
        ledg.columns.push_back({"CREDITLIM", 'B', 8, 2});
        ledg.columns.push_back({"TERMS", 'C', 12});
        data::createCatalogueTable(data.path(), ledg);
        data.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Harbour Hardware"}, {"USETABLE2", autoNo ? 1 : 0},
                                    {"SCHEDTABNO", 41}});
        data.insert("JXCntrl.DBF", {{"COYCODE", 2}, {"BUSNAME", "Second Shop"}});
    }

    QString path() const { return data.path(); }

    // A customer as the record form writes one.
    void customer(const QString& code, int coy, const QString& fname, const QString& lname,
                  const QString& addr = {}, const QString& phone = {}, int canBill = 1)
    {
        const QString key = customers::clientKey(code, coy);
        data.insert("Clients.DBF", {{"CLICODE", code}, {"COYCODE", QString::number(coy)}, {"CLIENTCOY", key},
                                    {"FNAME", fname}, {"LNAME", lname},
                                    {"FULLNAME", customers::fullName(fname, "", lname)}, {"CANBILL", canBill},
                                    {"OPEN", 1}, {"LASTJOBNO", "0"}});
        data.insert("Cliwip.DBF", {{"CLICODE", code}, {"COYCODE", QString::number(coy)}, {"CLIENTCOY", key},
                                   {"POSTADDR1", addr}, {"PHONENUM", phone}});
        data.insert("Cliledg.DBF", {{"CLICODE", code}, {"COYCODE", QString::number(coy)}, {"CLIENTCOY", key},
                                    {"CREDITLIM", 500.0}, {"TERMS", "20th month"}});
    }

    void contact(const QString& code, int coy, const QString& contCode, const QString& last,
                 const QString& addr = {})
    {
        data.insert("Contacts.DBF", {{"COYCODE", coy}, {"CLIENTCOY", customers::clientKey(code, coy)},
                                     {"CLICODE", code}, {"CONTCODE", contCode}, {"LASTNAME", last},
                                     {"POSTADDR1", addr}});
    }

    // Rows of table whose CLIENTCOY is key, deleted ones not counted.
    int keyRows(const QString& table, const QString& key) const
    {
        data::Table t;
        t.open(path(), table);
        int n = 0;
        for (t.first(); !t.eof(); t.next())
            if (t.field("CLIENTCOY").asString().trimmed() == key)
                ++n;
        return n;
    }

    // Gives a table's files another letter case ("TSLEDGER.dbf").
    void renameTable(const QString& table, const QString& newStem)
    {
        QDir dir(path());
        for (const QString& f : dir.entryList(QDir::Files)) {
            const QFileInfo fi(f);
            if (fi.completeBaseName().compare(QFileInfo(table).completeBaseName(), Qt::CaseInsensitive) == 0)
                QFile::rename(dir.filePath(f), dir.filePath(newStem + "." + fi.suffix()));
        }
    }
};

} // namespace brindle::testing
