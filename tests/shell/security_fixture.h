#pragma once
// A lane for the password and settings tests: a temporary program folder
// and a data folder holding the catalogue's cashier, security-log, staff,
// employee and settings tables (empty), installed as the process's folders
// while the object lives.  options.leaveOut and options.oldStructure name
// tables to leave out or to make without their upgrade columns.
#include "data/Table.h"
#include "data/catalogue/DataFolder.h"
#include "platform/Paths.h"
#include "shell/CashierTables.h"
#include "shell/Passwords.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace brindle::testing {

struct SecLogEntry {
    int userNo;
    QString fname;
    QString lname;
    QDate date;
    QString time;
    QString purpose;
};

class ShellLane {
public:
    explicit ShellLane(data::DataFolderOptions options = {})
    {
        programDir = root.path() + "/program";
        dataDir = root.path() + "/data";
        QDir().mkpath(programDir);
        QDir().mkpath(dataDir);
        for (const QString& name : {shell::kPasswordTable, shell::kSecurityLogTable, shell::kStaffTable,
                                    shell::kEmployeeTable, QStringLiteral("WZGlobal.dbf")}) {
            if (options.leaveOut.contains(name, Qt::CaseInsensitive))
                continue;
            data::createCatalogueTable(dataDir, *data::schema::findTable(name.toStdString()),
                                       options.oldStructure.contains(name, Qt::CaseInsensitive));
        }
        paths = std::make_unique<platform::Paths>(programDir, dataDir);
        platform::setPaths(paths.get());
    }
    ~ShellLane() { platform::setPaths(nullptr); }

    struct Cashier {
        QString userNo;
        QString fname;
        QString lname;
        QString password;
        int level = 3;
        bool active = true;
        bool expires = false;
        QDate expireDate = QDate(1900, 1, 1);
        int expireDays = 0;
    };

    void addCashier(const Cashier& c)
    {
        data::Table t;
        t.open(dataDir, shell::kPasswordTable);
        t.append();
        t.field("USERNO").setString(c.userNo);
        t.field("FNAME").setString(c.fname);
        t.field("LNAME").setString(c.lname);
        t.field("PWORD").setString(shell::GetEncryptedPassword(c.password));
        t.field("ACCESLEVEL").setInteger(c.level);
        t.field("ACTIVE").setBoolean(c.active);
        t.field("EXPIRES").setBoolean(c.expires);
        t.field("EXPIREDATE").setDate(c.expireDate);
        t.field("EXPIREDAYS").setInteger(c.expireDays);
        t.post();
    }

    std::vector<shell::CashierRow> cashiers() const
    {
        std::vector<shell::CashierRow> rows;
        data::Table t;
        t.open(dataDir, shell::kPasswordTable);
        for (t.first(); !t.eof(); t.next())
            rows.push_back(shell::readCashier(t));
        return rows;
    }

    shell::CashierRow cashier(const QString& userNo) const
    {
        for (const auto& row : cashiers()) {
            if (row.userNo == userNo)
                return row;
        }
        ADD_FAILURE() << "no cashier " << userNo.toStdString();
        return {};
    }

    std::vector<SecLogEntry> securityLog() const
    {
        std::vector<SecLogEntry> rows;
        data::Table t;
        t.open(dataDir, shell::kSecurityLogTable);
        for (t.first(); !t.eof(); t.next()) {
            rows.push_back({int(t.field("USERNO").asInteger()), t.field("FNAME").asString(),
                            t.field("LNAME").asString(), t.field("ENDATE").asDate(),
                            t.field("ENTIME").asString(),
                            t.hasField("PURPOSE") ? t.field("PURPOSE").asString() : QString()});
        }
        return rows;
    }

    QTemporaryDir root;
    QString programDir;
    QString dataDir;
    std::unique_ptr<platform::Paths> paths;
};

} // namespace brindle::testing
