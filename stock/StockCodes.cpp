/*
 * Adds, changes and deletes the rows of stock lines, groups and suppliers while several lanes may
 * be writing. An add brings the typed code to its stored form, takes the company's add lock, opens
 * the tables, looks the code up and hands the row to appendIfAbsent, which tests the key again as
 * it posts. Deleting a line takes the same lock, so its look for groups cannot overlap with a
 * group being added. Updates and the other deletes rely on the lock of the row itself. The
 * yes-or-no look-ups take no lock, so their answer may be out of date once returned.
 */
#include "stock/StockCodes.h"

#include "data/DataError.h"
#include "data/Table.h"

namespace brindle::stock {

using data::DataError;
using data::Table;

namespace {

const QString kCoyCode = QStringLiteral("COYCODE");

void putText(Table& t, const char* name, const QString& value)
{
    t.field(QLatin1String(name)).setString(value);
}

// Rows of the tag's text key, in the tag's order, whose company column
// holds coyCode.
std::vector<uint32_t> companyRowsOfKey(Table& t, const QString& tag, const QString& key, const QString& coyColumn,
                                       int coyCode, bool firstOnly = false)
{
    // The table is left in the tag's order with its cursor moved, so a caller that needs its place
    // must note it first.
    std::vector<uint32_t> out;
    if (t.orderName().compare(tag, Qt::CaseInsensitive) != 0)
        t.setOrder(tag);
    if (!t.seek({key}))
        return out;
    // The tag's name is used as a column name too, so this works only for tags named after the
    // column they are keyed on.
    const int k = t.fieldIndex(tag);
    const int c = t.fieldIndex(coyColumn);
    // Equal keys lie together in the tag's order, so the first different key ends the walk.
    // Comparing the whole text also ends it at once if the seek lands on a longer key, such as
    // BARS for BAR. A row of another company is passed over without stopping.
    for (; !t.eof() && t.field(k).asString() == key; t.next())
        if (t.field(c).asInteger() == coyCode) {
            out.push_back(t.recNo());
            if (firstOnly)
                break;
        }
    return out;
}

} // namespace

// The cut comes first because it can expose a blank: at width 10, "ABCDEFGHI JK" is cut to
// "ABCDEFGHI " and ends as "ABCDEFGHI". Leading blanks stay, and a text of blanks alone becomes
// empty.
QString storedCode(const QString& text, int width)
{
    QString s = text.left(width);
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    s.truncate(n);
    return s;
}

// An empty initial still leaves both separators, so Ann and Lee without one are joined with two
// blanks between them.
QString supplierFullName(const SupplierValues& v)
{
    return v.conFName + QLatin1Char(' ') + v.conInitial + QLatin1Char(' ') + v.conLName;
}

struct CompanyAddLock::Held {
    Table control;
};

CompanyAddLock::CompanyAddLock(const QString& dataFolder, int coyCode) : held_(new Held)
{
    try {
        held_->control.open(dataFolder, kCompanyTable);
        if (!held_->control.locate({kCoyCode}, {coyCode}))
            throw DataError("The company control record of company " + std::to_string(coyCode) + " is missing.");
        // The edit is opened only for the record lock it takes; no field of the control row is
        // changed, and the destructor cancels it.
        held_->control.edit();
    } catch (...) {
        // A constructor that throws never has its destructor run, so the table has to be freed
        // here.
        delete held_;
        throw;
    }
}

CompanyAddLock::~CompanyAddLock()
{
    // An exception leaving a destructor would end the program, so a failed cancel is swallowed.
    try {
        held_->control.cancel();
    } catch (const DataError&) {
        // Closing the table below lets the lock go as well.
    }
    delete held_;
}

AddResult appendIfAbsent(Table& t, const QStringList& key, const std::function<void(Table&)>& fill)
{
    t.append();
    try {
        fill(t);
        if (t.postIfAbsent(key) == data::KeyedAppend::Found)
            return {AddOutcome::Duplicate, 0};
    } catch (...) {
        // Drops the half-filled row whether fill or the post failed, so that the caller's table is
        // not left with an append pending.
        t.cancel();
        throw;
    }
    return {AddOutcome::Added, t.recNo()};
}

std::vector<uint32_t> lineRowsOfCode(Table& linesByCode, int coyCode, const QString& code)
{
    return companyRowsOfKey(linesByCode, QStringLiteral("CNTRLCODE"), code, kCoyCode, coyCode);
}

AddResult appendLineIfNew(const QString& dataFolder, int coyCode, const NewLine& line)
{
    const QString stored = storedCode(line.code, kLineCodeWidth);
    // Declared before the table, so it is destroyed after it: the row is posted and the table
    // closed before another lane can get the lock.
    const CompanyAddLock lock(dataFolder, coyCode);
    Table lines;
    lines.open(dataFolder, kStockLineTable);
    // For " BAR" both "BAR" and " BAR" are looked up, so a leading blank cannot slip a second BAR
    // in beside the first, while " BAR" is still what gets stored.
    if (!lineRowsOfCode(lines, coyCode, stored.trimmed()).empty() || !lineRowsOfCode(lines, coyCode, stored).empty())
        return {AddOutcome::Duplicate, 0};
    return appendIfAbsent(lines, {QStringLiteral("STKCOY")}, [&](Table& t) {
        t.field(kCoyCode).setInteger(coyCode);
        putText(t, "CNTRLCODE", stored);
        putText(t, "STKCOY", stkCoy(stored, coyCode));
        putText(t, "STKDESC", line.description);
        // Tables without this column are accepted; the text is then simply not stored.
        if (t.hasField(QStringLiteral("fdesc")))
            putText(t, "fdesc", line.fdesc);
    });
}

void writeGroupValues(Table& t, const GroupValues& v)
{
    putText(t, "GRPDESC", v.description);
    t.field(QStringLiteral("GRPSALE")).setInteger(v.saleOn ? 1 : 0);
    t.field(QStringLiteral("GRPPERCENT")).setFloat(v.percent);
    t.field(QStringLiteral("SALESTART")).setDate(v.saleStart);
    t.field(QStringLiteral("SALEEND")).setDate(v.saleEnd);
    // The tax choice is held as the text YES or NO, unlike the sale switch above, which is a 1 or
    // 0.
    putText(t, "STKSUBGRP", v.taxEnabled ? QStringLiteral("YES") : QStringLiteral("NO"));
}

AddResult appendGroupIfNew(const QString& dataFolder, int coyCode, const StockLine& line, const GroupValues& values)
{
    // Compared and stored in the same cut form: "SOFT DRINKS" becomes "SOFT DRINK" at 10
    // characters, so it clashes with a group already stored that way.
    const QString code = storedCode(values.code, kGroupCodeWidth);
    const CompanyAddLock lock(dataFolder, coyCode);
    Table lines;
    lines.open(dataFolder, kStockLineTable);
    lines.setOrder(QStringLiteral("STKCOY"));
    // The caller's line may have been read long ago, so it is looked up again under the lock
    // before anything is added to it.
    if (!lines.seek({line.stkCoy}))
        return {AddOutcome::Gone, 0};
    Table groups;
    groups.open(dataFolder, kGroupTable);
    groups.setOrder(QStringLiteral("STKCOY"));
    if (groups.seek({line.stkCoy})) {
        const int k = groups.fieldIndex(QStringLiteral("STKCOY"));
        const int g = groups.fieldIndex(QStringLiteral("STKGRP"));
        for (; !groups.eof() && groups.field(k).asString() == line.stkCoy; groups.next())
            if (groups.field(g).asString() == code)
                return {AddOutcome::Duplicate, 0};
    }
    // The key takes both columns because one group code may occur under several lines.
    return appendIfAbsent(groups, {QStringLiteral("STKCOY"), QStringLiteral("STKGRP")}, [&](Table& t) {
        t.field(kCoyCode).setInteger(coyCode);
        putText(t, "CNTRLCODE", line.cntrlCode);
        putText(t, "STKCOY", line.stkCoy);
        putText(t, "STKGRP", code);
        writeGroupValues(t, values);
    });
}

// The row must already be in edit or append. The code, company and key columns are not touched, so
// an edit through here cannot move a supplier to another key.
void writeSupplierValues(Table& t, const SupplierValues& v)
{
    t.field(QStringLiteral("GSTREG")).setInteger(v.gstReg ? 1 : 0);
    putText(t, "BANKACCT", v.bankAcct);
    putText(t, "CONFNAME", v.conFName);
    putText(t, "CONINITIAL", v.conInitial);
    putText(t, "CONLNAME", v.conLName);
    // The full name is the program's own join of three boxes each held to
    // its column: cut to its own column rather than refused.
    t.field(QStringLiteral("FULLNAME")).setStringCut(supplierFullName(v));
    putText(t, "BUSNAME", v.busName);
    putText(t, "DESCR", v.descr);
    putText(t, "PHY_ADDR1", v.phyAddr1);
    putText(t, "PHY_ADDR2", v.phyAddr2);
    putText(t, "PHY_ADDR3", v.phyAddr3);
    putText(t, "POST_ADDR1", v.postAddr1);
    putText(t, "POST_ADDR2", v.postAddr2);
    putText(t, "POST_ADDR3", v.postAddr3);
    putText(t, "POSTCODE", v.postCode);
    putText(t, "PHONENO", v.phoneNo);
    putText(t, "MOBNO", v.mobNo);
    putText(t, "FAXNO", v.faxNo);
    putText(t, "EMAIL", v.email);
}

namespace {

// Stops at the first match, since only its existence matters.
bool supplierCodeIn(Table& suppliers, int coyCode, const QString& code)
{
    return !companyRowsOfKey(suppliers, QStringLiteral("SUPPCODE"), code, QStringLiteral("COYNO"), coyCode, true)
                .empty();
}

} // namespace

// Useful as an early answer to the user; appendSupplierIfNew looks again under the add lock, and
// that look decides.
bool supplierCodeTaken(const QString& dataFolder, int coyCode, const QString& code)
{
    Table suppliers;
    suppliers.open(dataFolder, kSupplierTable);
    return supplierCodeIn(suppliers, coyCode, storedCode(code.trimmed(), kSupplierCodeWidth));
}

AddResult appendSupplierIfNew(const QString& dataFolder, int coyCode, const SupplierValues& values)
{
    const QString code = storedCode(values.code.trimmed(), kSupplierCodeWidth);
    const CompanyAddLock lock(dataFolder, coyCode);
    Table suppliers;
    suppliers.open(dataFolder, kSupplierTable);
    if (supplierCodeIn(suppliers, coyCode, code))
        return {AddOutcome::Duplicate, 0};
    return appendIfAbsent(suppliers, {QStringLiteral("SUPPCOY")}, [&](Table& t) {
        putText(t, "SUPPCODE", code);
        t.field(QStringLiteral("COYNO")).setInteger(coyCode);
        // Set only when the supplier is added; writeSupplierValues leaves it alone, so later edits
        // keep whatever it holds by then.
        putText(t, "SUPTRNO", QStringLiteral("0"));
        putText(t, "SUPPCOY", suppCoy(coyCode, code));
        writeSupplierValues(t, values);
    });
}

DeleteLineResult deleteLineIfNoGroups(const QString& dataFolder, int coyCode, uint32_t recNo)
{
    const CompanyAddLock lock(dataFolder, coyCode);
    Table lines;
    lines.open(dataFolder, kStockLineTable);
    // Record numbers start at 1, so 0 can never name a row.
    if (recNo == 0 || recNo > lines.recordCount())
        return DeleteLineResult::Gone;
    lines.goTo(recNo);
    if (lines.isDeleted())
        return DeleteLineResult::Gone;
    const QString key = lines.field(QStringLiteral("STKCOY")).asString();
    Table groups;
    groups.open(dataFolder, kGroupTable);
    groups.setOrder(QStringLiteral("STKCOY"));
    if (groups.seek({key}))
        return DeleteLineResult::HasGroups;
    // Locks the row and reads it again before it is marked.
    lines.edit();
    lines.deleteRecord();
    return DeleteLineResult::Deleted;
}

void updateRow(const QString& dataFolder, const QString& table, uint32_t recNo,
               const std::function<void(Table&)>& change)
{
    Table t;
    t.open(dataFolder, table);
    // A missing row is an error here because the change would be lost, whereas deleteRowIf takes
    // it as the delete already done.
    if (recNo == 0 || recNo > t.recordCount())
        throw DataError("The row is no longer in " + table.toStdString() + ".");
    t.goTo(recNo);
    t.editRow(change);
}

void deleteRow(const QString& dataFolder, const QString& table, uint32_t recNo)
{
    // The null becomes an empty function, which deleteRowIf tests for, so the row is deleted
    // without a further look.
    deleteRowIf(dataFolder, table, recNo, nullptr);
}

bool deleteRowIf(const QString& dataFolder, const QString& table, uint32_t recNo, const std::function<bool()>& stillFree)
{
    Table t;
    t.open(dataFolder, table);
    if (recNo == 0 || recNo > t.recordCount())
        return true;
    t.goTo(recNo);
    if (t.isDeleted())
        return true;   // another lane deleted it already
    // The lock comes before stillFree is asked, so the row is held from the check through to the
    // delete; a refusal cancels the edit and leaves the row as it was.
    t.edit();
    if (stillFree && !stillFree()) {
        t.cancel();
        return false;
    }
    t.deleteRecord();
    return true;
}

bool supplierHasInvoices(const QString& dataFolder, const QString& suppCoy)
{
    if (!data::tableExists(dataFolder, kInvoiceTable))
        return false;
    Table invoices;
    invoices.open(dataFolder, kInvoiceTable);
    invoices.setOrder(QStringLiteral("SUPPCOY"));
    // An exact seek compares the whole key, blank-padded to the column's
    // width, so the key of ACME never finds an invoice of ACMEX.
    return invoices.seek({storedCode(suppCoy, kInvoiceKeyWidth)}, data::SeekMode::Exact);
}

bool groupInUse(const QString& dataFolder, int coyCode, const QString& groupCode)
{
    // Without this test, an item whose STKGROUP is blank would count as using the empty code.
    if (groupCode.isEmpty())
        return false;
    Table items;
    items.open(dataFolder, kItemTable);
    return !companyRowsOfKey(items, QStringLiteral("STKGROUP"), groupCode, kCoyCode, coyCode, true).empty();
}

} // namespace brindle::stock
