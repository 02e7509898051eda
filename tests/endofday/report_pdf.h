/*
 * Measures a PDF's page by running the pdfinfo tool on a temporary copy and parsing its output; a
 * failed run or missing size gives an empty result, not an error.
 */
#pragma once
// The page size of a PDF as pdfinfo reports it, in points.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QTemporaryDir>

namespace brindle::testing {

inline QString pdfInfo(const QByteArray& pdf)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("page.pdf"));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(pdf);
    file.close();
    QProcess info;
    info.start("pdfinfo", {file.fileName()});
    if (!info.waitForFinished(30000))
        return {};
    return QString::fromUtf8(info.readAllStandardOutput());
}

inline QSizeF pdfPageSizePts(const QByteArray& pdf)
{
    const QRegularExpressionMatch m = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(pdfInfo(pdf));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// An inch is 72 points or 25.4 mm, so 210 mm gives about 595.28.
inline double mmToPts(double mm) { return mm * 72.0 / 25.4; }

} // namespace brindle::testing
