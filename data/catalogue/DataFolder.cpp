#include "data/catalogue/DataFolder.h"

#include "data/catalogue/IndexOps.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/dbf/TableImpl.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

namespace brindle::data {

namespace {

using schema::TableDef;

std::string std8(const QString& s) { return s.toStdString(); }
QString q(const std::string& s) { return QString::fromStdString(s); }

const TableDef& requireTable(const QString& name)
{
    const TableDef* t = schema::findTable(std8(name));
    if (!t)
        throw DataError("Not a catalogued table: " + std8(name));
    return *t;
}

std::set<const TableDef*> resolveAll(const QStringList& names)
{
    std::set<const TableDef*> out;
    for (const QString& n : names)
        out.insert(&requireTable(n));
    return out;
}

std::vector<ColumnDef> tableColumns(const TableDef& t, bool oldStructure)
{
    std::vector<ColumnDef> out;
    for (const auto& c : oldStructure ? t.oldStructureColumns() : t.columns)
        out.push_back(toTableColumn(c));
    return out;
}

QStringList tagNames(const std::vector<schema::TagDef>& tags)
{
    QStringList out;
    for (const auto& tag : tags)
        out << q(tag.name);
    return out;
}

void writeNewShopRow(const QString& folder)
{
    Table t;
    t.open(folder, "JXCntrl.DBF", OpenMode::Exclusive);
    t.append();
    t.field("COYCODE").setInteger(1);
    t.field("BUSNAME").setString(QStringLiteral("Name"));
    t.post();
    t.close();
}

// Gives the new table's files the letter case of the catalogue's file name
// (the table layer creates them with a lower-case extension); the memo file
// follows the case of the table's extension.
void spellAsCatalogued(const QString& folder, const TableDef& t)
{
    const QString wanted = q(t.fileName);
    const QString found = findTableFile(folder, wanted);
    const QFileInfo info(found);
    QDir dir(folder);
    if (info.fileName() != wanted && !dir.rename(info.fileName(), wanted))
        throw DataError("Cannot name the new table " + t.fileName + " in " + std8(folder));
    const QString base = QFileInfo(wanted).completeBaseName();
    const bool upperExt = QFileInfo(wanted).suffix().at(0).isUpper();
    const QString memo = base + (upperExt ? ".FPT" : ".fpt");
    for (const QString& f : dir.entryList(QDir::Files)) {
        if (f.compare(memo, Qt::CaseInsensitive) == 0 && f != memo && !dir.rename(f, memo))
            throw DataError("Cannot name the memo file of " + t.fileName + " in " + std8(folder));
    }
}

void createTableFiles(const QString& folder, const TableDef& t, bool oldStructure)
{
    if (tableExists(folder, q(t.fileName)))
        throw DataError("Table " + t.fileName + " already exists in " + std8(folder));
    createTable(folder, q(t.fileName), tableColumns(t, oldStructure));
    spellAsCatalogued(folder, t);
}

void createIndexFiles(const QString& folder, const TableDef& t, bool oldStructure)
{
    const std::vector<schema::TagDef> tags = oldStructure ? t.oldStructureTags() : t.tags;
    if (!tags.empty())
        cdx::reindexTable(folder, q(t.fileName), tagNames(tags));
}

bool isEmptyDirectory(const QString& path)
{
    return QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

ColumnDef toTableColumn(const schema::ColumnDef& c)
{
    if (c.kind == schema::ColumnKind::WideText) {
        ColumnDef out = ColumnDef::nvarchar(c.name, c.width);
        out.nullable = c.nullable;
        return out;
    }
    ColumnDef out;
    out.name = c.name;
    out.type = static_cast<FieldType>(c.type);
    out.length = c.width;
    out.decimals = c.decimals;
    out.nullable = c.nullable;
    out.autoIncrement = c.autoinc;
    return out;
}

void createCatalogueTable(const QString& folder, const TableDef& table, bool oldStructure)
{
    if (!QFileInfo(folder).isDir())
        throw DataError("No such folder: " + std8(folder));
    createTableFiles(folder, table, oldStructure);
    createIndexFiles(folder, table, oldStructure);
}

void createDataFolder(const QString& path, const DataFolderOptions& options)
{
    const auto leaveOut = resolveAll(options.leaveOut);
    const auto oldStructure = resolveAll(options.oldStructure);

    const QFileInfo target(path);
    if (target.exists() && !(target.isDir() && isEmptyDirectory(path)))
        throw DataError("The data folder " + std8(path)
                        + " already exists and is not empty; nothing was created");

    const QString absolute = target.absoluteFilePath();
    const QString parent = QFileInfo(absolute).path();
    if (!QDir().mkpath(parent))
        throw DataError("Cannot create the folder " + std8(parent));

    // Built beside the target and renamed into place once complete.
    QTemporaryDir staging(parent + "/." + QFileInfo(absolute).fileName() + ".creating-XXXXXX");
    if (!staging.isValid())
        throw DataError("Cannot create a working folder in " + std8(parent) + ": "
                        + std8(staging.errorString()));

    // The working folder is private (0700); the data folder is built in a
    // folder made inside it by an ordinary mkdir, so that it gets the mode
    // every lane can use, or the mode of the empty folder it replaces.
    const QString building = staging.path() + "/data";
    if (!QDir().mkdir(building))
        throw DataError("Cannot create a working folder in " + std8(staging.path()));
    std::error_code ec;
    if (target.exists()) {
        const auto mode = std::filesystem::status(std8(absolute), ec).permissions();
        if (!ec)
            std::filesystem::permissions(std8(building), mode, std::filesystem::perm_options::replace, ec);
        if (ec)
            throw DataError("Cannot give the new data folder the permissions of " + std8(absolute) + ": "
                            + ec.message());
    }

    const bool seedCompany = options.newShopRow && !leaveOut.count(schema::findTable("JXCntrl.DBF"));
    for (const TableDef& t : schema::catalogue()) {
        if (leaveOut.count(&t))
            continue;
        createTableFiles(building, t, oldStructure.count(&t) > 0);
        if (seedCompany && t.sqlName() == "JXCNTRL")
            writeNewShopRow(building);
        createIndexFiles(building, t, oldStructure.count(&t) > 0);
    }

    // rename(2) also replaces an empty directory at the target.
    std::filesystem::rename(std8(building), std8(absolute), ec);
    if (ec)
        throw DataError("Cannot move the new data folder into place at " + std8(absolute) + ": "
                        + ec.message());
}

// --- checking --------------------------------------------------------------

namespace {

QString describe(const FieldDesc& f)
{
    QString s = QString("%1(%2").arg(QChar(static_cast<char>(f.type))).arg(f.length);
    if (f.decimals)
        s += QString(",%1").arg(f.decimals);
    s += ")";
    if (f.flags & 0x02)
        s += " null";
    if ((f.flags & 0x0C) == 0x0C)
        s += " autoinc";
    if (f.flags & 0x04)
        s += " binary";
    return s;
}

bool sameField(const FieldDesc& a, const FieldDesc& b)
{
    return a.type == b.type && a.length == b.length && a.decimals == b.decimals
        && (a.flags & 0x0E) == (b.flags & 0x0E);
}

// The layout a catalogued table has when the table layer creates it, made
// once per process in a scratch folder (the catalogue and the table layer do
// not change while the process runs).
const RecordLayout& referenceLayout(const TableDef& t)
{
    static std::mutex mutex;
    static std::map<const TableDef*, RecordLayout> layouts;
    std::lock_guard<std::mutex> lock(mutex);
    if (layouts.empty()) {
        QTemporaryDir dir;
        if (!dir.isValid())
            throw DataError("Cannot create a scratch folder to check against");
        std::map<const TableDef*, RecordLayout> made;
        for (const TableDef& each : schema::catalogue()) {
            createTable(dir.path(), q(each.fileName), tableColumns(each, false));
            Table ref;
            ref.open(dir.path(), q(each.fileName), OpenMode::Shared);
            made.emplace(&each, ref.structure());
        }
        layouts = std::move(made);
    }
    return layouts.at(&t);
}

void checkColumns(const TableDef& t, const RecordLayout& found, const RecordLayout& expected,
                  std::vector<FolderDifference>& out)
{
    const QString name = q(t.fileName);
    for (const FieldDesc& e : expected.fields) {
        if (e.type == FieldType::NullFlags)
            continue;
        const int i = found.indexOf(e.name);
        const schema::ColumnDef* col = t.findColumn(e.name);
        if (i < 0) {
            QString text = "column " + q(e.name) + " is missing";
            if (col && col->addedByUpgrade)
                text += " (the start-up upgrade adds it)";
            out.push_back({name, text});
            continue;
        }
        const FieldDesc& f = found.fields[size_t(i)];
        if (!sameField(f, e))
            out.push_back({name, "column " + q(e.name) + " is " + describe(f) + ", expected "
                                     + describe(e)});
    }
    for (const FieldDesc& f : found.fields) {
        if (f.type == FieldType::NullFlags)
            continue;
        if (expected.indexOf(f.name) < 0)
            out.push_back({name, "column " + q(f.name) + " is not in the catalogue"});
    }
}

// The rows of one table in one pass, and the keys of its catalogued tags in
// one walk of each: every record is a row (a record that is not stops the
// check of the table, named as a lane names it), every memo a row points at
// can be read as a lane reads it, and every row has exactly one entry in
// each tag, under the key its value gives, the entries in key order.  With
// tags to check the index's read lock is held throughout, so no lane is half
// way through an append (its record written, its keys not yet in).
// Tags found lacking rows, holding some twice, out of order or not finding
// rows by their value (what a power cut that kept only part of an index
// leaves) are built again from the table while the other lanes keep
// working, and the table's tags checked again: what was found is listed,
// saying it was mended, and logged.  With mend unset, only listed.
void checkRows(const QString& folder, const TableDef& t, const std::vector<const schema::TagDef*>& tags,
               const CheckOptions& options, std::vector<FolderDifference>& out, bool mend = true)
{
    const QString name = q(t.fileName);
    Table table;
    table.open(folder, name, OpenMode::Shared);
    auto* index = dynamic_cast<cdx::CdxTableIndex*>(table.index());
    std::optional<cdx::CdxFile::ReadLock> lock;
    if (index && !tags.empty()) {
        lock.emplace(index->file());
        if (index->file().loopMarked())
            out.push_back({name, "index file " + QFileInfo(q(index->file().path())).fileName()
                                     + " is damaged: a lane found the pages of a tag linked in a loop"
                                       " (a re-index rebuilds it)"});
    }
    table.refresh();
    const uint32_t count = table.recordCount();

    struct Check {
        const schema::TagDef* def;
        int tag = -1;     // in the index file
        int field = -1;
        cdx::KeySpec spec;
        std::string expected;   // the key of each row, count keys one after another
    };
    std::vector<Check> checks;
    for (const schema::TagDef* def : lock ? tags : std::vector<const schema::TagDef*>{}) {
        cdx::CdxFile& file = index->file();
        const int field = table.fieldIndex(q(def->expression));
        const int tag = file.findTag(def->name);
        if (field < 0 || tag < 0)
            continue;   // reported as a missing column or tag
        Check c{def, tag, field, {}, {}};
        try {
            c.spec = cdx::keySpecForField(table.structure().fields[size_t(field)]);
        } catch (const DataError& e) {
            out.push_back({name, "tag " + q(def->name) + " cannot be kept on its column: " + q(e.what())});
            continue;
        }
        if (c.spec.length != file.tags()[size_t(tag)].keyLen) {
            out.push_back({name, "tag " + q(def->name) + " has keys of another length than its field"});
            continue;
        }
        c.expected.resize(size_t(count) * c.spec.length);
        checks.push_back(std::move(c));
    }

    const uint64_t total = uint64_t(count) * (1 + checks.size());
    uint64_t done = 0;
    auto progress = [&](uint64_t steps) {
        const uint64_t step = std::max<uint64_t>(options.progressStep, 1);
        const bool report = done / step != (done + steps) / step;
        done += steps;
        if (report && options.progress)
            options.progress({name, done, total});
    };
    if (options.progress)
        options.progress({name, 0, total});

    // One pass over the rows, deleted ones included (they keep their keys).
    const RecordLayout& layout = table.structure();
    const dbf::MemoFile& memo = TableInternals::of(table).memo;
    std::vector<int> memoFields;
    for (size_t i = 0; i < layout.fields.size(); ++i)
        if (dbf::isMemoType(layout.fields[i].type))
            memoFields.push_back(int(i));
    uint32_t memoRows = 0;
    table.setShowDeleted(true);
    uint32_t rows = 0;
    for (table.first(); !table.eof() && rows < count; table.next()) {
        const uint32_t r = table.recNo();
        if (r == 0 || r > count)
            break;
        ++rows;
        const uint8_t* record = table.recordData();
        for (Check& c : checks)
            cdx::keyFromRecord(c.spec, layout.fields[size_t(c.field)], record,
                               reinterpret_cast<uint8_t*>(c.expected.data()) + size_t(r - 1) * c.spec.length,
                               &layout);
        bool memoDamaged = false;
        for (int fi : memoFields) {
            const FieldDesc& f = layout.fields[size_t(fi)];
            if (memoDamaged || dbf::nullBitSet(layout, record, f.nullBit))
                continue;
            try {
                memo.valueLength(dbf::memoBlock(f, record));
            } catch (const DataError& e) {
                memoDamaged = true;
                if (++memoRows == 1)
                    out.push_back({name, QString("row %1 column %2: %3").arg(r).arg(q(f.name)).arg(q(e.what()))});
            }
        }
        progress(1);
    }
    if (rows != count)
        out.push_back({name, QString("only %1 of its %2 rows could be read").arg(rows).arg(count)});
    if (memoRows > 1)
        out.push_back({name, QString("%1 rows in all have a memo a lane cannot read").arg(memoRows)});

    // One walk of each tag.
    std::vector<FolderDifference> tagOut;
    for (Check& c : checks) {
        cdx::CdxFile& file = index->file();
        const QString tagName = q(c.def->name);
        const size_t len = c.spec.length;
        std::vector<uint8_t> seen(size_t(count) + 1, 0);
        uint64_t entries = 0, strangers = 0, wrongKey = 0;
        bool ordered = true;
        std::string previous;
        uint32_t previousRecno = 0;
        for (cdx::Cursor k = file.first(c.tag); !k.atEnd(); k = file.next(c.tag, k)) {
            // More entries than rows can only be rows held twice or a loop.
            if (++entries > uint64_t(count) + 1)
                break;
            const uint32_t r = file.recnoAt(c.tag, k);
            const std::string key(reinterpret_cast<const char*>(file.keyAt(c.tag, k)), len);
            if (entries > 1 && (key < previous || (key == previous && r <= previousRecno)))
                ordered = false;
            previous = key;
            previousRecno = r;
            if (r == 0 || r > count) {
                ++strangers;
                continue;
            }
            if (seen[r] < 2)
                ++seen[r];
            if (std::memcmp(key.data(), c.expected.data() + size_t(r - 1) * len, len) != 0)
                ++wrongKey;
            progress(1);
        }
        int missing = 0, twice = 0;
        for (uint32_t r = 1; r <= count; ++r) {
            missing += seen[r] == 0;
            twice += seen[r] > 1;
        }
        if (entries > uint64_t(count) + 1 && twice == 0)
            twice = 1;   // cut short: at least one row came round again
        if (missing)
            tagOut.push_back({name, QString("tag %1 lacks %2 of %3 rows").arg(tagName).arg(missing).arg(count)});
        if (twice)
            tagOut.push_back({name, QString("tag %1 holds %2 rows more than once").arg(tagName).arg(twice)});
        if (strangers)
            tagOut.push_back({name, QString("tag %1 holds %2 keys of rows the table does not have")
                                     .arg(tagName).arg(strangers)});
        if (!ordered)
            tagOut.push_back({name, QString("tag %1 is out of order").arg(tagName)});
        if (wrongKey)
            tagOut.push_back({name, QString("tag %1 does not find %2 rows by their own value")
                                     .arg(tagName).arg(wrongKey)});
    }
    if (!tagOut.empty() && mend) {
        QStringList found;
        for (const FolderDifference& d : tagOut)
            found << d.text;
        lock.reset();
        if (index->rebuildFromTable(found.join(QStringLiteral(", ")).toStdString())) {
            for (FolderDifference& d : tagOut)
                d.text += QStringLiteral(" (mended: the tags were built again from the table)");
            out.insert(out.end(), tagOut.begin(), tagOut.end());
            table.close();
            std::vector<FolderDifference> again;
            checkRows(folder, t, tags, {}, again, false);
            out.insert(out.end(), again.begin(), again.end());
            return;
        }
    }
    out.insert(out.end(), tagOut.begin(), tagOut.end());
    if (options.progress && done != total)
        options.progress({name, total, total});
}

// The catalogued tags of one table found in its index as the catalogue has
// them, whose keys checkRows then checks against the rows.
std::vector<const schema::TagDef*> checkIndex(const QString& folder, const TableDef& t,
                                              std::vector<FolderDifference>& out)
{
    const QString name = q(t.fileName);
    const QString indexFile = indexops::findIndexFile(findTableFile(folder, name));
    if (t.tags.empty()) {
        if (!indexFile.isEmpty())
            out.push_back({name, "has an index file, the catalogue has no tags for it"});
        return {};
    }
    if (indexFile.isEmpty()) {
        const QString asFolder = indexops::findIndexFile(findTableFile(folder, name), true);
        out.push_back({name, "index file " + q(t.indexFileName())
                                 + (asFolder.isEmpty() ? " is missing" : " is not a file (it is a folder)")});
        return {};
    }
    const auto found = indexops::readTags(indexFile, name);
    auto findTag = [&](const std::string& tagName) -> const schema::TagDef* {
        for (const auto& f : found)
            if (QString::compare(q(f.name), q(tagName), Qt::CaseInsensitive) == 0)
                return &f;
        return nullptr;
    };
    std::vector<const schema::TagDef*> rowsToCheck;
    for (const auto& tag : t.tags) {
        const schema::TagDef* f = findTag(tag.name);
        if (!f) {
            out.push_back({name, "tag " + q(tag.name) + " is missing"});
            continue;
        }
        if (QString::compare(q(f->expression), q(tag.expression), Qt::CaseInsensitive) != 0
            || f->descending != tag.descending || f->unique != tag.unique) {
            out.push_back({name, "tag " + q(tag.name) + " is on " + q(f->expression)
                                     + (f->descending ? " descending" : "")
                                     + (f->unique ? " unique" : "") + ", expected "
                                     + q(tag.expression)});
            continue;
        }
        rowsToCheck.push_back(&tag);
    }
    for (const auto& f : found) {
        const bool known = std::any_of(t.tags.begin(), t.tags.end(), [&](const schema::TagDef& c) {
            return QString::compare(q(c.name), q(f.name), Qt::CaseInsensitive) == 0;
        });
        if (!known)
            out.push_back({name, "tag " + q(f.name) + " is not in the catalogue"});
    }
    return rowsToCheck;
}

} // namespace

std::vector<FolderDifference> checkDataFolder(const QString& path, const CheckOptions& options)
{
    std::vector<FolderDifference> out;
    if (!QFileInfo(path).isDir()) {
        out.push_back({path, "the data folder does not exist"});
        return out;
    }

    // Every table file in the folder, grouped by name without regard to case.
    std::map<QString, QStringList> files;
    for (const QString& f : QDir(path).entryList(QDir::Files)) {
        if (f.endsWith(".dbf", Qt::CaseInsensitive))
            files[f.toUpper()].push_back(f);
    }
    std::set<QString> folders;
    for (const QString& f : QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        folders.insert(f.toUpper());
    for (const auto& [upperName, names] : files) {
        if (!schema::findTable(std8(names.front())))
            out.push_back({names.front(), "table is not in the catalogue"});
    }

    for (const TableDef& t : schema::catalogue()) {
        const QString name = q(t.fileName);
        const auto it = files.find(name.toUpper());
        if (it == files.end()) {
            if (folders.count(name.toUpper()))
                out.push_back({name, "is not a file (it is a folder)"});
            else if (!t.optional)
                out.push_back({name, "table is missing"});
            continue;
        }
        if (it->second.size() > 1) {
            out.push_back({name, "several files differ only in letter case: " + it->second.join(", ")});
            continue;
        }
        try {
            Table table;
            table.open(path, name, OpenMode::Shared);
            checkColumns(t, table.structure(), referenceLayout(t), out);
            table.close();
            checkRows(path, t, checkIndex(path, t, out), options, out);
        } catch (const DataError& e) {
            out.push_back({name, QString::fromStdString(e.what())});
        }
    }
    return out;
}

// --- rebuilding ------------------------------------------------------------

void rebuildIndexes(const QString& path)
{
    if (!QFileInfo(path).isDir())
        throw DataError("No such folder: " + std8(path));
    for (const TableDef& t : schema::catalogue()) {
        const QString tableFile = findTableFile(path, q(t.fileName));
        if (t.tags.empty() || tableFile.isEmpty())
            continue;
        // Tags the catalogue does not know (another product's) are built
        // again too, on their own expressions, when the index file can still
        // tell them and this program can keep them.
        try {
            cdx::reindexTable(path, q(t.fileName), tagNames(t.tags), true);
        } catch (const std::exception& e) {
            throw DataError("Unable to rebuild the index of " + t.fileName + ": " + e.what());
        }
    }
}

void rebuildTags(const QString& folder, const QString& tableName, const QStringList& tags)
{
    cdx::reindexTable(folder, tableName, tags);
}

QStringList addUpgradeTags(const QString& folder, const TableDef& t)
{
    QStringList missing;
    for (const schema::TagDef& tag : t.tags)
        if (tag.addedByUpgrade)
            missing << q(tag.name);
    if (missing.isEmpty())
        return {};
    const QString tableFile = findTableFile(folder, q(t.fileName));
    if (tableFile.isEmpty())
        return {};
    const QString existing = indexops::findIndexFile(tableFile);
    if (!existing.isEmpty())
        for (const schema::TagDef& have : indexops::readTags(existing, q(t.fileName)))
            missing.removeIf([&](const QString& name) { return name.compare(q(have.name), Qt::CaseInsensitive) == 0; });
    if (!missing.isEmpty())
        cdx::reindexTable(folder, q(t.fileName), missing);
    return missing;
}

} // namespace brindle::data
