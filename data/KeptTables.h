#pragma once
// Tables of one data folder kept open between look-ups, each opened shared
// on its first use, as a screen keeps its table components open while it
// is shown.
//
//   KeptTables tables(dataFolder);
//   Table& items = tables.get("Materials.DBF", "MATCODECOY");
//   if (items.seek({key})) ...
//   if (tables.exists("rizavaspl.DBF")) ...
//
// A table handed out again has a pending edit left by a failure cancelled.
// One in a tag's order is handed out as it is: every seek and walk of the
// order reads the index, which shows the rows other lanes add or change at
// once.  One in record order is refreshed for a walk (rows other lanes
// appended count), or handed out as it is for a look-up that reads the
// table's count itself (locate, forEachEqual, append).  Each (table, tag)
// pair is its own open table, so no caller changes another's order or
// position.  Opening throws DataError naming the table.
#include <QString>

#include <map>
#include <memory>

namespace brindle::data {

class Table;

class KeptTables {
public:
    enum class Use { Walk, LookUp };
    explicit KeptTables(QString dataFolder);
    ~KeptTables();
    KeptTables(const KeptTables&) = delete;
    KeptTables& operator=(const KeptTables&) = delete;

    // The table in the order of the tag (natural order without one).
    Table& get(const QString& name, const QString& tag = {}, Use use = Use::Walk);
    // Whether an optional table's file is there, looked at once.
    bool exists(const QString& name);
    const QString& dataFolder() const { return dataFolder_; }

private:
    QString dataFolder_;
    std::map<QString, std::unique_ptr<Table>> open_;
    std::map<QString, bool> exists_;
};

} // namespace brindle::data
