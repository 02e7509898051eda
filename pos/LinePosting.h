#pragma once
// Posting a keyed entry as a docket line (PostEntries), and what follows
// it in the shared tables: the item's stock counters and the docket
// header's totals.  The sale screen's fields it reads arrive in a
// PostingRequest; what the screen shows afterwards (total, refund total,
// pole display, security log) is the caller's, from the PostingResult.
//
//   LinePosting posting(records, lookup);
//   PostingResult r = posting.PostEntries(request);
//   if (!r.ok) ask("Transaction not completed.  Try again?");
//
// The order of writes of one posting, each a locked step of the data
// layer that re-reads its row before changing it:
//
//   1. the line: a new row appended (its TRANCOUNT given by the table), or
//      the line the entry joins locked, re-read, changed and posted;
//   2. the item's ITEMSOLD and NOITEMS, for a stock item: the item row is
//      locked and re-read, both counters moved by what the line records
//      less what it recorded before (lineStockUnits), never by the quantity
//      keyed, and the row posted, so two lanes selling one item lose no
//      count;
//   3. the docket header: NETAMT and GSTAMT moved by what the line changed
//      (new values less the line's earlier ones), re-read under lock.
//
// The caller then prices the docket's lines again (settleDocket, the one
// rule of pos/DocketPricing.h), which writes the lines whose amounts it
// changes.
//
// When step 2 or 3 fails, the steps before it are taken back (a new row is
// deleted, a joined line gets its earlier values back, the counters are
// moved back), the failure is reported in the result and nothing stays
// half posted, so the cashier's "Try again" never writes a second line.
// Taking back is itself a locked step; should it fail too, the result says
// so and the docket's total is put right by "Refresh due Amount".
#include "pos/DocketItemFacts.h"
#include "pos/DocketPricing.h"
#include "pos/ItemLookup.h"
#include "pos/LineRules.h"
#include "pos/PriceRules.h"
#include "pos/Money.h"
#include "pos/SaleRecords.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace brindle::pos {

enum class PostingMode { Add, Change, Void };

// The lines that stand for no item.
enum class SpecialLine {
    None,
    CashOut,   // bCashOut: "CASH OUT", cash handed to the customer
    PayOut,    // bPayment: "EXPENSE" (the code field's text), paid out of the till
    Layby,     // bIsLayby: "LAYBY", a payment towards a lay-by
};

// Messages of the posting.
namespace PostingText {
inline const QString SomethingWrong = QStringLiteral("Something went wrong.  Scan or enter stock code again.");
inline const QString ComboSuffix = QStringLiteral(" Combo special");
inline const QString PromotionSuffix = QStringLiteral(" Sales promotion");
inline const QString ReturnOf = QStringLiteral("Return of ");
inline const QString SalePrice = QStringLiteral("Sale price");
inline const QString DiscountOf = QStringLiteral(" Discount of ");
} // namespace PostingText

// The sale screen's fields one posting reads.
struct PostingRequest {
    PostingMode mode = PostingMode::Add;
    SpecialLine special = SpecialLine::None;
    QString specialCode;        // the code field's text for a pay-out ("EXPENSE")
    QString payOutReason;       // the reason typed for a pay-out
    double slipNo = 0;          // dCurrSlipNo
    StockItem item;             // the looked-up item (MatCodeQu)
    // The item, its group and price-table row as the entry's charge read
    // them (the item as found under its own code), when it read all three.
    std::optional<ItemFacts> itemFacts;
    double quantity = 0;        // the quantity field
    double charge = 0;          // dCharge
    double gst = 0;             // dGSTAmt
    bool refund = false;        // bRefund
    bool manual = false;        // bOverRide
    bool editing = false;       // bEditing: the entry changes the line changeTranCount
    qint64 changeTranCount = 0; // the line "Change item" or "Item disc" opened
    bool taxExempt = false;     // bTaxExempt
    bool gstOff = false;        // bGSTOff
    bool isCombo = false;       // bIsCombo
    bool hasDetails = false;    // bHasDetails
    bool clSh = false;          // bClSh
    bool saleOn = false;        // bSaleOn
    QString itemsDesc;          // sItemsDesc
    // What the entry was priced from, kept on the line (DocketLine): the
    // item's unit price of the day (special, group or store-wide sale
    // applied), the special's or group sale's percentage, and a unit price
    // typed over it.
    double dayPrice = 0;
    double salePercent = 0;
    std::optional<double> typedPrice;
    double itemDisc = 0;        // dItemDisc
    bool perDisc = false;       // bPerDisc
    bool dollDisc = false;      // bDollDisc
    bool noPrint = false;       // bNoPrint
    bool isOrder = false;       // bIsOrder
    QString lineRecpt;          // per-line order number, empty when not used
    QString cliCode;            // sCliCode when the docket has a customer (bIsCust)
    qint64 selectedTranCount = 0;  // the selected line (void)
    double oldGst = 0;          // dOldGST (void)
    bool keepEmptyDocket = false;  // void: a docket left empty keeps its header and number
    GstRule gstRule;            // the company's GST, for a combo amount
    QDate today;
    QString timeText;           // TIMESTR
    // The docket's lines (docketLines) when the caller has just read them,
    // with nothing written since; null to have them read here.
    const std::vector<DocketLine>* docketLines = nullptr;
    // The button sale (UpdateBtnSale, pos/ButtonSale.h) posts through the
    // same steps with its own row choice, line rules and text; charge is
    // then the unit price × quantity and gst the unit's GST × quantity.
    PostingPath path = PostingPath::Keyed;
    QString desc;               // sDesc: the item's text, or the detail items sold
    QString miscDesc;           // sMiscDesc: the text typed for a miscellaneous line
    bool storeSaleOn = false;   // bStoreSaleOn
};

struct PostingResult {
    bool ok = false;            // the line and everything after it written
    bool lineWritten = false;   // the line stays written
    QString failure;            // why not, for the message
    bool added = false;         // joined a line already on the docket
    bool atComboPrice = false;  // sold at the combo price
    double comboUnits = 0;
    double oldQuantity = 0;
    double oldAmount = 0;
    double amountPosted = 0;    // the line's NETPRICE (0 for a void)
    double netDelta = 0;        // what the header's NETAMT moved by
    double gstDelta = 0;        // what the header's GSTAMT moved by
    double soldDelta = 0;       // what ITEMSOLD moved by (NOITEMS the reverse)
    double headerNetAmt = 0;    // the header's NETAMT after the posting
    double headerGstAmt = 0;    // the header's GSTAMT after an item's posting
    double cashOut = 0;         // dCashOut after a cash-out line
    double payment = 0;         // dPayment after a pay-out line
    bool docketEmpty = false;   // a void left the docket without lines: its header is deleted
    bool voidedRefund = false;  // a void of a negative line
    DocketLine line;            // as written (or as it was, for a void)
    DocketLine before;          // the line an entry joined, as it was
    QString displayText;        // for the pole display
    double displayAmount = 0;
};

// The combo step's answer for one entry.
struct ComboStep {
    bool atComboPrice = false;  // bIsCombo stays set: the entry takes the combo price
    qint64 tranCnt = 0;         // iTranCnt: the line a further entry joins
    double price = 0;           // the component's price inside the deal
    double units = 0;           // dComboUnits
};

// What the pricing of a docket's lines reads besides the lines.
struct SettleContext {
    GstRule gst;
    // For rows of older builds only, which carry no entry fields: the
    // session's exemption, and the day's special or group sale percentage.
    bool taxExempt = false;   // bTaxExempt: the docket is tax exempt
    StoreSale store;
    QDate today;
};

// The docket header's NETAMT and GSTAMT as a posting left them.
struct HeaderTotals {
    double netAmt = 0;
    double gstAmt = 0;
};

struct SettleResult {
    bool changed = false;     // a line was written
    double headerNetAmt = 0;  // the header's NETAMT after, when changed
    double refundDelta = 0;   // what the refund lines' amounts moved by
};


// The line text and the pole display text of a keyed sale line.
struct KeyedText {
    QString saleDesc;
    QString displayText;
};

class LinePosting {
public:
    LinePosting(SaleRecords& records, const ItemLookup& lookup);

    PostingResult PostEntries(const PostingRequest& request);
    // Takes back a keyed posting that succeeded (a package its contents
    // were declined for): a new line is deleted, a joined line gets its
    // earlier values back, the counters and the header move back.  Returns
    // the header's NETAMT after.  DataError when a step fails.
    double takeBack(const PostingRequest& request, const PostingResult& result);
    // The docket's lines priced by the one rule (priceDocket, pos/
    // DocketPricing.h) from what they hold and their items' facts, read once
    // for the docket (DocketItemFacts): each line whose amount, GST or
    // count (a return at 0.00 is written with a negative count) differs is
    // rewritten under its record lock, its item's counters moved by what
    // the line records less what it recorded (lineStockUnits), and the
    // header's NETAMT and GSTAMT set to the lines' (docketTotalCents,
    // docketGst) when they differ.  DataError when a step fails: the lines
    // rewritten before it stay, and the header is set to the lines as they
    // stand.  standing: the docket's lines as they now stand, when the
    // caller holds them (read before its posting, the posted line put in);
    // else they are read.  header: the header's totals as that posting
    // left them, given with standing (nothing written since); else the
    // header is read.
    SettleResult settleDocket(double slipNo, const SettleContext& context,
                              const std::vector<DocketLine>* standing = nullptr,
                              const HeaderTotals* header = nullptr);
    // The docket's lines after a posting of an item's entry that succeeded:
    // the lines read before it with the line it wrote (as stored) in its
    // place, or after them when it was appended.  nullopt when the line
    // cannot be placed for certain (no TRANCOUNT; a joined line not among
    // them, an appended one already there): the lines are read then.
    static std::optional<std::vector<DocketLine>> linesAfter(std::vector<DocketLine> before,
                                                             const PostingResult& posted);
    // The GST rule an older row's exemption is taken off again by (the
    // session's; each posting and pricing gives it too).
    void useGst(const GstRule& gst) { gst_ = gst; }
    // DataError (entryColumnsMissing) when the line table lacks a column a
    // line keeps its entry in (the upgrade at start could not add it): no
    // line could be priced as it was entered, so no docket is rung up.
    void checkEntryColumns();
    // The docket's lines as the pricing reads them.
    std::vector<PricingLine> pricingLines(const std::vector<DocketLine>& lines, const SettleContext& context) const;
    // The lane took a docket anew (a new docket, a held or stored one
    // brought back, one claimed from another lane): the facts of its items
    // the pricing kept (pos/DocketItemFacts.h) are read again.
    void forgetDocket()
    {
        facts_.forgetAll();
        kept_.reset();
    }
    // The docket's lines as they stand (SaleRecords::lines).  A row that
    // kept no entry (an older build's or another program's, DISCKIND empty)
    // is read as what was entered for it here and in docketLines, the first
    // time it is read, and written so (enterOlderRows).  Kept between
    // entries: the lines read last, with what this lane's posting and
    // pricing wrote since put in, while the line table has moved by those
    // writes alone (its change mark and record count, and its file's times
    // as this machine's lanes' logged writes moved them, LineTableStamp);
    // any other change of the table since, by another lane (a line added, a
    // docket claimed, a void), another program (a row written in place) or
    // another step of this lane, and they are read again.  DataError when
    // the read fails.
    std::vector<DocketLine> currentLines(double slipNo);
    // An item's price-table row read again for an entry's charge: the
    // pricing takes it too.
    void notePriceRow(const QString& code, const std::optional<PriceTableRow>& row)
    {
        facts_.notePriceRow(code, row);
    }
    // Moves the item's ITEMSOLD by soldDelta and NOITEMS the other way, from
    // the row re-read under its lock; nothing for a non-stock item.
    // DataError when the row is gone or cannot be written.
    double moveCounters(const StockItem& item, double soldDelta);
    // The docket's lines in the order written, with their code, amounts,
    // quantity, number, package marks and print group only.
    std::vector<DocketLine> docketLines(const QString& slipCoy);
    std::vector<DocketLine> docketLines(double slipNo) { return docketLines(docketKey(slipNo, records_.coyCode())); }
    // One locked step on a docket line: found by its TRANCOUNT, locked and
    // read again, changed and posted.  False when the line is gone;
    // DataError when it cannot be written (left as it was).
    bool editLine(double slipNo, qint64 tranCount, const std::function<void(data::Table&)>& change);
    // Deletes a docket line by its TRANCOUNT; false when it is gone.
    bool deleteLine(double slipNo, qint64 tranCount);
    // Appends a line of the docket; returns it as stored.
    DocketLine appendLine(const DocketLine& line);
    // Moves the docket header's NETAMT and GSTAMT under its record lock (and
    // sets an empty CLICODE, and CASHOUT when given); the NETAMT after in
    // netAfter, the GSTAMT after in gstAfter.  DataError when the header is
    // gone or cannot be written.
    void moveHeader(double slipNo, double netDelta, double gstDelta, double* netAfter, const QString& cliCode = {},
                    std::optional<double> cashOut = std::nullopt, double* gstAfter = nullptr);

    // The combo step of an item marked "COMBO" against the docket's lines.
    ComboStep comboStep(const StockItem& item, const std::vector<DocketLine>& lines) const;
    // FindComboEntry: the TRANCOUNT of the last line carrying the code when
    // two or more do, else 0; onDocket tells whether any does.
    static qint64 FindComboEntry(const std::vector<DocketLine>& lines, const QString& code, bool& onDocket);
    // The sale line's text; existingText is the line's text when the entry
    // joins a line.
    static KeyedText keyedText(const PostingRequest& r, bool atComboPrice, const std::optional<QString>& existingText);
    // The line text of a button sale; existingText as for keyedText.
    static QString buttonText(const PostingRequest& r, bool atComboPrice, const std::optional<QString>& existingText);

    // The docket's lines as they would stand after PostEntries(r) of an
    // item's entry (added, joined to a line, or a line changed), its line as
    // the posting would write it (a new line with TRANCOUNT 0, last), before
    // any pricing; nothing is written.  nullopt for a void, a line of no
    // item, or a line to change that is gone.  DataError when the lines
    // cannot be read.
    std::optional<std::vector<DocketLine>> linesIfPosted(const PostingRequest& r);

private:
    // The row an item's entry goes to (joins: the line it changes or
    // joins, null for a new row); false when the line to change is gone.
    // entryRow: the set or break prices the entry is charged from.
    static bool rowOfEntry(const PostingRequest& r, const std::vector<DocketLine>& lines, const ComboStep& combo,
                           const QString& entryRow, const DocketLine*& joins);
    // The entry's line as written, on the line it joins (joined, as it
    // stands) or a new one; charge: the amount charged.
    static KeyedText composeEntryLine(const PostingRequest& r, const ComboStep& combo, const QString& entryRow,
                                      const DocketLine* joined, DocketLine& line, double& charge);
    // Writes each row of lines that kept no entry as what was entered for
    // it, read from its amounts, text and item under its lock, and puts
    // those fields in lines: every command then works on it as on a row this
    // build wrote.  DataError when a row cannot be written.
    void enterOlderRows(const QString& slipCoy, std::vector<DocketLine>& lines);
    PostingResult voidLine(const PostingRequest& r);
    PostingResult specialLine(const PostingRequest& r);
    void deleteHeader(double slipNo);

    // This lane's write of the docket's lines just made moved the line
    // table's mark by marks and its count by appends: the kept lines are
    // brought up to it by place (false: they cannot be), when the table
    // moved by that write alone since they were kept (and its file by
    // logged writes alone); else dropped.
    void keptLinesWritten(double slipNo, uint32_t marks, uint32_t appends,
                          const std::function<bool(std::vector<DocketLine>&)>& place);

    struct KeptLines {
        double slipNo = 0;
        std::vector<DocketLine> lines;
        LineTableStamp stamp;
    };

    // The tables the posting reads and writes, each in its tag's order:
    // found in tables_ on first use and kept (tables_ keeps them open while
    // it lives), handed out again as tables_ would hand them out.
    data::Table& keptTable(data::Table*& at, const QString& name, const QString& tag);
    data::Table& lineTable();
    data::Table& headerTable();
    data::Table& itemTable();

    SaleRecords& records_;
    const ItemLookup& lookup_;
    KeptTables tables_;
    data::Table* lineTable_ = nullptr;
    data::Table* headerTable_ = nullptr;
    data::Table* itemTable_ = nullptr;
    std::optional<KeptLines> kept_;
    std::pair<QString, uint32_t> headerRow_;   // a docket's key and its header's record (moveHeader)
    GstRule gst_;   // the rule of the last posting or pricing: an older row's exemption taken off again
    // Read on the pricing's first ask for the docket in hand.
    mutable DocketItemFacts facts_;
};

// Why a lane whose line table lacks columns of an entry rings nothing up.
QString entryColumnsMissing(const QStringList& columns);

// The time in the workstation's long time format, without a time zone.
QString longTimeText(const QTime& time);

} // namespace brindle::pos
