#include "report/ReportRender.h"

#include "platform/Printers.h"
#include "report/ReportFonts.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace brindle::report {

namespace {


QRectF toDevice(const QRectF& mm, double dotsPerMm)
{
    return QRectF(mm.left() * dotsPerMm, mm.top() * dotsPerMm, mm.width() * dotsPerMm,
                  mm.height() * dotsPerMm);
}

Qt::Alignment alignmentOf(Align align)
{
    switch (align) {
    case Align::Centre: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

void paintText(QPainter& painter, const PlacedItem& item, double dotsPerMm)
{
    const QRectF box = toDevice(item.rect, dotsPerMm);
    painter.save();
    painter.setFont(toQFont(item.font));
    painter.setPen(item.colour);
    // the text's own frame: turned text runs along the box's height
    QRectF frame(0, 0, box.width(), box.height());
    if (item.rotation == 270) {
        painter.translate(box.right(), box.top());
        painter.rotate(90);
        frame = QRectF(0, 0, box.height(), box.width());
    } else if (item.rotation == 90) {
        painter.translate(box.left(), box.bottom());
        painter.rotate(-90);
        frame = QRectF(0, 0, box.height(), box.width());
    } else {
        painter.translate(box.topLeft());
    }
    int flags = int(alignmentOf(item.align)) | Qt::AlignTop | Qt::TextSingleLine;
    if (item.clip)
        painter.setClipRect(frame);
    else
        flags |= Qt::TextDontClip;
    painter.drawText(frame, flags, item.text);
    painter.restore();
}

void paintImage(QPainter& painter, const PlacedItem& item, double dotsPerMm)
{
    const QRectF box = toDevice(item.rect, dotsPerMm);
    QSizeF size = item.image.size();
    size.scale(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                        size.width(), size.height());
    painter.drawImage(target, item.image);
}

}  // namespace

void paintPage(QPainter& painter, const Page& page, double dotsPerMm)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const PlacedItem& item : page.items) {
        switch (item.kind) {
        case PlacedItem::Kind::Text:
            paintText(painter, item, dotsPerMm);
            break;
        case PlacedItem::Kind::Image:
            paintImage(painter, item, dotsPerMm);
            break;
        case PlacedItem::Kind::Line: {
            if (item.penMm <= 0)
                break;
            painter.save();
            painter.setPen(QPen(item.colour, item.penMm * dotsPerMm, Qt::SolidLine, Qt::FlatCap));
            const QRectF r = toDevice(item.rect, dotsPerMm);
            painter.drawLine(r.topLeft(), r.bottomRight());
            painter.restore();
            break;
        }
        case PlacedItem::Kind::Rect: {
            const QRectF r = toDevice(item.rect, dotsPerMm);
            if (item.fill.isValid()) {
                painter.fillRect(r, item.fill);
            } else if (item.penMm > 0) {
                painter.save();
                painter.setPen(QPen(item.colour, item.penMm * dotsPerMm));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
                painter.restore();
            }
            break;
        }
        }
    }
}

bool paintPages(const PageList& pages, QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double dotsPerMm = device.logicalDpiX() / kMmPerInch;
    for (int i = 0; i < pages.pageCount(); ++i) {
        if (i > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        paintPage(painter, pages.pages[size_t(i)], dotsPerMm);
    }
    return painter.end();
}

bool writePdf(const PageList& pages, QIODevice* device)
{
    QPdfWriter writer(device);
    writer.setTitle(pages.title);
    writer.setCreator(QStringLiteral("Brindle Cash Register"));
    writer.setPageLayout(platform::paperLayout(QSizeF(pages.setup.widthMm, pages.setup.heightMm)));
    return paintPages(pages, writer);
}

bool writePdf(const PageList& pages, const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const bool ok = writePdf(pages, &file);
    file.close();
    if (ok && file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!ok && error)
        *error = QStringLiteral("The PDF file could not be written.");
    return ok;
}

QImage renderPageImage(const PageList& pages, int pageIndex, double dpi)
{
    if (pageIndex < 0 || pageIndex >= pages.pageCount())
        return {};
    const Page& page = pages.pages[size_t(pageIndex)];
    const double dotsPerMm = dpi / kMmPerInch;
    QImage image(qMax(1, qRound(page.widthMm * dotsPerMm)), qMax(1, qRound(page.heightMm * dotsPerMm)),
                 QImage::Format_RGB32);
    const int dotsPerMetre = qRound(dotsPerMm * 1000);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, dotsPerMm);
    painter.end();
    return image;
}

QStringList writePngs(const PageList& pages, const QString& path, double dpi, QString* error)
{
    QStringList written;
    const QFileInfo info(path);
    for (int i = 0; i < pages.pageCount(); ++i) {
        const QString file = pages.pageCount() == 1
                                 ? path
                                 : info.path() + u'/' + info.completeBaseName() + u'-' +
                                       QString::number(i + 1) + u'.' +
                                       (info.suffix().isEmpty() ? QStringLiteral("png") : info.suffix());
        if (!renderPageImage(pages, i, dpi).save(file, "PNG")) {
            if (error)
                *error = QStringLiteral("Could not write %1.").arg(file);
            return written;
        }
        written << file;
    }
    return written;
}

}  // namespace brindle::report
