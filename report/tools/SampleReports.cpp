#include "SampleReports.h"

#include <QDate>
#include <QPainter>

namespace brindle::report::samples {

namespace {

QImage sampleLogo()
{
    QImage image(240, 80, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(30, 90, 160));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(4, 4, 72, 72));
    p.setBrush(QColor(230, 160, 30));
    p.drawRect(QRectF(90, 20, 140, 40));
    return image;
}

std::shared_ptr<MemoryDataSource> dockets()
{
    auto rows = std::make_shared<MemoryDataSource>(
        QStringList{"SLIPNO", "SLIPDATE", "CASHIER", "SALETYPE", "NETAMT"});
    rows->addRow({1001.0, QDate(2024, 3, 4), "Anna", "Cash", 12.5});
    rows->addRow({1002.0, QDate(2024, 3, 4), "Anna", "EFTPOS", 40.0});
    rows->addRow({1003.0, QDate(2024, 3, 5), "Anna", "Refund", -5.0});
    rows->addRow({1004.0, QDate(2024, 3, 5), "Ben", "Cash/EFTPOS", 50.0});
    rows->addRow({1005.0, QDate(2024, 3, 6), "Ben", "Cash", 7.25});
    return rows;
}

// Sale lines of every docket; the sub-detail shows those of the current one.
const QList<QVariantList>& allLines()
{
    static const QList<QVariantList> lines = {
        {1001.0, "MILK2L", "Milk 2 litre", 2.0, 7.0},
        {1001.0, "BREAD", "Wholemeal bread, sliced, with a long description that wraps onto a "
                          "second line of the listing",
         1.0, 5.5},
        {1002.0, "GIFT", "Gift card", 1.0, 40.0},
        {1003.0, "MILK2L", "Milk 2 litre", -1.0, -5.0},
        {1003.0, "MISC", "Note only", 0.0, 0.0},
        {1004.0, "COFFEE", "Coffee beans 1 kg", 2.0, 50.0},
        {1005.0, "PIE", "Mince pie", 1.0, 7.25},
    };
    return lines;
}

}  // namespace

QDateTime sampleTime()
{
    return QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9));
}

Report salesListing()
{
    Report r;
    r.title = QStringLiteral("Sample sales listing");
    r.page = PageSetup::of(Paper::A4Portrait);
    r.printTime = sampleTime();
    const double w = r.page.printableWidth();
    const FontSpec bold = FontSpec::arial(10, true);

    Band& header = r.addPageHeader(8);
    header.add(Item::computed(
        "printedOn", {0, 1, 100, 5},
        [](const PrintContext& c) { return QVariant(c.printTime()); }, "'Printed on : 'd mmmm yyyy"));
    header.add(Item::computed(
        "pageNo", {w - 40, 1, 40, 5},
        [](const PrintContext& c) { return QStringLiteral("Page %1").arg(c.pageNumber()); }, {}, {},
        Align::Right));

    Band& title = r.addTitle(32);
    title.add(Item::box("titleFrame", {0, 0, w, 30}, 0.4));
    title.add(Item::label("heading", {0, 3, w, 8}, r.title, FontSpec::arial(14, true), Align::Centre));
    title.add(Item::label("subHeading", {0, 12, w, 6}, "Dockets by cashier", {}, Align::Centre));
    title.add(Item::picture("logo", {w - 45, 5, 40, 20}, sampleLogo()));
    Item side = Item::label("sideText", {2, 2, 6, 26}, "BRINDLE", FontSpec::arial(9, true));
    side.rotation = 90;
    title.add(side);
    title.beforePrint = [](BandContext& c) {
        // the heading counts the dockets before the first one prints
        auto* source = c.context.report().detail.source.get();
        int count = 0;
        for (source->first(); !source->eof(); source->next())
            ++count;
        source->first();
        c.item("subHeading")->text = QStringLiteral("Dockets by cashier (%1 dockets)").arg(count);
    };

    Band& columns = r.addColumnHeader(8);
    columns.add(Item::label("colDocket", {0, 1, 30, 5}, "Docket", bold));
    columns.add(Item::label("colDate", {30, 1, 35, 5}, "Date", bold));
    columns.add(Item::label("colType", {65, 1, 40, 5}, "Type", bold));
    columns.add(Item::label("colAmount", {110, 1, 30, 5}, "Amount", bold, Align::Right));
    columns.add(Item::label("colRunning", {150, 1, 40, 5}, "Running total", bold, Align::Right));
    columns.add(Item::line("colRule", {0, 7}, {w, 7}, 0.3));

    DataBand& detail = r.detail;
    r.setDetail(dockets(), 7);
    Group& cashier = detail.addGroup("cashier", "CASHIER");
    cashier.header = Band("cashierHeader", BandKind::GroupHeader, 9);
    cashier.header->add(Item::label("cashierCaption", {0, 2, 25, 5}, "Cashier :", bold));
    cashier.header->add(Item::dataField("cashierName", {25, 2, 60, 5}, "CASHIER", {}, bold));
    cashier.header->beforePrint = [](BandContext& c) {
        // each cashier after the first starts a new page
        c.band.newPageBefore = c.context.total("grandTotal") != 0;
    };
    cashier.footer = Band("cashierFooter", BandKind::GroupFooter, 10);
    cashier.footer->add(Item::line("cashierRule", {110, 1}, {140, 1}, 0.3));
    cashier.footer->add(Item::computed(
        "cashierTotalCaption", {0, 2, 100, 5},
        [](const PrintContext& c) { return "Total for " + c.value("CASHIER").toString(); }, {}, bold));
    cashier.footer->add(Item::computed(
        "cashierTotal", {110, 2, 30, 5},
        [](const PrintContext& c) { return c.total("cashierTotal"); }, "$0.00", bold, Align::Right));

    detail.band.add(Item::dataField("slipNo", {0, 1, 30, 5}, "SLIPNO"));
    detail.band.add(Item::dataField("slipDate", {30, 1, 35, 5}, "SLIPDATE", "d mmm yyyy"));
    detail.band.add(Item::dataField("saleType", {65, 1, 40, 5}, "SALETYPE"));
    detail.band.add(Item::dataField("netAmt", {110, 1, 30, 5}, "NETAMT", "$0.00", {}, Align::Right));
    detail.band.add(Item::computed(
        "running", {150, 1, 40, 5}, [](const PrintContext& c) { return c.total("grandTotal"); },
        "#,##0.00", {}, Align::Right));
    detail.totals.push_back({"grandTotal", "NETAMT", {}, {}});
    detail.totals.push_back({"cashierTotal", "NETAMT", {}, "cashier"});

    auto lines = std::make_shared<MemoryDataSource>(
        QStringList{"SLIPNO", "MATCODE", "SALEDESC", "NOITEMS", "NETPRICE"});
    DataBand& sub = detail.addSubDetail("line", lines, 5);
    sub.beforeOpen = [lines, dockets = detail.source](PrintContext& c) {
        lines->clear();
        const double slip = c.value(*dockets, "SLIPNO").toDouble();
        for (const auto& row : allLines())
            if (row.at(0).toDouble() == slip)
                lines->addRow(row);
    };
    const FontSpec small = FontSpec::arial(8);
    sub.band.add(Item::dataField("lineCode", {10, 0.5, 25, 4}, "MATCODE", {}, small));
    Item desc = Item::dataField("lineDesc", {35, 0.5, 70, 4}, "SALEDESC", {}, small);
    desc.wordWrap = true;
    desc.stretch = true;
    sub.band.add(desc);
    sub.band.add(Item::dataField("lineQty", {105, 0.5, 15, 4}, "NOITEMS", "0.00", small, Align::Right));
    sub.band.add(Item::dataField("linePrice", {120, 0.5, 20, 4}, "NETPRICE", "$0.00", small, Align::Right));
    sub.band.beforePrint = [](BandContext& c) {
        // a note line without a price is left off
        c.print = !(c.value("MATCODE").toString() == "MISC" && c.value("NETPRICE").toDouble() == 0);
    };

    Band& summary = r.addSummary(60);
    summary.add(Item::line("summaryRule", {0, 1}, {w, 1}, 0.5));
    summary.add(Item::label("grandCaption", {0, 3, 100, 6}, "Total of all dockets", FontSpec::arial(11, true)));
    summary.add(Item::computed(
        "grandTotal", {110, 3, 30, 6}, [](const PrintContext& c) { return c.total("grandTotal"); },
        "$#,##0.00", FontSpec::arial(11, true), Align::Right));
    Item code = Item::ean13("barcode", {0, 14, 40, 18}, {});
    code.text = QStringLiteral("9780201379624");
    summary.add(code);
    Item stored = Item::ean13("barcodeDown", {50, 12, 14, 40}, {}, BarcodeText::Stored, 270);
    stored.text = QStringLiteral("950110153000");
    summary.add(stored);
    Item down = Item::label("downText", {70, 12, 8, 40}, "Reads downwards", FontSpec::arial(9));
    down.rotation = 270;
    summary.add(down);
    Item shade = Item::box("shade", {150, 14, 40, 18}, 0.3);
    shade.fill = QColor(220, 220, 220);
    summary.add(shade);
    summary.add(Item::label("shadeText", {150, 20, 40, 6}, "Checked", bold, Align::Centre));

    Band& footer = r.addPageFooter(10);
    footer.add(Item::line("footerRule", {0, 2}, {w, 2}, 0.2));
    footer.add(Item::label("footerText", {0, 4, 120, 5}, "Brindle Cash Register", FontSpec{"Courier New", 8}));
    return r;
}

Report receipt80()
{
    Report r;
    r.title = QStringLiteral("Sample receipt");
    r.page = PageSetup::of(Paper::Roll80);
    r.printTime = sampleTime();
    const FontSpec normal = FontSpec::arial(10);
    const FontSpec small = FontSpec::arial(8);

    auto header = std::make_shared<MemoryDataSource>(
        QStringList{"SLIPNO", "NETAMT", "GSTAMT", "TENDERED", "CHANGE", "CASHIER"});
    header->addRow({1234.0, 18.0, 2.35, 20.0, 2.0, "Anna"});

    // lines centred about a vertical 36 mm from the paper's left edge
    const auto centred = [](const QString& name, double top, const QString& text, const FontSpec& f) {
        return Item::label(name, {0, top, 72, 5}, text, f, Align::Centre);
    };
    Band& title = r.addTitle(50.5);
    title.add(Item::picture("logo", {2.95, 0, 66.1, 10.8}, sampleLogo()));
    title.add(centred("busName", 13.2, "Brindle Corner Store", FontSpec::arial(12, true)));
    title.add(centred("phone", 18.3, "Ph 09 555 0101", normal));
    title.add(Item::computed(
        "date", {0, 23.3, 72, 5}, [](const PrintContext& c) { return QVariant(c.printTime()); },
        "d/mm/yyyy hh:nn:ss", normal, Align::Centre));
    Item slip = Item::computed(
        "slipNo", {0, 28.3, 72, 5},
        [header](const PrintContext& c) {
            return "Transaction No.  " + c.value(*header, "SLIPNO").toString();
        },
        {}, normal, Align::Centre);
    title.add(slip);
    title.add(centred("gstNo", 33.9, "G.S.T. 12-345-678", normal));
    title.add(centred("docTitle", 38.9, "******** TAX INVOICE ********", normal));
    title.add(Item::computed(
        "cashier", {0, 43.9, 72, 5},
        [header](const PrintContext& c) { return "Cashier : " + c.value(*header, "CASHIER").toString(); },
        {}, normal, Align::Centre));

    auto lines = std::make_shared<MemoryDataSource>(
        QStringList{"SLIPNO", "MATCODE", "SALEDESC", "NETPRICE"});
    lines->addRow({1234.0, "MILK2L", "2.00 EA of Milk 2 litre @ 3.50", 7.0});
    lines->addRow({1234.0, "MISC", "", 0.0});
    lines->addRow({1234.0, "BREAD", "1.00 EA of Wholemeal bread sliced, toasted and buttered for the "
                                    "customer on request @ 5.50",
                   5.5});
    lines->addRow({1234.0, "PIE", "      1.00 EA of Extra cheese @ 5.50", 5.5});
    r.setDetail(lines, 40 / 3.78);
    Band& line = r.detail.band;
    line.name = "line";
    line.add(Item::dataField("code", {4, 0, 40, 4}, "MATCODE", {}, small));
    line.add(Item::dataField("amount", {40, 0, 30.1, 4}, "NETPRICE", "$0.00", small, Align::Right));
    Item desc = Item::dataField("desc", {4, 4, 68, 4}, "SALEDESC", {}, small);
    desc.wordWrap = true;
    desc.stretch = true;
    line.add(desc);
    line.beforePrint = [](BandContext& c) {
        const QString text = c.value("SALEDESC").toString();
        // the band height steps with the length of the line text (96 dpi pixels)
        const int length = int(text.size());
        c.band.heightMm = (length <= 60 ? 40 : length <= 120 ? 55 : 70) / 3.78;
        c.print = !(c.value("MATCODE").toString() == "MISC" && c.value("NETPRICE").toDouble() == 0);
    };

    Group& totals = r.detail.addGroup("slip", "SLIPNO");
    totals.footer = Band("totals", BandKind::GroupFooter, 36);
    Band& t = *totals.footer;
    const auto row = [&](const QString& name, double top, const QString& caption, const QString& field) {
        t.add(Item::label(name + "Caption", {4, top, 40, 5}, caption, normal));
        t.add(Item::dataField(name, {40, top, 30.1, 5}, field, "$0.00", normal, Align::Right));
        t.items.back().source = header;
    };
    row("total", 1.6, "TOTAL SALE", "NETAMT");
    row("tendered", 7.7, "Cash tendered", "TENDERED");
    row("change", 19.8, "CHANGE", "CHANGE");
    row("gst", 25.9, "Includes G.S.T.", "GSTAMT");

    Band& message = r.addSummary(14.8);
    Item text = Item::label("message", {2, 1, 68, 5},
                            "You have saved a total of $2.00 from specials/discounts. Thank you for "
                            "shopping with us.",
                            normal, Align::Centre);
    text.wordWrap = true;
    text.stretch = true;
    message.add(text);
    return r;
}

}  // namespace brindle::report::samples
