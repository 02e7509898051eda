/*
 * Does the table and file work behind the item editor, as free functions that open the tables they
 * need or take them from the caller, plus one class that keeps its list in memory between reading
 * and saving. The publisher list runs from read through add to save, which merges with the file's
 * current content. The prompt functions share one row test, so the row a save changes or deletes
 * is the one a look-up finds. Re-pricing takes the uses gathered from the component rows and
 * applies the price difference package by package.
 */
#include "stock/ItemEditorAids.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "platform/CodePage.h"
#include "platform/FolderEntry.h"
#include "stock/StockRecords.h"
#include "stock/StockValues.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace brindle::stock {

using data::Table;

namespace {

// Serves both as a column name and, in the prompt look-up, as the name of the index order.
const QString kMatCodeCoyColumn = QStringLiteral("MATCODECOY");

QStringList publisherNamesOf(const QString& path)
{
    // Stays empty when the file can't be opened, so a missing list and an empty one look the same
    // to the callers.
    QStringList names;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return names;
    const QByteArray bytes = f.readAll();
    for (QByteArray line : bytes.split('\n')) {
        // Trailing blanks go along with the carriage return, while leading ones stay part of the
        // name and count when names are compared.
        while (!line.isEmpty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.chop(1);
        const QString name = platform::cp1252::decode(line);
        // Also drops the empty piece that split leaves after the last line end.
        if (!name.trimmed().isEmpty())
            names << name;
    }
    return names;
}

// True for the item's own prompt row among the rows read.
bool promptRowOf(const SubRow& r, int coyCode, const QString& matCodeCoy)
{
    return r.coyCode == coyCode && r.matCodeCoy == matCodeCoy && r.stkCode == r.itemCode
        && r.kind() == SubRowKind::ExtrasPrompt;
}

// Appends a row that write fills, then posts it; nothing is added when
// write or the post throws.
void appendWritten(Table& t, const std::function<void(Table&)>& write)
{
    t.append();
    try {
        write(t);
        t.post();
    } catch (...) {
        t.cancel();
        throw;
    }
}

} // namespace

bool checkDigitApplies(const QString& code)
{
    if (code.size() != 12)
        return false;
    // Compares with plain 0 to 9 because QChar::isDigit accepts digits of other scripts, which
    // would spoil the subtraction of '0' in ean13CheckDigit.
    for (QChar c : code)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

std::optional<int> ean13CheckDigit(const QString& code)
{
    if (!checkDigitApplies(code))
        return std::nullopt;
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        const int digit = code[i].unicode() - '0';
        // The index starts at 0, so odd i are the even positions. For 123456789012 the plain
        // digits give 26 and the tripled ones 3 x 22 = 66, together 92.
        sum += (i % 2 == 1) ? 3 * digit : digit;
    }
    // With 92 this gives 10 - 2 = 8. The outer remainder turns 10 into 0 when the sum is already a
    // multiple of 10.
    return (10 - sum % 10) % 10;
}

bool barCodeTaken(Table& items, int coyCode, const QString& barCode, const QString& ownKey)
{
    if (barCode.trimmed().isEmpty())
        return false;
    // The walk below relies on this order to keep equal bar codes next to each other. The caller's
    // table is left in this order and on another row.
    items.setOrder(QStringLiteral("BARCODE"));
    if (!items.seek({barCode}))
        return false;
    const QString stored = storedCode(barCode, 25);
    // Goes through the whole run of equal codes, since the first match may belong to another
    // company or be the item itself.
    for (; !items.eof() && items.field(QStringLiteral("BARCODE")).asString() == stored; items.next())
        if (items.field(QStringLiteral("COYCODE")).asInteger() == coyCode
            && items.field(kMatCodeCoyColumn).asString() != ownKey)
            return true;
    return false;
}

PublisherList PublisherList::read(const QString& dataFolder)
{
    PublisherList l;
    l.path_ = QDir(dataFolder).filePath(kPublisherFile);
    l.names_ = publisherNamesOf(l.path_);
    return l;
}

bool PublisherList::add(const QString& name)
{
    if (name.isEmpty() || names_.contains(name))
        return false;
    names_.prepend(name);
    // Kept apart from names_ so that save can put just these names onto a newer copy of the file.
    added_.prepend(name);
    return true;
}

void PublisherList::save()
{
    if (added_.isEmpty())
        return;
    // Names another lane saved since this list was read are kept: the file
    // is read again and the names added here go on top of it.
    QStringList merged = publisherNamesOf(path_);
    // Runs from the oldest addition to the newest, as each prepend goes on top: with B then C
    // added and A in the file, the result is C, B, A.
    for (auto it = added_.crbegin(); it != added_.crend(); ++it)
        if (!merged.contains(*it))
            merged.prepend(*it);
    QByteArray bytes;
    for (const QString& n : merged)
        bytes += platform::cp1252::encode(n) + "\r\n";
    QString error;
    if (!platform::writeEntry(path_, bytes, &error))
        throw std::runtime_error(("The publisher list could not be written. " + error + ".").toStdString());
    // Reached only after a successful write, so after a failure the added names are still pending
    // and save can be called again.
    names_ = merged;
    added_.clear();
}

ExtrasPrompt findExtrasPrompt(const QString& dataFolder, int coyCode, const QString& matCodeCoy)
{
    ExtrasPrompt p;
    if (!data::tableExists(dataFolder, kSubRowTable))
        return p;
    Table t;
    t.open(dataFolder, kSubRowTable);
    t.setOrder(kMatCodeCoyColumn);
    if (!t.seek({matCodeCoy}))
        return p;
    // Several sub-rows can share the key, so the run is searched until one passes the prompt test.
    for (; !t.eof() && t.field(kMatCodeCoyColumn).asString() == matCodeCoy; t.next()) {
        const SubRow r = readSubRow(t);
        if (promptRowOf(r, coyCode, matCodeCoy)) {
            p.found = true;
            p.recNo = t.recNo();
            p.text = r.itemDesc;
            return p;
        }
    }
    return p;
}

void saveExtrasPrompt(const QString& dataFolder, StockRecords& records, const StockItem& item, const QString& text)
{
    const int coy = item.coyCode;
    const QString key = matCodeCoy(item.matCode, coy);
    // The look-up and the write hold the company's add lock, so two lanes
    // saving the item's first prompt add one row.
    const CompanyAddLock lock(dataFolder, coy);
    const ExtrasPrompt found = findExtrasPrompt(dataFolder, coy, key);
    if (text.isEmpty()) {
        if (found.found)
            deleteRow(dataFolder, kSubRowTable, found.recNo);
        // Runs even when no prompt row was found, which clears a flag left set without one.
        records.updateItem(key, [](Table& t) { t.field(QStringLiteral("PROMPT")).setInteger(0); });
        return;
    }
    const SubRowMarkers markers = subRowMarkers(SubRowKind::ExtrasPrompt);
    // Used for both the change and the append, so an existing prompt row also takes on the item's
    // current bar code.
    auto write = [&](Table& t) {
        t.field(QStringLiteral("COYCODE")).setInteger(coy);
        t.field(QStringLiteral("STKCODE")).setString(item.matCode);
        t.field(QStringLiteral("ITEMCODE")).setString(item.matCode);
        t.field(QStringLiteral("ITEMCOY")).setString(markers.itemCoy);
        t.field(QStringLiteral("EDITION")).setString(markers.edition);
        t.field(kMatCodeCoyColumn).setString(key);
        t.field(QStringLiteral("ITEMDESC")).setString(text);
        t.field(QStringLiteral("ITEMPRICE")).setFloat(0.0);
        t.field(QStringLiteral("BARCODE")).setString(item.barCode);
        t.field(QStringLiteral("SOLD")).setInteger(0);
    };
    if (found.found) {
        updateRow(dataFolder, kSubRowTable, found.recNo, write);
    } else {
        Table t;
        t.open(dataFolder, kSubRowTable);
        appendWritten(t, write);
    }
    // Set after the row is written: if that write throws, the flag isn't raised for a prompt that
    // was not stored.
    records.updateItem(key, [](Table& t) { t.field(QStringLiteral("PROMPT")).setInteger(1); });
}

std::vector<PackageUse> packagesHolding(const StockRecords& records, int coyCode, const QString& matCode)
{
    std::vector<PackageUse> out;
    for (const SubRow& r : records.rowsNaming(coyCode, matCode))
        if (r.kind() == SubRowKind::PackageComponent)
            out.push_back({r.stkCode, r.itemStkd});
    return out;
}

std::vector<RepriceFailure> repricePackages(StockRecords& records, int coyCode, const std::vector<PackageUse>& uses,
                                            double oldPrice, double newPrice)
{
    std::vector<RepriceFailure> failures;
    for (const PackageUse& u : uses) {
        // A rise from 3.00 to 3.50 with 2 units in the package adds 1.00 to the package's price. A
        // package listed twice gets both changes.
        const double change = (newPrice - oldPrice) * u.units;
        if (change == 0)
            continue;
        const QString key = matCodeCoy(u.packageCode, coyCode);
        try {
            if (!records.item(key))
                continue;
            // Adds the difference to the price read inside the update, so a package price changed
            // meanwhile is kept as the base.
            records.updateItem(key, [change](Table& t) {
                data::Field price = t.field(QStringLiteral("MATPRICE"));
                price.setFloat(price.asFloat() + change);
            });
        } catch (const std::exception& e) {
            // The loop goes on after a failure, and packages already re-priced keep their new
            // price.
            failures.push_back({u.packageCode, QString::fromUtf8(e.what())});
        }
    }
    return failures;
}

AddResult appendItemIfNew(const QString& dataFolder, int coyCode, const QString& code,
                          const std::function<void(Table&)>& write)
{
    // The key looked up and the row appended in one step under the table's
    // header lock, as every path that adds items (price-list loads, supplier
    // orders) does.
    const QString key = matCodeCoy(code, coyCode);
    Table t;
    t.open(dataFolder, kItemTable);
    const AddResult added = appendIfAbsent(t, {kMatCodeCoyColumn}, [&](Table& row) {
        write(row);
        // Set after write has run, so the stored key is the one looked up whatever write put in
        // that column.
        row.field(kMatCodeCoyColumn).setString(key);
    });
    if (added.outcome == AddOutcome::Added)
        t.flushOwnChanges();   // the new item is a piece of work done: on the disk before the add counts as made
    return added;
}

} // namespace brindle::stock
