#pragma once
// A data folder for the price-list tests: two companies, company 1 with GST
// at 15 % and company 2 without, the stock line FRUIT and the supplier ACME
// of company 1, and the stock line TOOLS of company 2.  Items are added by
// each test (addItem) or by the runs it makes.
//
//   PriceShop shop;
//   shop.addItem(1, "APPLE", {{"MATPRICE", 2.5}});
//   QString path = shop.writeFile("list.csv", "header\r\nrow\r\n");
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "pricelists/LineCursor.h"
#include "pricelists/PriceRules.h"
#include "pricelists/PriceRun.h"
#include "stock/StockValues.h"
#include "support/DataFixture.h"

#include <QDate>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace brindle::testing {

struct PriceShop {
    static QStringList priceTablesLeftOut(const QStringList& extraTables = {})
    {
        static const QStringList used = {"JXCntrl.DBF", "StkCntrl.DBF", "JXSupp.DBF", "Materials.DBF",
                                         "StkLine.dbf", "StckGrp.DBF", "WZGlobal.dbf"};
        QStringList out;
        for (const data::schema::TableDef& t : data::schema::catalogue())
            if (!used.contains(QString::fromStdString(t.fileName))
                && !extraTables.contains(QString::fromStdString(t.fileName)))
                out << QString::fromStdString(t.fileName);
        return out;
    }

    // extraTables: tables created beside the usual ones (empty).
    explicit PriceShop(const QStringList& extraTables = {})
    {
        data.create({.leaveOut = priceTablesLeftOut(extraTables)});
        data.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Corner Shop"}, {"GSTENABLED", 1},
                                    {"GSTPERCENT", 15.0}});
        data.insert("JXCntrl.DBF", {{"COYCODE", 2}, {"BUSNAME", "Other Shop"}, {"GSTENABLED", 0},
                                    {"GSTPERCENT", 15.0}});
        data.insert("StkLine.dbf", {{"COYCODE", 1}, {"CNTRLCODE", "FRUIT"}, {"STKCOY", "FRUIT-1"},
                                    {"STKDESC", "Fresh fruit"}});
        data.insert("StkLine.dbf", {{"COYCODE", 2}, {"CNTRLCODE", "TOOLS"}, {"STKCOY", "TOOLS-2"},
                                    {"STKDESC", "Tools"}});
        data.insert("JXSupp.DBF", {{"COYNO", 1}, {"SUPPCODE", "ACME"}, {"SUPPCOY", "1-ACME"},
                                   {"BUSNAME", "Acme Wholesale"}});
    }

    QString folder() const { return data.path(); }

    uint32_t addItem(int coy, const QString& code, const Row& more = {})
    {
        Row row = {{"COYCODE", coy},
                   {"MATCODE", code},
                   {"MATCODECOY", code + "-" + QString::number(coy)},
                   {"MATACTIVE", 1}};
        row.insert(row.end(), more.begin(), more.end());
        return data.insert("Materials.DBF", row);
    }

    // Writes bytes to a file in the temporary folder and returns its path.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = data.root() + "/" + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the test file");
        return path;
    }

    // The live rows of a table whose column equals value, as maps of the
    // columns asked for.
    std::vector<QVariantMap> rows(const QString& table, const QStringList& columns, const QString& byColumn = {},
                                  const QVariant& value = {}) const
    {
        std::vector<QVariantMap> out;
        data::Table t;
        t.open(data.path(), table);
        for (t.first(); !t.eof(); t.next()) {
            if (!byColumn.isEmpty() && t.field(byColumn).value() != value)
                continue;
            QVariantMap m;
            for (const QString& c : columns)
                m.insert(c, t.field(c).value());
            out.push_back(m);
        }
        return out;
    }

    // One item of a company by its MATCODE; empty when it has none.
    QVariantMap item(int coy, const QString& matCode, const QStringList& columns) const
    {
        for (const QVariantMap& m : rows("Materials.DBF", columns + QStringList{"COYCODE", "MATCODE"}))
            if (m.value("COYCODE").toInt() == coy && m.value("MATCODE").toString() == matCode)
                return m;
        return {};
    }

    int itemCount(int coy) const
    {
        int n = 0;
        for (const QVariantMap& m : rows("Materials.DBF", {"COYCODE"}))
            n += m.value("COYCODE").toInt() == coy ? 1 : 0;
        return n;
    }

    DataFixture data;
};

// Runs run in a child process that is killed (SIGKILL) once the hook set
// by watch (pricelists::setRowWrittenHook or setRowHeldHook) is called
// with rows.
inline ::testing::AssertionResult runKilledAt(int rows, int batchRows,
                                              void (*watch)(std::function<void(int)>),
                                              const std::function<void()>& run)
{
    int ready[2];
    if (pipe(ready) != 0)
        return ::testing::AssertionFailure() << "no pipe";
    const pid_t pid = fork();
    if (pid < 0)
        return ::testing::AssertionFailure() << "no fork";
    if (pid == 0) {
        ::close(ready[0]);
        pricelists::setRunBatchRows(batchRows);
        watch([&](int n) {
            if (n == rows) {
                const char c = 'x';
                (void)!::write(ready[1], &c, 1);
                for (;;)
                    pause();   // killed here by the other process
            }
        });
        run();
        _exit(3);
    }
    ::close(ready[1]);
    char c = 0;
    const bool reached = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFSIGNALED(status))
        return ::testing::AssertionFailure() << "the run was not killed";
    if (!reached)
        return ::testing::AssertionFailure() << "the run did not reach row " << rows;
    return ::testing::AssertionSuccess();
}

// A run killed once it has written rows items: a lane cut short half-way,
// its journal left behind.  The run's batches hold rows items each, so
// that the first batch is in the table, and nothing after it, when the
// kill comes.
inline ::testing::AssertionResult runKilledAfter(int rows, const std::function<void()>& run)
{
    return runKilledAt(rows, rows, &pricelists::setRowWrittenHook, run);
}

// A run killed while a batch of batchRows items holds rows of them, none
// of the batch in the table yet.
inline ::testing::AssertionResult runKilledWhileHeld(int rows, int batchRows, const std::function<void()>& run)
{
    return runKilledAt(rows, batchRows, &pricelists::setRowHeldHook, run);
}

// A supplier list of "code,price" lines, read as the supplier readers read:
// keyed by STOCKCODE with the source's suffix, the price through the GST
// add-on when it is on.
class CodePriceReader : public pricelists::ListReader {
public:
    std::optional<QString> readRow(const QString& line, pricelists::RunKind kind,
                                   pricelists::PlanBuilder& b) const override
    {
        using namespace pricelists;
        LineCursor c(line);
        const QString code = c.commaField();
        const std::optional<double> price = listNumber(c.rest());
        if (!price)
            return QStringLiteral("the price of %1 is not a number.").arg(code);
        const RunOptions& o = b.options();
        const double retail = o.addGst ? calcGst(*price, o.gstPercent) : *price;
        ItemPlan item;
        item.code = code;
        item.key = stock::stockCode(code.toUpper(), QStringLiteral("PL"));
        item.newFields = newItemFields(o.iCoyCode, code.toUpper(), o.iInvLine, o.today);
        item.newFields.push_back({"STOCKCODE", item.key});
        item.newFields.push_back({"SUPPCODE", o.suppCode});
        item.setFields = {{"MATPRICE", retail}};
        b.addItem(std::move(item));
        return std::nullopt;
    }
};

} // namespace brindle::testing
