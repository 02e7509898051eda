#include "customers/CustomerDelete.h"

#include "customers/CustomerContext.h"
#include "customers/CustomerTables.h"
#include "data/DataError.h"
#include "data/Table.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle::customers {

using data::DataError;
using data::Table;

namespace {

struct StepInfo {
    DeleteStep step;
    const char* name;     // in the journal
    const char* table;
};

constexpr StepInfo kSteps[] = {
    {DeleteStep::ClearJournal, "ClearJournal", "JXActTr.DBF"},
    {DeleteStep::Jobs, "Jobs", "cliJobs.DBF"},
    {DeleteStep::TimesheetLedger, "TimesheetLedger", "Tsledger.DBF"},
    {DeleteStep::MaterialsLedger, "MaterialsLedger", "MatLedg.dbf"},
    {DeleteStep::PlantLedger, "PlantLedger", "PLTLedger.dbf"},
    {DeleteStep::Invoices, "Invoices", "JXInvoice.DBF"},
    {DeleteStep::WriteOffs, "WriteOffs", "Writeoff.DBF"},
    {DeleteStep::Debtors, "Debtors", "Debtors.DBF"},
    {DeleteStep::Payments, "Payments", "Tranjou.DBF"},
    {DeleteStep::Contacts, "Contacts", "Contacts.DBF"},
    {DeleteStep::LedgerRow, "LedgerRow", "Cliledg.DBF"},
    {DeleteStep::Details, "Details", "Cliwip.DBF"},
    {DeleteStep::Header, "Header", "Clients.DBF"},
};

const StepInfo& info(DeleteStep s)
{
    for (const StepInfo& i : kSteps)
        if (i.step == s)
            return i;
    return kSteps[0];
}

const QString kInvDetail = QStringLiteral("InvDetail.DBF");
const QString kInvoiceKey = QStringLiteral("INVCLICOY");

// The rows of table whose column holds exactly value: through the tag of
// that column when the index has one, else by reading the table.
std::vector<uint32_t> rowsOf(Table& t, const QString& column, const QVariant& value)
{
    bool tagged = false;
    if (t.index()) {
        try {
            t.setOrder(column);
            tagged = true;
        } catch (const DataError&) {
        }
    }
    std::vector<uint32_t> rows;
    if (tagged) {
        t.setRange({value}, {value});
    } else {
        t.setOrder({});
        t.first();
    }
    const bool isText = value.typeId() == QMetaType::QString;
    for (; !t.eof(); t.next()) {
        const bool match = isText ? t.field(column).asString().trimmed() == value.toString()
                                  : t.field(column).asInteger() == value.toLongLong();
        if (match)
            rows.push_back(t.recNo());
    }
    if (tagged)
        t.clearRange();
    return rows;
}

void deleteRows(Table& t, const std::vector<uint32_t>& rows)
{
    // With deleted rows shown, a delete stays on its row instead of looking
    // for the next visible one.
    const bool shown = t.showDeleted();
    t.setShowDeleted(true);
    for (uint32_t r : rows) {
        t.goTo(r);
        if (!t.isDeleted())
            t.deleteRecord();
    }
    t.setShowDeleted(shown);
}

// Deletes the key's rows of a table; a table whose file is missing has none.
void deleteKeyRows(const QString& dataDir, const QString& table, const QString& key)
{
    if (!data::tableExists(dataDir, table))
        return;
    Table t;
    t.open(dataDir, table);
    deleteRows(t, rowsOf(t, kKeyTag, key));
}

void clearFromJournal(const QString& dataDir, int coyCode, const QString& cliCode)
{
    Table t;
    t.open(dataDir, QStringLiteral("JXActTr.DBF"));
    for (uint32_t r : rowsOf(t, QStringLiteral("COYCODE"), coyCode)) {
        t.goTo(r);
        if (t.field(QStringLiteral("CLIENTCODE")).asString().trimmed() != cliCode)
            continue;
        t.edit();   // a fresh read under the row's lock
        if (t.field(QStringLiteral("CLIENTCODE")).asString().trimmed() != cliCode) {
            t.cancel();
            continue;
        }
        t.field(QStringLiteral("CLIENTCODE")).setString({});
        t.field(QStringLiteral("CLIJOBNO")).setString({});
        t.post();
    }
}

void deleteInvoices(const QString& dataDir, const QString& key)
{
    Table invoices, lines;
    invoices.open(dataDir, QStringLiteral("JXInvoice.DBF"));
    lines.open(dataDir, kInvDetail);
    for (uint32_t r : rowsOf(invoices, kKeyTag, key)) {
        invoices.goTo(r);
        const QString invKey = invoices.field(kInvoiceKey).asString().trimmed();
        if (!invKey.isEmpty())
            deleteRows(lines, rowsOf(lines, kInvoiceKey, invKey));
        invoices.goTo(r);
        if (!invoices.isDeleted())
            invoices.deleteRecord();
    }
}

void runStep(const QString& dataDir, const DeletePlan& plan, DeleteStep step)
{
    switch (step) {
    case DeleteStep::ClearJournal:
        clearFromJournal(dataDir, plan.coyCode, plan.cliCode.trimmed());
        return;
    case DeleteStep::Invoices:
        deleteInvoices(dataDir, plan.key);
        return;
    default:
        deleteKeyRows(dataDir, stepTable(step), plan.key);
        return;
    }
}

bool anyRow(const QString& dataDir, const QString& table, const QString& key,
            const std::function<bool(const Table&)>& test)
{
    if (!data::tableExists(dataDir, table))
        return false;
    Table t;
    t.open(dataDir, table);
    for (uint32_t r : rowsOf(t, kKeyTag, key)) {
        t.goTo(r);
        if (!test || test(t))
            return true;
    }
    return false;
}

bool unbilled(const Table& t, const char* column)
{
    return t.field(QLatin1String(column)).asInteger() == 0;
}

} // namespace

QString stepTable(DeleteStep step)
{
    return QLatin1String(info(step).table);
}

bool hasLedgerHistory(const QString& dataDir, const QString& key)
{
    return anyRow(dataDir, stepTable(DeleteStep::TimesheetLedger), key, {})
        || anyRow(dataDir, stepTable(DeleteStep::MaterialsLedger), key, {})
        || anyRow(dataDir, stepTable(DeleteStep::PlantLedger), key, {});
}

bool deleteRefused(const CustomerContext& ctx, const QString& key)
{
    const QString& dir = ctx.dataDir();
    return anyRow(dir, stepTable(DeleteStep::TimesheetLedger), key, [](const Table& t) { return unbilled(t, "BILLED"); })
        || anyRow(dir, stepTable(DeleteStep::MaterialsLedger), key, [](const Table& t) { return unbilled(t, "MATBILLED"); })
        || anyRow(dir, stepTable(DeleteStep::PlantLedger), key, [](const Table& t) { return unbilled(t, "BILLED"); })
        || anyRow(dir, stepTable(DeleteStep::Payments), key,
                  [](const Table& t) { return t.field(QStringLiteral("DEPOSITED")).asInteger() == 1; })
        || anyRow(dir, stepTable(DeleteStep::Invoices), key, {})
        || anyRow(dir, stepTable(DeleteStep::Debtors), key, {});
}

DeletePlan planDelete(const CustomerContext& ctx, const CustomerHeader& header)
{
    DeletePlan p;
    p.coyCode = ctx.coyCode();
    p.key = header.clientCoy.trimmed();
    p.cliCode = header.cliCode;
    p.fullName = header.fullName;
    p.hasJobs = ctx.hasJobs();
    for (const StepInfo& i : kSteps) {
        if (i.step == DeleteStep::ClearJournal && !ctx.keepsLedgerAccounts())
            continue;
        if (i.step == DeleteStep::Jobs && !ctx.hasJobs())
            continue;
        p.steps.push_back({i.step, false});
    }
    return p;
}

// ---------------------------------------------------------------- journal

DeleteJournal::DeleteJournal(const QString& dataDir, const QString& key)
    : path_(QDir(dataDir).filePath(QStringLiteral("CustomerDelete-%1.json")
                                       .arg(QString::fromLatin1(key.toUtf8().toHex()))))
{
}

DeleteJournal::~DeleteJournal()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool DeleteJournal::acquire()
{
    if (fd_ >= 0)
        return true;
    const QByteArray name = QFile::encodeName(path_);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0664);
        if (fd < 0)
            throw DataError("The delete journal " + path_.toStdString() + " could not be made: " + std::strerror(errno));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        // The lane that held it may have removed the file meanwhile: the lock
        // counts only on the file that is still there.
        struct stat held {}, now {};
        if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &now) == 0 && held.st_ino == now.st_ino
            && held.st_dev == now.st_dev) {
            fd_ = fd;
            return true;
        }
        ::close(fd);
    }
    return false;
}

bool DeleteJournal::exists() const
{
    QFile f(path_);
    return f.exists() && f.size() > 0;
}

std::optional<DeletePlan> DeleteJournal::read() const
{
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    if (o.isEmpty() || !o.contains(QStringLiteral("steps")))
        return std::nullopt;
    DeletePlan p;
    p.coyCode = o.value(QStringLiteral("coyCode")).toInt();
    p.key = o.value(QStringLiteral("key")).toString();
    p.cliCode = o.value(QStringLiteral("cliCode")).toString();
    p.fullName = o.value(QStringLiteral("fullName")).toString();
    p.hasJobs = o.value(QStringLiteral("hasJobs")).toBool();
    for (const QJsonValue& v : o.value(QStringLiteral("steps")).toArray()) {
        const QString name = v.toObject().value(QStringLiteral("step")).toString();
        bool known = false;
        for (const StepInfo& i : kSteps) {
            if (name == QLatin1String(i.name)) {
                p.steps.push_back({i.step, v.toObject().value(QStringLiteral("done")).toBool()});
                known = true;
            }
        }
        if (!known)
            return std::nullopt;
    }
    if (p.key.isEmpty() || p.steps.empty())
        return std::nullopt;
    return p;
}

void DeleteJournal::write(const DeletePlan& plan, bool durable)
{
    if (fd_ < 0 && !acquire())
        throw DataError("The delete journal " + path_.toStdString() + " is held by another lane.");
    QJsonArray steps;
    for (const auto& s : plan.steps)
        steps.append(QJsonObject{{QStringLiteral("step"), QLatin1String(info(s.step).name)},
                                 {QStringLiteral("done"), s.done}});
    const QByteArray bytes = QJsonDocument(QJsonObject{
        {QStringLiteral("coyCode"), plan.coyCode},
        {QStringLiteral("key"), plan.key},
        {QStringLiteral("cliCode"), plan.cliCode},
        {QStringLiteral("fullName"), plan.fullName},
        {QStringLiteral("hasJobs"), plan.hasJobs},
        {QStringLiteral("steps"), steps},
    }).toJson(QJsonDocument::Compact);
    // Written in place under the lock; a journal torn by a crash reads as
    // none, and the next attempt plans afresh (every step can run again).
    if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, bytes.constData(), size_t(bytes.size()), 0) != bytes.size()
        || (durable && ::fdatasync(fd_) != 0))
        throw DataError("The delete journal " + path_.toStdString() + " could not be written: " + std::strerror(errno));
}

void DeleteJournal::remove()
{
    QFile::remove(path_);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

// ---------------------------------------------------------------- running

DeleteOutcome runDelete(const QString& dataDir, DeletePlan& plan, DeleteJournal& journal,
                        const std::function<void(DeleteStep)>& beforeStep)
{
    for (auto& s : plan.steps)
        s.done = false;
    // The plan is on the disk before the first row goes; the marks of the
    // steps done only tell how far a run got (the next attempt starts from
    // the first step again), so they need not wait for the disk.
    journal.write(plan, true);
    for (auto& s : plan.steps) {
        try {
            if (beforeStep)
                beforeStep(s.step);
            runStep(dataDir, plan, s.step);
            s.done = true;
            journal.write(plan, false);
        } catch (const std::exception& e) {
            return {false, stepTable(s.step), QString::fromUtf8(e.what())};
        }
    }
    journal.remove();
    return {true, {}, {}};
}

std::vector<QString> packAfterDelete(const QString& dataDir, const DeletePlan& plan)
{
    std::vector<QString> packed;
    auto packOne = [&](const QString& table) {
        if (!data::tableExists(dataDir, table))
            return false;
        try {
            data::pack(dataDir, table);
            packed.push_back(table);
            return true;
        } catch (const DataError&) {
            return false;   // another lane has it open: its deleted rows stay hidden
        }
    };
    const bool ledgers = !plan.hasJobs || packOne(stepTable(DeleteStep::Jobs));
    if (ledgers) {
        packOne(stepTable(DeleteStep::TimesheetLedger));
        packOne(stepTable(DeleteStep::PlantLedger));
        packOne(stepTable(DeleteStep::MaterialsLedger));
    }
    packOne(stepTable(DeleteStep::Invoices));
    packOne(kInvDetail);
    packOne(stepTable(DeleteStep::WriteOffs));
    packOne(stepTable(DeleteStep::Debtors));
    packOne(stepTable(DeleteStep::Payments));
    return packed;
}

} // namespace brindle::customers
