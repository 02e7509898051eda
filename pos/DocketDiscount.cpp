#include "pos/DocketDiscount.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "pos/CounterSession.h"
#include "pos/LinePosting.h"
#include "pos/Money.h"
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
    try {
        editDocketHeader(session_.records(), session_.dCurrSlipNo, [&](DocketHeader& h) {
            h.cashier = session_.sCashier;
            h.netAmt = newTotal;
            h.gstAmt = session_.CalcGST(newTotal);
            h.saleType.clear();
            h.tendered = h.change = h.cashIn = 0;
            h.dateStr = now.date().toString(QStringLiteral("dd/MM/yyyy"));
            h.timeStr = longTimeText(now.time());
        });
        DocketLine line;
        line.coyCode = session_.iCoyCode;
        line.slipCoy = docketKey(session_.dCurrSlipNo, session_.iCoyCode);
        line.slipNo = int(session_.dCurrSlipNo);
        line.matCode = LineCode::Voucher;
        line.saleDesc = voucherLineText(kind, value);
        line.netPrice = signedAmount;
        line.gstAmt = session_.CalcGST(signedAmount);
        line.linkCode = OrderCode::Never;
        line.saleDate = now.date();
        session_.records().appendLine(line);
    } catch (const data::DataError&) {
        return false;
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
    if (session_.bReviewing)
        return refuse(DiscountText::UnderReview);
    session_.bTaxExempt = !session_.bTaxExempt;
    return true;
}

} // namespace brindle::pos
