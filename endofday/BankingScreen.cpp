/*
 * Takes a day from reading its unbanked rows to posting them as one deposit. CalcBanking turns the
 * rows into figures, showFigures writes these to the labels and offers some as counts in the
 * boxes, and the set methods bring the cash and EFTPOS checks up to date as the user types.
 * FormActivate has to run first; BitBtn3Click then tests the boxes, posts the rows of the last
 * calculation and reads again. Amounts are held as whole cents and become text, or are read from
 * it, with the separator sep_.
 */
#include "endofday/BankingScreen.h"

#include <QLocale>

#include "data/sql/Connection.h"
#include "endofday/BankingPosting.h"
#include "endofday/DayTotals.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Printers.h"
#include "pos/Money.h"
#include "pos/SaleJournal.h"
#include "pos/SaleRecords.h"
#include "shell/CompanyControl.h"
#include "shell/Settings.h"

#include <QStringList>

#include <algorithm>
#include <exception>

namespace brindle::endofday {

QString BankingText::notAnAmount(const QString& caption, const QString& text)
{
    // Both values go into one arg call, so a typed text such as "%2" is shown as it stands;
    // chained calls would replace it with the caption.
    return QStringLiteral("\"%1\" in %2 is not an amount. Please correct it.").arg(text.trimmed(), caption.trimmed());
}

QString BankingText::banked(qint64 amount, const QDate& day, int refNo, QChar separator)
{
    QString text = QStringLiteral("Banked %1 for the sales of %2.")
                       .arg(amounts::textOfCents(amount, separator), QLocale().toString(day, QLocale::ShortFormat));
    if (refNo > 0)
        text += QStringLiteral("  Deposit reference %1.").arg(refNo);
    return text;
}

QString BankingText::salesWaiting(const std::vector<double>& slipNos)
{
    if (slipNos.empty())
        return {};
    QStringList numbers;
    for (const double slip : slipNos)
        numbers << pos::docketNumberText(slip);
    const bool one = slipNos.size() == 1;
    return (one ? QStringLiteral("The sale of docket ") : QStringLiteral("The sales of dockets "))
        + numbers.join(QStringLiteral(", "))
        + (one ? QStringLiteral(" was paid, but its lane stopped before it was stored: it waits to be stored and is "
                                "not in these figures.")
               : QStringLiteral(" were paid, but their lanes stopped before they were stored: they wait to be "
                                "stored and are not in these figures."))
        + QStringLiteral("  A lane that logs on stores it; then Refresh.");
}

namespace {

// The company's dockets whose paid-docket journals wait, in number order.
// A journal whose sale is stored (a lane stopped between storing it and
// removing the journal) is counted in the figures: it is not named.
std::vector<double> salesWaitingOf(const QString& dataFolder, int coyCode)
{
    std::vector<double> slips;
    // Created at the first waiting docket of this company and shared by the rest, so with none
    // waiting no sale records are opened.
    std::optional<pos::SaleRecords> records;
    for (const pos::WaitingDocket& d : pos::paidDocketsWaiting(dataFolder)) {
        if (d.coyCode != coyCode)
            continue;
        if (!records)
            records.emplace(dataFolder, coyCode);
        if (!pos::paidDocketStored(*records, d.slipNo))
            slips.push_back(d.slipNo);
    }
    std::sort(slips.begin(), slips.end());
    return slips;
}

const QString kFloatCaption = QStringLiteral("Minus next day's float :");
const QString kCashCaption = QStringLiteral("Total cash :");
const QString kChequesCaption = QStringLiteral("Cheques :");
const QString kOfflineCaption = QStringLiteral("Offline EFTPOS");
const QString kEftposCaption = QStringLiteral("EFTPOS");
const QString kCardsCaption = QStringLiteral("Credit cards");

void refuse(const QString& text)
{
    platform::dialogs().beep();
    platform::dialogs().showMessage(text);
}

} // namespace

BankingScreen::BankingScreen(QString dataFolder, int coyCode, bool use60mm, BankingSeams seams, QChar separator)
    : iCoyCode(coyCode), bUse60mm(use60mm), dataFolder_(std::move(dataFolder)), seams_(std::move(seams)),
      sep_(separator)
{
    const QString zero = text(0);
    for (QString* l : {&Label14, &Label15, &Label16, &Label19, &Label20, &Label71, &Label43, &Label73, &Label17,
                       &Label7, &Label30, &Label22, &Label32, &Label27, &Label41, &Label35, &Label55, &Label57})
        *l = zero;
    Label34 = Label56 = BankingText::Discrepancy;
    edCrCard = zero;
    // calcDay_ gets a valid date here, so an audit or summary asked for before the first
    // calculation is not handed a null one.
    DateTimePicker1 = DateTimePicker3 = calcDay_ = platform::appClock().today();
}

void BankingScreen::FormActivate()
{
    if (bTablesOpen)
        return;
    // A deposit a lane left half done is completed before the day is read.
    if (const QString done = completeDepositLeft(dataFolder_); !done.isEmpty())
        platform::dialogs().information(done);
    try {
        caption = BankingText::CaptionPrefix + shell::CompanyControl(dataFolder_).businessName(iCoyCode);
        if (const auto s = shell::readCompanySettings(dataFolder_, iCoyCode)) {
            sPrinter = s->receiptPrn.trimmed();
            sA4Printer = s->reportPrn.trimmed();
            // The report printer by its place in the list; none set (or one
            // not installed): the current printer.
            iA4Idx = sA4Printer.isEmpty() ? -1 : platform::Printers::instance().indexOf(sA4Printer);
        }
    } catch (const std::exception& e) {
        platform::dialogs().error(BankingText::DatabaseError + QString::fromUtf8(e.what()));
    }
    // SetFields goes first because it clears the boxes and sets the day to today, which is the day
    // CalcBanking then reads. If that read fails, the zeros stay on display.
    SetFields();
    if (bRefresh)
        CalcBanking();
    CalcDiscrepancy();
    CalcEFTPOSCCDiscrepancy();
    // Set even after a failed read, so a second activation returns at once; "Refresh" is the way
    // to read again.
    bTablesOpen = true;
}

// The boxes are assigned directly, not through their set methods, so no warning can appear here.
// bDeposited and bankEnabled are left alone: after a day with nothing to bank, the button
// therefore stays off.
void BankingScreen::SetFields()
{
    DateTimePicker1 = DateTimePicker3 = platform::appClock().today();
    const QString zero = text(0);
    for (QString* l : {&Label14, &Label15, &Label16, &Label17, &Label19, &Label20, &Label22, &Label27, &Label30,
                       &Label32, &Label35, &Label55, &Label57, &FloatEdit, &DrawerAmtEdit, &ChequesEdit, &CouponsEdit,
                       &ManEFTEdit, &EftposEdit})
        *l = zero;
    // The figures go with the display, so no check runs (and nothing is
    // banked) on a day no longer shown.
    figures_ = BankingFigures{};
    rows_ = DayRows{};
}

// Reads into locals and copies them to the members only once every read of the day has succeeded,
// so a failure leaves figures_, rows_ and calcDay_ matching one another. True means the day was
// read, even if it held nothing to bank.
bool BankingScreen::CalcBanking(bool sayNothingBanked)
{
    BankingFigures f;
    DayRows rows;
    const QDate day = DateTimePicker1;
    try {
        data::sql::Connection db(dataFolder_);
        rows = readDayRows(db, iCoyCode, DayRange::unbanked(day));
        const auto settings = shell::readCompanySettings(dataFolder_, iCoyCode);
        f = BankingFigures::of(totalsOf(rows), settings ? settings->floatAmt : 0);
    } catch (const std::exception& e) {
        platform::dialogs().beep();
        platform::dialogs().error(BankingText::DatabaseError + QString::fromUtf8(e.what()));
        return false;
    }
    figures_ = f;
    rows_ = std::move(rows);
    calcDay_ = day;
    WaitingNote = BankingText::salesWaiting(salesWaitingOf(dataFolder_, iCoyCode));
    showFigures();
    // showFigures has just set bDeposited from the new figures, so this test must follow it.
    if (bDeposited) {
        if (sayNothingBanked)
            platform::dialogs().showMessage(BankingText::NothingBanked);
        SetFields();
    }
    return true;
}

void BankingScreen::showFigures()
{
    const BankingFigures& f = figures_;
    Label14 = text(f.floatAmt);
    // A float of 0 leaves the box alone, so an amount typed for tomorrow survives a "Refresh" when
    // the settings hold no float.
    if (f.floatAmt != 0)
        FloatEdit = text(f.floatAmt);
    Label43 = text(f.coupons);
    Label15 = text(f.cashTendered);
    Label71 = text(f.refunded);
    Label16 = ChequesEdit = text(f.cheques);
    Label17 = text(f.eftpos);
    Label73 = text(f.offline);
    Label7 = text(f.creditCards);
    Label19 = text(f.cashOut);
    Label32 = text(f.payOuts);
    Label20 = text(f.change);
    // The expected drawer cash is offered as the count; one below 0 cannot
    // be a count, so the box is left empty (not counted).
    DrawerAmtEdit = f.expectedDrawer >= 0 ? text(f.expectedDrawer) : QString();
    Label27 = text(f.toDeposit);
    // The sum is formed before the comparison: cash outs of 2000 cents and pay outs of 500 give a
    // note showing 2500 cents.
    DepositNote = f.cashOut + f.payOuts != 0 ? BankingText::DepositNote.arg(text(f.cashOut + f.payOuts)) : QString();
    Label30 = text(f.electronic);
    Label22 = text(f.totalBanking);
    bDeposited = f.nothingToBank();
    bankEnabled = !bDeposited;
    // The drawer box was refilled without setDrawerAmt, so the warning is armed again here for the
    // next negative count.
    negativeShown_ = false;
    // Both checks read the boxes, so they run after these are filled.
    CalcDiscrepancy();
    CalcEFTPOSCCDiscrepancy();
}

BankingEntries BankingScreen::entries() const
{
    return {read(FloatEdit), read(DrawerAmtEdit), read(ChequesEdit), read(ManEFTEdit), read(EftposEdit), read(edCrCard)};
}

// The typed float is no input here; BitBtn1Click takes it off the count beforehand.
CashCheck BankingScreen::cashCheck() const
{
    return checkCash(figures_.toDeposit, read(DrawerAmtEdit), read(ChequesEdit));
}

EftposCheck BankingScreen::eftposCheck() const
{
    return checkEftpos(figures_.electronic, read(EftposEdit), read(edCrCard));
}

SummaryValues BankingScreen::summaryValues() const
{
    return endofday::summaryValues(figures_, entries());
}

// The amounts are emptied rather than set to zero when nothing was counted, which keeps that case
// apart from a real difference of 0.
void BankingScreen::CalcDiscrepancy()
{
    const CashCheck c = cashCheck();
    Label34 = c.caption();
    if (c.state == CashCheck::Counted) {
        Label41 = text(c.balance);
        Label35 = text(c.shownAmount());
    } else {
        // Not counted (or a count that is refused): nothing to compare.
        Label41.clear();
        Label35.clear();
    }
}

// Without a check to make, the three labels keep their last texts.
void BankingScreen::CalcEFTPOSCCDiscrepancy()
{
    const EftposCheck c = eftposCheck();
    if (!c.checked)
        return;
    Label55 = text(c.total);
    Label56 = c.caption();
    Label57 = text(c.shownAmount());
}

void BankingScreen::setFloat(const QString& t)
{
    FloatEdit = t;
    const amounts::Entry e = read(t);
    if (e.isNumber() && e.cents > 0)
        CalcDiscrepancy();
}

// Warns once per run of negative texts: "-5" is refused aloud, going on to "-50" stays quiet, and
// "50" arms the warning again. The text is kept in either case, and the cash check follows it.
void BankingScreen::setDrawerAmt(const QString& t)
{
    DrawerAmtEdit = t;
    const amounts::Entry e = read(t);
    const bool negative = e.isNumber() && e.cents < 0;
    if (negative && !negativeShown_)
        refuse(BankingText::NegativeCount);
    negativeShown_ = negative;
    CalcDiscrepancy();
}

void BankingScreen::setCheques(const QString& t)
{
    ChequesEdit = t;
    CalcDiscrepancy();
}

void BankingScreen::setCoupons(const QString& t) { CouponsEdit = t; }
void BankingScreen::setManEft(const QString& t) { ManEFTEdit = t; }

void BankingScreen::setEftpos(const QString& t)
{
    EftposEdit = t;
    // Emptying the box to retype leaves the last comparison on display.
    if (!t.trimmed().isEmpty())
        CalcEFTPOSCCDiscrepancy();
}

void BankingScreen::setCrCard(const QString& t)
{
    edCrCard = t;
    CalcEFTPOSCCDiscrepancy();
}

std::optional<QString> BankingScreen::keyRefusal(const QString& t, QChar ch, int caret) const
{
    return amounts::keyRefusal(t, ch, caret, sep_);
}

bool BankingScreen::amountsReadable(bool withFloat)
{
    const std::pair<const QString*, const QString*> boxes[] = {
        {&kFloatCaption, &FloatEdit},       {&kCashCaption, &DrawerAmtEdit}, {&kChequesCaption, &ChequesEdit},
        {&kOfflineCaption, &ManEFTEdit},    {&kEftposCaption, &EftposEdit},  {&kCardsCaption, &edCrCard},
    };
    for (const auto& [boxCaption, boxText] : boxes) {
        // Compares addresses, so it picks out the float box itself and not another box with equal
        // text.
        if (!withFloat && boxText == &FloatEdit)
            continue;
        if (read(*boxText).kind == amounts::Entry::NotANumber) {
            refuse(BankingText::notAnAmount(*boxCaption, *boxText));
            return false;
        }
    }
    // A negative count is a valid number and passes the loop, so it needs its own test.
    const amounts::Entry cash = read(DrawerAmtEdit);
    if (cash.isNumber() && cash.cents < 0) {
        refuse(BankingText::NegativeCount);
        return false;
    }
    return true;
}

// Tomorrow's float must be readable before the calculator opens, because it is subtracted from the
// total: 35000 cents counted less a float of 10000 puts 25000 in the drawer box. A cancelled
// calculator, or none set, leaves the box as it was.
void BankingScreen::BitBtn1Click()
{
    if (FloatEdit.trimmed().isEmpty()) {
        refuse(BankingText::FloatNeeded);
        return;
    }
    const amounts::Entry tomorrow = read(FloatEdit);
    if (!tomorrow.isNumber()) {
        refuse(BankingText::notAnAmount(kFloatCaption, FloatEdit));
        return;
    }
    const std::optional<double> counted = seams_.calculator ? seams_.calculator() : std::nullopt;
    if (!counted)
        return;
    // Rounded to cents before the subtraction, so no binary fraction reaches the result.
    const qint64 total = pos::Money::cents(*counted);
    // Goes through setDrawerAmt so that a float larger than the count gets the negative warning
    // and the cash check is redone.
    setDrawerAmt(text(tomorrow.cents != 0 ? total - tomorrow.cents : total));
}

void BankingScreen::BitBtn2Click()
{
    // Hands over calcDay_, not DateTimePicker1, because the user may have picked another day since
    // these rows were read.
    if (seams_.audit)
        seams_.audit({iCoyCode, calcDay_, iA4Idx, rows_});
}

void BankingScreen::BitBtn5Click()
{
    if (PrintBanking())
        bPrinted = true;
}

// True means the boxes could be read and the request was handed on; BitBtn5Click relies on it to
// set bPrinted.
bool BankingScreen::PrintBanking(bool printNow)
{
    if (!amountsReadable(true))
        return false;
    if (seams_.summary)
        seams_.summary({iCoyCode, calcDay_, bUse60mm, summaryValues(), sPrinter, printNow});
    return true;
}

void BankingScreen::BitBtn3Click()
{
    if (!amountsReadable(true))
        return;
    platform::Dialogs& d = platform::dialogs();
    if (!bPrinted) {
        d.beep();
        if (d.ask(BankingText::NotPrinted, platform::MessageButtons::YesNo) != platform::Answer::Yes)
            return;
    }
    // A reference, not a copy: SetFields resets figures_ further down, so whatever is needed from
    // f must be taken before that call.
    const BankingFigures& f = figures_;
    // As the question promised: the summary goes to the printer, not to a
    // preview that would close with the screen.
    if (f.totalBanking != 0 && !bPrinted)
        PrintBanking(true);
    if (f.toDeposit == 0 && f.electronic == 0) {
        refuse(BankingText::NothingToBankBang);
        return;
    }
    const CashCheck cash = cashCheck();
    const EftposCheck eft = eftposCheck();
    // Cash not counted and EFTPOS not checked both stand as 0 in the comparison below.
    const qint64 balance = cash.state == CashCheck::Counted ? cash.balance : 0;
    const qint64 totalEftpos = eft.checked ? eft.total : 0;
    qint64 amount = f.toDeposit + f.electronic;
    bBankDrawer = false;
    // Asks only if a total differs and something was entered. With 25000 to deposit and 10000
    // electronic, a balance of 24000 raises the question; a balance and EFTPOS total both 0 do
    // not, and the amount stays 35000.
    if ((balance != f.toDeposit || f.electronic != totalEftpos) && (balance != 0 || totalEftpos != 0)) {
        if (d.ask(BankingText::CheckTotals, platform::MessageButtons::YesNo) == platform::Answer::Yes) {
            bBankDrawer = true;
            amount = balance;
        }
    }
    // Catches sums that cancel out: -5000 to deposit and 5000 electronic pass the earlier test but
    // come to 0.
    if (amount == 0) {
        refuse(BankingText::NothingToBank);
        return;
    }
    // The deposit: exactly the rows of the last calculation.
    DepositRequest r;
    r.coyCode = iCoyCode;
    r.day = calcDay_;
    r.bankedOn = platform::appClock().today();
    r.counted = rows_;
    r.customerPayments = f.toDeposit != 0;
    // The request carries rows and a flag but no amount: amount serves only the test above and the
    // confirmation. postDeposit never throws, so the outcome's kind is the whole answer.
    const DepositOutcome posted = postDeposit(dataFolder_, r);
    if (posted.kind != DepositOutcome::Posted) {
        refuse(posted.message);
        return;
    }
    // Clearing comes before the new read: should that read fail, the rows just banked are no
    // longer held for another press of the button.
    SetFields();
    // The day just banked has nothing left: the confirmation is the word.
    CalcBanking(false);
    // CalcBanking may have offered the float from the settings again, so the box is set back to
    // zero.
    FloatEdit = text(0);
    bBanked = true;
    // The day is taken from r because CalcBanking may have changed calcDay_.
    d.information(BankingText::banked(amount, r.day, posted.refNo, sep_));
}

// Reads the day now in DateTimePicker1; this is where a newly chosen day takes effect.
void BankingScreen::BitBtn6Click()
{
    CalcBanking();
}

void BankingScreen::Button1Click()
{
    if (seams_.securityLog)
        seams_.securityLog();
}

} // namespace brindle::endofday
