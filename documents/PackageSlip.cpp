/*
 * Makes the slip that lists what a package contains, on narrow or wide paper. layOutPackageSlip
 * reads the components, the company and the receipt look, then builds a report with a title band,
 * one detail row per component and thin closing bands, using only positions from the chosen
 * PackageSlipVariant. printPackageSlip wraps it with the same printer checks as the order dockets.
 * Table errors are caught in layOutPackageSlip and become the text of the outcome. Positions and
 * sizes are in millimetres, fonts in points.
 */
#include "documents/PackageSlip.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "documents/OrderDocket.h"
#include "documents/ReceiptLook.h"
#include "documents/ReceiptReport.h"
#include "documents/ReceiptRules.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "report/ReportFonts.h"
#include "report/ReportLayout.h"
#include "report/ReportPrint.h"
#include "shell/CompanyControl.h"

#include <algorithm>

namespace brindle::documents {

namespace {

using report::Align;
using report::Band;
using report::BandKind;
using report::FontSpec;
using report::Item;

// The design for narrow paper. The component text ends at 3.7 + 50.5 = 54.2, the same right edge
// as the price, which sits below it: the text box ends at 0.5 + 8.7 = 9.2 and the price starts at
// 10.6.
PackageSlipVariant slip60()
{
    PackageSlipVariant v;
    v.width = ReceiptWidth::Mm58;
    v.formName = QStringLiteral("TPackageDetails60");
    v.page = report::PageSetup::custom(58.0, 297.1, 0, 5.0, 0, 3.0);
    v.titleHeight = 37.3;
    v.logoFrame = QRectF(5.6, 0.0, 35.2, 9.8);
    // Each point holds the centre of a line as x and its top as y, not its left corner; buildTitle
    // works out the box from it.
    v.titleLines = {QPointF(22.6, 11.4), QPointF(22.6, 17.5), QPointF(23.5, 23.5), QPointF(22.6, 30.4)};
    v.titlePt = 6;
    v.componentHeight = 16.7;
    v.priceRight = 54.2;
    v.priceTop = 10.6;
    v.componentLine = QRectF(3.7, 0.5, 50.5, 8.7);
    v.componentPt = 8;
    v.groupHeight = v.footerHeight = v.summaryHeight = 0.3;
    return v;
}

// The design for wide paper. Item code and price share the top of the band and the text runs below
// them from 7.9. The code ends at 6.3 + 18.0 = 24.3 and the price box starts at 52.7 - 25 = 27.7,
// so they do not meet.
PackageSlipVariant slip80()
{
    PackageSlipVariant v;
    v.width = ReceiptWidth::Mm80;
    v.formName = QStringLiteral("TPackageDetails80");
    v.page = report::PageSetup::custom(79.9, 297.1, 0, 5.0, 0, 3.0);
    v.titleHeight = 43.7;
    v.logoFrame = QRectF(17.2, 0.0, 46.6, 13.0);
    v.titleLines = {QPointF(39.4, 16.1), QPointF(39.2, 23.0), QPointF(40.5, 29.9), QPointF(39.4, 36.8)};
    v.titlePt = 10;
    v.componentHeight = 21.7;
    v.printsItemCode = true;
    v.itemCode = QRectF(6.3, 0.0, 18.0, 4.5);
    v.priceRight = 52.7;
    v.priceTop = 0.0;
    v.componentLine = QRectF(6.3, 7.9, 66.1, 8.7);
    v.componentPt = 10;
    v.groupHeight = 1.6;
    v.footerHeight = 2.6;
    v.summaryHeight = 2.4;
    return v;
}

void buildTitle(Band& band, const PackageSlipVariant& v, const ReceiptLook& look, const QString& busName,
                const QString& phoneNo, const QString& desc, const QDateTime& now)
{
    if (look.logoShown && !look.logo.isNull())
        band.add(logoItem(look.logo, v.logoFrame));
    // Both fonts begin at the designed size. The style codes apply only when the look has a name
    // style; without one the address style is not used either, and the slip keeps plain Arial.
    FontSpec nameFont = FontSpec::arial(v.titlePt), lineFont = FontSpec::arial(v.titlePt);
    if (!look.file.nameStyle.isEmpty()) {
        if (look.file.nameSize > 0)  // a style without a size keeps the designed size
            nameFont.pointSize = look.file.nameSize;
        nameFont = withStyleCode(nameFont, look.file.nameStyle);
        lineFont = withStyleCode(lineFont, look.file.addressStyle);
    }
    // names, texts and v.titleLines are matched by index, so a new title line needs an entry in
    // all three and a higher loop limit.
    const char* names[] = {"busName", "phone", "date", "heading"};
    const QString texts[] = {busName, QStringLiteral("Ph ") + phoneNo, dateTimeText(now),
                             QStringLiteral("Details of package: ") + desc};
    const double pageWidth = v.page.printableWidth();
    for (int i = 0; i < 4; ++i) {
        const FontSpec& font = i == 0 ? nameFont : lineFont;
        const QPointF at = v.titleLines.at(i);
        // The box reaches equally far both ways, up to the nearer paper edge. On the 58 mm slip a
        // centre of 22.6 gives a half of min(22.6, 35.4) = 22.6, so the box runs from 0 to 45.2.
        const double half = std::min(at.x(), pageWidth - at.x());  // centred on its centre, inside the paper
        band.add(Item::label(QString::fromLatin1(names[i]),
                             QRectF(at.x() - half, at.y(), 2 * half, report::lineHeightMm(font)), texts[i], font,
                             Align::Centre));
    }
}

}  // namespace

// STKITEMS is narrowed to the rows of this stock code whose ITEMCOY is "PACKAGE". A code without
// such rows gives an empty vector, not an error. Read errors are left to the caller.
std::vector<PackageComponent> readPackageComponents(const QString& dataDir, int coyCode, const QString& matCode)
{
    data::sql::Connection db(dataDir);
    data::sql::Query q(db);
    q.setSql({QStringLiteral("SELECT * FROM STKITEMS"), QStringLiteral("WHERE COYCODE =:iCoyCode"),
              QStringLiteral("AND STKCODE =:sMatCode"), QStringLiteral("AND ITEMCOY =:sPackage")});
    q.setParam(QStringLiteral("iCoyCode"), coyCode);
    q.setParam(QStringLiteral("sMatCode"), matCode);
    q.setParam(QStringLiteral("sPackage"), QStringLiteral("PACKAGE"));
    q.open();
    std::vector<PackageComponent> rows;
    for (q.first(); !q.eof(); q.next())
        rows.push_back({q.field(QStringLiteral("ITEMCODE")).asString(), q.field(QStringLiteral("ITEMDESC")).asString(),
                        q.field(QStringLiteral("ITEMPRICE")).asFloat(), q.field(QStringLiteral("ITEMSTKD")).asFloat()});
    return rows;
}

// A description of "Bread roll" with an itemStkd of 2 reads "Bread roll. 2 items".
QString componentLineText(const PackageComponent& component)
{
    return component.itemDesc + QStringLiteral(". ") + generalNumberText(component.itemStkd) +
           QStringLiteral(" items");
}

const PackageSlipVariant& packageSlipVariant(ReceiptWidth width)
{
    // Both designs are built on the first call and live until the program ends, so the returned
    // reference may be kept.
    static const PackageSlipVariant narrow = slip60(), wide = slip80();
    return width == ReceiptWidth::Mm58 ? narrow : wide;
}

ReceiptWidth packageSlipWidthFor(const QString& printSize)
{
    // Only the exact text "60" selects the narrow slip; an empty or any other setting gives the
    // wide one.
    return printSize == u"60" ? ReceiptWidth::Mm58 : ReceiptWidth::Mm80;
}

SlipOutcome layOutPackageSlip(const PackageSlipRequest& request)
{
    SlipOutcome out;
    const QString dataDir = request.dataDir.isEmpty() ? platform::paths().dataDir() : request.dataDir;
    const PackageSlipVariant& v = packageSlipVariant(request.width);
    try {
        const std::vector<PackageComponent> components =
            readPackageComponents(dataDir, request.coyCode, request.matCode);
        // A company that is not found does not stop the slip: its name prints empty and the phone
        // line is just "Ph ".
        const auto company = shell::CompanyControl(dataDir).company(request.coyCode);
        // The slip borrows the logo and name styles of the standard receipt of the same width, so
        // a change to that look shows here too.
        const ReceiptLook look =
            loadReceiptLook(dataDir, receiptVariant(request.width, ReceiptHeader::Standard, ReceiptUse::Print),
                            request.coyCode);
        const QDateTime now = request.now.isValid() ? request.now : platform::appClock().now();

        report::Report r;
        r.title = QStringLiteral("Package details");
        r.page = v.page;
        r.printTime = now;
        Band& title = r.addTitle(v.titleHeight);
        title.name = QStringLiteral("title");
        buildTitle(title, v, look, company ? company->busName : QString(), company ? company->phoneNo : QString(),
                   request.desc, now);

        // The values of addRow below must follow this column order, since the fields fetch them by
        // these names. Text and price are formatted here, so the report only places finished
        // strings.
        auto rows = std::make_shared<report::MemoryDataSource>(QStringList{"CODE", "TEXT", "PRICE"});
        for (const PackageComponent& c : components)
            rows->addRow({c.itemCode, componentLineText(c), maskedAmount(c.itemPrice)});
        Band& line = r.setDetail(rows, v.componentHeight);
        line.name = QStringLiteral("component");
        const FontSpec font = FontSpec::arial(v.componentPt);
        const double height = report::lineHeightMm(font);
        if (v.printsItemCode)
            line.add(Item::dataField(QStringLiteral("itemCode"), v.itemCode, QStringLiteral("CODE"), {}, font));
        // The price is aligned to its right edge, so this width only sets how far it can grow to
        // the left: from 54.2 back to 29.2 on the narrow slip.
        const double priceWidth = 25;
        const QRectF price(v.priceRight - priceWidth, v.priceTop, priceWidth, height);
        line.add(Item::dataField(QStringLiteral("price"), price, QStringLiteral("PRICE"), {}, font, Align::Right));
        Item text = Item::dataField(QStringLiteral("component"), v.componentLine, QStringLiteral("TEXT"), {}, font);
        // Wrapping breaks the text into lines and stretching makes room for them; both are set
        // before the item joins the band.
        text.wordWrap = true;
        text.stretch = true;  // a long description wraps at blanks and the band grows
        line.add(text);
        r.detail.header = Band(QStringLiteral("group"), BandKind::GroupHeader, v.groupHeight);
        r.detail.footer = Band(QStringLiteral("footer"), BandKind::GroupFooter, v.footerHeight);
        r.addSummary(v.summaryHeight).name = QStringLiteral("summary");
        out.pages = report::layoutReport(r);
        // The last step of the try block, so ok is true only when the whole slip was laid out. A
        // package without components also ends here.
        out.ok = true;
    } catch (const std::exception& e) {
        out.error = QStringLiteral("The package slip could not be made: %1").arg(QString::fromStdString(e.what()));
    }
    return out;
}

// Checks the printer before any table is read, then lays out, then prints one copy. If printing
// fails, ok turns false but the laid-out pages stay in the outcome, so pages alone do not show
// that the slip was printed.
SlipOutcome printPackageSlip(const PackageSlipRequest& request)
{
    SlipOutcome out;
    out.error = missingPrinterError(request.printer, QStringLiteral("package slip"));
    if (!out.error.isEmpty())
        return out;
    out = layOutPackageSlip(request);
    if (!out.ok)
        return out;
    QString error;
    if (!report::printReport(out.pages, documentPrintTarget(request.printer), 1, &error)) {
        out.ok = false;
        out.error = QStringLiteral("The package slip could not be printed: %1").arg(error);
    }
    return out;
}

}  // namespace brindle::documents
