/*
 * Turns a docket's values into the texts it prints and picks which lines go on which docket. The
 * functions work on their arguments alone and can be called in any order; where dockets differ,
 * they take the variant row or its line text rules. The two filters at the end divide a docket's
 * lines by stock line.
 */
#include "documents/DocketRules.h"

#include "report/DisplayFormat.h"

#include <algorithm>

namespace brindle::documents {

namespace {

const QString kTimes = QStringLiteral(" X ");

QString withSecondDesc(const QString& text, const QString& fdesc)
{
    return fdesc.isEmpty() ? text : text + u' ' + fdesc;
}

}  // namespace

QString orderLineText(const OrderLine& line, const LineTextRules& rules)
{
    const QString& d = line.saleDesc;
    const double q = line.noItems;
    const bool hasAmount = !isZeroAmount(line.netPrice);
    const bool prefixed = !rules.prefixNeedsAmount || hasAmount;
    // This marker is tested before the indent marker. The text in front of it is dropped and fdesc
    // is not added: "Tea#Pot" with quantity 3 gives "3 X Pot", and with 0.5 gives "1 X Pot".
    if (const qsizetype hash = d.indexOf(u'#'); hash >= 0) {
        const QString rest = d.mid(hash + 1);
        if (q > 1)
            return prefixed ? generalNumberText(q) + kTimes + rest : rest;
        if (q != 0)
            return prefixed ? QStringLiteral("1") + kTimes + rest : rest;
        return rest;
    }
    if (const qsizetype indent = d.indexOf(u'>'); indent >= 0)
        return QStringLiteral("      ") + d.mid(indent + 1);
    // "Tea" with quantity 2 and fdesc "Cha" gives "2.00 X Tea Cha". If the rules want an amount
    // for the prefix and the net price is 0, it gives "Tea Cha".
    if (q != 0)
        return withSecondDesc(prefixed ? twoDecimals(q) + kTimes + d : d, line.fdesc);
    if (rules.oneOnUnmarkedZero && hasAmount)
        return withSecondDesc(QStringLiteral("1") + kTimes + d, line.fdesc);
    return withSecondDesc(d, line.fdesc);
}

QString customerLine(const DocketHeader& header, const QString& fullName, bool paid)
{
    const QString paidWord = paid ? QStringLiteral("PAID") : QStringLiteral("NOT PAID");
    if (!header.customer.isEmpty())
        return QStringLiteral("For : ") + header.customer + u' ' + paidWord;
    // With neither a customer nor a client code the line is a single blank, without the paid word.
    if (header.cliCode.isEmpty())
        return QStringLiteral(" ");
    return fullName + u' ' + paidWord;
}

QString numberLine(const DocketVariant& variant, const DocketHeader& header, const std::vector<OrderLine>& lines)
{
    const QString number = generalNumberText(header.slipNo);
    switch (variant.numberLine) {
    case NumberLine::DocketNo:
        return QStringLiteral("Docket No.  ") + number;
    case NumberLine::OrderNoLineRecpt: {
        // linerecpt holds the number only when the line was sold with display orders on
        const QString stored = lines.empty() ? QString() : lines.front().lineRecpt;
        // Only the first line is asked, so the caller's filtering of the lines decides which
        // stored text replaces the slip number.
        return QStringLiteral("Order no: ") + (stored.isEmpty() ? number : stored);
    }
    case NumberLine::OrderNoSlipNo:
        return QStringLiteral("Order No: ") + number;
    }
    return {};
}

QString docketCashierLine(const QString& cashier)
{
    return cashier.isEmpty() ? QString() : QStringLiteral("Cashier: ") + cashier;
}

QString docketAmountText(double netPrice, bool printAmounts)
{
    if (!printAmounts || isZeroAmount(netPrice))
        return {};
    return u'$' + twoDecimals(netPrice);
}

QString paymentState(bool payDetails, bool paid)
{
    if (!payDetails)
        return {};
    return paid ? QStringLiteral("PAID") : QStringLiteral("NOT PAID");
}

QString paymentBandAmount(const DocketVariant& variant, std::optional<double> amount)
{
    // Only a missing amount is left blank here; unlike a line amount, 0 goes on to be formatted.
    if (!amount)
        return {};
    return variant.paymentFormat.isEmpty() ? generalNumberText(*amount)
                                           : report::formatNumber(*amount, variant.paymentFormat);
}

std::vector<OrderLine> linesOfStockLine(const std::vector<OrderLine>& lines, const QString& code)
{
    std::vector<OrderLine> out;
    // An empty code matches nothing; without that test it would pick up the lines that have no
    // print group.
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(out),
                 [&code](const OrderLine& l) { return !code.isEmpty() && l.prnGrp == code; });
    return out;
}

std::vector<OrderLine> linesOfNoStockLine(const std::vector<OrderLine>& lines,
                                          const std::vector<StockLineRow>& stockLines)
{
    std::vector<OrderLine> out;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(out), [&stockLines](const OrderLine& l) {
        // A print group that no stock line carries counts as none, so its line is not lost: with
        // stock lines A and B, lines of groups A, Z and empty leave Z and empty.
        return l.prnGrp.isEmpty() || std::none_of(stockLines.begin(), stockLines.end(),
                            [&l](const StockLineRow& s) { return s.code == l.prnGrp; });
    });
    return out;
}

}  // namespace brindle::documents
