#include "support/DataFixture.h"

#include "data/DataError.h"
#include "data/Table.h"

#include <QDate>
#include <QDir>

namespace brindle::testing {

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
    data::createDataFolder(path_, {options.leaveOut, options.oldStructure, options.newShopRow});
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
