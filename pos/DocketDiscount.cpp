#include "pos/DocketDiscount.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "pos/CounterSession.h"
#include "pos/LinePosting.h"
#include "pos/Money.h"
#include "pos/Refunds.h"
#include "pos/SaleCompletion.h"
#include "pos/SaleEntry.h"
#include "pos/seams/LineDisplay.h"

namespace brindle::pos {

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

double voucherAmount(DiscountKind kind, double value, double totalDue)
{
    const double amount = kind == DiscountKind::Dollar ? value : value / 100.0 * totalDue;
    return Money::dollars(Money::cents(amount));
}

DocketDiscount::DocketDiscount(CounterSession& session)
    : session_(session)
{
}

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

bool DocketDiscount::approve()
{
    if (session_.entry().bEditing || Money::centsFromText(session_.dueText()) == 0)
        return false;
    if (session_.bReviewing)
        return refuse(DiscountText::UnderReview);
    if (session_.needsManager())
        return session_.authoriseManager(session_.sCashier).has_value();
    return true;
}

bool DocketDiscount::IncludeVoucherDiscount(DiscountKind kind, double value)
{
    if (!session_.docketTakesCommands())
        return false;
    if (session_.bReviewing)
        return refuse(DiscountText::UnderReview);
    const double total = Money::dollars(Money::centsFromText(session_.dueText()));
    if (value < 0)
        return refuse(DiscountText::Negative);
    if (kind == DiscountKind::Percent && value > 100)
        return refuse(DiscountText::OverHundred);
    if (kind == DiscountKind::Dollar && Money::cents(value) > Money::cents(total))
        return refuse(DiscountText::OverTotal);

    const double amount = voucherAmount(kind, value, total);
    const double signedAmount = kind == DiscountKind::Surcharge ? amount : -amount;
    const double newTotal = total + signedAmount;
    const QDateTime now = platform::appClock().now();
    SaleRecords& records = session_.records();
    std::optional<DocketHeader> before;
    double linesGst = 0;
    try {
        before = records.header(session_.dCurrSlipNo);
        linesGst = docketGst(records.lines(session_.dCurrSlipNo));
    } catch (const data::DataError& e) {
        return notAdded(e);
    }
    if (!before)
        return notAdded(data::DataError("CshSales: docket " + docketNumberText(session_.dCurrSlipNo).toStdString()
                                        + " has no header"));
    // The discount (or surcharge) is spread over the lines in proportion to
    // their amounts, so it takes the same share of the docket's GST: lines of
    // GST-free items give none back, and a tax-exempt docket stays at 0.
    const double lineGst = session_.bTaxExempt || total == 0 ? 0 : linesGst * signedAmount / total;

    DocketLine line;
    line.coyCode = session_.iCoyCode;
    line.slipCoy = docketKey(session_.dCurrSlipNo, session_.iCoyCode);
    line.slipNo = int(session_.dCurrSlipNo);
    line.matCode = LineCode::Voucher;
    line.saleDesc = voucherLineText(kind, value);
    line.netPrice = signedAmount;
    line.gstAmt = lineGst;
    line.linkCode = OrderCode::Never;
    line.saleDate = now.date();
    try {
        editDocketHeader(records, session_.dCurrSlipNo, [&](DocketHeader& h) {
            h.cashier = session_.sCashier;
            h.netAmt = newTotal;
            h.gstAmt = linesGst + lineGst;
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
            why += QLatin1Char('\n') + DiscountText::HeaderNotTakenBack + QString::fromStdString(again.what());
        }
        return notAdded(why);
    }
    session_.setDueText(Money::text(newTotal));
    if (session_.bLineDispOk) {
        LineDisplay& d = session_.seams().lineDisplay;
        d.clearText();
        d.displayTextAt(0, 0, EntryText::TotalDue + session_.dueText());
        d.displayTextAt(1, 0, QString());
    }
    if (kind != DiscountKind::Surcharge)
        session_.UpdateSecLog(DiscountText::Approved);
    return true;
}

std::optional<DocketLine> DocketDiscount::addSurcharge()
{
    if (!session_.settings.bSurCharge || session_.bReviewing)
        return std::nullopt;
    if (!IncludeVoucherDiscount(DiscountKind::Surcharge, session_.settings.dSurAmt))
        return std::nullopt;
    const std::vector<DocketLine> lines = session_.records().lines(session_.dCurrSlipNo);
    if (lines.empty())
        return std::nullopt;
    return lines.back();
}

void DocketDiscount::removeSurcharge(const DocketLine& line)
{
    try {
        data::Table t;
        t.open(session_.records().dataFolder(), kDocketLineTable);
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

bool DocketDiscount::toggleTaxExempt()
{
    if (!session_.docketTakesCommands())
        return false;
    if (session_.bReviewing)
        return refuse(DiscountText::UnderReview);
    session_.bTaxExempt = !session_.bTaxExempt;
    return true;
}

} // namespace brindle::pos
