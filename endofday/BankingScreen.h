#pragma once
// The end-of-day banking screen (TSalesBankingForm) without widgets: its
// state, its texts and the rules of its buttons.  The form binds its labels
// and boxes to the fields below and forwards every event; the tests drive
// this class directly.
//
//   BankingScreen s(dataFolder, 1, false, seams);
//   s.FormActivate();              // opens, reads the day, offers the figures
//   s.setDrawerAmt("250.00");      // a count: the cash check follows
//   s.BitBtn5Click();              // "Banking summary": the summary previewed
//   s.BitBtn6Click();              // "Refresh": the day read again
//   s.BitBtn3Click();              // "Bank ": the deposit posted, bBanked set
//
// "Total cash :" is offered the expected drawer cash when that is not below
// 0 (else it is left empty: not counted); a count below 0 is refused.
//
// The figures come from the last calculation only (first activation,
// "Refresh"), which keeps the rows it read; the labels are texts made from
// those figures and are never read back.  The summary and the audit are
// made of those same rows, and "Bank " marks exactly those rows banked
// (BankingPosting.h), so what is printed, shown and banked agree although
// lanes go on selling while the screen is open.  Choosing another "Sales
// on" day changes nothing until "Refresh".  A database error is shown and
// the figures of the last calculation stay.  Activation first completes a
// deposit a lane left half done.
#include "endofday/BankingFigures.h"
#include "endofday/DayTotals.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace brindle::endofday {

namespace BankingText {
inline const QString CaptionPrefix = QStringLiteral("Cash Register end of day processing for : ");
inline const QString NothingBanked =
    QStringLiteral("All transactions within the selected dates have been banked. Or there are none to bank.");
inline const QString FloatNeeded = QStringLiteral("Please make sure there is, at least, a '0' in tomorrow's float amount.");
inline const QString NotPrinted = QStringLiteral("Cash up summary not printed. Proceed anyway (summary will be printed).");
inline const QString NothingToBankBang = QStringLiteral("Nothing to bank!");
inline const QString NothingToBank = QStringLiteral("Nothing to bank.");
// The word after a posted deposit: its amount, day and reference number.
QString banked(qint64 amount, const QDate& day, int refNo, QChar separator);
// A summary Bank promised to print that the printer did not take.
inline const QString SummaryNotPrinted = QStringLiteral("The cash up summary could not be printed: ");
inline const QString CheckTotals = QStringLiteral("Cash up - check amount totals (drawer and EFTPOS)?");
inline const QString NegativeCount = QStringLiteral("The counted cash cannot be less than 0.00.");
inline const QString DatabaseError = QStringLiteral("The day's sales could not be read: ");
// The dockets of the company whose sales were paid on a lane that stopped
// before storing them (their paid-docket journals wait in the data folder,
// pos/SaleJournal.h): not in the figures until a lane stores them.  Empty
// when there are none.
QString salesWaiting(const std::vector<double>& slipNos);
// An amount box whose text is no amount when an action reads it.
QString notAnAmount(const QString& caption, const QString& text);

// Button captions and hints.
inline const QString Calculate = QStringLiteral("Calculate");
inline const QString CalculateHint = QStringLiteral("Go to the cash calculator");
inline const QString Audit = QStringLiteral("Audit");
inline const QString AuditHint = QStringLiteral("Detailed audit report - all receipts");
inline const QString Summary = QStringLiteral("Banking summary");
inline const QString SummaryHint = QStringLiteral("Produce a summary report on your receipt printer.");
inline const QString Bank = QStringLiteral("Bank ");
inline const QString BankHint = QStringLiteral("Carry out banking - creates bank transactions");
inline const QString Refresh = QStringLiteral("Refresh");
inline const QString RefreshHint = QStringLiteral("Refresh the form's display if you have changed the dates.");
inline const QString Exit = QStringLiteral("Exit");
inline const QString SecurityLog = QStringLiteral("Security log");
} // namespace BankingText

// What the summary and the audit are handed.
struct SummaryRequest {
    int coyCode = 0;
    QDate day;
    bool use57mm = false;
    SummaryValues values;
    QString printer;   // the receipt printer; empty: the current printer
    // Printed at once (Bank before the summary was printed) rather than
    // previewed; the seam then answers whether it printed.
    bool printNow = false;
};
struct AuditRequest {
    int coyCode = 0;
    QDate day;
    int printerIndex = -1;   // the report printer's index; -1: the current printer
    DayRows rows;            // the rows of the screen's last calculation
};

// How the screen reaches the windows it opens (the form sets them; tests
// script them).
struct BankingSeams {
    // The cash calculator: its total when accepted, nullopt when cancelled.
    std::function<std::optional<double>()> calculator;
    std::function<void(const SummaryRequest&)> summary;
    std::function<void(const AuditRequest&)> audit;
    std::function<void()> securityLog;
};

class BankingScreen {
public:
    BankingScreen(QString dataFolder, int coyCode, bool use60mm, BankingSeams seams,
                  QChar separator = amounts::localeSeparator());

    // Public fields set by the creator.
    int iCoyCode = 0;
    bool bUse60mm = false;

    // State.
    bool bTablesOpen = false;
    bool bRefresh = true;
    bool bPrinted = false;
    bool bDeposited = false;
    bool bBankDrawer = false;
    bool bBanked = false;    // the deposit was posted: the form closes
    QString sPrinter, sA4Printer;
    int iA4Idx = -1;

    // The figures of the last calculation, the rows they were made of, and
    // its day: the summary and the audit are handed that day.
    const BankingFigures& figures() const { return figures_; }
    const DayRows& rows() const { return rows_; }
    const QDate& calculatedDay() const { return calcDay_; }

    // What the screen shows.
    QString caption;
    QDate DateTimePicker3;          // "Deposit Date : "
    QDate DateTimePicker1;          // "Sales on :"
    QString Label14, Label15, Label16, Label19, Label20, Label71, Label43, Label73, Label17, Label7, Label30,
        Label22, Label32, Label27, Label41, Label34, Label35, Label55, Label56, Label57;
    QString DepositNote;   // beside "To deposit :"; empty without cash outs or pay outs
    QString WaitingNote;   // BankingText::salesWaiting, at each calculation
    bool bankEnabled = false;

    // The amount boxes (their texts).
    QString FloatEdit, DrawerAmtEdit, ChequesEdit, CouponsEdit, ManEFTEdit, EftposEdit, edCrCard;

    void FormActivate();
    void SetFields();
    // Reads the day and shows its figures; false when it could not be read.
    // sayNothingBanked: a day with nothing left to bank says so.
    bool CalcBanking(bool sayNothingBanked = true);
    void CalcDiscrepancy();
    void CalcEFTPOSCCDiscrepancy();

    // Changes of the boxes.
    void setFloat(const QString& text);        // FloatEditChange
    void setDrawerAmt(const QString& text);    // DrawerAmtEditChange
    void setCheques(const QString& text);
    void setCoupons(const QString& text);
    void setManEft(const QString& text);
    void setEftpos(const QString& text);
    void setCrCard(const QString& text);
    void setSalesOn(const QDate& day) { DateTimePicker1 = day; }

    // The key filter of every amount box: the refusal shown, or nullopt.
    std::optional<QString> keyRefusal(const QString& text, QChar ch, int caret) const;

    void BitBtn1Click();   // "Calculate"
    void BitBtn2Click();   // "Audit"
    void BitBtn5Click();   // "Banking summary"
    void BitBtn3Click();   // "Bank ": the checks, then the deposit
    void BitBtn6Click();   // "Refresh"
    void Button1Click();   // "Security log"
    // Produces the summary (previewed, or printed at once with printNow);
    // false when an amount could not be read.
    bool PrintBanking(bool printNow = false);

    // The values the summary would be handed now.
    SummaryValues summaryValues() const;
    BankingEntries entries() const;
    CashCheck cashCheck() const;
    EftposCheck eftposCheck() const;

private:
    QString text(qint64 cents) const { return amounts::textOfCents(cents, sep_); }
    amounts::Entry read(const QString& t) const { return amounts::read(t, sep_); }
    void showFigures();
    // The amounts an action reads: the first that is no amount (or a
    // negative count) is named in a message; false then.
    bool amountsReadable(bool withFloat);

    QString dataFolder_;
    BankingSeams seams_;
    QChar sep_;
    BankingFigures figures_;
    DayRows rows_;
    QDate calcDay_;            // the day of the last calculation
    bool negativeShown_ = false;
};

} // namespace brindle::endofday
