/*
 * Posts one day's bank deposit across several tables so that a stop part-way can be made good.
 * Under a file lock, postDeposit finishes any deposit left behind, reads every counted row again,
 * gathers all it will write into a DepositPlan and stores that as a JSON journal. Then applyPlan
 * writes the tables from the plan alone, and the journal is removed last. While a journal exists
 * its deposit counts as unfinished, and the next postDeposit or completeDepositLeft runs the same
 * plan again. That only works while each write in applyPlan can be repeated without changing the
 * result.
 */
#include "endofday/BankingPosting.h"

#include "data/DataError.h"
#include "data/PlanJournal.h"
#include "data/Table.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "platform/FileLock.h"
#include "pos/Money.h"
#include "pos/SaleRecords.h"
#include "shell/CompanyControl.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace brindle::endofday {

QString DepositText::completed(const QDate& day, int refNo)
{
    return QStringLiteral("The banking of the sales of %1 (deposit %2) had not finished when a lane stopped; it "
                          "has been completed.")
        .arg(day.toString(QStringLiteral("d MMMM yyyy")))
        .arg(refNo);
}

namespace {

using data::Table;

const QString kBankAccounts = QStringLiteral("JXBnkAct.DBF");
const QString kJournalRows = QStringLiteral("JXActTr.DBF");
const QString kCustomerPayments = QStringLiteral("Tranjou.DBF");
// The BNKTRNLNK of a customer payment that no deposit has taken. planLinks selects on it and
// applyPlan overwrites it, which keeps the payment out of later deposits. A real link has four
// parts and so at least three dashes, and can never equal this value.
const QString kNotLinked = QStringLiteral("0-0-0");
// How long postDeposit waits for another lane's deposit before it answers Busy;
// completeDepositLeft does not wait at all.
constexpr int kLockWaitMs = 3000;

// A row to mark, by record number and the key it must still hold.
struct Marked {
    // The number finds the row quickly, but after housekeeping it may be gone or belong to another
    // row, so the key is compared before anything is written.
    uint32_t recNo = 0;
    QString key;
};

// A customer payment to journal and link.
struct CustomerPayment {
    uint32_t recNo = 0;
    QString ref, invoiceNo, acctCode, cliCode, cliJobNo, linkCode;
    double amount = 0, gst = 0;
};

// Everything applyPlan needs, settled before the first table is written, so that a repeated run
// does not depend on tables that are already half changed. A new field must also go into planJson
// and planFrom, or it is lost when a deposit is completed from its journal.
struct DepositPlan {
    int coyCode = 0;
    QDate day, bankedOn;
    int refNo = 0;
    uint32_t bankAccountRecNo = 0;   // 0: no bank account row
    QString acctNo, tranLink, bankTranLink, payLink;
    bool hasGst = false;
    std::vector<CustomerPayment> customers;
    std::vector<Marked> floats, dockets, payments;
};

// --- the journal -----------------------------------------------------------

QJsonArray markedJson(const std::vector<Marked>& rows)
{
    // Record numbers are stored as double, the number type of JSON in Qt; it holds every 32-bit
    // value exactly.
    QJsonArray a;
    for (const Marked& m : rows)
        a.append(QJsonObject{{"recNo", double(m.recNo)}, {"key", m.key}});
    return a;
}

// A missing number reads as 0, which onRow turns down, so such an entry is passed over when the
// plan is applied.
std::vector<Marked> markedFrom(const QJsonArray& a)
{
    std::vector<Marked> rows;
    for (const QJsonValue& v : a)
        rows.push_back({uint32_t(v.toObject().value("recNo").toDouble()), v.toObject().value("key").toString()});
    return rows;
}

// The key names are a file format shared with planFrom. The journal may be read by a later run of
// the program, and a renamed key would then read as 0 or empty without any error.
QByteArray planJson(const DepositPlan& p)
{
    QJsonArray customers;
    for (const CustomerPayment& c : p.customers)
        customers.append(QJsonObject{{"recNo", double(c.recNo)}, {"ref", c.ref},           {"invoiceNo", c.invoiceNo},
                                     {"acctCode", c.acctCode},     {"cliCode", c.cliCode},   {"cliJobNo", c.cliJobNo},
                                     {"linkCode", c.linkCode},     {"amount", c.amount},     {"gst", c.gst}});
    const QJsonObject o{{"coyCode", p.coyCode},
                        {"day", p.day.toString(Qt::ISODate)},
                        {"bankedOn", p.bankedOn.toString(Qt::ISODate)},
                        {"refNo", p.refNo},
                        {"bankAccountRecNo", double(p.bankAccountRecNo)},
                        {"acctNo", p.acctNo},
                        {"tranLink", p.tranLink},
                        {"bankTranLink", p.bankTranLink},
                        {"payLink", p.payLink},
                        {"hasGst", p.hasGst},
                        {"customers", customers},
                        {"floats", markedJson(p.floats)},
                        {"dockets", markedJson(p.dockets)},
                        {"payments", markedJson(p.payments)}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

DepositPlan planFrom(const QByteArray& bytes, const QString& path)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Only refNo is required; other absent fields take their defaults. The exception leaves the
    // journal where it is, because completeUnderLock removes it only after applyPlan has returned,
    // and postDeposit then fails before it writes anything of its own.
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !doc.object().contains("refNo"))
        throw data::DataError("The journal of a bank deposit is damaged: " + path.toStdString());
    const QJsonObject o = doc.object();
    DepositPlan p;
    p.coyCode = o.value("coyCode").toInt();
    p.day = QDate::fromString(o.value("day").toString(), Qt::ISODate);
    p.bankedOn = QDate::fromString(o.value("bankedOn").toString(), Qt::ISODate);
    p.refNo = o.value("refNo").toInt();
    p.bankAccountRecNo = uint32_t(o.value("bankAccountRecNo").toDouble());
    p.acctNo = o.value("acctNo").toString();
    p.tranLink = o.value("tranLink").toString();
    p.bankTranLink = o.value("bankTranLink").toString();
    p.payLink = o.value("payLink").toString();
    p.hasGst = o.value("hasGst").toBool();
    for (const QJsonValue& v : o.value("customers").toArray()) {
        const QJsonObject c = v.toObject();
        p.customers.push_back({uint32_t(c.value("recNo").toDouble()), c.value("ref").toString(),
                               c.value("invoiceNo").toString(), c.value("acctCode").toString(),
                               c.value("cliCode").toString(), c.value("cliJobNo").toString(),
                               c.value("linkCode").toString(), c.value("amount").toDouble(),
                               c.value("gst").toDouble()});
    }
    p.floats = markedFrom(o.value("floats").toArray());
    p.dockets = markedFrom(o.value("dockets").toArray());
    p.payments = markedFrom(o.value("payments").toArray());
    return p;
}

QString journalPath(const QString& dataFolder) { return QDir(dataFolder).filePath(kDepositJournal); }

const QByteArray kDepositMark = QByteArrayLiteral("BRBANK01");

void writeJournal(const QString& dataFolder, const DepositPlan& plan)
{
    // Written beside the name, synced and renamed over it: a stop leaves
    // the whole journal or none.
    data::writeJournalFile(journalPath(dataFolder), kDepositMark, planJson(plan));
}

// --- reading the rows again ------------------------------------------------

bool onRow(Table& t, uint32_t recNo)
{
    // Valid record numbers run from 1 to recordCount. On success the table stays positioned on the
    // row, and the callers read their fields from there.
    if (recNo == 0 || recNo > t.recordCount())
        return false;
    t.goTo(recNo);
    return !t.isDeleted();
}

// Amounts are compared as whole cents, so that a difference far below a cent between two doubles
// does not pass for a changed row.
qint64 centsAt(const Table& t, const char* field)
{
    return pos::Money::cents(t.field(QString::fromLatin1(field)).asFloat());
}

QString textAt(const Table& t, const char* field)
{
    return t.field(QString::fromLatin1(field)).asString().trimmed();
}

// What a counted row holds now, against what was counted.
enum class RowNow { Same, Banked, Changed };

// Checks identity first, then the BANKED mark, then the contents. The order decides the answer: a
// docket that was banked and also altered reports Banked, while a record that now holds another
// SLIPCOY reports Changed whatever its mark says.
RowNow docketNow(Table& t, const DayDocket& d)
{
    if (!onRow(t, d.recNo) || textAt(t, "SLIPCOY") != d.slipCoy)
        return RowNow::Changed;
    if (t.field(QStringLiteral("BANKED")).asInteger() != 0)
        return RowNow::Banked;
    using pos::Money::cents;
    const bool same = textAt(t, "SALETYPE") == d.saleType && t.field(QStringLiteral("SLIPDATE")).asDate() == d.slipDate
                      && centsAt(t, "NETAMT") == cents(d.netAmt)
                      && centsAt(t, "TENDERED") == cents(d.tendered)
                      && centsAt(t, "CASHIN") == cents(d.cashIn)
                      && centsAt(t, "CASHOUT") == cents(d.cashOut)
                      && centsAt(t, "CHANGE") == cents(d.change);
    return same ? RowNow::Same : RowNow::Changed;
}

RowNow paymentNow(Table& t, int coyCode, const DayPayment& p)
{
    if (!onRow(t, p.recNo) || textAt(t, "RECEIPTNO") != p.receiptNo || textAt(t, "COYCODE") != QString::number(coyCode))
        return RowNow::Changed;
    if (t.field(QStringLiteral("BANKED")).asInteger() != 0)
        return RowNow::Banked;
    using pos::Money::cents;
    // Only these three amounts are compared; a change in another field of the payment does not
    // stop the deposit.
    const bool same = centsAt(t, "EFTPOS") == cents(p.eftpos) && centsAt(t, "CC1") == cents(p.cc1)
                      && centsAt(t, "COUPON") == cents(p.coupon);
    return same ? RowNow::Same : RowNow::Changed;
}

RowNow floatNow(Table& t, int coyCode, const DayFloat& f)
{
    // A float row's totals move while its lane sells: only whose it is.
    if (!onRow(t, f.recNo) || t.field(QStringLiteral("COYCODE")).asInteger() != coyCode
        || t.field(QStringLiteral("FLOATDATE")).asDate() != f.floatDate)
        return RowNow::Changed;
    // Float rows carry their mark in DEPOSITED, where dockets and payments use BANKED.
    return t.field(QStringLiteral("DEPOSITED")).asInteger() != 0 ? RowNow::Banked : RowNow::Same;
}

// For company 1 the key reads 1-yyyy-MM-dd. postDeposit stores it in the plan and applyPlan builds
// it again from the row, so both must use this one form; with a different form, the floats of a
// journal already on disk would no longer match and would stay unmarked.
QString floatKey(int coyCode, const QDate& day)
{
    return QString::number(coyCode) + QLatin1Char('-') + day.toString(Qt::ISODate);
}

// The reference and links of the deposit (from the company's first bank
// account) and the customer payments to journal.
void planLinks(const QString& dataFolder, const DepositRequest& r, DepositPlan& p)
{
    // These defaults stand when there is no bank account table or no row for the company: bank
    // code 0, an empty account number and reference 1. bankAccountRecNo then stays 0 and applyPlan
    // has no counter to raise. An account with a blank BANKCODE also keeps the 0.
    QString bankCode = QStringLiteral("0");
    p.refNo = 1;
    if (data::tableExists(dataFolder, kBankAccounts)) {
        Table t;
        t.open(dataFolder, kBankAccounts);
        if (t.locate({QStringLiteral("COYCODE")}, {r.coyCode})) {
            p.bankAccountRecNo = t.recNo();
            if (!textAt(t, "BANKCODE").isEmpty())
                bankCode = textAt(t, "BANKCODE");
            p.acctNo = textAt(t, "ACCTNO");
            // The number is only worked out here; LASTREFNO itself is raised by applyPlan once the
            // journal exists. The lock held by postDeposit keeps two lanes from reading the same
            // last number in between.
            p.refNo = int(t.field(QStringLiteral("LASTREFNO")).asFloat()) + 1;
        }
    }
    const QString coy = QString::number(r.coyCode);
    const QString ref = QString::number(p.refNo);
    // With bank code 2, account 123, reference 8 and company 1, tranLink is 2-123-8, bankTranLink
    // is 2-123-8-1 and payLink is 1-2-123. The first two name this deposit, while payLink names
    // only the company's account.
    p.tranLink = QStringList{bankCode, p.acctNo, ref}.join(QLatin1Char('-'));
    p.bankTranLink = QStringList{bankCode, p.acctNo, ref, coy}.join(QLatin1Char('-'));
    p.payLink = QStringList{coy, bankCode, p.acctNo}.join(QLatin1Char('-'));
    if (const auto company = shell::CompanyControl(dataFolder).company(r.coyCode))
        p.hasGst = company->gstEnabled;

    // Returning here leaves customers empty, and applyPlan then opens neither the journal rows nor
    // the customer payments.
    if (!r.customerPayments || !data::tableExists(dataFolder, kCustomerPayments))
        return;
    // The day's cash and cheque payments of the company not yet linked to
    // a deposit (the method bracketed, so that no other company's cheques
    // and no other day's cash come along).
    data::sql::Connection db(dataFolder);
    data::sql::Query q(db);
    q.setSql(QStringList{QStringLiteral("SELECT INVOICENO, AMOUNT, GSTAMT, REF, ACCTCODE, BANKLINK, BNKTRNLNK, "
                                        "DEPOSITED, CLICODE, CLIJOBNO, LINKCODE FROM TRANJOU"),
                         QStringLiteral("WHERE COYCODE =:sCoyCode"), QStringLiteral("AND BNKTRNLNK =:sBankLink"),
                         QStringLiteral("AND (PAYMETHOD =:sCSH OR PAYMETHOD =:sCHQ)"),
                         QStringLiteral("AND PAY_DATE =:BegDate")});
    q.setParam(QStringLiteral("sCoyCode"), coy);
    q.setParam(QStringLiteral("sBankLink"), kNotLinked);
    q.setParam(QStringLiteral("sCSH"), QStringLiteral("CSH"));
    q.setParam(QStringLiteral("sCHQ"), QStringLiteral("CHQ"));
    q.setParam(QStringLiteral("BegDate"), r.day);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // Trimmed like textAt, because applyPlan compares the stored REF with the trimmed field; a
        // padded value would never match and its payment would be skipped.
        const auto s = [&](const char* f) { return q.field(QString::fromLatin1(f)).asString().trimmed(); };
        p.customers.push_back({q.recNo(), s("REF"), s("INVOICENO"), s("ACCTCODE"), s("CLICODE"), s("CLIJOBNO"),
                               s("LINKCODE"), q.field(QStringLiteral("AMOUNT")).asFloat(),
                               q.field(QStringLiteral("GSTAMT")).asFloat()});
    }
}

// --- writing ----------------------------------------------------------------

// The locked step of the data layer: the row locked and read again, set,
// posted.
void setMark(Table& t, const char* field, const std::vector<Marked>& rows, const std::function<bool(Table&, const Marked&)>& stillIt)
{
    const QString name = QString::fromLatin1(field);
    for (const Marked& m : rows) {
        if (!onRow(t, m.recNo) || !stillIt(t, m))
            continue;   // gone (housekeeping): nothing to mark
        // Rows marked by an earlier, interrupted run are left alone, so a repeated run writes only
        // the marks still missing.
        if (t.field(name).asInteger() == 1)
            continue;
        t.editRow([&](Table& row) { row.field(name).setInteger(1); });
    }
}

// Brings the journal to exactly one row for this payment and this deposit, whichever state an
// earlier run left it in. The two lookups and the append are tried in that order, and each way
// ends in the same fill.
void journalPayment(Table& journal, const DepositPlan& p, const CustomerPayment& c)
{
    // The flag changes nothing but the wording of DESC. The customer's own REF goes into SRCHCODE,
    // by which both lookups find the row, while REF and TRANNUM hold the number of the deposit.
    const auto fill = [&](Table& row, bool taken) {
        row.field(QStringLiteral("TRANNUM")).setInteger(p.refNo);
        row.field(QStringLiteral("COYCODE")).setInteger(p.coyCode);
        row.field(QStringLiteral("BRANCH")).setInteger(1);
        row.field(QStringLiteral("LINKCODE")).setString(c.linkCode);
        row.field(QStringLiteral("BNKLINKNO")).setString(p.tranLink);
        row.field(QStringLiteral("BANKACCT")).setString(p.acctNo);
        row.field(QStringLiteral("HASBNKACCT")).setInteger(1);
        row.field(QStringLiteral("BNKTRNLNK")).setString(p.bankTranLink);
        row.field(QStringLiteral("REF")).setString(QString::number(p.refNo));
        row.field(QStringLiteral("TRANTYPE")).setString(QStringLiteral("I"));
        row.field(QStringLiteral("SRCHCODE")).setString(c.ref);
        row.field(QStringLiteral("ACCTCODE")).setString(c.acctCode);
        row.field(QStringLiteral("FULLCODE")).setString(QString::number(p.coyCode) + QLatin1Char('-') + c.acctCode);
        row.field(QStringLiteral("TRANDATE")).setDate(p.bankedOn);
        row.field(QStringLiteral("DESC"))
            .setString((taken ? QStringLiteral("Payment of invoice:  ") : QStringLiteral("Payment for invoice : "))
                       + c.invoiceNo);
        row.field(QStringLiteral("GSTCALC")).setInteger(0);
        row.field(QStringLiteral("REASON")).setString(QStringLiteral("PAY"));
        row.field(QStringLiteral("GSTTYPE")).setString(QStringLiteral("N"));
        row.field(QStringLiteral("ZERORATED")).setInteger(0);
        row.field(QStringLiteral("AMOUNT")).setFloat(c.amount);
        row.field(QStringLiteral("BUSAMT")).setFloat(c.amount);
        row.field(QStringLiteral("CLIENTCODE")).setString(c.cliCode);
        row.field(QStringLiteral("CLIJOBNO")).setString(c.cliJobNo);
        row.field(QStringLiteral("HASGST")).setInteger(p.hasGst ? 1 : 0);
        row.field(QStringLiteral("GSTAMT")).setFloat(c.gst);
    };
    // The row this deposit wrote before (a deposit completed again), else
    // the payment's row waiting for a deposit, else a new row.
    const QStringList keys = {QStringLiteral("COYCODE"), QStringLiteral("SRCHCODE"), QStringLiteral("BNKTRNLNK")};
    // Must come before the lookup for a waiting row: after a first run the row has HASBNKACCT 1
    // and would not be found there, and a repeated run would go on to append a second one.
    if (journal.locate(keys, {p.coyCode, c.ref, p.bankTranLink})) {
        // Whether the row was taken over or newly made is not in the plan, so it is read back from
        // the wording of the first run; otherwise completing the deposit would alter the
        // description.
        const bool taken = textAt(journal, "DESC").startsWith(QStringLiteral("Payment of invoice:"));
        journal.editRow([&](Table& row) { fill(row, taken); });
        return;
    }
    // HASBNKACCT 0 marks a row still waiting for a deposit. Filling it sets the field to 1, so a
    // later deposit does not take it again.
    if (journal.locate({QStringLiteral("COYCODE"), QStringLiteral("SRCHCODE"), QStringLiteral("HASBNKACCT")},
                       {p.coyCode, c.ref, 0})) {
        journal.editRow([&](Table& row) { fill(row, true); });
        return;
    }
    journal.append();
    // If filling fails, the appended row is cancelled before the error goes on, so that no
    // half-filled record stays pending in the table.
    try {
        fill(journal, false);
    } catch (...) {
        journal.cancel();
        throw;
    }
    // These are the keys of the first lookup, so the row posted here is the one a repeated run
    // finds and rewrites.
    journal.postIfAbsent(keys);
}

// Writes the plan; every write sets absolute values, so writing it again
// after a stop completes it.
void applyPlan(const QString& folder, const DepositPlan& p, const std::function<void(int)>& step)
{
    // Reports a finished stage: 2 the bank account, 3 the customer payments, 4 floats, 5 dockets,
    // 6 payments, 7 the flush. Stage 1, the journal, is reported by postDeposit. The test is
    // needed because a completion passes an empty function, and calling one throws.
    const auto done = [&](int n) {
        if (step)
            step(n);
    };
    // Held by pointer, so that a reference handed out by table() stays valid when the vector
    // grows: journal and payments are in use together. The tables also have to stay open until the
    // common flush at the end.
    std::vector<std::unique_ptr<Table>> open;
    const auto table = [&](const QString& name) -> Table& {
        open.push_back(std::make_unique<Table>());
        open.back()->open(folder, name);
        return *open.back();
    };
    if (p.bankAccountRecNo != 0) {
        Table& accounts = table(kBankAccounts);
        // The counter is only ever raised. A plan with reference 8 turns 7 into 8, but leaves 8 or
        // 9 as it stands, so a late completion cannot make a number be given out twice.
        if (onRow(accounts, p.bankAccountRecNo) && accounts.field(QStringLiteral("LASTREFNO")).asFloat() < p.refNo)
            accounts.editRow([&](Table& row) { row.field(QStringLiteral("LASTREFNO")).setFloat(p.refNo); });
    }
    done(2);
    if (!p.customers.empty()) {
        Table& journal = table(kJournalRows);
        Table& payments = table(kCustomerPayments);
        for (const CustomerPayment& c : p.customers) {
            // A payment that is gone, or whose record now holds another REF, is neither journalled
            // nor linked.
            if (!onRow(payments, c.recNo) || textAt(payments, "REF") != c.ref)
                continue;
            journalPayment(journal, p, c);
            payments.editRow([&](Table& row) {
                row.field(QStringLiteral("BANKLINK")).setString(p.payLink);
                row.field(QStringLiteral("BNKTRNLNK")).setString(p.bankTranLink);
                row.field(QStringLiteral("DEPOSITED")).setInteger(1);
            });
        }
    }
    done(3);
    setMark(table(pos::kFloatTable), "DEPOSITED", p.floats, [&](Table& t, const Marked& m) {
        return floatKey(int(t.field(QStringLiteral("COYCODE")).asInteger()), t.field(QStringLiteral("FLOATDATE")).asDate())
               == m.key;
    });
    done(4);
    setMark(table(pos::kDocketHeaderTable), "BANKED", p.dockets,
            [](Table& t, const Marked& m) { return textAt(t, "SLIPCOY") == m.key; });
    done(5);
    const QString coy = QString::number(p.coyCode);
    // The key holds just the receipt number, so the company is compared separately, from the plan.
    setMark(table(pos::kPaymentTable), "BANKED", p.payments, [&](Table& t, const Marked& m) {
        return textAt(t, "RECEIPTNO") == m.key && textAt(t, "COYCODE") == coy;
    });
    done(6);
    std::vector<Table*> all;
    for (const auto& t : open)
        all.push_back(t.get());
    // Has to happen before the caller removes the journal. Were the journal removed first, a stop
    // could lose table writes with nothing left to complete them from.
    Table::flushTogether(all);
    done(7);
}

// Completes a journal found under the lock; the plan, or nullopt when there
// was none.
std::optional<DepositPlan> completeUnderLock(const QString& folder)
{
    // The builds before wrote the JSON alone.
    const std::optional<QByteArray> bytes = data::readJournalFile(journalPath(folder), {kDepositMark}, true);
    if (!bytes)
        return std::nullopt;
    const DepositPlan plan = planFrom(*bytes, journalPath(folder));
    // An exception here skips the removal below, so the journal remains for another attempt.
    applyPlan(folder, plan, {});
    data::removeJournalFile(journalPath(folder), false);
    return plan;
}

QString lockPath(const QString& folder) { return QDir(folder).filePath(kDepositLock); }

} // namespace

// Has two phases with different outcomes. Until the journal is written, any failure or refusal
// returns reference 0 and this deposit has touched no table. After that the deposit is committed
// to: a failure returns its reference number, and the journal left behind gets it finished later.
// The lock is held until the function returns and covers both phases.
DepositOutcome postDeposit(const QString& folder, const DepositRequest& r, const std::function<void(int)>& afterStep)
{
    DepositOutcome out;
    const platform::FileLock lock(lockPath(folder), kLockWaitMs);
    if (!lock.held())
        return {DepositOutcome::Refused, DepositText::Busy, 0};
    DepositPlan plan;
    try {
        // A deposit another lane left half done goes in first.
        completeUnderLock(folder);

        // Every counted row, read again: still the same, and not banked.
        bool banked = false, changed = false;
        // Collects over all rows instead of stopping at the first, because a banked row outranks a
        // changed one: with one of each, the answer is AlreadyBanked.
        const auto note = [&](RowNow now) {
            banked = banked || now == RowNow::Banked;
            changed = changed || now == RowNow::Changed;
        };
        {
            // Opened in a block of their own, so these tables are gone before applyPlan opens its
            // own set for writing.
            Table dockets, payments, floats;
            dockets.open(folder, pos::kDocketHeaderTable);
            payments.open(folder, pos::kPaymentTable);
            floats.open(folder, pos::kFloatTable);
            for (const DayDocket& d : r.counted.dockets)
                note(docketNow(dockets, d));
            for (const DayPayment& p : r.counted.payments)
                note(paymentNow(payments, r.coyCode, p));
            for (const DayFloat& f : r.counted.floats)
                note(floatNow(floats, r.coyCode, f));
        }
        // Also the answer when the same day is tried again after a failure: the completion above
        // has just marked the rows, and they must not be banked a second time.
        if (banked)
            return {DepositOutcome::Refused, DepositText::AlreadyBanked, 0};
        if (changed)
            return {DepositOutcome::Refused, DepositText::Changed, 0};

        plan.coyCode = r.coyCode;
        plan.day = r.day;
        plan.bankedOn = r.bankedOn;
        planLinks(folder, r, plan);
        for (const DayFloat& f : r.counted.floats)
            plan.floats.push_back({f.recNo, floatKey(r.coyCode, f.floatDate)});
        for (const DayDocket& d : r.counted.dockets)
            plan.dockets.push_back({d.recNo, d.slipCoy});
        for (const DayPayment& p : r.counted.payments)
            plan.payments.push_back({p.recNo, p.receiptNo});
        // The turning point: from here on the deposit has to be completed and can no longer be
        // dropped. Nothing before this line may write a table for it.
        writeJournal(folder, plan);
    } catch (const std::exception& e) {
        // Nothing written to a table.
        return {DepositOutcome::Failed, DepositText::Failed + QLatin1Char('\n') + QString::fromUtf8(e.what()), 0};
    }
    if (afterStep)
        afterStep(1);
    try {
        applyPlan(folder, plan, afterStep);
        data::removeJournalFile(journalPath(folder), false);
    } catch (const std::exception& e) {
        // The journal stays: the next lane to take the lock completes it.
        return {DepositOutcome::Failed, DepositText::Failed + QLatin1Char('\n') + QString::fromUtf8(e.what()),
                plan.refNo};
    }
    out.kind = DepositOutcome::Posted;
    out.refNo = plan.refNo;
    return out;
}

QString completeDepositLeft(const QString& folder)
{
    // A quick look without the lock, since there is usually nothing to do. It decides nothing by
    // itself; the journal is read again under the lock.
    if (!QFile::exists(journalPath(folder)))
        return {};
    const platform::FileLock lock(lockPath(folder), 0);
    if (!lock.held())
        return {};   // a deposit is being written on another lane
    try {
        if (const std::optional<DepositPlan> plan = completeUnderLock(folder))
            return DepositText::completed(plan->day, plan->refNo);
    } catch (const std::exception& e) {
        // The error is returned as text and not thrown, and the journal is still there for the
        // next attempt.
        return DepositText::Failed + QLatin1Char('\n') + QString::fromUtf8(e.what());
    }
    // Reached when another lane finished the deposit between the first look and the taking of the
    // lock; there is then nothing to tell.
    return {};
}

} // namespace brindle::endofday
