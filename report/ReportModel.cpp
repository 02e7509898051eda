#include "report/ReportModel.h"

namespace brindle::report {

PageSetup PageSetup::custom(double widthMm, double heightMm, double left, double top, double right,
                            double bottom)
{
    PageSetup p;
    p.widthMm = widthMm;
    p.heightMm = heightMm;
    p.leftMm = left;
    p.topMm = top;
    p.rightMm = right;
    p.bottomMm = bottom;
    return p;
}

PageSetup PageSetup::of(Paper paper)
{
    switch (paper) {
    case Paper::A4Portrait: return custom(210, 297, 10, 10, 10, 10);
    case Paper::A4Landscape: return custom(297, 210, 10, 10, 10, 10);
    case Paper::Roll80: return custom(80, 297);
    case Paper::Roll58: return custom(58, 297.13, 5, 0, 0, 3);
    case Paper::Label40x28: return custom(40, 28, 1, 1, 1, 0);
    case Paper::Label61x36: return custom(61, 36, 1, 1, 1, 0);
    case Paper::LabelQL29x30: return custom(29, 30.5, 1, 1, 1, 0);
    case Paper::LabelQL62x30: return custom(62, 30.5, 1, 1, 1, 0);
    case Paper::LabelDymo32x57: return custom(59, 36.8, 1, 1, 1, 0);
    case Paper::LabelDymo36x89: return custom(38.1, 90.8, 1, 1, 1, 0);
    case Paper::LabelDymo19x51: return custom(25, 50, 1, 1, 1, 0);
    case Paper::LabelSheet220x323: return custom(220, 323, 7, 15, 7, 0);
    case Paper::LabelSheet220x297: return custom(220, 297, 7, 15, 7, 0);
    case Paper::LabelZebra96x28: return custom(96, 28, 1, 0, 1, 0);
    }
    return {};
}

// --- items --------------------------------------------------------------------

Item Item::label(const QString& name, const QRectF& rect, const QString& text, const FontSpec& font,
                 Align align)
{
    Item item;
    item.kind = ItemKind::Text;
    item.name = name;
    item.rect = rect;
    item.text = text;
    item.font = font;
    item.align = align;
    return item;
}

Item Item::dataField(const QString& name, const QRectF& rect, const QString& field,
                     const QString& format, const FontSpec& font, Align align)
{
    Item item = label(name, rect, QString(), font, align);
    item.kind = ItemKind::Field;
    item.field = field;
    item.format = format;
    return item;
}

Item Item::computed(const QString& name, const QRectF& rect,
                    std::function<QVariant(const PrintContext&)> compute, const QString& format,
                    const FontSpec& font, Align align)
{
    Item item = label(name, rect, QString(), font, align);
    item.kind = ItemKind::Computed;
    item.compute = std::move(compute);
    item.format = format;
    return item;
}

Item Item::picture(const QString& name, const QRectF& rect, const QImage& image)
{
    Item item;
    item.kind = ItemKind::Image;
    item.name = name;
    item.rect = rect;
    item.image = image;
    return item;
}

Item Item::ean13(const QString& name, const QRectF& rect, const QString& field, BarcodeText text,
                 int rotation)
{
    Item item;
    item.kind = ItemKind::Barcode;
    item.name = name;
    item.rect = rect;
    item.field = field;
    item.barcodeText = text;
    item.rotation = rotation;
    item.font = FontSpec{QStringLiteral("Tahoma"), 8};
    return item;
}

Item Item::line(const QString& name, const QPointF& from, const QPointF& to, double penMm)
{
    Item item;
    item.kind = ItemKind::Line;
    item.name = name;
    item.rect = QRectF(from, to);
    item.penMm = penMm;
    return item;
}

Item Item::box(const QString& name, const QRectF& rect, double penMm)
{
    Item item;
    item.kind = ItemKind::Box;
    item.name = name;
    item.rect = rect;
    item.penMm = penMm;
    return item;
}

// --- bands --------------------------------------------------------------------

Item& Band::add(Item item)
{
    items.push_back(std::move(item));
    return items.back();
}

Item* Band::item(const QString& itemName)
{
    for (auto& i : items)
        if (i.name == itemName)
            return &i;
    return nullptr;
}

DataBand& DataBand::addSubDetail(const QString& subName, std::shared_ptr<ReportDataSource> src,
                                 double heightMm)
{
    DataBand sub;
    sub.name = subName;
    sub.source = std::move(src);
    sub.band = Band(subName, BandKind::SubDetail, heightMm);
    subDetails.push_back(std::move(sub));
    return subDetails.back();
}

Group& DataBand::addGroup(const QString& groupName, const QString& keyField)
{
    Group g;
    g.name = groupName;
    g.field = keyField;
    groups.push_back(std::move(g));
    return groups.back();
}

// --- report -------------------------------------------------------------------

Band& Report::addTitle(double heightMm)
{
    titleBand = Band(QStringLiteral("title"), BandKind::Title, heightMm);
    return *titleBand;
}

Band& Report::addPageHeader(double heightMm)
{
    pageHeader = Band(QStringLiteral("pageHeader"), BandKind::PageHeader, heightMm);
    return *pageHeader;
}

Band& Report::addColumnHeader(double heightMm)
{
    columnHeader = Band(QStringLiteral("columnHeader"), BandKind::ColumnHeader, heightMm);
    return *columnHeader;
}

Band& Report::setDetail(std::shared_ptr<ReportDataSource> src, double heightMm)
{
    detail.name = QStringLiteral("detail");
    detail.source = std::move(src);
    detail.band = Band(QStringLiteral("detail"), BandKind::Detail, heightMm);
    return detail.band;
}

Band& Report::addSummary(double heightMm)
{
    summary = Band(QStringLiteral("summary"), BandKind::Summary, heightMm);
    return *summary;
}

Band& Report::addPageFooter(double heightMm)
{
    pageFooter = Band(QStringLiteral("pageFooter"), BandKind::PageFooter, heightMm);
    return *pageFooter;
}

}  // namespace brindle::report
