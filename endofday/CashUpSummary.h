#pragma once
// The cash-up summary (TDailyBankingForm for an 80 mm roll,
// TDailyBanking60Form for a 57 mm roll) as a report of the report layer:
// the day's figures the banking screen hands it (BankingFigures.h
// summaryValues: the screen's last calculation, line by line), the totals
// it works out from them, and the business name.
//
//   SummaryData data = makeSummary(dataFolder, 1, day, summaryValues(figures, entries));
//   report::PageList pages = layOutSummary(data, SummaryWidth::Mm57);
//   report::ReportPreview::open(pages, report::PrintTarget::named(receiptPrinter));
//
// The two widths print the same values; what differs between them is one
// table, summaryLook().  makeSummary throws data::DataError when the company
// record cannot be read; laying out never fails.
#include "endofday/BankingFigures.h"
#include "report/PageList.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace brindle::endofday {

enum class SummaryWidth { Mm80, Mm57 };

// How the two forms differ.
struct SummaryLook {
    SummaryWidth width;
    double pageWidthMm;
    double topMarginMm;
    QString dayCaption;              // second title line, before the date
    report::Align printedOnAlign;    // the "Printed on :" line
    bool amountsBesideCaptions;      // "EFTPOS :", "Credit cards", "Mobile EFTPOS", "Total banking :"
    bool totalBankingItalic;         // "Total banking :" bold italic, its amount bold italic
    report::Align offlineMobileAlign;// the offline and mobile EFTPOS amounts
};
const SummaryLook& summaryLook(SummaryWidth width);

struct SummaryData {
    QString busName;
    QDate day;
    QDateTime printed;       // "Printed on :"
    SummaryValues values;
    SummaryTotals totals;
};

SummaryData makeSummary(const QString& dataFolder, int coyCode, const QDate& day, const SummaryValues& values);

report::PageList layOutSummary(const SummaryData& data, SummaryWidth width);

} // namespace brindle::endofday
