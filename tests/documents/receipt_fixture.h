#pragma once
// A small data folder with one company and a docket or two, for the receipt
// tests: company 1 "Brindle Corner Store", a cashier Anna (user 7), two stock
// items (MILK2L by code, a bread found by its barcode) and docket 1234:
// two lines, paid 20.00 cash, 2.50 change.
#include "documents/SaleReceipt.h"
#include "platform/Paths.h"
#include "support/DataFixture.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace brindle::testing {

inline const QDateTime kReceiptNow(QDate(2024, 3, 15), QTime(9, 30, 5));

class ReceiptFolder {
public:
    // extraTables: tables beyond the receipt's that a test reads (the dockets' stock lines ...)
    explicit ReceiptFolder(const QStringList& extraTables = {})
    {
        // only the tables a receipt and its dialogs read, so the folder is quick to make
        const QStringList used = QStringList{"JXCntrl.DBF", "JXCoy.DBF", "Vuxpword.DBF", "Materials.DBF",
                                             "CshSales.dbf", "SalesDet.dbf", "Receipt.dbf", "WZGlobal.dbf"} +
                                 extraTables;
        QStringList others;
        for (const auto& table : data::schema::catalogue())
            if (!used.contains(QString::fromStdString(table.fileName), Qt::CaseInsensitive))
                others << QString::fromStdString(table.fileName);
        data.create({.leaveOut = others});
        data.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Brindle Corner Store"}, {"PHONENO", "09 555 0101"},
                                    {"GSTNUMBER", "12-345-678"}});
        data.insert("Vuxpword.DBF", {{"USERNO", "7"}, {"FNAME", "Anna"}});
        data.insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "MILK2L"}, {"BARCODE", "9400001"},
                                      {"MATPRICE", 3.5}, {"UNITS", "EA"}});
        data.insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "BREAD"}, {"BARCODE", "9400002"},
                                      {"MATPRICE", 5.0}, {"UNITS", "LOAF"}});
        addDocket(1234, 17.5, 2.28, "CASH", 20, 2.5);
        addLine(1234, "MILK2L", "Milk 2 litre", 7.0, 2, 3.5);
        addLine(1234, "9400002", "Wholemeal bread", 10.5, 2, 5.25);
        addPayment(1234, {{"CASH", 20.0}});
    }

    void addDocket(double slipNo, double net, double gst, const QString& saleType, double tendered, double change,
                   Row extra = {})
    {
        Row row = {{"COYCODE", 1}, {"SLIPNO", slipNo}, {"SLIPDATE", QDate(2024, 3, 14)}, {"NETAMT", net},
                   {"GSTAMT", gst}, {"SALETYPE", saleType}, {"TENDERED", tendered}, {"CHANGE", change},
                   {"CASHIER", "7"}};
        row.insert(row.end(), extra.begin(), extra.end());
        data.insert("CshSales.dbf", row);
    }
    void addLine(double slipNo, const QString& code, const QString& desc, double net, double qty, double price,
                 Row extra = {})
    {
        Row row = {{"COYCODE", 1}, {"SLIPNO", int(slipNo)}, {"MATCODE", code}, {"SALEDESC", desc},
                   {"NETPRICE", net}, {"NOITEMS", qty}, {"UNITPRICE", price}};
        row.insert(row.end(), extra.begin(), extra.end());
        data.insert("SalesDet.dbf", row);
    }
    void addPayment(double slipNo, Row amounts)
    {
        Row row = {{"COYCODE", "1"}, {"RECEIPTNO", documents::generalNumberText(slipNo)},
                   {"RECDATE", QDate(2024, 3, 14)}};
        row.insert(row.end(), amounts.begin(), amounts.end());
        data.insert("Receipt.dbf", row);
    }
    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path() + "/" + name).absolutePath());
        QFile f(path() + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readFile(const QString& name) const
    {
        QFile f(path() + "/" + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    documents::ReceiptRequest request(double slipNo = 1234, documents::ReceiptWidth width = documents::ReceiptWidth::Mm80,
                                      documents::ReceiptHeader header = documents::ReceiptHeader::Standard) const
    {
        documents::ReceiptRequest r;
        r.coyCode = 1;
        r.slipNo = slipNo;
        r.width = width;
        r.header = header;
        r.dataDir = path();
        r.now = kReceiptNow;
        return r;
    }

    QString path() const { return data.path(); }

    DataFixture data;
};

// A test folder installed as the process's data folder, with a program
// folder beside it, and scripted dialogs: for the forms, which read
// platform::paths().
template <class Folder>
class InstalledFolder : public Folder {
public:
    InstalledFolder() : paths_(this->data.root() + "/program", this->data.path()) { platform::setPaths(&paths_); }
    ~InstalledFolder() { platform::setPaths(nullptr); }
    ScriptedDialogs dialogs;

private:
    platform::Paths paths_;
};

}  // namespace brindle::testing
