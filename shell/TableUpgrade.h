#pragma once
// The start-up upgrade of the table structures.  Tables come with the data
// folder; the columns of later versions are added at start-up by a fixed
// list of upgrade pairs, each of which tests one table for one column and,
// when the column is missing, runs one to three ALTER TABLE statements:
//
//   SqlUpgradeRunner runner;
//   TableUpgrade upgrade(paths().dataDir(), paths().programDir(), runner);
//   upgrade.run();     // every pair in order; failures beep and show the
//                      // pair's message, and the next pair runs
//
// Nothing is remembered between runs: a change that failed (a table another
// lane holds open) is tried again at the next start, and a pair whose columns
// all exist does nothing.  Every column a pair adds is tested, not only the
// one it is known by, and only the missing ones are added, so a pair cut
// short after its first statement is completed at the next start.
//
// After the pairs, the index tags the catalogue marks as added at start-up
// (the held dockets' LINKCODE tag of CshSales.dbf; the STKCODE and ITEMCODE
// tags of StkItems.dbf, by which the counter reads an item's sub-rows; the
// MATCODE tags of SalesDet.dbf and RSalesDet.dbf, by which the item sales
// reports read an item's lines; their SALEDATE tags, by which the sales
// reports read a period's lines) are
// added to indexes that lack them.  Adding a tag needs the table to itself,
// so a lane that finds another lane using the table leaves it for a later
// start; that is logged, not shown (the screens work without the tag, only
// slower).
//
// Choices where the behaviour is open:
//  - A table whose file is not in the folder (an optional table such as
//    HospBtn.dbf, or no lane-local WZGlobal.dbf) is skipped without a
//    message.
//  - A table that is present but cannot be opened to test it shows the
//    pair's message, like a failed change, and the start-up goes on.
//  - The department pair tests CshSales.dbf and RCashSales.dbf each on its
//    own and adds DEPT to each one that lacks it.  When both lack it, a
//    failure of the CshSales statement is passed over and the RCashSales
//    statement decides; when only one lacks it, its statement decides.  So a
//    CshSales.dbf left without DEPT is changed again at the next start.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace brindle::shell {

// Which folder's connection runs a pair: the shared data folder, or the
// lane's program folder (the lane-local settings table).
enum class UpgradeFolder { Data, Program };

struct UpgradePair {
    int no = 0;
    QStringList tables;      // tested, in order (two for the department pair)
    QString column;          // tested; letter case does not matter
    QStringList statements;  // run in order; the first failure ends the change
    QString message;         // shown after a beep when the change fails
    UpgradeFolder folder = UpgradeFolder::Data;
};

// The column an upgrade statement adds ("ALTER TABLE X ADD NAME ...").
QString addedColumn(const QString& statement);

// Every pair, numbered 1 to 61.
const std::vector<UpgradePair>& upgradePairs();
const UpgradePair& upgradePair(int no);

// The order of one run: pair numbers, with 0 standing for SetMenuIdToZero
// (between pairs 45 and 46); the display-text pair 51 runs again after 52,
// and the lane's settings pairs 53 and 54 come before the docket line's 55
// to 58, then the item identity pairs 59 and 60 and the docket line's kept
// set and break prices, 61.
const std::vector<int>& upgradeRunOrder();

// Runs one statement on the connection of a folder.
class UpgradeStatementRunner {
public:
    virtual ~UpgradeStatementRunner() = default;
    // False, with the reason in error, when the statement failed.
    virtual bool execute(const QString& folder, const QString& statement, QString* error) = 0;
};

// The runner of the program: the statement through an SQL connection on
// the folder.
class SqlUpgradeRunner : public UpgradeStatementRunner {
public:
    bool execute(const QString& folder, const QString& statement, QString* error) override;
};

class TableUpgrade {
public:
    TableUpgrade(QString dataDir, QString programDir, UpgradeStatementRunner& runner);

    // The company control table is closed before its own pair's change and
    // opened again after it, whatever the outcome.
    std::function<void()> closeCompanyTable;
    std::function<void()> openCompanyTable;

    // Every pair in the run order, then addUpgradeTags().
    void run();
    // The catalogue's tags added at start-up, on each table that lacks them;
    // the tables that could not be given them (logged).
    QStringList addUpgradeTags();
    // One pair: test, change, and on failure a beep and its message.
    void runPair(const UpgradePair& pair);

    // What happened in this object's runs.
    const std::vector<int>& failedPairs() const { return failed_; }
    const QStringList& errors() const { return errors_; }

    enum class ColumnTest { Present, Missing, NoTable, CannotOpen };
    ColumnTest testColumn(const QString& folder, const QString& table, const QString& column) const;
    // Tests several columns with one open: Missing when any is, with
    // missing[i] set for each column that is.
    ColumnTest testColumns(const QString& folder, const QString& table, const QStringList& columns,
                           std::vector<bool>& missing) const;

    // Sets an empty MENUID of every row of HospBtn.dbf to 0; rows holding a
    // number keep it, and a row that cannot be written is left as it was.
    // Always true.
    static bool SetMenuIdToZero(const QString& dataDir);

private:
    QString folderOf(const UpgradePair& pair) const;
    bool runStatement(const QString& folder, const QString& statement);
    void fail(const UpgradePair& pair);

    QString dataDir_;
    QString programDir_;
    UpgradeStatementRunner& runner_;
    std::vector<int> failed_;
    QStringList errors_;
};

} // namespace brindle::shell
