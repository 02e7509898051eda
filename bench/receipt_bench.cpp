// One sale receipt of 30 lines, 80 mm standard: laid out as the band report
// and painted as PDF (what a PDF printer receives), against the same receipt
// composed as plain text lines (the same rules, no layout, no painting).
// Prints the median time of each, their ratio, and whether the laid-out
// receipt stays within 50 ms.
#include "bench_smoke.h"
#include "documents/ReceiptReport.h"
#include "report/ReportLayout.h"
#include "report/ReportRender.h"

#include <QBuffer>
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace brindle::documents;
using Clock = std::chrono::steady_clock;

namespace {

// Builds the same docket on every call, with no random or stored input, so both sides of the
// comparison work on identical lines. The header is filled in a local while the lines are added,
// because its net amount is the running sum of their net prices.
ReceiptDocket sampleDocket()
{
    ReceiptDocket d;
    DocketHeader h;
    h.slipNo = 1234;
    h.saleType = "Cash/EFTPOS";
    h.cashier = "7";
    d.company = {1, "Brindle Corner Store", "09 555 0101", "12-345-678", false};
    d.cashierName = "Anna";
    for (int i = 0; i < 30; ++i) {
        DocketLine l;
        l.matCode = QStringLiteral("ITEM%1").arg(i);
        // Each fifth description, from i = 0 to i = 25, starts with a dot, so six of the thirty
        // lines take that form.
        l.saleDesc = (i % 5 == 0 ? "." : "") + QStringLiteral("Item number %1 of the sample docket").arg(i);
        l.noItems = 1 + i % 3;
        l.unitPrice = 2.5 + i;
        l.netPrice = l.noItems * l.unitPrice;
        l.byCode = StockItem{l.matCode, "", l.unitPrice, "EA"};
        h.netAmt += l.netPrice;
        d.lines.push_back(l);
    }
    // 3/23 is the share of a 15% tax inside a tax-inclusive total (15/115). The multiplication
    // comes first; 3 / 23 on its own would be integer division and give 0.
    h.gstAmt = h.netAmt * 3 / 23;
    h.tendered = h.netAmt;
    h.cashIn = 20;
    // Copied only now, when the totals are final; a later change to h would not reach the docket.
    d.header = h;
    return d;
}

// The receipt's texts, one line each, as a plain-text printer would get them.
QStringList plainText(const ReceiptVariant& v, const ReceiptDocket& d, const ReceiptLook& look,
                      const ReceiptInputs& in, const QDateTime& now)
{
    // The docket must carry a header, as it is dereferenced without a test.
    const DocketHeader& h = *d.header;
    QStringList out{d.company.busName, "Ph " + d.company.phoneNo, receiptDateLine(in, d, now),
                    v.slipCaption + generalNumberText(h.slipNo), taxNumberLine(look.tax, d.company.gstNumber),
                    receiptTitle(h.saleType, h.netAmt, look.tax), cashierLine(d.company, d.cashierName)};
    double full = 0;
    for (const DocketLine& l : d.lines) {
        const LineText t = lineText(l, in.test);
        // Added before the skip below, so lines that are not printed still count towards the full
        // price from which the savings are worked out.
        full += t.fullPrice;
        if (!t.printed)
            continue;
        out << codeLineText(l, v) + "  " + maskedAmount(l.netPrice) << t.text;
    }
    const TotalsRows rows = tenderRows(h, d.payment, v);
    out << totalLabel(h.saleType) + "  " + maskedAmount(h.netAmt) << rows.tender1Label + "  " + moneyOrEmpty(rows.tender1)
        << rows.tender2Label + "  " + moneyOrEmpty(rows.tender2) << "CHANGE  " + maskedAmount(h.change)
        << taxRowLabel(look.tax, h.gstAmt) + "  " + maskedAmount(h.gstAmt)
        << messageLine(in.message, receiptSavings(full, h.netAmt, in.savings), in.loyaltyPoints, v);
    return out;
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty. For an
// even count it gives the upper of the two middle values: with 60 times, the 31st smallest.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin when constructed. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const ReceiptVariant& v = receiptVariant(ReceiptWidth::Mm80, ReceiptHeader::Standard, ReceiptUse::Print);
    const ReceiptDocket docket = sampleDocket();
    const ReceiptLook look;
    ReceiptInputs inputs;
    inputs.message = "Thank you for shopping with us";
    const QDateTime now(QDate(2024, 3, 15), QTime(9, 30));

    const int kRuns = bench::benchSize(60, 2);
    std::vector<double> laidOut, plain;
    qint64 bytes = 0, chars = 0;
    for (int run = 0; run < kRuns + 5; ++run) {  // the first five warm up
        auto a = Clock::now();
        brindle::report::Report r = buildReceiptReport(v, docket, look, inputs, now);
        const brindle::report::PageList pages = brindle::report::layoutReport(r);
        // The PDF goes to memory, so disk speed stays out of the measured time.
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        brindle::report::writePdf(pages, &pdf);
        bytes = pdf.size();
        // One clock reading ends the first span and starts the second.
        auto b = Clock::now();
        const QString text = plainText(v, docket, look, inputs, now).join("\r\n");
        chars = text.size();
        auto c = Clock::now();
        if (run >= 5) {
            laidOut.push_back(std::chrono::duration<double, std::milli>(b - a).count());
            plain.push_back(std::chrono::duration<double, std::milli>(c - b).count());
        }
    }
    const double m1 = median(laidOut), m2 = median(plain);
    std::printf("30-line receipt laid out and written as PDF (%lld bytes): median %.2f ms\n", (long long)bytes, m1);
    std::printf("same receipt as plain text lines (%lld characters): median %.4f ms\n", (long long)chars, m2);
    std::printf("ratio laid out / plain text: %.1f\n", m2 > 0 ? m1 / m2 : 0.0);
    std::printf("goal: laid-out receipt within 50 ms: %s\n", bench::goal(m1 <= 50) ? "met" : "NOT met");
    return bench::goalsExit();
}
