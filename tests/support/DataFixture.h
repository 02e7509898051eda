#pragma once
// A data folder for a test, in a temporary directory that goes when the
// fixture does: every catalogued table, empty, with its index, and the rows
// the test puts in.
//
//   DataFixture f;
//   f.create({.leaveOut = {"HospBtn.dbf"}, .oldStructure = {"Materials.DBF"}});
//   f.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Test"}});
//   Table t; t.open(f.path(), "JXCntrl");
//
// A column name the table does not have, or a value its column cannot take,
// throws DataError, so a mistyped fixture fails loudly.
#include "data/catalogue/DataFolder.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdint>
#include <utility>
#include <vector>

namespace brindle::testing {

using Row = std::vector<std::pair<QString, QVariant>>;

class DataFixture {
public:
    struct Options {
        QStringList leaveOut = {};       // tables not to create
        QStringList oldStructure = {};   // tables without the columns the start-up upgrade adds
        bool newShopRow = false;    // company 1 named "Name", as a new shop's folder has
    };

    DataFixture();

    // Creates the data folder; call once.
    void create();
    void create(const Options& options);

    // The data folder (inside the temporary directory).
    QString path() const { return path_; }
    // The temporary directory itself, for other folders a test needs.
    QString root() const { return dir_.path(); }
    // A program folder beside the data folder (made on first use).
    QString programDir() const;

    // Puts a lane-local settings table (WZGlobal.dbf, its marquee columns
    // plain varchar as in a lane's copy) into the program folder.
    void createLaneSettings(bool oldStructure = false);

    // Appends one row and returns its record number.
    uint32_t insert(const QString& table, const Row& values);
    void insertRows(const QString& table, const std::vector<Row>& rows);

    // Appends one row holding sampleValue() in every column but the
    // auto-numbered one, through the table layer; returns its record number.
    uint32_t insertSampleRow(const data::schema::TableDef& table);
    // A value that a column of the catalogue's kind and width can hold: text
    // with a hyphen, Unicode text beyond Latin-1 in Unicode columns, a
    // fractional number where decimals are kept, a leap day, true.
    static QVariant sampleValue(const data::schema::ColumnDef& column);

    // Rows of a table, deleted ones included.
    uint32_t recordCount(const QString& table) const;
    // A value of one row, as the table layer reads it.
    QVariant value(const QString& table, uint32_t recno, const QString& column) const;

private:
    QTemporaryDir dir_;
    QString path_;
};

} // namespace brindle::testing
