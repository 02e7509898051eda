#include "support/DataFixture.h"
#include "support/CatalogueTables.h"

#include "data/DataError.h"
#include "data/Table.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <functional>
#include <map>
#include <optional>

#include <unistd.h>

namespace brindle::testing {

namespace {

// The data folders made from the catalogue, one for each set of options
// (or list of tables) a test program asks for, made once in the process and
// copied for each fixture: making every table and its index costs about a
// second of CPU in the sanitized build, copying the files a fourteenth of
// that.  The copies are byte for byte what the catalogue makes (the tests
// of createDataFolder itself call it, not this).
class MadeFolders {
public:
    ~MadeFolders()
    {
        // A forked child that ends by exit() leaves the folders to the
        // process that made them.
        if (dir_ && ::getpid() != owner_)
            dir_->setAutoRemove(false);
    }

    // The folder made for key by make(folder), made on first use.
    QString folderFor(const QString& key, const std::function<void(const QString&)>& make)
    {
        if (const auto found = made_.find(key); found != made_.end())
            return found->second;
        if (!dir_) {
            dir_.emplace();
            owner_ = ::getpid();
            if (!dir_->isValid())
                throw data::DataError("Cannot create a temporary directory: " + dir_->errorString().toStdString());
        }
        const QString path = dir_->path() + '/' + QString::number(made_.size());
        make(path);
        made_.emplace(key, path);
        return path;
    }

private:
    std::optional<QTemporaryDir> dir_;
    pid_t owner_ = 0;
    std::map<QString, QString> made_;
};

MadeFolders& madeFolders()
{
    static MadeFolders made;
    return made;
}

// Copies the files of a folder made by MadeFolders into the folder to.
void copyFiles(const QString& from, const QString& to)
{
    const QDir source(from);
    for (const QFileInfo& f : source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!f.isFile() || !QFile::copy(f.filePath(), to + '/' + f.fileName()))
            throw data::DataError("Cannot copy " + f.filePath().toStdString() + " into " + to.toStdString());
    }
}

} // namespace

DataFixture::DataFixture()
    : path_(dir_.path() + "/data")
{
    if (!dir_.isValid())
        throw data::DataError("Cannot create a temporary directory: " + dir_.errorString().toStdString());
}

void DataFixture::create()
{
    create(Options{});
}

void DataFixture::create(const Options& options)
{
    const QString key = "folder/" + options.leaveOut.join('|') + '/' + options.oldStructure.join('|') + '/'
                      + QString::number(options.newShopRow);
    const QString made = madeFolders().folderFor(key, [&](const QString& path) {
        data::createDataFolder(path, {options.leaveOut, options.oldStructure, options.newShopRow});
    });
    if (!QDir().mkdir(path_))
        throw data::DataError("Cannot create the data folder " + path_.toStdString());
    copyFiles(made, path_);
}

void createCatalogueTables(const QString& folder, const QStringList& tables)
{
    const QString made = madeFolders().folderFor("tables/" + tables.join('|'), [&](const QString& path) {
        if (!QDir().mkdir(path))
            throw data::DataError("Cannot create the folder " + path.toStdString());
        for (const QString& name : tables) {
            const data::schema::TableDef* table = data::schema::findTable(name.toStdString());
            if (!table)
                throw data::DataError("No catalogued table " + name.toStdString());
            data::createCatalogueTable(path, *table, false);
        }
    });
    copyFiles(made, folder);
}

QString DataFixture::programDir() const
{
    const QString dir = dir_.path() + "/program";
    QDir().mkpath(dir);
    return dir;
}

void DataFixture::createLaneSettings(bool oldStructure)
{
    data::schema::TableDef lane = *data::schema::findTable("WZGlobal.dbf");
    for (auto& c : lane.columns)
        if (c.kind == data::schema::ColumnKind::WideText && QString::fromStdString(c.name).startsWith("marquee"))
            c.kind = data::schema::ColumnKind::Plain;
    data::createCatalogueTable(programDir(), lane, oldStructure);
}

uint32_t DataFixture::insert(const QString& table, const Row& values)
{
    data::Table t;
    t.open(path_, table, data::OpenMode::Shared);
    t.append();
    try {
        for (const auto& [column, value] : values)
            t.field(column).setValue(value);
        t.post();
    } catch (...) {
        t.cancel();
        throw;
    }
    const uint32_t recno = t.recNo();
    t.close();
    return recno;
}

void DataFixture::insertRows(const QString& table, const std::vector<Row>& rows)
{
    for (const Row& r : rows)
        insert(table, r);
}

QVariant DataFixture::sampleValue(const data::schema::ColumnDef& c)
{
    if (c.kind == data::schema::ColumnKind::WideText)
        return QString::fromUtf8("Ключ 鍵 ā").left(c.width);
    switch (c.type) {
    case 'C': case 'V': return QString("Ab-1xyz").left(c.width);
    case 'N': return c.decimals ? 7.25 : 7.0;
    case 'I': return 42;
    case 'B': return 1234.5625;
    case 'D': return QDate(2024, 2, 29);
    case 'L': return true;
    default: return {};
    }
}

uint32_t DataFixture::insertSampleRow(const data::schema::TableDef& table)
{
    Row row;
    for (const auto& c : table.columns)
        if (!c.autoinc)
            row.emplace_back(QString::fromStdString(c.name), sampleValue(c));
    return insert(QString::fromStdString(table.fileName), row);
}

uint32_t DataFixture::recordCount(const QString& table) const
{
    data::Table t;
    t.open(path_, table, data::OpenMode::Shared);
    return t.recordCount();
}

QVariant DataFixture::value(const QString& table, uint32_t recno, const QString& column) const
{
    data::Table t;
    t.open(path_, table, data::OpenMode::Shared);
    t.goTo(recno);
    return t.field(column).value();
}

} // namespace brindle::testing
