#pragma once
// A lane for the counter tests: a program folder and a data folder with the
// tables the sale screen opens (empty), company 1 "Corner Shop" with GST at
// 15 %, its settings row, three users, a fake clock and scripted dialogs,
// installed as the process's for the life of the object.
//
//   CounterLane lane;
//   lane.fakes.prompts.onLogon(typeCashier("101"));
//   auto counter = lane.session();
//   counter->FormActivate();
#include "data/Table.h"
#include "data/catalogue/DataFolder.h"
#include "fakes/CounterFakes.h"
#include "platform/Paths.h"
#include "pos/CounterSession.h"
#include "shell/CashierTables.h"
#include "shell/Passwords.h"
#include "support/CatalogueTables.h"
#include "support/FakeClock.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVariant>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace brindle::testing {

using Values = std::vector<std::pair<QString, QVariant>>;

struct SecLogRow {
    int userNo;
    QString fname;
    QString lname;
    QString purpose;
};

// A data folder with the tables of the sale screen, empty.
class PosDataFolder {
public:
    explicit PosDataFolder(const QStringList& leaveOut = {})
    {
        programDir = root.path() + "/program";
        dataDir = root.path() + "/data";
        QDir().mkpath(programDir);
        QDir().mkpath(dataDir);
        QStringList tables;
        for (const char* name : {"JXCntrl.DBF", "Materials.DBF", "StckGrp.DBF", "Vuxpword.DBF", "Seclog.DBF",
                                 "JXFloat.dbf", "Receipt.dbf", "StkCntrl.DBF", "CshSales.dbf", "StkLine.dbf",
                                 "SalesDet.dbf", "JXSupp.DBF", "WZGlobal.dbf"}) {
            if (!leaveOut.contains(name))
                tables << name;
        }
        createCatalogueTables(dataDir, tables);
    }

    uint32_t insert(const QString& table, const Values& values)
    {
        data::Table t;
        t.open(dataDir, table);
        t.append();
        for (const auto& [column, value] : values)
            t.field(column).setValue(value);
        t.post();
        return t.recNo();
    }

    uint32_t recordCount(const QString& table) const
    {
        data::Table t;
        t.open(dataDir, table);
        return t.recordCount();
    }

    QTemporaryDir root;
    QString programDir;
    QString dataDir;
};

// The payment rows of the data folder, in table order.
inline std::vector<pos::PaymentRow> paymentRows(const QString& dataDir)
{
    std::vector<pos::PaymentRow> rows;
    data::Table t;
    t.open(dataDir, pos::kPaymentTable);
    for (t.first(); !t.eof(); t.next())
        rows.push_back(pos::readPaymentRow(t));
    return rows;
}

class CounterLane : public PosDataFolder {
public:
    explicit CounterLane(const Values& settings = {}, const QStringList& leaveOut = {})
        : PosDataFolder(leaveOut)
    {
        paths = std::make_unique<platform::Paths>(programDir, dataDir);
        platform::setPaths(paths.get());
        insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Corner Shop"}, {"GSTENABLED", 1}, {"GSTPERCENT", 15.0}});
        Values s = {{"COYCODE", 1}, {"FLOATAMT", 150.0}};
        s.insert(s.end(), settings.begin(), settings.end());
        insert("WZGlobal.dbf", s);
        addUser("100", "Ada", "Admin", "boss", 1);
        addUser("101", "Cal", "Cashier", "till", 3, 20.0);
        addUser("102", "Meg", "Manager", "mgr", 2, 50.0);
    }
    ~CounterLane() { platform::setPaths(nullptr); }

    void addUser(const QString& no, const QString& fname, const QString& lname, const QString& password,
                 int level, double discLimit = 0, bool active = true, QDate expires = {})
    {
        insert(shell::kPasswordTable,
               {{"USERNO", no}, {"FNAME", fname}, {"LNAME", lname},
                {"PWORD", storedPassword(password)},
                {"ACCESLEVEL", level}, {"ACTIVE", active}, {"DISCLIMIT", discLimit},
                {"EXPIRES", expires.isValid()}, {"EXPIREDATE", expires.isValid() ? expires : QDate(1900, 1, 1)}});
    }

    // A password as the table stores it.  Every lane of the test process
    // is given one password key, so a password is enciphered once per
    // process rather than once for each lane and user (the cipher is slow
    // by design, and slower still under the sanitizers).
    QString storedPassword(const QString& password)
    {
        static const QTemporaryDir keyFolder;
        static const QByteArray key = shell::createPasswordKey(keyFolder.path());
        static std::map<QString, QString> enciphered;
        const QString keyFile = QDir(dataDir).filePath(shell::kPasswordKeyFile);
        if (!QFileInfo::exists(keyFile))
            QFile::copy(QDir(keyFolder.path()).filePath(shell::kPasswordKeyFile), keyFile);
        if (shell::passwordKey(dataDir) != key)
            return shell::GetEncryptedPassword(password, shell::passwordKey(dataDir));
        auto [at, added] = enciphered.try_emplace(password);
        if (added)
            at->second = shell::GetEncryptedPassword(password, key);
        return at->second;
    }

    std::vector<SecLogRow> securityLog() const
    {
        std::vector<SecLogRow> rows;
        data::Table t;
        t.open(dataDir, shell::kSecurityLogTable);
        for (t.first(); !t.eof(); t.next())
            rows.push_back({int(t.field("USERNO").asInteger()), t.field("FNAME").asString(),
                            t.field("LNAME").asString(), t.field("PURPOSE").asString()});
        return rows;
    }

    QStringList purposes() const
    {
        QStringList out;
        for (const SecLogRow& r : securityLog())
            out << r.purpose;
        return out;
    }

    std::unique_ptr<pos::CounterSession> session(int coyCode = 1)
    {
        return std::make_unique<pos::CounterSession>(*paths, coyCode, false, fakes.seams());
    }

    std::unique_ptr<platform::Paths> paths;
    FakeClock clock;
    ScriptedDialogs dialogs;
    CounterFakes fakes;
};

} // namespace brindle::testing
