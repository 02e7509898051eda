#pragma once
// Stock take: the work table StkTake.DBF loaded from the company's items
// (all of them, or one stock line), counted row by row and written back to
// the items' stock on hand, with the rules of its three screens: the stock
// take screen TStockTakeForm, the loading dialog TStockTakeSelectionForm and
// the audit dialog TStkTakeAuditForm (the reports are in StockTakeReports.h).
//
//   StockTake take(dataFolder, coyCode);
//   take.FormActivate();                               // tables, caption, book mode, grid
//   take.load(StockTakeSelection::All, {}, progress);  // "Create" in the loading dialog
//   take.setCurrentRow(3);
//   take.Edit();  take.Save("12");                     // a count replaces the earlier one
//   take.UpdateStock(progress);                        // counts become stock on hand
//
// A company's stock take exists while it has work rows; a new load is
// allowed only when it has none, and "Update stock" or "Clear stock take"
// empty it again.  Every message, question and beep goes through
// platform::dialogs(); long work reports its progress (rows done of rows)
// through the progress function, which the screen uses to keep its window
// drawn.
//
// Design.  Lanes go on selling while the stock is counted, so nothing here
// writes an old copy of an item:
//   - a count is written to its work row in a locked step on a fresh read;
//   - "Update stock" first reads every counted item as it stands now and,
//     before asking, lists the items whose stock moved since the load (the
//     count replaces the stock as it stands, so the user may count them
//     again); it then writes each item in its own locked step on a fresh
//     read (data::Table::edit), changing only NOITEMS, so a sale posted
//     meanwhile keeps its sold counts; an item whose stock already equals
//     the count is not written; each work row goes as soon as its count
//     is in the item, so an update stopped part way and run again applies
//     only the counts still waiting;
//   - a work row whose item is no longer among the company's items is
//     skipped, listed when the update is done, and the update goes on;
//   - a load that two lanes start at the same moment for one company: the
//     lane that finds rows of the other when its own rows are written takes
//     its rows out again and reports that nothing was created, so a stock
//     take never holds an item twice.
// The grid keeps the record numbers of the company's work rows in code
// order and reads the rows it draws, so a stock take of 200,000 items opens
// at once.  Loads and updates write row by row (each its own guarded
// write) and make their work durable (data::Table::flush) when done.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brindle::data {
class Table;
namespace sql {
class Connection;
class Query;
} // namespace sql
} // namespace brindle::data

namespace brindle::purchasing {

inline const QString kStockTakeTable = QStringLiteral("StkTake.DBF");

namespace StockTakeText {
inline const QString Caption = QStringLiteral("Carrying out stock take for:  ");
inline const QString SelectionCaption = QStringLiteral("Selecting items for stock take.");
inline const QString UnableToOpen = QStringLiteral("Unable to open all tables...failed on ");
inline const QString NoRecordsToEdit = QStringLiteral("There are no records to edit.");
inline const QString ReviewCaption = QStringLiteral("Stock take review");
inline const QString AuditCaption = QStringLiteral("Stock take audit");
inline const QString StockValueRunning = QStringLiteral("The stock value report is already running.  Reselect it.");
inline const QString ReviewStillRunning = QStringLiteral("The stock take review is stll running.  Close it.");
inline const QString ClearQuestion =
    QStringLiteral("Clearing the stock take table means you need to load it again. Proceed?");
inline const QString CouldNotClear =
    QStringLiteral("Could not clear the stock take table.  Make sure no one else is using it.");
inline const QString CannotLoadAll =
    QStringLiteral("Cannot update - complete the stock take process first or clear the table.");
inline const QString CannotLoadLine =
    QStringLiteral("Cannot update - complete the stock take process or clear the table.");
inline const QString NotCreated = QStringLiteral("Stock take table was not created.");
inline const QString SomethingWrong =
    QStringLiteral("Could not update stock take table.  Something has gone wrong.");
inline const QString NoItemsInLine = QStringLiteral("No stock items in this line.");
inline const QString Created = QStringLiteral("Stock take table was successfully created.");
inline const QString LoadedElsewhere = QStringLiteral(
    "Another lane loaded a stock take for this company at the same time.  Its stock take stands; this load "
    "was taken out again.");
inline const QString NothingToUpdate = QStringLiteral("No stock take records exist. Nothing to update from.");
inline const QString AreYouSure = QStringLiteral("Are you sure? If stock level is zero that will be the new level.");
inline const QString UpdateIncomplete = QStringLiteral("Inventory update did not complete successfully.");
inline const QString CouldNotClearRecords = QStringLiteral("Could not clear the stock take records!");
inline const QString LineNotFound = QStringLiteral("Stock line code not found.");
inline const QString CountNotANumber = QStringLiteral("\"%1\" is not a number.  Type the number counted.");
inline const QString MovedHeading = QStringLiteral(
    "The stock of these items changed since the stock take was loaded (sales on other lanes).  \"Update stock\" "
    "replaces the stock as it stands now by the count:");
inline const QString GoneHeading = QStringLiteral(
    "These counted items are no longer among the company's items; they were skipped:");
} // namespace StockTakeText

// One row of StkTake.DBF.
struct StockTakeRow {
    uint32_t recNo = 0;
    int coyCode = 0;          // COYCODE
    QString linkCode;         // LINKCODE: the item's, copied
    QString matCode;          // MATCODE
    QString barCode;          // BARCODE
    QString matDesc;          // MATDESC (the title in book mode)
    double noItems = 0;       // NOITEMS: stock on hand at the load
    QString author;           // AUTHOR (book mode)
    double stkAmount = 0;     // STKAMOUNT: the count; 0 when loaded
};
StockTakeRow readStockTakeRow(const data::Table& t);

enum class StockTakeSelection { All, ByLine };

// How far a long piece of work has got.
struct StockTakeProgress {
    QString what;            // "Reading items", "Loading", "Updating stock", "Clearing"
    qint64 done = 0;
    qint64 total = 0;
};
using ProgressFunction = std::function<void(const StockTakeProgress&)>;
// Tells progress (when given) of every thousandth row and of the last.
void tellProgress(const ProgressFunction& progress, const QString& what, qint64 done, qint64 total);

// Completes the "Update stock" runs a stopped lane cut short between writing
// counts into items and deleting their work rows: those work rows are
// deleted, their counts left as the items hold them now, so no count is
// written twice over the sales made since.  The screen's steps call it
// first.  DataError when the work table cannot be changed.
void completeStockTakeUpdates(const QString& dataFolder);

// A counted item whose stock moved since the load.
struct MovedItem {
    QString matCode;
    QString matDesc;
    double loaded = 0;       // the work row's NOITEMS
    double now = 0;          // the item's NOITEMS when "Update stock" read it
    double counted = 0;      // STKAMOUNT
};

class StockTake {
public:
    StockTake(QString dataFolder, int coyCode);
    ~StockTake();
    StockTake(const StockTake&) = delete;
    StockTake& operator=(const StockTake&) = delete;

    const QString& dataFolder() const { return dataFolder_; }
    int coyCode() const { return coyCode_; }

    // The activation: opens JXCntrl.DBF, StkTake.DBF, StkCntrl.DBF,
    // Materials.DBF and StkLine.dbf (a table that cannot be opened:
    // "Unable to open all tables...failed on " and its file name, and
    // false), reads the caption and book mode and the grid, browsing.
    bool FormActivate();
    const QString& caption() const { return caption_; }
    const QString& busName() const { return busName_; }
    bool bookMode() const { return bookMode_; }
    // The labels book mode changes.
    QString descriptionLabel() const;   // "Description :" / "Title :"
    QString searchLabel() const;        // "Search by description :" / "Search by title ;"

    // The grid: the company's work rows in code order.
    int rowCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    // Row index as the table holds it now.
    StockTakeRow row(int index) const;
    int currentRow() const { return current_; }
    void setCurrentRow(int index);
    // The company's work rows again, staying on the same row when it is
    // still there (else the first).
    void refreshGrid();
    // Moves the grid to the row with that item code; false when none.
    bool locateCode(const QString& matCode);

    // Counting.  Edit: "There are no records to edit." without rows, else
    // editing.  Save: the typed count replaces the row's count (0 too); a
    // text that is not a number is reported and editing goes on; a write
    // that fails is reported and editing goes on.  A box left as it was
    // opened (typed false: its "00" untouched) changes no count.  Cancel:
    // browsing.
    bool editing() const { return editing_; }
    bool Edit();
    bool Save(const QString& text, bool typed = true);
    void Cancel();

    // The search boxes: the first work row whose bar code, else whose code,
    // holds the trimmed text (letter case ignored); or whose description
    // does.  An empty text does nothing.  True when the grid moved.
    bool searchCode(const QString& typed);
    bool searchDescription(const QString& typed);

    // "Create" of the loading dialog.  True when the work table was created.
    bool load(StockTakeSelection selection, const QString& lineCode, const ProgressFunction& progress = {});
    // "Update stock": see the design note.  True when the counts were
    // written and the work rows cleared.
    bool UpdateStock(const ProgressFunction& progress = {});
    // How long each item write of "Update stock" waits for another lane's
    // lock (5 seconds unless set).
    void setLockWait(int milliseconds) { lockWait_ = milliseconds; }
    // The items whose stock moved since the load, in code order (what
    // UpdateStock lists before it asks).
    std::vector<MovedItem> movedItems();
    // "Clear stock take" after its question; true when cleared.
    bool ClearStockTake(const ProgressFunction& progress = {});

    // Called by "Update stock" between writing a batch's counts into their
    // items and deleting the batch's work rows (tests stop a lane there).
    static inline std::function<void()> afterItemsWritten;

    // Told when the list was rebuilt and when the current row moved.
    std::function<void()> onListChanged;
    std::function<void()> onCurrentChanged;

private:
    struct WorkRow;
    struct ItemAt;
    bool companyHasRows();
    std::vector<WorkRow> workRows();
    void readItems(std::vector<ItemAt>& items, std::vector<int>& byWorkRow, const std::vector<WorkRow>& work,
                   const ProgressFunction& progress);
    std::vector<MovedItem> movedOf(const std::vector<WorkRow>& work, const std::vector<ItemAt>& items,
                                   const std::vector<int>& byWorkRow);
    bool deleteRows(const std::vector<uint32_t>& recNos, const ProgressFunction& progress);
    bool searchBy(const QStringList& conditions, const QString& param, const QString& typed);
    data::sql::Query& statement(const QStringList& sql);
    data::Table& workTable() const;

    QString dataFolder_;
    int coyCode_;
    QString caption_;
    QString busName_;
    bool bookMode_ = false;
    bool editing_ = false;
    int lockWait_ = -1;
    std::vector<uint32_t> rows_;
    int current_ = -1;
    mutable std::unique_ptr<data::Table> work_;
    std::unique_ptr<data::sql::Connection> db_;
    std::vector<std::unique_ptr<data::sql::Query>> statements_;
    std::vector<QStringList> statementTexts_;
};

// The loading dialog's stock-line half: the company's lines in code order,
// the line code box and the label under it.
struct StockLineChoice {
    QString code;
    QString description;
};
// The company's stock lines, in code order.
std::vector<StockLineChoice> companyStockLines(const QString& dataFolder, int coyCode);
// The description of the typed line among lines, or "Stock line code not
// found." (empty for an empty code).
QString stockLineLabel(const std::vector<StockLineChoice>& lines, const QString& typed);

} // namespace brindle::purchasing
