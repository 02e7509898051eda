#include "report/ReportLayout.h"

#include "report/Barcode.h"
#include "report/DisplayFormat.h"
#include "report/ReportFonts.h"

#include <QHash>
#include <cmath>
#include <memory>

namespace brindle::report {

namespace {

constexpr double kEpsilonMm = 0.001;

// The values of a row kept after its source moved on, for the footers that
// close on it.  The field names (upper case, with each value's place) are
// shared by every row of one run of a source.
struct RowSnapshot {
    std::shared_ptr<const QHash<QString, qsizetype>> places;
    QVariantList values;

    QVariant value(const QString& field) const
    {
        const qsizetype at = places ? places->value(field.toUpper(), -1) : -1;
        return at >= 0 ? values.at(at) : QVariant();
    }
};

std::shared_ptr<const QHash<QString, qsizetype>> fieldPlacesOf(const QStringList& fields)
{
    auto places = std::make_shared<QHash<QString, qsizetype>>();
    for (qsizetype i = 0; i < fields.size(); ++i)
        places->insert(fields.at(i).toUpper(), i);
    return places;
}

void takeSnapshot(const ReportDataSource& source, const QStringList& fields, RowSnapshot& into)
{
    into.values.resize(fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i)
        into.values[i] = source.value(fields.at(i));
}

// Maps a rectangle in an item's own (turned) frame onto the page.  The own
// frame of a turned item is box.height wide and box.width high.
QRectF toPage(const QRectF& box, int rotation, const QRectF& local)
{
    switch (rotation) {
    case 270:  // reads downwards: own x runs down the page, own y to the left
        return QRectF(box.right() - local.bottom(), box.top() + local.left(), local.height(),
                      local.width());
    case 90:  // reads upwards: own x runs up the page, own y to the right
        return QRectF(box.left() + local.top(), box.bottom() - local.right(), local.height(),
                      local.width());
    default:
        return local.translated(box.topLeft());
    }
}

int normalRotation(int rotation)
{
    const int r = ((rotation % 360) + 360) % 360;
    return r == 90 || r == 270 ? r : 0;
}

struct Measured {
    double height = 0;
    std::vector<PlacedItem> items;  // relative to the band's top-left corner
};

class LayoutEngine : public PrintContext {
public:
    explicit LayoutEngine(Report& report) : report_(report) {}

    PageList run();

    // PrintContext
    QVariant value(const QString& field) const override
    {
        const ReportDataSource* source = currentSource();
        return source ? value(*source, field) : QVariant();
    }
    QVariant value(const ReportDataSource& source, const QString& field) const override
    {
        if (!frozen_.isEmpty()) {
            const auto it = frozen_.constFind(&source);
            if (it != frozen_.constEnd())
                return it->value(field);
        }
        return source.value(field);
    }
    double total(const QString& name) const override { return totals_.value(name); }
    int pageNumber() const override { return int(result_.pages.size()); }
    QDateTime printTime() const override { return now_; }
    Report& report() const override { return report_; }

private:
    const ReportDataSource* currentSource() const
    {
        if (!sources_.empty())
            return sources_.back();
        return report_.detail.source.get();
    }

    void startPage(bool first);
    void finishPage();
    void newPage();
    // Places a band in the body; onPrint runs once the band is known to print.
    bool placeBody(Band& band, const std::function<void()>& onPrint = {});
    // Places a band at a fixed position (page header, column header, footer).
    double placeFixed(Band& band, double top);
    void placeItems(const Band& band, Measured& m, double top);
    Measured measure(const Band& band);
    void measureText(const Item& item, const QString& text, Measured& out, double& bottom);
    void measureBarcode(const Item& item, Measured& out);
    void runData(DataBand& data);
    void resetTotals(const DataBand& data);
    void accumulate(const DataBand& data);
    QVariant groupKey(const Group& group) const
    {
        return group.key ? group.key(*this) : value(group.field);
    }

    Report& report_;
    PageList result_;
    QDateTime now_;
    double y_ = 0;
    double bottomLimit_ = 0;
    bool bodyEmpty_ = true;
    bool breakPending_ = false;
    int bandSeq_ = 0;
    std::vector<const ReportDataSource*> sources_;
    QHash<const ReportDataSource*, RowSnapshot> frozen_;
    QHash<QString, double> totals_;
};

PageList LayoutEngine::run()
{
    if (report_.beforePrint)
        report_.beforePrint(report_);
    now_ = report_.printTime.isValid() ? report_.printTime : QDateTime::currentDateTime();
    result_.title = report_.title;
    result_.setup = report_.page;
    resetTotals(report_.detail);

    if (auto* master = report_.detail.source.get()) {
        master->first();
        if (master->eof() && !report_.printIfEmpty)
            return result_;
    }
    startPage(true);
    if (report_.titleBand)
        placeBody(*report_.titleBand);
    if (report_.columnHeader) {
        y_ += placeFixed(*report_.columnHeader, y_);
    }
    runData(report_.detail);
    if (report_.summary) {
        if (auto* master = report_.detail.source.get())
            sources_.push_back(master);
        placeBody(*report_.summary);
        if (report_.detail.source)
            sources_.pop_back();
    }
    finishPage();
    return std::move(result_);
}

void LayoutEngine::resetTotals(const DataBand& data)
{
    for (const auto& t : data.totals)
        totals_[t.name] = 0;
    for (const auto& sub : data.subDetails)
        resetTotals(sub);
}

void LayoutEngine::accumulate(const DataBand& data)
{
    for (const auto& t : data.totals)
        totals_[t.name] += t.value ? t.value(*this) : value(t.field).toDouble();
}

void LayoutEngine::startPage(bool first)
{
    const PageSetup& setup = report_.page;
    Page page;
    page.widthMm = setup.widthMm;
    page.heightMm = setup.heightMm;
    if (!result_.pages.empty()) {
        // pages of one report hold much the same
        page.items.reserve(result_.pages.back().items.size());
        page.bands.reserve(result_.pages.back().bands.size());
    }
    result_.pages.push_back(std::move(page));
    y_ = setup.topMm;
    bottomLimit_ = setup.heightMm - setup.bottomMm -
                   (report_.pageFooter && report_.pageFooter->visible ? report_.pageFooter->heightMm : 0);
    bodyEmpty_ = true;
    breakPending_ = false;
    if (report_.pageHeader)
        y_ += placeFixed(*report_.pageHeader, y_);
    if (!first && report_.columnHeader)
        y_ += placeFixed(*report_.columnHeader, y_);
}

void LayoutEngine::finishPage()
{
    if (!report_.pageFooter || result_.pages.empty())
        return;
    Band& footer = *report_.pageFooter;
    const double top = report_.page.heightMm - report_.page.bottomMm - footer.heightMm;
    placeFixed(footer, top);
}

void LayoutEngine::newPage()
{
    finishPage();
    startPage(false);
}

double LayoutEngine::placeFixed(Band& band, double top)
{
    if (!band.visible)
        return 0;
    BandContext context(band, *this);
    if (band.beforePrint)
        band.beforePrint(context);
    if (!context.print)
        return 0;
    Measured m = measure(band);
    placeItems(band, m, top);
    return m.height;
}

bool LayoutEngine::placeBody(Band& band, const std::function<void()>& onPrint)
{
    if (!band.visible)
        return false;
    BandContext context(band, *this);
    if (band.beforePrint)
        band.beforePrint(context);
    if (!context.print)
        return false;
    if ((breakPending_ || band.newPageBefore) && !bodyEmpty_)
        newPage();
    breakPending_ = false;
    if (onPrint)
        onPrint();
    Measured m = measure(band);
    if (y_ + m.height > bottomLimit_ + kEpsilonMm && !bodyEmpty_) {
        newPage();
        m = measure(band);  // page numbers and the like follow the move
    }
    placeItems(band, m, y_);
    y_ += m.height;
    bodyEmpty_ = false;
    if (band.newPageAfter)
        breakPending_ = true;
    return true;
}

void LayoutEngine::placeItems(const Band& band, Measured& m, double top)
{
    Page& page = result_.pages.back();
    const int seq = bandSeq_++;
    const double left = report_.page.leftMm;
    page.bands.push_back({band.name, band.kind, seq,
                          QRectF(left, top, report_.page.printableWidth(), m.height)});
    for (PlacedItem& item : m.items) {
        item.rect.translate(left, top);
        item.band = band.name;
        item.bandKind = band.kind;
        item.bandSeq = seq;
        page.items.push_back(std::move(item));
    }
}

Measured LayoutEngine::measure(const Band& band)
{
    Measured m;
    double bottom = band.heightMm;
    for (const Item& item : band.items) {
        if (!item.visible)
            continue;
        switch (item.kind) {
        case ItemKind::Text:
            measureText(item, item.text, m, bottom);
            break;
        case ItemKind::Field: {
            const ReportDataSource* source = item.source ? item.source.get() : currentSource();
            const QVariant v = source ? value(*source, item.field) : QVariant();
            measureText(item, formatValue(v, item.format), m, bottom);
            break;
        }
        case ItemKind::Computed:
            measureText(item, item.compute ? formatValue(item.compute(*this), item.format) : QString(),
                        m, bottom);
            break;
        case ItemKind::Image: {
            if (item.image.isNull())
                break;
            PlacedItem p;
            p.kind = PlacedItem::Kind::Image;
            p.rect = item.rect;
            p.image = item.image;
            p.item = item.name;
            m.items.push_back(std::move(p));
            break;
        }
        case ItemKind::Barcode:
            measureBarcode(item, m);
            break;
        case ItemKind::Line:
        case ItemKind::Box: {
            PlacedItem p;
            p.kind = item.kind == ItemKind::Line ? PlacedItem::Kind::Line : PlacedItem::Kind::Rect;
            p.rect = item.rect;
            p.penMm = item.penMm;
            p.colour = item.colour;
            p.fill = item.fill;
            p.item = item.name;
            m.items.push_back(std::move(p));
            break;
        }
        }
    }
    m.height = bottom;
    return m;
}

void LayoutEngine::measureText(const Item& item, const QString& text, Measured& out, double& bottom)
{
    if (text.isEmpty())
        return;
    const int rotation = normalRotation(item.rotation);
    const double boxWidth = rotation ? item.rect.height() : item.rect.width();
    const double boxHeight = rotation ? item.rect.width() : item.rect.height();
    QStringList lines = item.wordWrap            ? wrapText(item.font, text, boxWidth)
                        : !text.contains(u'\n') ? QStringList{text}
                                                : QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                                      .split(u'\n');
    const double lineHeight = lineHeightMm(item.font);
    QRectF box = item.rect;
    if (item.stretch && rotation == 0) {
        const double needed = lines.size() * lineHeight;
        if (needed > box.height())
            box.setHeight(needed);
        bottom = std::max(bottom, box.bottom());
    } else {
        // the first line always shows; further lines only where they fit whole
        int fit = 1;
        while (fit < lines.size() && (fit + 1) * lineHeight <= boxHeight + kEpsilonMm)
            ++fit;
        if (fit < lines.size())
            lines = lines.mid(0, fit);
    }
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty())
            continue;
        PlacedItem p;
        p.kind = PlacedItem::Kind::Text;
        p.text = lines.at(i);
        p.font = item.font;
        p.align = item.align;
        p.rotation = rotation;
        p.colour = item.colour;
        p.clip = textWiderThan(item.font, p.text, boxWidth + kEpsilonMm);
        p.rect = toPage(box, rotation, QRectF(0, i * lineHeight, boxWidth, lineHeight));
        p.item = item.name;
        out.items.push_back(std::move(p));
    }
}

void LayoutEngine::measureBarcode(const Item& item, Measured& out)
{
    QString code = item.text;
    if (!item.field.isEmpty()) {
        const ReportDataSource* source = item.source ? item.source.get() : currentSource();
        code = source ? value(*source, item.field).toString() : QString();
    }
    code = code.trimmed();
    if (code.isEmpty())
        return;  // no code, no symbol
    const int rotation = normalRotation(item.rotation);
    const double boxWidth = rotation ? item.rect.height() : item.rect.width();
    const double boxHeight = rotation ? item.rect.width() : item.rect.height();
    const Ean13Symbol symbol = encodeEan13(code);
    const double textHeight = item.barcodeText == BarcodeText::None && symbol.ok
                                  ? 0
                                  : std::min(lineHeightMm(item.font), boxHeight);
    if (symbol.ok) {
        const double barHeight = boxHeight - textHeight;
        for (const auto& bar : symbol.bars) {
            PlacedItem p;
            p.kind = PlacedItem::Kind::Rect;
            p.fill = item.colour;
            p.colour = item.colour;
            p.penMm = 0;
            p.rect = toPage(item.rect, rotation,
                            QRectF(bar.x / symbol.widthModules * boxWidth, 0,
                                   bar.width / symbol.widthModules * boxWidth, barHeight));
            p.item = item.name;
            out.items.push_back(std::move(p));
        }
    }
    // A code that cannot be encoded prints as text only, so the label still
    // names it.
    const QString caption = !symbol.ok                                ? code
                            : item.barcodeText == BarcodeText::Full   ? symbol.encoded
                            : item.barcodeText == BarcodeText::Stored ? code
                                                                      : QString();
    if (caption.isEmpty())
        return;
    PlacedItem p;
    p.kind = PlacedItem::Kind::Text;
    p.text = caption;
    p.font = item.font;
    p.align = Align::Centre;
    p.rotation = rotation;
    p.colour = item.colour;
    p.clip = textWiderThan(item.font, caption, boxWidth + kEpsilonMm);
    p.rect = toPage(item.rect, rotation, QRectF(0, boxHeight - textHeight, boxWidth, textHeight));
    p.item = item.name;
    out.items.push_back(std::move(p));
}

void LayoutEngine::runData(DataBand& data)
{
    if (data.beforeOpen)
        data.beforeOpen(*this);
    ReportDataSource* source = data.source.get();
    if (source) {
        source->first();
        if (source->eof())
            return;  // no rows: no header, no footer
        sources_.push_back(source);
    }
    const auto popSource = [&] {
        if (source)
            sources_.pop_back();
    };

    if (data.header)
        placeBody(*data.header);

    const size_t groupCount = data.groups.size();
    std::vector<QVariant> keys(groupCount);
    bool firstRow = true;

    const auto closeGroups = [&](size_t fromLevel) {
        for (size_t level = groupCount; level-- > fromLevel;) {
            Group& g = data.groups[level];
            if (g.footer)
                placeBody(*g.footer);
            for (const auto& t : data.totals)
                if (!t.resetGroup.isEmpty() && t.resetGroup == g.name)
                    totals_[t.name] = 0;
        }
    };

    // The row a group footer or the footer closes on; kept only where some
    // footer can print.
    RowSnapshot last;
    QStringList fields;
    const bool keepLast = source && (groupCount > 0 || data.footer);
    if (keepLast) {
        fields = source->fieldNames();
        last.places = fieldPlacesOf(fields);
    }
    while (true) {
        // group changes: footers of the groups that ended (seeing the row
        // they ended on), then headers of the groups that start here
        size_t changed = groupCount;
        std::vector<QVariant> rowKeys(groupCount);
        for (size_t level = 0; level < groupCount; ++level) {
            rowKeys[level] = groupKey(data.groups[level]);
            if (changed == groupCount && (firstRow || rowKeys[level] != keys[level]))
                changed = level;
        }
        if (!firstRow && changed < groupCount) {
            frozen_.insert(source, last);
            closeGroups(changed);
            frozen_.remove(source);
        }
        keys = rowKeys;
        for (size_t level = changed; level < groupCount; ++level)
            if (data.groups[level].header)
                placeBody(*data.groups[level].header);

        placeBody(data.band, [&] { accumulate(data); });
        for (auto& sub : data.subDetails)
            runData(sub);

        firstRow = false;
        if (!source)
            break;
        if (keepLast)
            takeSnapshot(*source, fields, last);
        source->next();
        if (source->eof())
            break;
    }
    if (source)
        frozen_.insert(source, last);
    closeGroups(0);
    if (data.footer)
        placeBody(*data.footer);
    if (source)
        frozen_.remove(source);
    popSource();
}

}  // namespace

PageList layoutReport(Report& report)
{
    LayoutEngine engine(report);
    return engine.run();
}

}  // namespace brindle::report
