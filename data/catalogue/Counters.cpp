#include "data/catalogue/Counters.h"

#include "data/DataError.h"
#include "data/Table.h"

#include <QtGlobal>

#include <cmath>
#include <map>
#include <optional>

namespace brindle::data {

namespace {

// How a table holds a number: a number column, decimal text ("125"), or
// decimal text after a prefix ("REQ-125").
enum class NumberForm { Number, Text, Prefixed };

struct HeldNumbers {
    const char* table;
    const char* column;
    const char* owner;          // the column naming the counter's owner
    NumberForm form;
    const char* prefix = "";
};

struct CounterDef {
    const char* table;
    const char* column;
    const char* owner;          // the column naming the owner of the row
    const char* ownerWord;      // "company", "supplier"
    std::vector<HeldNumbers> held;
};

const std::vector<CounterDef>& counterDefs()
{
    static const std::vector<CounterDef> defs = {
        {"StkCntrl.DBF", "LASTSLIPNO", "COYCODE", "company", {{"CshSales.dbf", "SLIPNO", "COYCODE", NumberForm::Number}}},
        {"StkCntrl.DBF", "LASTSTKORD", "COYCODE", "company",
         {{"StkOrder.DBF", "ORDERNO", "COYCODE", NumberForm::Text},
          {"JXRequisition.DBF", "REQNO", "COYCODE", NumberForm::Prefixed, "REQ-"}}},
        {"JXCntrl.DBF", "SCHEDTABNO", "COYCODE", "company", {{"Clients.DBF", "CLICODE", "COYCODE", NumberForm::Text}}},
        {"JXSupp.DBF", "SUPTRNO", "SUPPCOY", "supplier", {{"Creditors.DBF", "SUPTRNO", "SUPPCOY", NumberForm::Text}}},
    };
    return defs;
}

bool isText(const Field& f)
{
    const FieldType t = f.desc().type;
    return t == FieldType::Character || t == FieldType::Varchar;
}

// The owner as both tables can compare it: text trimmed, a number as its
// whole-number text.
QString ownerKey(const Field& f)
{
    return isText(f) ? f.asString().trimmed() : QString::number(f.asInteger());
}

std::optional<double> wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok || n < 0)
        return std::nullopt;
    return double(n);
}

// The number a row holds, when it holds one.
std::optional<double> heldNumber(const Field& f, const HeldNumbers& h)
{
    if (h.form == NumberForm::Number) {
        const double v = f.asFloat();
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    QString text = f.asString().trimmed();
    if (h.form == NumberForm::Prefixed) {
        if (!text.startsWith(QLatin1String(h.prefix), Qt::CaseInsensitive))
            return std::nullopt;
        text = text.mid(qsizetype(qstrlen(h.prefix)));
    }
    return wholeNumber(text);
}

// The number a counter holds; empty when it holds none.
std::optional<double> counterValue(const Field& f)
{
    if (isText(f))
        return f.isNull() || f.asString().trimmed().isEmpty() ? std::optional<double>(0)
                                                              : wholeNumber(f.asString().trimmed());
    const double v = f.asFloat();
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

struct Highest {
    double number = 0;
    QString table;
};

void noteHeld(std::map<QString, Highest>& highest, const QString& owner, double number, const char* table)
{
    auto it = highest.find(owner);
    if (it == highest.end() || number > it->second.number)
        highest[owner] = {number, QString::fromLatin1(table)};
}

// The highest number of each owner: a walk down a tag on the number column
// that stops once no row further down can stand above a counter (a number
// column, as docket numbers are), else every row.
void highestHeld(const QString& folder, const HeldNumbers& h, const std::map<QString, double>& counters,
                 std::map<QString, Highest>& highest)
{
    if (!tableExists(folder, QString::fromLatin1(h.table)))
        return;
    Table t;
    t.open(folder, QString::fromLatin1(h.table));
    t.setShowDeleted(true);
    const int number = t.fieldIndex(QString::fromLatin1(h.column)), owner = t.fieldIndex(QString::fromLatin1(h.owner));
    if (number < 0 || owner < 0)
        return;
    if (h.form == NumberForm::Number && t.index()) {
        bool tagged = true;
        try {
            t.setOrder(QString::fromLatin1(h.column));
        } catch (const DataError&) {
            tagged = false;
        }
        if (tagged) {
            // Owners seen lower down can only hold lower numbers; the walk
            // ends when the number is at or below every other counter.
            std::map<QString, Highest> found;
            std::optional<double> previous;
            bool ordered = true;
            for (t.last(); !t.bof() && t.recNo() != 0; t.prior()) {
                const std::optional<double> n = heldNumber(t.field(number), h);
                if (!n)
                    continue;
                if (previous && *n > *previous) {
                    ordered = false;   // not a plain ascending tag: read every row
                    break;
                }
                previous = n;
                const QString who = ownerKey(t.field(owner));
                if (!found.count(who))
                    found[who] = {*n, QString::fromLatin1(h.table)};
                bool more = false;
                for (const auto& [o, value] : counters)
                    if (!found.count(o) && *n > value)
                        more = true;
                if (!more)
                    break;
            }
            if (ordered) {
                for (const auto& [who, seen] : found)
                    noteHeld(highest, who, seen.number, h.table);
                return;
            }
            t.setOrder(QString());
        }
    }
    for (t.first(); !t.eof(); t.next())
        if (const std::optional<double> n = heldNumber(t.field(number), h))
            noteHeld(highest, ownerKey(t.field(owner)), *n, h.table);
}

// Raises the counter of row to the number, on a fresh read under the row's
// lock; false when it stands there already (another lane raised it).
bool raiseTo(Table& t, uint32_t row, int column, double number)
{
    t.goTo(row);
    t.edit();
    try {
        const std::optional<double> now = counterValue(t.field(column));
        if (!now || *now >= number) {
            t.cancel();
            return false;
        }
        if (isText(t.field(column)))
            t.field(column).setString(QString::number(qint64(number)));
        else
            t.field(column).setFloat(number);
        t.post();
    } catch (...) {
        t.cancel();
        throw;
    }
    t.flush();
    return true;
}

} // namespace

QString CounterMend::text() const
{
    return QStringLiteral("The counter %1 of %2 in %3 stood at %4 while %5 holds %6; it was raised to %6.")
        .arg(column, owner, table, QString::number(qint64(was)), heldIn, QString::number(qint64(raisedTo)));
}

std::vector<CounterMend> mendCounters(const QString& folder)
{
    std::vector<CounterMend> mends;
    for (const CounterDef& c : counterDefs()) {
        if (!tableExists(folder, QString::fromLatin1(c.table)))
            continue;
        Table t;
        t.open(folder, QString::fromLatin1(c.table));
        const int column = t.fieldIndex(QString::fromLatin1(c.column)), owner = t.fieldIndex(QString::fromLatin1(c.owner));
        if (column < 0 || owner < 0)
            continue;
        // The row of each owner that counts (its first) and its counter.
        std::map<QString, uint32_t> rows;
        std::map<QString, double> counters;
        for (t.first(); !t.eof(); t.next()) {
            const QString who = ownerKey(t.field(owner));
            if (rows.count(who))
                continue;
            rows[who] = t.recNo();
            if (const std::optional<double> v = counterValue(t.field(column)))
                counters[who] = *v;
        }
        std::map<QString, Highest> highest;
        for (const HeldNumbers& h : c.held)
            highestHeld(folder, h, counters, highest);
        for (const auto& [who, value] : counters) {
            const auto it = highest.find(who);
            if (it == highest.end() || it->second.number <= value)
                continue;
            if (!raiseTo(t, rows[who], column, it->second.number))
                continue;
            CounterMend m{QString::fromLatin1(c.table), QString::fromLatin1(c.column),
                          QString::fromLatin1(c.ownerWord) + QLatin1Char(' ') + who, value, it->second.number,
                          it->second.table};
            qWarning("%s", qPrintable(m.text()));
            mends.push_back(m);
        }
    }
    return mends;
}

} // namespace brindle::data
