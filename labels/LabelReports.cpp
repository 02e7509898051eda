/*
 * Turns label data into laid-out pages for single labels, three-across sheets and the one-off
 * price label. Each of the three builders puts its texts into a MemoryDataSource, places items
 * that name those fields on a detail band, and passes the report to report::layoutReport. A code
 * that fails the EAN-13 check goes into a text field instead of the bar field and is listed in
 * undrawnCodes for the caller. Single and price labels measure their texts just before printing
 * and may enlarge an item's rectangle, while sheet texts keep their fixed footprints.
 */
#include "labels/LabelReports.h"

#include "labels/PriceLabels.h"
#include "pos/Money.h"

#include "report/DisplayFormat.h"
#include "report/ReportFonts.h"
#include "report/ReportLayout.h"

#include <algorithm>
#include <memory>

namespace brindle::labels {

using report::Item;
using report::MemoryDataSource;

namespace {

const QString kBarcodeFont = QStringLiteral("Tahoma");
constexpr double kBarcodePoints = 8;
constexpr double kSpecialPoints = 12;

report::FontSpec barcodeCaptionFont()
{
    return report::FontSpec{kBarcodeFont, kBarcodePoints};
}

Item textItem(const QString& name, const TextBox& box, const QString& field, bool wraps)
{
    Item item = Item::dataField(name, box.footprint(), field, QString(), box.font(), box.align);
    item.rotation = box.turned ? 270 : 0;
    // A box marked oneLine overrides the caller's wish to wrap.
    item.wordWrap = wraps && !box.oneLine;
    return item;
}

// The symbol of a drawable code, and in the same place the text of a code
// that cannot be drawn: the strip under the bars (beside them when the
// symbol runs down the label).
void addBarcode(report::Band& band, const QString& suffix, const BarcodeBox& box, const QString& barField,
                const QString& textField)
{
    // The symbol and the text item share one place and are both added; barcodeValues fills at most
    // one of their two fields per row, so they do not print over each other. The suffix keeps item
    // names apart when a band holds three columns.
    band.add(Item::ean13(QStringLiteral("Barcode") + suffix, box.rect(), barField,
                         box.caption == BarcodeCaption::Stored ? report::BarcodeText::Stored
                                                               : report::BarcodeText::Full,
                         box.down ? 270 : 0));
    const report::FontSpec font = barcodeCaptionFont();
    const QRectF r = box.rect();
    // The strip is one text line thick, measured across the symbol, and is capped at the box so
    // that a very thin box is not overrun.
    const double strip = std::min(report::lineHeightMm(font), box.down ? r.width() : r.height());
    const QRectF at = box.down ? QRectF(r.left(), r.top(), strip, r.height())
                               : QRectF(r.left(), r.bottom() - strip, r.width(), strip);
    Item text = Item::dataField(QStringLiteral("BarcodeText") + suffix, at, textField, QString(), font,
                                report::Align::Centre);
    text.rotation = box.down ? 270 : 0;
    band.add(std::move(text));
}

// Where an element of a single label prints its text: its footprint, and
// when the text is longer than that and the element may grow, the run
// carried on away from its anchor to the edge of the printable area; never
// off the printable area.
QRectF placedFootprint(const TextBox& box, double textWidth, bool grows, const QSizeF& printable)
{
    QRectF r = box.footprint();
    // The length available along the text, which is the height of the box when the text is turned.
    // As an example, a left-aligned box from 10 to 30 mm with a 35 mm text grows to 45 mm; a 60 mm
    // text would reach 70 mm and is cut back to the printable edge below. Right-aligned text keeps
    // its right edge, or its bottom edge when turned, and grows the other way; centred text grows
    // like left-aligned text.
    const double run = box.turned ? r.height() : r.width();
    if (grows && textWidth > run) {
        if (box.turned) {
            if (box.align == report::Align::Right)
                r.setTop(std::min(r.top(), r.bottom() - textWidth));
            else
                r.setBottom(std::max(r.bottom(), r.top() + textWidth));
        } else {
            if (box.align == report::Align::Right)
                r.setLeft(std::min(r.left(), r.right() - textWidth));
            else
                r.setRight(std::max(r.right(), r.left() + textWidth));
        }
    }
    return r.intersected(QRectF(QPointF(0, 0), printable));
}

struct UndrawnCodes {
    QStringList codes;
    void note(const QString& code)
    {
        // An empty code is an item without a bar code and is not reported. A code that occurs on
        // several labels is listed once, in the order first met.
        if (!code.isEmpty() && !drawableEan13(code) && !codes.contains(code))
            codes << code;
    }
};

// The field values of a bar code: the code to draw, or the text to print.
std::pair<QString, QString> barcodeValues(const QString& code)
{
    return drawableEan13(code) ? std::pair{code, QString()} : std::pair{QString(), code};
}

}  // namespace

bool drawableEan13(const QString& code)
{
    if (code.size() != 13)
        return false;
    int sum = 0;
    for (int i = 0; i < 13; ++i) {
        const QChar c = code.at(i);
        // Compares with the ASCII digits instead of asking whether the character is a digit, since
        // other scripts' digits would break the arithmetic below.
        if (c < u'0' || c > u'9')
            return false;
        if (i < 12)
            sum += (c.unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    }
    // The first twelve digits are weighted 1, 3, 1, 3 and so on. For 1234567890128 the sum is 26 +
    // 3 * 22 = 92, so the check digit is 10 - 2 = 8, which matches. The outer remainder turns the
    // 10 that a sum ending in 0 would give into 0.
    return (10 - sum % 10) % 10 == code.at(12).unicode() - u'0';
}

QString undrawnBarcodeMessage(const QStringList& codes)
{
    if (codes.size() == 1)
        return QStringLiteral("The bar code %1 is not a valid EAN-13 code: it prints as text without bars.")
            .arg(codes.front());
    return QStringLiteral("The bar codes %1 are not valid EAN-13 codes: they print as text without bars.")
        .arg(codes.join(QStringLiteral(", ")));
}

namespace {

// The amount as the till rounds it to cents (half away from zero on its
// decimal text: 0.575 is 0.58, 8.165 is 8.17), so a label shows the
// price the till charges.
double tillAmount(double amount)
{
    return pos::Money::dollars(pos::Money::cents(amount));
}

}  // namespace

QString maskedPrice(double amount)
{
    // This mask has no grouping comma, unlike the one in currencyPrice, so the two are not
    // interchangeable for amounts of a thousand and more.
    return report::formatNumber(tillAmount(amount), QStringLiteral("$0.00"));
}

QString currencyPrice(double amount)
{
    return report::formatNumber(tillAmount(amount), QStringLiteral("$#,##0.00"));
}

// Gives only the wording. Currency12 therefore shares its text with Currency, and the larger type
// it stands for is applied by singleLabels through the TWELVE field. The special price appears
// only under the Special rule; the other rules print the normal price even when the item is on
// special.
QString priceText(PriceRule rule, const LabelItem& item)
{
    switch (rule) {
    case PriceRule::None: return {};
    case PriceRule::Mask: return maskedPrice(item.price);
    case PriceRule::SevenBlanks: return QStringLiteral("       ") + currencyPrice(item.price);
    case PriceRule::Currency:
    case PriceRule::Currency12: return currencyPrice(item.price);
    case PriceRule::Special:
        if (item.onSpecial)
            return QStringLiteral("Was  %1 now %2").arg(currencyPrice(item.price), currencyPrice(item.specialPrice));
        return currencyPrice(item.price);
    }
    return {};
}

LabelPages singleLabels(const LabelMember& member, const std::vector<LabelItem>& items, const QString& title)
{
    LabelPages out;
    UndrawnCodes undrawn;
    auto rows = std::make_shared<MemoryDataSource>(
        QStringList{"CODE", "DESC", "PRICE", "BAR", "BARTEXT", "TWELVE"});
    for (const LabelItem& item : items) {
        // A label form without a bar code leaves both fields empty and skips the note below, so a
        // bad code is not reported where no bars were expected.
        const auto [bar, barText] =
            member.barcode.present ? barcodeValues(item.barCode) : std::pair<QString, QString>();
        if (member.barcode.present)
            undrawn.note(item.barCode);
        // Decided per item and carried as a field, because one Special run can mix items on
        // special, printed at 12 points, with items at the form's own size.
        const bool twelve = member.priceRule == PriceRule::Currency12 ||
                            (member.priceRule == PriceRule::Special && item.onSpecial);
        // The values must follow the order of the field names given to the data source above.
        rows->addRow({member.codeIsItemCode ? item.itemCode : item.matCode, item.description,
                      priceText(member.priceRule, item), bar, barText, twelve});
    }
    out.undrawnCodes = undrawn.codes;

    report::Report r;
    r.title = title;
    r.page = member.pageSetup();
    r.printIfEmpty = false;
    // The detail band fills the whole printable height and ends with a page break, so each item
    // gets a page of its own.
    report::Band& band = r.setDetail(rows, r.page.printableHeight());
    band.newPageAfter = true;
    // The texts and how each fits: a turned text has the length of the
    // label to itself, and a price may take what its line leaves free.
    struct Fit {
        QString item, field;
        TextBox box;
        bool grows;
    };
    std::vector<Fit> fits;
    const auto addText = [&](const QString& name, const TextBox& box, const QString& field, bool wraps,
                             bool isPrice) {
        // An absent element must stay out of fits as well, because beforePrint looks up each
        // entry's item and uses the pointer without a test.
        if (!box.present)
            return;
        band.add(textItem(name, box, field, wraps));
        fits.push_back({name, field, box, box.turned || isPrice});
    };
    addText(QStringLiteral("Code"), member.code, QStringLiteral("CODE"), false, false);
    addText(QStringLiteral("Description"), member.description, QStringLiteral("DESC"), true, false);
    addText(QStringLiteral("Price"), member.price, QStringLiteral("PRICE"), false, true);
    const QSizeF printable(r.page.printableWidth(), r.page.printableHeight());
    band.beforePrint = [fits, printable](report::BandContext& c) {
        for (const Fit& fit : fits) {
            Item* item = c.item(fit.item);
            // Sets the size in both cases, so the result does not depend on what an earlier row
            // left in the item. It has to happen before the width is measured, since the width
            // depends on the font size.
            if (fit.item == QLatin1String("Price"))
                item->font.pointSize = c.value(QStringLiteral("TWELVE")).toBool() ? kSpecialPoints : fit.box.points;
            const double width = report::textWidthMm(item->font, c.value(fit.field).toString());
            // Starts from the stored box and not from the item's present rectangle, so a long text
            // on one label does not widen the next.
            item->rect = placedFootprint(fit.box, width, fit.grows, printable);
        }
    };
    if (member.barcode.present)
        addBarcode(band, QString(), member.barcode, QStringLiteral("BAR"), QStringLiteral("BARTEXT"));
    out.pages = report::layoutReport(r);
    return out;
}

LabelPages sheetLabels(const SheetLayout& sheet, const std::vector<std::optional<LabelItem>>& rowItems,
                       const QString& title)
{
    LabelPages out;
    UndrawnCodes undrawn;
    QStringList fields;
    // Yields CODE1 to BARTEXT1, then the same five for columns 2 and 3. The loop below appends its
    // values in exactly this order.
    for (int c = 1; c <= 3; ++c)
        for (const char* f : {"CODE", "DESC", "PRICE", "BAR", "BARTEXT"})
            fields << QString::fromLatin1(f) + QString::number(c);
    auto bands = std::make_shared<MemoryDataSource>(fields);
    for (size_t first = 0; first < rowItems.size(); first += 3) {
        // The last valid index of this band, which is what short bands repeat. With five rows the
        // second band has first 3 and last 4, so its columns take rows 3, 4 and 4; with four rows
        // all three columns take row 3.
        const size_t last = std::min(first + 3, rowItems.size()) - 1;
        QVariantList values;
        for (size_t slot = 0; slot < 3; ++slot) {
            // A column without a row of its own repeats the band's last row.
            const std::optional<LabelItem>& item = rowItems[std::min(first + slot, last)];
            // An empty entry leaves its column blank, but still needs five values so that the
            // columns after it stay under their own fields.
            if (!item) {
                values << QString() << QString() << QString() << QString() << QString();
                continue;
            }
            const auto [bar, barText] =
                sheet.hasBarcodes() ? barcodeValues(item->barCode) : std::pair<QString, QString>();
            if (sheet.hasBarcodes())
                undrawn.note(item->barCode);
            values << item->matCode << item->description << maskedPrice(item->price) << bar << barText;
        }
        bands->addRow(values);
    }

    report::Report r;
    r.title = title;
    r.page = sheet.pageSetup();
    r.printIfEmpty = false;
    report::Band& band = r.setDetail(bands, sheet.bandHeight);
    band.name = QStringLiteral("Labels");
    for (int c = 0; c < 3; ++c) {
        const SheetColumn& column = sheet.columns[c];
        const QString n = QString::number(c + 1);
        band.add(textItem(QStringLiteral("Code") + n, column.code, QStringLiteral("CODE") + n, false));
        band.add(textItem(QStringLiteral("Description") + n, column.description, QStringLiteral("DESC") + n, true));
        band.add(textItem(QStringLiteral("Price") + n, column.price, QStringLiteral("PRICE") + n, false));
        if (column.barcode.present)
            addBarcode(band, n, column.barcode, QStringLiteral("BAR") + n, QStringLiteral("BARTEXT") + n);
    }
    out.pages = report::layoutReport(r);
    out.undrawnCodes = undrawn.codes;
    return out;
}

LabelPages priceLabelPages(const PriceLabelMember& member, const PriceLabelContent& label,
                           const QStringList& longLines)
{
    LabelPages out;
    struct Element {
        const char* name;
        const TextBox* box;
        QString text;
        bool grows;
    };
    // Each name serves as both the field name and the item name, so it must be unique in the
    // table. The box is a pointer into member, which lets the loop below recognise the price line
    // by address. Elements with the last flag false keep their footprint however long the text is.
    std::vector<Element> elements = {
        {"Description", &member.description, label.description, true},
        {"Name", &member.name, label.name, true},
        {"Address", &member.address, label.address, true},
        {"PackedCaption", &member.packedCaption, label.packedCaption, false},
        {"Packed", &member.packed, label.packed, false},
        {"UseCaption", &member.useCaption, label.useCaption, false},
        {"Use", &member.use, label.use, false},
        {"PriceCaption", &member.priceCaption, label.priceCaption, false},
        {"PriceLine", &member.priceLine, label.unitPriceLine, true},
        {"TotalCaption", &member.totalCaption, label.totalCaption, false},
        {"Total", &member.total, label.total, true},
        {"AmountCaption", &member.amountCaption, label.amountCaption, false},
        {"Amount", &member.amount, label.amount, true},
    };
    static const char* const kLineNames[5] = {"Long1", "Long2", "Long3", "Long4", "Long5"};
    // member.longLines decides how many lines are placed and must not exceed the five names above.
    // Lines the caller did not supply print empty, and surplus ones are dropped.
    for (int i = 0; i < member.longLines; ++i)
        elements.push_back({kLineNames[i], &member.lines[i], i < longLines.size() ? longLines[i] : QString(), true});

    QStringList fields;
    QVariantList values;
    for (const Element& e : elements) {
        fields << QString::fromLatin1(e.name);
        values << e.text;
    }
    UndrawnCodes undrawn;
    undrawn.note(label.barCode);
    const auto [bar, barText] = barcodeValues(label.barCode);
    // Appended to names and values together, after the elements, so both lists stay in step.
    fields << QStringLiteral("BAR") << QStringLiteral("BARTEXT");
    values << bar << barText;
    auto rows = std::make_shared<MemoryDataSource>(fields);
    rows->addRow(values);

    report::Report r;
    r.title = kHorizontalLabels;
    r.page = member.pageSetup();
    r.printIfEmpty = false;
    report::Band& band = r.setDetail(rows, r.page.printableHeight());
    const QSizeF printable(r.page.printableWidth(), r.page.printableHeight());
    std::vector<std::pair<QString, TextBox>> fits;
    for (const Element& e : elements) {
        // A copy, since the size may change for this label only. The same copy goes into fits,
        // because beforePrint sets the font from it again and would otherwise return the special
        // line to the member's size.
        TextBox box = *e.box;
        if (e.box == &member.priceLine && label.specialLine)
            box.points = kSpecialPoints;   // the "Was ... now ..." line is always 12 points
        band.add(textItem(QString::fromLatin1(e.name), box, QString::fromLatin1(e.name), false));
        if (e.grows)
            fits.emplace_back(QString::fromLatin1(e.name), box);
    }
    band.beforePrint = [fits, printable](report::BandContext& c) {
        for (const auto& [name, box] : fits) {
            Item* item = c.item(name);
            item->font = box.font();
            const double width = report::textWidthMm(item->font, c.value(name).toString());
            item->rect = placedFootprint(box, width, true, printable);
        }
    };
    // Tests only for an empty code: one that cannot be drawn still needs these items, because its
    // text prints in the place of the bars.
    if (!label.barCode.isEmpty())
        addBarcode(band, QString(), member.barcode, QStringLiteral("BAR"), QStringLiteral("BARTEXT"));
    out.pages = report::layoutReport(r);
    out.undrawnCodes = undrawn.codes;
    return out;
}

}  // namespace brindle::labels
