/*
 * Builds an order docket as a band report from a variant row, the docket's data, the layout files'
 * settings and the caller's inputs. buildDocketReport first settles the fonts and whether amounts
 * print, then fills the title, the line band, the footer and, with payment details, a closing
 * payment band. Design positions come in pixels and are turned into millimetres as each band is
 * built. The docket's header must be present, since the title and the payment band read it
 * unchecked.
 */
#include "documents/DocketReport.h"

#include "documents/ReceiptLook.h"
#include "documents/ReceiptReport.h"
#include "report/ReportFonts.h"

#include <algorithm>

namespace brindle::documents {

namespace {

using report::Align;
using report::Band;
using report::BandKind;
using report::FontSpec;
using report::Item;

// Size of the docket fonts until the layout file gives another; the payment state and the payment
// band stay at it whatever the file says.
constexpr double kDesignPt = 10;

struct DocketFonts {
    FontSpec heading;  // customer, number and cashier lines
    FontSpec date;
    FontSpec line;
};

// A size of 0 in the layout file means none is given, so the design size stays. The line size
// applies to all variants, but one whose heading does not come from the order layout returns
// early: its heading takes only the receipt's address style, and its date and line text get no
// style from the files.
DocketFonts docketFonts(const DocketVariant& v, const DocketLook& look)
{
    DocketFonts f{FontSpec::arial(kDesignPt), FontSpec::arial(kDesignPt), FontSpec::arial(kDesignPt)};
    if (look.order.lineSize != 0)
        f.line.pointSize = look.order.lineSize;
    if (!v.headingFromOrderLayout) {
        f.heading = withStyleCode(f.heading, look.receiptAddressStyle);
        return f;
    }
    // The date shares the heading's size but not its style.
    if (look.order.headingSize != 0)
        f.heading.pointSize = f.date.pointSize = look.order.headingSize;
    f.heading = withStyleCode(f.heading, look.order.headingStyle);
    f.line = withStyleCode(f.line, look.order.lineStyle);
    return f;
}

// The line band's design height in pixels.
double lineBandPx(const DocketVariant& v, const DocketLook& look, bool amounts)
{
    // The height follows the line size when the file sets one: size 12 gives 24 pixels, or 48 on a
    // fixed docket with amounts. With size 0 the design heights apply.
    const int size = look.order.lineSize;
    if (v.layout != DocketLayout::Fixed)
        return size != 0 ? 2.0 * size : v.lineBandPx;
    if (amounts)
        return size != 0 ? 4.0 * size : 46;
    return size != 0 ? 2.0 * size : 24;
}

Item wrappedLabel(const QString& name, const QRectF& rect, const QString& text, const FontSpec& font, Align align)
{
    Item item = Item::label(name, rect, text, font, align);
    item.wordWrap = true;
    item.stretch = true;
    return item;
}

void buildTitle(Band& band, const DocketVariant& v, const OrderDocket& docket, const DocketFonts& fonts,
                const DocketInputs& inputs, const QDateTime& now)
{
    const DocketHeader& header = *docket.header;
    struct Line {
        const char* name;
        QString text;
        FontSpec font;
    };
    // The order here is both the print order and the index into headingTopsPx, so the variant
    // needs a top for each entry, including a fourth when the date is in the heading.
    std::vector<Line> lines = {
        {"customer", customerLine(header, docket.customerFullName, inputs.paid), fonts.heading},
        {"number", numberLine(v, header, docket.lines), fonts.heading},
        {"cashier", docketCashierLine(inputs.cashier), fonts.heading},
    };
    if (v.dateInHeading)
        lines.push_back({"date", dateTimeText(now), fonts.date});
    const double left = pxToMm(v.headingLeftPx), width = pxToMm(v.headingWidthPx);
    double bottom = 0;  // of the line above: a large font pushes the next line down
    for (size_t i = 0; i < lines.size(); ++i) {
        // A line starts at its design top unless the one above reaches further: with a design top
        // of 10 mm and the previous line ending at 12 mm, it starts at 12.
        const double top = std::max(pxToMm(v.headingTopsPx.at(i)), bottom);
        // The height is at least one text line, even when the text is empty, as the cashier line
        // is without a cashier.
        const double height = std::max(report::lineHeightMm(lines[i].font),
                                        wrappedHeight(lines[i].font, lines[i].text, width));
        band.add(wrappedLabel(QString::fromLatin1(lines[i].name), QRectF(left, top, width, height), lines[i].text,
                              lines[i].font, Align::Centre));
        bottom = top + height;
    }
    // The band keeps its design height as a minimum and grows when large or wrapped lines end
    // below it.
    band.heightMm = std::max(pxToMm(v.titlePx), bottom);
}

void buildLines(report::Report& r, const DocketVariant& v, const OrderDocket& docket, const DocketLook& look,
                const DocketFonts& fonts, bool amounts)
{
    // The rows hold finished text. The AMOUNT column is filled even when amounts are off; its
    // texts are then empty and no item below shows them.
    auto rows = std::make_shared<report::MemoryDataSource>(QStringList{"TEXT", "AMOUNT"});
    for (const OrderLine& line : docket.lines)
        rows->addRow({orderLineText(line, v.lineText), docketAmountText(line.netPrice, amounts)});
    Band& band = r.setDetail(rows, pxToMm(lineBandPx(v, look, amounts)));
    band.name = QStringLiteral("line");
    const double textWidth = amounts ? v.lineWidthWithAmountsPx : v.lineWidthPx;
    Item desc = Item::dataField(QStringLiteral("desc"),
                                QRectF(pxToMm(v.lineLeftPx), 0, pxToMm(textWidth), report::lineHeightMm(fonts.line)),
                                QStringLiteral("TEXT"), {}, fonts.line);
    desc.wordWrap = true;
    desc.stretch = true;  // a long text lengthens the band
    band.add(desc);
    if (amounts) {
        // The variant gives the right edge, and the left is counted back from it: an edge at 70 mm
        // puts this 26 mm wide item at 44.
        const double right = pxToMm(v.amountRightPx), width = 26;
        band.add(Item::dataField(QStringLiteral("amount"),
                                 QRectF(right - width, pxToMm(v.amountTopPx), width, report::lineHeightMm(fonts.line)),
                                 QStringLiteral("AMOUNT"), {}, fonts.line, Align::Right));
    }
}

void buildFooter(report::Report& r, const DocketVariant& v, const DocketFonts& fonts, const DocketInputs& inputs,
                 const QDateTime& now)
{
    r.detail.footer = Band(QStringLiteral("footer"), BandKind::GroupFooter, pxToMm(v.footerPx));
    Band& footer = *r.detail.footer;
    const double width = v.page.printableWidth();
    // The date prints once, either in the heading or here. The payment state is considered only
    // when the heading has the date, so the two never share the footer.
    if (!v.dateInHeading) {
        footer.add(Item::label(QStringLiteral("date"), QRectF(0, 0, width, report::lineHeightMm(fonts.date)),
                               dateTimeText(now), fonts.date, Align::Centre));
    } else if (v.payDetails) {
        const FontSpec plain = FontSpec::arial(kDesignPt);
        const double left = pxToMm(v.payStateLeftPx);
        footer.add(Item::label(QStringLiteral("payState"), QRectF(left, 0, width - left, report::lineHeightMm(plain)),
                               paymentState(inputs.payDetails, inputs.paid), plain));
    }
}

void buildPaymentBand(report::Report& r, const DocketVariant& v, const OrderDocket& docket)
{
    Band& band = r.addSummary(pxToMm(v.summaryPx));
    band.name = QStringLiteral("payment");
    const FontSpec font = FontSpec::arial(kDesignPt);
    const std::optional<PaymentRecord>& pay = docket.payment;
    struct Row {
        const char* name;
        const char* label;
        std::optional<double> amount;
    };
    // Without a payment record the EFTPOS and cash amounts are missing, yet their labels still
    // print. Change is read from the docket header, so it does not depend on that record.
    const Row rows[] = {
        {"eftpos", "EFTPOS", pay ? std::optional(pay->eftpos) : std::nullopt},
        {"cash", "Cash", pay ? std::optional(pay->cash) : std::nullopt},
        {"change", "Change", docket.header->change},
    };
    const double left = pxToMm(v.payLabelLeftPx), right = pxToMm(v.payAmountRightPx);
    const double height = report::lineHeightMm(font);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const double top = pxToMm(v.payRowTopsPx.at(i));
        const QString name = QString::fromLatin1(rows[i].name);
        // Label and amount take the same rectangle across the row; right alignment sets the amount
        // apart.
        band.add(Item::label(name + QStringLiteral("Label"), QRectF(left, top, right - left, height),
                             QString::fromLatin1(rows[i].label), font));
        band.add(Item::label(name, QRectF(left, top, right - left, height), paymentBandAmount(v, rows[i].amount), font,
                             Align::Right));
    }
}

}  // namespace

DocketLook loadDocketLook(const QString& dataDir)
{
    DocketLook look;
    look.order = readOrderLayout(dataDir);
    // The address style is read from the 80 mm receipt's file for every docket, whatever its own
    // paper width.
    look.receiptAddressStyle =
        readLookFile(layoutFilePath(dataDir, layoutFiles(ReceiptWidth::Mm80).ini)).addressStyle;
    return look;
}

report::Report buildDocketReport(const DocketVariant& variant, const OrderDocket& docket, const DocketLook& look,
                                 const DocketInputs& inputs, const QDateTime& now)
{
    report::Report r;
    r.title = QStringLiteral("Order docket");
    r.page = variant.page;
    r.printTime = now;
    r.printIfEmpty = variant.headingWithoutLines;

    const DocketFonts fonts = docketFonts(variant, look);
    // Both the variant and the caller must ask for amounts. This one answer drives the band
    // height, the text width, the amount text and the amount item, which keeps them in step.
    const bool amounts = variant.amounts != DocketAmounts::None && inputs.printAmounts;

    // The height starts at 0 because buildTitle sets it once the heading lines are placed.
    Band& title = r.addTitle(0);
    title.name = QStringLiteral("title");
    buildTitle(title, variant, docket, fonts, inputs, now);
    buildLines(r, variant, docket, look, fonts, amounts);
    buildFooter(r, variant, fonts, inputs, now);
    if (variant.payDetails && inputs.payDetails)
        buildPaymentBand(r, variant, docket);
    return r;
}

}  // namespace brindle::documents
