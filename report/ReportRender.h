// Painting a page list with QPainter: on a printer or PDF writer (any paged
// device), into images, and into PDF and PNG files.
#pragma once

#include "report/PageList.h"

#include <QImage>

class QPainter;
class QPagedPaintDevice;
class QIODevice;

namespace brindle::report {

// Paints one page; the painter's origin is the paper's top-left corner and
// dotsPerMm the device's resolution.
void paintPage(QPainter& painter, const Page& page, double dotsPerMm);

// Paints every page on a paged device (printer, PDF writer) already set to
// the report's paper; false when the device cannot be painted on.
bool paintPages(const PageList& pages, QPagedPaintDevice& device);

bool writePdf(const PageList& pages, QIODevice* device);
bool writePdf(const PageList& pages, const QString& path, QString* error = nullptr);

// One page as an image on a white ground at the given resolution.
QImage renderPageImage(const PageList& pages, int pageIndex, double dpi = 150);
// Every page as a PNG file: the path itself for a single page, otherwise
// the path with "-1", "-2" ... before its suffix.  Returns the files written.
QStringList writePngs(const PageList& pages, const QString& path, double dpi = 150,
                      QString* error = nullptr);

}  // namespace brindle::report
