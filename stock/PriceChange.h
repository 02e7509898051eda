#pragma once
// The percentage price change: every item of a company, active or not, has
// the prices of one coverage raised or lowered by one percentage
// (TUpdatePricesForm in stock/forms shows it).
//
//   PriceChangeResult r = changePrices(dataFolder, 1, 12.5, PriceCoverage::AllPrices);
//   if (!r.ok) show(r.message());      // every row as it was before the run
//
// A price that is 0 stays 0; a changed price is old + old x percentage /
// 100, stored without rounding (12.5 on 0.99 stores 1.11375).
//
// Design: the company's rows are read first into a plan (each row's record
// number, key and covered prices as read; the changed prices follow from the
// percentage the plan keeps), which goes into a journal
// in the data folder (data::PlanJournal, written whole and synced, held
// under its lock while the run writes) before any row is touched.  Then
// each row is one locked step (data::Table::edit locks it and reads it
// again, the covered columns change, post writes and unlocks), so a lane
// selling meanwhile keeps its stock figures and only the price columns
// move.  The run keeps, for each row it changed, the values it found and
// the values it wrote.  When a row fails (locked by another lane past the
// lock wait, a disk error) the run stops and puts every changed row back,
// again one locked step per row, restoring a column only while it still
// holds the value the run wrote (a price another screen changed meanwhile
// is left as that screen wrote it).  So a run either changes every row or
// none, and a second run never applies the change twice.  The table is
// flushed to the disk once at the end, and only then is the journal
// removed.  A crash in the middle of a run (the program killed, the power
// cut) leaves the journal: the next start of any lane (completePriceChanges)
// completes the change from it, changing each planned price that still
// holds the value the plan read, so a row the run wrote already is not
// raised twice and a price another screen wrote since is left.  A change
// completes every change cut short before it reads its own plan (a lane
// running since before the crash never started again), and is refused
// while another lane's change is going on (its journal held), so that
// every item ends with every change once.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace brindle::stock {

enum class PriceCoverage { AllPrices, NotBuyPrice, RetailOnly, RetailAndDistributor };

// One choice of the "  Coverage  " group and the columns it changes.
struct CoverageRow {
    PriceCoverage coverage;
    QString caption;
    bool matBuy;     // MATBUY
    bool matCost;    // MATCOST
    bool matPrice;   // MATPRICE
    bool returned;   // RETURNED
};
// The four choices, in the screen's order.
const std::vector<CoverageRow>& coverageTable();
// The columns a coverage changes, in the order MATBUY, MATCOST, MATPRICE, RETURNED.
QStringList coverageColumns(PriceCoverage coverage);

// A price after the change: 0 stays 0.
double changedPrice(double price, double percentage);

struct PriceChangeResult {
    bool ok = true;
    int rowsChanged = 0;      // rows changed and kept (0 after a failure put them back)
    int rowsPutBack = 0;      // rows put back after a failure
    int rowsNotPutBack = 0;   // rows that could not be put back (their new prices stay)
    QString error;            // what failed
    // The message after a failure (empty when ok).
    QString message() const;
};

// For tests: called before each row's post with its record number; may throw
// data::DataError to fail that row.
using PriceChangeProbe = std::function<void(uint32_t recNo)>;

// The percentages the screen takes: more than -100 (a decrease of 100 % or
// more would take every price to 0 or below, and a 0 price is never
// changed again).
inline constexpr double kLowestPriceChange = -100;
// Changes the company's items.  A percentage of 0 changes nothing.  Never
// throws for a table failure: the result says what happened.  A percentage
// that is not a finite number, one of -100 or below or one that takes a price
// beyond any finite number fails the run with every row as it was.
PriceChangeResult changePrices(const QString& dataFolder, int coyCode, double percentage, PriceCoverage coverage,
                               const PriceChangeProbe& probe = {});

namespace PriceChangeText {
inline const QString Caption = QStringLiteral("Stock price change utility.");
inline const QString Completed = QStringLiteral("Update completed successfully.");
inline const QString Failed = QStringLiteral("Price update did not succeed!");
inline const QString PutBack = QStringLiteral("No price was changed: the rows changed before the failure were put back.");
inline const QString NotANumber = QStringLiteral("The percentage is not a number.");
inline const QString BeyondReach = QStringLiteral("The percentage takes a %1 price beyond any number.");
inline const QString CompletedAtStart =
    QStringLiteral("A percentage price change that was cut short has been completed (%1 item(s) changed).");
inline const QString JournalSetAside =
    QStringLiteral("The journal %1 of a price change cannot be read (%2); it was set aside.");
inline const QString ChangeGoingOn = QStringLiteral(
    "A price change is going on on another lane; nothing was changed. Try again once it has finished.");
inline const QString EarlierNotCompleted =
    QStringLiteral("A price change cut short earlier cannot be completed: %1");
inline const QString ToZero =
    QStringLiteral("A change of %1% would take prices to 0 or below. A decrease must be less than 100%.");
} // namespace PriceChangeText

// Completes every price change cut short in the data folder whose journal
// no running lane holds; one result per journal (rowsChanged: the rows the
// completion changed).  A journal that cannot be read is set aside and
// reported.  Called at the program's start.
std::vector<PriceChangeResult> completePriceChanges(const QString& dataFolder);
// What the start-up tells of the completions (empty when there were none).
QString completedPriceChangesMessage(const std::vector<PriceChangeResult>& results);

// The confirmation: "This will update stock prices by " + text + "%. Proceed?".
QString priceChangeQuestion(const QString& percentageText);

} // namespace brindle::stock
