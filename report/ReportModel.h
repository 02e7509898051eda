// The report model: a page in millimetres, bands over a data source, and
// the items printed in each band.  Layout (ReportLayout.h) turns a Report
// into a device-independent page list; rendering paints that list.
#pragma once

#include "report/ReportDataSource.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brindle::report {

// Millimetres in an inch, for turning a device's dots per inch into dots per
// millimetre.
inline constexpr double kMmPerInch = 25.4;

// --- page ---------------------------------------------------------------------

// Named paper: the A4 sheet, the receipt rolls and the label stocks.
enum class Paper {
    A4Portrait,
    A4Landscape,
    Roll80,             // 80 mm wide roll, 297 mm page, no margins
    Roll58,             // 58 mm printable on 60 mm roll, 297.13 mm page, 5 mm left, 3 mm bottom
    Label40x28,         // Zebra LP L11384
    Label61x36,         // Zebra LP L10005
    LabelQL29x30,       // Brother QL DK-22210, 29 mm tape
    LabelQL62x30,       // Brother QL DK-22205, 62 mm tape
    LabelDymo32x57,     // Dymo 11354 (page 59 x 36.8)
    LabelDymo36x89,     // Dymo 99012 (page 38.1 x 90.8)
    LabelDymo19x51,     // Dymo 11355 (page 25 x 50)
    LabelSheet220x323,  // A4-width label sheet, three across
    LabelSheet220x297,
    LabelZebra96x28,    // Zebra GC420, three across
};

struct PageSetup {
    double widthMm = 210;
    double heightMm = 297;
    double leftMm = 0, topMm = 0, rightMm = 0, bottomMm = 0;

    static PageSetup of(Paper paper);
    static PageSetup custom(double widthMm, double heightMm, double left = 0, double top = 0,
                            double right = 0, double bottom = 0);
    double printableWidth() const { return widthMm - leftMm - rightMm; }
    double printableHeight() const { return heightMm - topMm - bottomMm; }
};

// --- items --------------------------------------------------------------------

// A font as the layouts name it ("Arial", "Courier New" ...); ReportFonts.h
// maps the name onto an installed font with the same metrics.
struct FontSpec {
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    static FontSpec arial(double size, bool bold = false)
    {
        FontSpec f;
        f.pointSize = size;
        f.bold = bold;
        return f;
    }
    bool operator==(const FontSpec&) const = default;
};

enum class Align { Left, Centre, Right };

enum class ItemKind {
    Text,      // a fixed caption
    Field,     // a field of a data source through a display format
    Computed,  // a value computed when the band prints, through a display format
    Image,
    Barcode,   // EAN-13 from the stored digits
    Line,      // from the top-left to the bottom-right corner of its box
    Box,       // the frame of its box, optionally filled
};

// Number under an EAN-13 symbol: the full encoded number (with its check
// digit), the code as stored, or none.
enum class BarcodeText { Full, Stored, None };

class PrintContext;

struct Item {
    ItemKind kind = ItemKind::Text;
    QString name;
    QRectF rect;  // millimetres from the band's top-left corner (inside the margins)
    bool visible = true;

    // text-like items (Text, Field, Computed)
    QString text;
    FontSpec font;
    Align align = Align::Left;
    bool wordWrap = false;  // wrap within the box
    bool stretch = false;   // grow downwards (and the band with it) to fit the text
    int rotation = 0;       // 0, 90 (reads upwards) or 270 (reads downwards)

    // Field / Barcode: the field and its source (null: the band's own source)
    QString field;
    std::shared_ptr<ReportDataSource> source;
    QString format;  // display format, DisplayFormat.h
    std::function<QVariant(const PrintContext&)> compute;

    QImage image;  // drawn centred in the box, aspect kept
    BarcodeText barcodeText = BarcodeText::Full;

    double penMm = 0.25;
    QColor colour = Qt::black;
    QColor fill;  // Box: filled when valid

    static Item label(const QString& name, const QRectF& rect, const QString& text,
                      const FontSpec& font = {}, Align align = Align::Left);
    static Item dataField(const QString& name, const QRectF& rect, const QString& field,
                          const QString& format = {}, const FontSpec& font = {},
                          Align align = Align::Left);
    static Item computed(const QString& name, const QRectF& rect,
                         std::function<QVariant(const PrintContext&)> compute,
                         const QString& format = {}, const FontSpec& font = {},
                         Align align = Align::Left);
    static Item picture(const QString& name, const QRectF& rect, const QImage& image);
    static Item ean13(const QString& name, const QRectF& rect, const QString& field,
                      BarcodeText text = BarcodeText::Full, int rotation = 0);
    static Item line(const QString& name, const QPointF& from, const QPointF& to,
                     double penMm = 0.25);
    static Item box(const QString& name, const QRectF& rect, double penMm = 0.25);
};

// --- bands --------------------------------------------------------------------

enum class BandKind {
    Title,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    Detail,
    SubDetail,
    GroupFooter,
    Summary,
    PageFooter,
};

class BandContext;

struct Band {
    QString name;
    BandKind kind = BandKind::Detail;
    double heightMm = 0;
    bool visible = true;       // a hidden band never prints
    bool newPageBefore = false;
    bool newPageAfter = false;
    std::vector<Item> items;
    // Runs each time just before the band prints.  It may change the band
    // (height, items; such changes stay for later prints) or skip this one
    // print through BandContext::print.
    std::function<void(BandContext&)> beforePrint;

    Band() = default;
    Band(QString name, BandKind kind, double heightMm)
        : name(std::move(name)), kind(kind), heightMm(heightMm)
    {
    }
    Item& add(Item item);
    Item* item(const QString& name);
};

// A group over rows of a data band: a header before the first row of each
// run of equal keys, a footer after its last.
struct Group {
    QString name;
    QString field;  // key field; or
    std::function<QVariant(const PrintContext&)> key;
    std::optional<Band> header;
    std::optional<Band> footer;
};

// A sum kept while the rows of a data band print.  The value is the field
// (or the function) summed over every row whose band printed; it restarts
// after the footer of the named group, or never when no group is named.
struct RunningTotal {
    QString name;
    QString field;
    std::function<double(const PrintContext&)> value;
    QString resetGroup;
};

// A band printed once per row of a data source, with its groups, the
// header and footer around the whole run, and sub-detail bands printed
// after each row (each over its own source, reopened per row).
struct DataBand {
    QString name;
    std::shared_ptr<ReportDataSource> source;  // null: a single pass without data
    // Runs before the source is rewound for each run, e.g. to requery a
    // sub-detail for the current master row.
    std::function<void(PrintContext&)> beforeOpen;
    std::optional<Band> header;  // before the first row; not printed without rows
    std::optional<Band> footer;  // after the last row; not printed without rows
    std::vector<Group> groups;   // outermost first
    Band band;
    std::vector<RunningTotal> totals;
    std::vector<DataBand> subDetails;

    DataBand& addSubDetail(const QString& name, std::shared_ptr<ReportDataSource> source,
                           double heightMm);
    Group& addGroup(const QString& name, const QString& field);
};

// --- report -------------------------------------------------------------------

struct Report {
    QString title;  // also the title of the preview window and print job
    PageSetup page;
    // Runs once when layout starts, before any band.
    std::function<void(Report&)> beforePrint;
    // When false, a report whose master source has no row has no page.
    bool printIfEmpty = true;
    // The time printed by date items; the current time when not set.
    QDateTime printTime;

    std::optional<Band> titleBand;     // once, on the first page
    std::optional<Band> pageHeader;    // top of every page
    std::optional<Band> columnHeader;  // every page, under the title
    DataBand detail;                   // the master rows
    std::optional<Band> summary;       // once, after the last row
    std::optional<Band> pageFooter;    // bottom of every page

    Band& addTitle(double heightMm);
    Band& addPageHeader(double heightMm);
    Band& addColumnHeader(double heightMm);
    Band& setDetail(std::shared_ptr<ReportDataSource> source, double heightMm);
    Band& addSummary(double heightMm);
    Band& addPageFooter(double heightMm);
};

// --- what hooks and computed items see ----------------------------------------------

class PrintContext {
public:
    virtual ~PrintContext() = default;
    // Field of the current row of the band's source, or of the given source.
    virtual QVariant value(const QString& field) const = 0;
    virtual QVariant value(const ReportDataSource& source, const QString& field) const = 0;
    virtual double total(const QString& name) const = 0;
    virtual int pageNumber() const = 0;
    virtual QDateTime printTime() const = 0;
    virtual Report& report() const = 0;
};

class BandContext {
public:
    BandContext(Band& band, const PrintContext& context) : band(band), context(context) {}
    Band& band;
    const PrintContext& context;
    bool print = true;  // set false to skip this one print of the band
    QVariant value(const QString& field) const { return context.value(field); }
    Item* item(const QString& name) { return band.item(name); }
};

}  // namespace brindle::report
