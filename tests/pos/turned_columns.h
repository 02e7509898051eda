#pragma once
// A data folder whose tables hold their columns in the other order, as
// another program may lay them out: the counter reads and writes each value
// at the column of its name whatever the layout.
//
//   PosDataFolder folder;
//   turnColumnsAround(folder.dataDir);
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include <algorithm>
#include <utility>
#include <vector>

namespace brindle::testing {

// Every catalogued table of folder made again with its columns in the
// other order, its rows and index kept: a folder another program laid out.
inline bool turnColumnsAround(const QString& folder)
{
    using Row = std::vector<std::pair<QString, QVariant>>;
    const QFileInfoList files = QDir(folder).entryInfoList({"*.dbf", "*.DBF"}, QDir::Files);
    for (const QFileInfo& file : files) {
        const data::schema::TableDef* def = data::schema::findTable(file.fileName().toStdString());
        if (!def)
            continue;
        std::vector<Row> rows;
        {
            data::Table t;
            t.open(folder, file.fileName());
            const auto& fields = t.structure().fields;
            for (t.first(); !t.eof(); t.next()) {
                Row& row = rows.emplace_back();
                for (size_t i = 0; i < fields.size(); ++i) {
                    if (fields[i].type == data::FieldType::NullFlags || (fields[i].flags & 0x0C) != 0)
                        continue;
                    row.push_back({QString::fromStdString(fields[i].name), t.field(int(i)).value()});
                }
            }
        }
        const QString base = file.completeBaseName();
        for (const QFileInfo& part : QDir(folder).entryInfoList({base + ".*"}, QDir::Files))
            if (part.completeBaseName().compare(base, Qt::CaseInsensitive) == 0)
                QFile::remove(part.filePath());
        data::schema::TableDef turned = *def;
        std::reverse(turned.columns.begin(), turned.columns.end());
        data::createCatalogueTable(folder, turned);
        data::Table t;
        t.open(folder, file.fileName());
        for (const Row& row : rows)
            t.appendRow([&](data::Table& r) {
                for (const auto& [column, value] : row)
                    if (r.fieldIndex(column) >= 0)
                        r.field(column).setValue(value);
            });
    }
    return true;
}

} // namespace brindle::testing
