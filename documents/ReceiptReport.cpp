/*
 * Turns one docket into a band report with four parts: a title, a detail row per docket line, a
 * group footer with the totals, and a closing message. buildReceiptReport calls the helpers in
 * print order; each places items in its band from the variant's measurements, while the words and
 * amounts come from the rule functions. The detail rows are computed up front, and the full-price
 * total summed on the way goes to the message band, so the rows have to be built before the
 * message. Heights that depend on a single row are settled later, in the detail band's
 * beforePrint.
 */
#include "documents/ReceiptReport.h"

#include "report/ReportFonts.h"

#include <algorithm>

namespace brindle::documents {

namespace {

using report::Align;
using report::Band;
using report::BandContext;
using report::BandKind;
using report::FontSpec;
using report::Item;

// Slack in millimetres for the fit test in buildTotals, so a row ending exactly on the band's
// lower edge is not hidden by a floating-point residue.
constexpr double kFitEpsilon = 0.001;

void buildTitle(Band& band, const ReceiptVariant& v, const ReceiptDocket& docket, const ReceiptLook& look,
                const ReceiptInputs& inputs, const QDateTime& now)
{
    const ReceiptCompany& coy = docket.company;
    // nameStyle switches the styling of these three fonts: while it is empty, nameSize and
    // addressStyle are ignored too and the variant's own fonts stay.
    const bool styled = !look.file.nameStyle.isEmpty();
    FontSpec nameFont = v.fonts.name;
    FontSpec lineFont = v.fonts.titleLines;
    FontSpec titleFont = v.fonts.title;
    if (styled) {
        if (look.file.nameSize > 0)  // a style without a size keeps the designed size
            nameFont.pointSize = look.file.nameSize;
        nameFont = withStyleCode(nameFont, look.file.nameStyle);
        lineFont = withStyleCode(lineFont, look.file.addressStyle);
        titleFont = withStyleCode(titleFont, look.file.addressStyle);
    }
    const auto centred = [&](const QString& name, double top, const QString& text, const FontSpec& font) {
        band.add(Item::label(name, QRectF(v.centreLeft, top, v.centreWidth, v.titleLineHeight), text, font,
                             Align::Centre));
    };

    // logoItem divides by the picture's size, so a null logo must not get that far.
    if (look.logoShown && !look.logo.isNull()) {
        const QRectF box(v.centreLeft + (v.centreWidth - v.logoBox.width()) / 2, 0, v.logoBox.width(),
                         v.logoBox.height());
        band.add(logoItem(look.logo, box));
    }
    centred(QStringLiteral("busName"), v.nameTop, coy.busName, nameFont);

    // how far a large business name and the header block pushed the lines under them
    const double nextTop = v.userDefined() ? v.headerBlockTop : v.phoneTop;
    // Just an overlap counts: with nameTop 10, a 9 mm line and the next item at 16 the shift is 10
    // + 9 - 16 = 3, while a name that fits gives 0 and leaves the designed positions alone. The
    // height is that of the styled nameFont, so the styling has to come first.
    double shift = std::max(0.0, v.nameTop + report::lineHeightMm(nameFont) - nextTop);
    if (v.userDefined()) {
        const FontSpec blockFont = withStyleCode(v.fonts.titleLines, look.file.memoStyle);
        const QString text = look.headerLines.join(u'\n');
        Item block = Item::label(QStringLiteral("headerBlock"),
                                 QRectF(v.centreLeft, v.headerBlockTop + shift, v.centreWidth, v.headerBlockHeight), text,
                                 blockFont, Align::Centre);
        block.wordWrap = true;
        block.stretch = true;
        // The block stretches when its text wraps past the designed height. The items below sit at
        // fixed tops, so the excess joins the same shift before they are placed.
        shift += std::max(0.0, wrappedHeight(blockFont, text, v.centreWidth) - v.headerBlockHeight);
        band.add(block);
    } else {
        centred(QStringLiteral("phone"), v.phoneTop + shift, QStringLiteral("Ph ") + coy.phoneNo, lineFont);
    }
    // A missing docket still gets a full title band from a default header: the empty sale type and
    // 0 amount give the title of an ordinary sale, and found keeps a number 0 from printing after
    // the caption.
    const DocketHeader header = docket.header.value_or(DocketHeader{});
    const bool found = docket.header.has_value();
    centred(QStringLiteral("date"), v.dateTop + shift, receiptDateLine(inputs, docket, now), lineFont);
    centred(QStringLiteral("slipNo"), v.slipTop + shift,
            v.slipCaption + (found ? generalNumberText(header.slipNo) : QString()), lineFont);
    centred(QStringLiteral("taxNumber"), v.taxNumberTop + shift, taxNumberLine(look.tax, coy.gstNumber), lineFont);
    centred(QStringLiteral("title"), v.titleTop + shift, receiptTitle(header.saleType, header.netAmt, look.tax),
            titleFont);
    centred(QStringLiteral("cashier"), v.cashierTop + shift, cashierLine(coy, docket.cashierName), lineFont);
    // cashierLine gives an empty text when the cashier is hidden, so that case has a height of its
    // own. Adding the shift keeps room for the lines that were pushed down.
    band.heightMm = (coy.hideCashier ? v.titleHeightCashierHidden : v.titleHeightCashierShown) + shift;
}

// One row per docket line with what its band prints.
std::shared_ptr<report::MemoryDataSource> lineRows(const ReceiptVariant& v, const ReceiptDocket& docket,
                                                   const ReceiptLook& look, const ReceiptInputs& inputs,
                                                   double* fullPriceTotal)
{
    // buildLine binds its fields to these column names while addRow fills them by position, so
    // names and values must stay in the same order.
    auto rows = std::make_shared<report::MemoryDataSource>(
        QStringList{"CODE", "TEXT", "AMOUNT", "PRINTED", "HEIGHTPX"});
    const bool codes = look.file.printsItemCodes();
    for (const DocketLine& line : docket.lines) {
        // A line that is not to print gets a row as well, with PRINTED false, and its band is
        // suppressed later. The total is added to, not set, so the caller has to start it at 0.
        const LineText t = lineText(line, inputs.test);
        *fullPriceTotal += t.fullPrice;
        // Without item codes the description moves into CODE and TEXT stays empty. The height
        // follows the description's length in both cases.
        rows->addRow({codes ? codeLineText(line, v) : t.text, codes ? t.text : QString(), line.netPrice, t.printed,
                      lineBandHeightPx(int(t.text.size()), codes)});
    }
    return rows;
}

void buildLine(Band& band, const ReceiptVariant& v, const ReceiptLook& look)
{
    const bool codes = look.file.printsItemCodes();
    const double right = v.page.printableWidth();
    const double amountWidth = 26;
    // With codes the code shares its line with the amount, so its width stops where the 26 mm
    // amount column begins.
    if (codes) {
        band.add(Item::dataField(QStringLiteral("code"),
                                 QRectF(v.textLeft, 0, v.amountRight - amountWidth - v.textLeft, v.lineCodeHeight),
                                 QStringLiteral("CODE"), {}, v.fonts.lineText));
    } else {
        // Here the field bound to CODE carries the description, so it gets a wrapping box whose
        // size the variant gives in pixels.
        const QSizeF size(pxToMm(v.enlargedCodePx.width()), pxToMm(v.enlargedCodePx.height()));
        Item code = Item::dataField(QStringLiteral("code"), QRectF(QPointF(v.textLeft, 0), size),
                                    QStringLiteral("CODE"), {}, v.fonts.lineText);
        code.wordWrap = true;
        band.add(code);
    }
    band.add(Item::dataField(QStringLiteral("amount"),
                             QRectF(v.amountRight - amountWidth, 0, amountWidth, v.lineCodeHeight),
                             QStringLiteral("AMOUNT"), QStringLiteral("$0.00"), v.fonts.lineAmount, Align::Right));
    Item desc = Item::dataField(QStringLiteral("desc"), QRectF(v.textLeft, v.lineCodeHeight, right - v.textLeft, 1),
                                QStringLiteral("TEXT"), {}, v.fonts.lineText);
    desc.wordWrap = true;
    desc.stretch = true;  // a long text lengthens the band rather than being cut
    band.add(desc);
    const double enlargedHeight = pxToMm(v.enlargedCodePx.height());
    // The lambda is stored in the band and runs after buildLine has returned, so it holds copies
    // of the values it needs rather than references.
    band.beforePrint = [codes, enlargedHeight, codeHeight = v.lineCodeHeight](BandContext& c) {
        // Replaces the designed height given to setDetail with the one for this row's text. The
        // item heights below are derived from it, so it has to be set first.
        c.band.heightMm = pxToMm(c.value(QStringLiteral("HEIGHTPX")).toInt());
        c.print = c.value(QStringLiteral("PRINTED")).toBool();
        if (codes) {
            // The description gets what is left under the code line, with 1 mm as a floor so the
            // rectangle cannot collapse or turn negative.
            c.item(QStringLiteral("desc"))->rect.setHeight(std::max(1.0, c.band.heightMm - codeHeight));
        } else {
            // the enlarged label shows a text too long for its designed height whole
            c.item(QStringLiteral("code"))->rect.setHeight(std::max(enlargedHeight, c.band.heightMm));
        }
    };
}

void buildTotals(Band& band, const ReceiptVariant& v, const ReceiptDocket& docket, const ReceiptLook& look)
{
    const DocketHeader header = docket.header.value_or(DocketHeader{});
    const TotalsRows rows = tenderRows(header, docket.payment, v);
    // The tenders beyond the two rows go under the second, one row step
    // each; the rows below them and the band move down by as much.
    const double step = v.totalsTops.at(2) - v.totalsTops.at(1);
    // With tops 5 mm apart and two extra tenders, added is 10: the extras land 5 and 10 mm below
    // the second tender, and change, tax and the card rows move down by 10.
    const double added = step * double(rows.moreTenders.size());
    band.heightMm = totalsBandHeight(docket.payment, v) + added;
    struct Row {
        QString name;
        QString label;
        QString amount;
        double top;
    };
    std::vector<Row> table = {
        {QStringLiteral("total"), totalLabel(header.saleType), maskedAmount(header.netAmt), v.totalsTops.at(0)},
        {QStringLiteral("tender1"), rows.tender1Label, moneyOrEmpty(rows.tender1), v.totalsTops.at(1)},
        {QStringLiteral("tender2"), rows.tender2Label, moneyOrEmpty(rows.tender2), v.totalsTops.at(2)},
    };
    // Numbering goes on from the two fixed rows, so the first extra tender is named tender3.
    for (size_t k = 0; k < rows.moreTenders.size(); ++k)
        table.push_back({QStringLiteral("tender%1").arg(k + 3), rows.moreTenders[k].first,
                         moneyOrEmpty(rows.moreTenders[k].second), v.totalsTops.at(2) + step * double(k + 1)});
    table.push_back({QStringLiteral("change"), QStringLiteral("CHANGE"), maskedAmount(header.change),
                     v.totalsTops.at(3) + added});
    table.push_back({QStringLiteral("tax"), taxRowLabel(look.tax, header.gstAmt), maskedAmount(header.gstAmt),
                     v.totalsTops.at(4) + added});
    table.push_back({QStringLiteral("card1"), rows.card1Label, moneyOrEmpty(rows.card1), v.totalsTops.at(5) + added});
    table.push_back({QStringLiteral("card2"), rows.card2Label, moneyOrEmpty(rows.card2), v.totalsTops.at(6) + added});
    for (const Row& row : table) {
        const QRectF rect(v.textLeft, row.top, v.amountRight - v.textLeft, v.totalsRowHeight);
        // a row that does not fit whole in the band's height does not print
        const bool fits = row.top + v.totalsRowHeight <= band.heightMm + kFitEpsilon;
        Item label = Item::label(row.name + QStringLiteral("Label"), rect, row.label, v.fonts.totals);
        Item amount = Item::label(row.name, rect, row.amount, v.fonts.totals, Align::Right);
        // The lower rows move down by exactly what the band gains, so extra tenders do not change
        // which of them fit; the height from totalsBandHeight still decides that.
        label.visible = amount.visible = fits;
        band.add(label);
        band.add(amount);
    }
}

void buildMessage(Band& band, const ReceiptVariant& v, const ReceiptDocket& docket, const ReceiptLook& look,
                  const ReceiptInputs& inputs, double fullPriceTotal)
{
    const double netAmt = docket.header ? docket.header->netAmt : 0;
    // the receipt's own savings count only when the totals band printed
    const double savings =
        docket.lines.empty() ? inputs.savings : receiptSavings(fullPriceTotal, netAmt, inputs.savings);
    const QString line = messageLine(inputs.message, savings, inputs.loyaltyPoints, v);
    const double left = v.centreLeft, width = v.centreWidth;
    QString text = line;
    FontSpec font = v.fonts.message;
    QString name = QStringLiteral("message");
    // The notes form prints the message line and the notes as one wrapped item, under another name
    // and in the memo style. An empty message line is left out so that the notes do not start with
    // a blank line.
    if (v.notesBlock) {
        QStringList block;
        if (!line.isEmpty())
            block << line;
        block << look.notesLines;
        text = block.join(u'\n');
        font = withStyleCode(font, look.file.memoStyle);
        name = QStringLiteral("notes");
    }
    const double top = 1;
    Item message = Item::label(name, QRectF(left, top, width, report::lineHeightMm(font)), text, font,
                               Align::Centre);
    message.wordWrap = true;
    message.stretch = true;
    band.add(message);
    if (v.printsSaleText && docket.header) {
        // The message stretches, so the sale text starts under its wrapped height: three lines of
        // 4 mm put it at 1 + 12 = 13. An empty message measures 0, but the max still reserves one
        // line, which gives 5.
        const double below = top + std::max(report::lineHeightMm(font), wrappedHeight(font, text, width));
        Item saleText = Item::label(QStringLiteral("saleText"),
                                    QRectF(left, below, width, report::lineHeightMm(v.fonts.message)),
                                    docket.header->saleText, v.fonts.message, Align::Centre);
        saleText.wordWrap = true;
        saleText.stretch = true;
        band.add(saleText);
    }
}

}  // namespace

double wrappedHeight(const FontSpec& font, const QString& text, double width)
{
    // Answered before wrapping, so the result for an empty text does not depend on how many lines
    // the wrapper would report.
    if (text.isEmpty())
        return 0;
    return report::wrapText(font, text, width).size() * report::lineHeightMm(font);
}

Item logoItem(const QImage& logo, const QRectF& box)
{
    // 96 dpi in dots per metre, about 3779.5. Each axis falls back on its own.
    const double dpmX = logo.dotsPerMeterX() > 0 ? logo.dotsPerMeterX() : 96 / 0.0254;
    const double dpmY = logo.dotsPerMeterY() > 0 ? logo.dotsPerMeterY() : 96 / 0.0254;
    const double widthMm = logo.width() / dpmX * 1000, heightMm = logo.height() / dpmY * 1000;
    // Crops instead of scaling: a 400 x 200 pixel logo at 96 dpi is about 105.8 x 52.9 mm, so a 60
    // x 25 mm box keeps the middle 226 x 94 pixels, cut from (87, 53). A logo smaller than the box
    // keeps its size and is just centred.
    const double shownW = std::min(widthMm, box.width()), shownH = std::min(heightMm, box.height());
    const int cropW = int(logo.width() * shownW / widthMm), cropH = int(logo.height() * shownH / heightMm);
    const QImage shown = logo.copy((logo.width() - cropW) / 2, (logo.height() - cropH) / 2, cropW, cropH);
    const QRectF rect(box.center().x() - shownW / 2, box.center().y() - shownH / 2, shownW, shownH);
    return Item::picture(QStringLiteral("logo"), rect, shown);
}

report::Report buildReceiptReport(const ReceiptVariant& variant, const ReceiptDocket& docket,
                                  const ReceiptLook& look, const ReceiptInputs& inputs, const QDateTime& now)
{
    report::Report r;
    r.title = QStringLiteral("Sales receipt");
    r.page = variant.page;
    r.printTime = now;

    // The height 0 is a placeholder; buildTitle sets the real one once it knows the shift.
    Band& title = r.addTitle(0);
    title.name = QStringLiteral("title");
    buildTitle(title, variant, docket, look, inputs, now);

    double fullPriceTotal = 0;
    Band& line = r.setDetail(lineRows(variant, docket, look, inputs, &fullPriceTotal), pxToMm(variant.designedLinePx));
    line.name = QStringLiteral("line");
    buildLine(line, variant, look);

    // The footer has to be assigned before buildTotals dereferences it. Its height 0 is replaced
    // there, before the rows are tested against it.
    r.detail.footer = Band(QStringLiteral("totals"), BandKind::GroupFooter, 0);
    buildTotals(*r.detail.footer, variant, docket, look);

    Band& message = r.addSummary(variant.messageHeight);
    message.name = QStringLiteral("message");
    buildMessage(message, variant, docket, look, inputs, fullPriceTotal);
    return r;
}

}  // namespace brindle::documents
