// The laid-out report: pages of positioned items in millimetres, with no
// tie to any device.  Rendering (ReportRender.h) paints it; exports read it.
#pragma once

#include "report/ReportModel.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <vector>

namespace brindle::report {

struct PlacedItem {
    enum class Kind { Text, Image, Line, Rect };
    Kind kind = Kind::Text;
    // Absolute position on the page in millimetres.  Text: one laid-out line;
    // for turned text the turned footprint, `rotation` telling the direction.
    // Line: from the top-left to the bottom-right corner.
    QRectF rect;
    QString text;
    FontSpec font;
    Align align = Align::Left;
    int rotation = 0;
    bool clip = false;  // the text is wider than its box and is cut at its edges
    QImage image;
    double penMm = 0.25;
    QColor colour = Qt::black;
    QColor fill;  // Rect: filled when valid, else framed

    QString band;      // name of the band that placed it
    BandKind bandKind = BandKind::Detail;
    int bandSeq = 0;   // which print of a band (counts through the report)
    QString item;      // name of the model item it came from
};

// One print of a band: where it went and how tall it came out.
struct PlacedBand {
    QString name;
    BandKind kind = BandKind::Detail;
    int seq = 0;
    QRectF rect;  // millimetres on the page
};

struct Page {
    double widthMm = 0;
    double heightMm = 0;
    std::vector<PlacedItem> items;
    std::vector<PlacedBand> bands;

    // Text lines on the page, top to bottom and left to right.
    QStringList texts() const;
    // Lines of the named item, in order.
    QStringList texts(const QString& itemName) const;
    const PlacedItem* find(const QString& itemName, int occurrence = 0) const;
};

struct PageList {
    QString title;
    PageSetup setup;
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
    // Every text line of every page, in reading order.
    QStringList allTexts() const;
    // How many times the named band printed, and the prints themselves.
    int bandCount(const QString& bandName) const;
    std::vector<PlacedBand> bandPrints(const QString& bandName) const;
};

}  // namespace brindle::report
