/*
 * Puts a docket-wide discount or surcharge on the session's current docket as one extra line plus
 * a rewritten header, and can take a surcharge line off again. IncludeVoucherDiscount checks the
 * value, writes the header, appends the line and only then updates the due text and line display.
 * It does not ask for a manager itself, so approve has to come before it for a discount. The free
 * functions turn a kind and value into the line's text and stored kind, and back. Docket number,
 * cashier and due text are read from the session on each call.
 */
#include "pos/DocketDiscount.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "pos/CounterSession.h"
#include "pos/DocketPricing.h"
#include "pos/LinePosting.h"
#include "pos/Money.h"
#include "pos/Refunds.h"
#include "pos/SaleCompletion.h"
#include "pos/SaleEntry.h"
#include "pos/seams/LineDisplay.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace brindle::pos {

// The wording doubles as a format that voucherOfText parses, so a change here needs the same
// change in its patterns.
QString voucherLineText(DiscountKind kind, double value)
{
    switch (kind) {
    case DiscountKind::Percent:
        return QStringLiteral("Less ") + Money::text(value) + QStringLiteral("% discount");
    case DiscountKind::Dollar:
        return QStringLiteral("Less $") + Money::text(value) + QStringLiteral(" discount");
    case DiscountKind::Surcharge:
        break;
    }
    return QStringLiteral("Surcharge of ") + Money::text(value) + QStringLiteral("%");
}

// The number must have digits on both sides of a decimal point: "Less $5.00 discount" gives Dollar
// and 5.0, while "Less 5% discount" matches no pattern and gives nullopt.
std::optional<std::pair<DiscountKind, double>> voucherOfText(const QString& saleDesc)
{
    static const QRegularExpression percent(QStringLiteral("^Less (-?[0-9]+\\.[0-9]+)% discount$"));
    static const QRegularExpression dollar(QStringLiteral("^Less \\$(-?[0-9]+\\.[0-9]+) discount$"));
    static const QRegularExpression surcharge(QStringLiteral("^Surcharge of (-?[0-9]+\\.[0-9]+)%$"));
    const std::pair<const QRegularExpression*, DiscountKind> forms[] = {
        {&percent, DiscountKind::Percent}, {&dollar, DiscountKind::Dollar}, {&surcharge, DiscountKind::Surcharge}};
    for (const auto& [form, kind] : forms) {
        const QRegularExpressionMatch m = form->match(saleDesc.trimmed());
        if (m.hasMatch())
            return std::pair{kind, m.captured(1).toDouble()};
    }
    return std::nullopt;
}

QString discKindOf(DiscountKind kind)
{
    switch (kind) {
    case DiscountKind::Percent:
        return LineDiscountKind::Percent;
    case DiscountKind::Dollar:
        return LineDiscountKind::Dollar;
    case DiscountKind::Surcharge:
        break;
    }
    return LineDiscountKind::Surcharge;
}

// Text that is neither the dollar nor the surcharge kind reads as Percent, so an unknown kind
// raises no error.
DiscountKind voucherKindOf(const QString& discKind)
{
    const QString k = discKind.trimmed();
    return k == LineDiscountKind::Dollar      ? DiscountKind::Dollar
           : k == LineDiscountKind::Surcharge ? DiscountKind::Surcharge
                                              : DiscountKind::Percent;
}

// The result carries no sign, so the caller decides whether it is taken off or added: 2.5 percent
// of 80.00 gives 2.00 either way. A dollar value ignores totalDue and is not capped by it.
double voucherAmount(DiscountKind kind, double value, double totalDue)
{
    const double amount = kind == DiscountKind::Dollar ? value : value / 100.0 * totalDue;
    return Money::dollars(Money::cents(amount));
}

namespace {

qint64 cashOutCents(const DocketLine& line)
{
    return line.matCode == LineCode::CashOut ? Money::cents(line.netPrice) : 0;
}

} // namespace

// Only a reference is kept, so the session must outlive this object.
DocketDiscount::DocketDiscount(CounterSession& session)
    : session_(session)
{
}

// The result is false on every call, so a check can return it directly as its own refusal.
bool DocketDiscount::refuse(const QString& message)
{
    platform::dialogs().beep();
    platform::dialogs().showMessage(message);
    return false;
}

bool DocketDiscount::notAdded(const QString& why)
{
    platform::dialogs().beep();
    platform::dialogs().showMessage(DiscountText::NotAdded + why);
    return false;
}

bool DocketDiscount::notAdded(const data::DataError& e)
{
    return notAdded(QString::fromStdString(e.what()));
}

// A docket with nothing due is turned down without a message. When a manager is needed, an
// authorisation that comes back empty counts as no approval.
bool DocketDiscount::approve()
{
    if (!session_.takes(CounterCommand::DocketDiscount) || Money::centsFromText(session_.dueText()) == 0)
        return false;
    if (session_.needsManager())
        return session_.authoriseManager(session_.sCashier).has_value();
    return true;
}

bool DocketDiscount::IncludeVoucherDiscount(DiscountKind kind, double value)
{
    // A surcharge goes with the credit card tender, which asked the table.
    if (kind != DiscountKind::Surcharge && !session_.takes(CounterCommand::DocketDiscount))
        return false;
    if (!session_.docketTakesCommands())
        return false;
    // A docket paid in part keeps its payments: a surcharge, which sets its
    // TENDERED back to 0, waits until it is completed.
    if (session_.bReviewing || session_.bToProcess)
        return refuse(DiscountText::UnderReview);
    // The total comes from the due text and not from the lines read below, so that text must be
    // current when this is called.
    const double total = Money::dollars(Money::centsFromText(session_.dueText()));
    if (value < 0)
        return refuse(DiscountText::Negative);
    if (kind == DiscountKind::Percent && value > 100)
        return refuse(DiscountText::OverHundred);
    SaleRecords& records = session_.records();
    // Keeps the header as it stood before the edit, for putting it back if the line cannot be
    // appended.
    std::optional<DocketHeader> before;
    VoucherBase base;
    try {
        before = records.header(session_.dCurrSlipNo);
        const std::vector<DocketLine> lines = records.lines(session_.dCurrSlipNo);
        base.gst = docketGst(lines);
        base.total = Money::cents(total);
        base.goods = base.total;
        // With 75.00 due and a cash-out line of 20.00, total stays 7500 cents and goods becomes
        // 5500.
        for (const DocketLine& l : lines)
            base.goods -= cashOutCents(l);
    } catch (const data::DataError& e) {
        return notAdded(e);
    }
    if (kind != DiscountKind::Surcharge && base.goods == 0)
        return refuse(DiscountText::NoGoods);
    // Goods equal to the total means no cash out was subtracted, so the message names the total.
    // With 55.00 of goods in a total of 75.00, a discount of 60.00 gets the message about goods
    // instead.
    if (kind == DiscountKind::Dollar && Money::cents(value) > base.goods)
        return refuse(base.goods == base.total ? DiscountText::OverTotal : DiscountText::OverGoods);
    // Checked before the first write, because without a stored header there is nothing to edit or
    // to restore.
    if (!before)
        return notAdded(data::DataError("CshSales: docket " + docketNumberText(session_.dCurrSlipNo).toStdString()
                                        + " has no header"));

    // The amount comes back signed, so it is simply added: a total of 50.00 and an amount of -5.00
    // make 45.00.
    const std::pair<double, double> amounts = voucherOn(kind, value, base);
    const double signedAmount = amounts.first;
    const double lineGst = amounts.second;
    const double newTotal = total + signedAmount;
    const QDateTime now = platform::appClock().now();

    DocketLine line;
    line.coyCode = session_.iCoyCode;
    line.slipCoy = docketKey(session_.dCurrSlipNo, session_.iCoyCode);
    line.slipNo = int(session_.dCurrSlipNo);
    line.matCode = LineCode::Voucher;
    line.saleDesc = voucherLineText(kind, value);
    line.netPrice = signedAmount;
    line.gstAmt = lineGst;
    line.discKind = discKindOf(kind);
    line.discount = value;
    line.taxExempt = session_.bTaxExempt ? 1 : 0;
    line.linkCode = OrderCode::Never;
    line.saleDate = now.date();
    try {
        // If this edit throws, no line has been appended yet, so there is nothing to undo.
        editDocketHeader(records, session_.dCurrSlipNo, [&](DocketHeader& h) {
            h.cashier = session_.sCashier;
            h.netAmt = newTotal;
            h.gstAmt = base.gst + lineGst;
            h.saleType.clear();
            h.tendered = h.change = h.cashIn = 0;
            h.dateStr = now.date().toString(QStringLiteral("dd/MM/yyyy"));
            h.timeStr = longTimeText(now.time());
        });
    } catch (const data::DataError& e) {
        return notAdded(e);
    }
    try {
        records.appendLine(line);
    } catch (const data::DataError& e) {
        // The header already carries the new total: it is taken back, so
        // that it matches its lines again.
        QString why = QString::fromStdString(e.what());
        try {
            // Restores the same fields that the first edit sets; a field added there needs its
            // counterpart here.
            editDocketHeader(records, session_.dCurrSlipNo, [&](DocketHeader& h) {
                h.cashier = before->cashier;
                h.netAmt = before->netAmt;
                h.gstAmt = before->gstAmt;
                h.saleType = before->saleType;
                h.tendered = before->tendered;
                h.change = before->change;
                h.cashIn = before->cashIn;
                h.dateStr = before->dateStr;
                h.timeStr = before->timeStr;
            });
        } catch (const data::DataError& again) {
            // The second error is added to the first, so the cashier sees both why the line failed
            // and that the header still holds the new total.
            why += QLatin1Char('\n') + DiscountText::HeaderNotTakenBack + QString::fromStdString(again.what());
        }
        return notAdded(why);
    }
    // Reached only when header and line are both posted, so a failed attempt leaves the shown
    // total alone.
    session_.setDueText(Money::text(newTotal));
    if (session_.bLineDispOk) {
        LineDisplay& d = session_.seams().lineDisplay;
        d.clearText();
        d.displayTextAt(0, 0, EntryText::TotalDue + session_.dueText());
        d.displayTextAt(1, 0, QString());
    }
    // Surcharges are left out of the log entry, which records an approved discount.
    if (kind != DiscountKind::Surcharge)
        session_.UpdateSecLog(DiscountText::Approved);
    return true;
}

std::optional<DocketLine> DocketDiscount::addSurcharge()
{
    // None on a docket under review or paid in part (whose payments a
    // surcharge's header rewrite would set back to 0).
    if (!session_.settings.bSurCharge || session_.bReviewing || session_.bToProcess)
        return std::nullopt;
    if (!IncludeVoucherDiscount(DiscountKind::Surcharge, session_.settings.dSurAmt))
        return std::nullopt;
    // The stored line is read back because removeSurcharge finds it by tranCount, which
    // IncludeVoucherDiscount does not set. Taking the last one relies on lines() returning them in
    // docket order.
    const std::vector<DocketLine> lines = session_.records().lines(session_.dCurrSlipNo);
    if (lines.empty())
        return std::nullopt;
    return lines.back();
}

// Deletes at most one row. A database error is shown, and the due amount is refreshed whether or
// not a row was deleted.
void DocketDiscount::removeSurcharge(const DocketLine& line)
{
    try {
        data::Table t;
        t.open(session_.records().dataFolder(), kDocketLineTable);
        // Walks backwards because the surcharge was appended recently and so lies near the end.
        // Both the line number and the docket key must match.
        for (t.last(); !t.bof() && t.recNo() != 0; t.prior()) {
            if (!t.isDeleted() && t.field("TRANCOUNT").asInteger() == line.tranCount
                && t.field("SLIPCOY").asString().trimmed() == line.slipCoy) {
                t.deleteRecord();
                break;
            }
        }
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    // The header's total follows the lines again.
    session_.RefreshDueAmount();
}

// Flips only the session's flag; lines already on the docket are not rewritten here.
bool DocketDiscount::toggleTaxExempt()
{
    if (!session_.takes(CounterCommand::TaxExempt))
        return false;
    session_.bTaxExempt = !session_.bTaxExempt;
    return true;
}

} // namespace brindle::pos
