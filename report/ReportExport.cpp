#include "report/ReportExport.h"

#include "report/ReportFonts.h"
#include "report/ReportRender.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace brindle::report {

namespace {

constexpr double kTextColumnMm = 2.54;  // ten characters to the inch

QString csvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Where the text actually starts on the page, given its alignment.
double textLeft(const PlacedItem& item)
{
    if (item.rotation != 0)
        return item.rect.left();
    const double width = std::min(textWidthMm(item.font, item.text), item.rect.width());
    switch (item.align) {
    case Align::Right: return item.rect.right() - width;
    case Align::Centre: return item.rect.center().x() - width / 2;
    default: return item.rect.left();
    }
}

}  // namespace

QList<QStringList> exportRows(const PageList& pages)
{
    // The band prints that carry data: the page furniture (title, page
    // header and footer) is left out, a column header is taken once.  A
    // cell stands at its anchor: where its text starts when set left, ends
    // when set right, its middle when centred.
    struct Cell {
        double anchor;
        double top;
        QString text;
    };
    struct BandCells {
        BandKind kind;
        std::vector<Cell> cells;
    };
    std::vector<BandCells> prints;
    bool headerTaken = false;
    for (const Page& page : pages.pages) {
        bool headerOnPage = false;
        for (const PlacedBand& band : page.bands) {
            if (band.kind == BandKind::Title || band.kind == BandKind::PageHeader
                || band.kind == BandKind::PageFooter)
                continue;
            if (band.kind == BandKind::ColumnHeader && headerTaken && !headerOnPage)
                continue;
            // one cell per item, its lines joined
            QMap<QString, int> byItem;
            std::vector<Cell> cells;
            for (const PlacedItem& item : page.items) {
                if (item.bandSeq != band.seq || item.kind != PlacedItem::Kind::Text)
                    continue;
                const auto it = byItem.constFind(item.item);
                if (it != byItem.constEnd() && !item.item.isEmpty()) {
                    cells[size_t(*it)].text += u' ' + item.text;
                    continue;
                }
                byItem.insert(item.item, int(cells.size()));
                const double left = textLeft(item);
                const double width = std::min(textWidthMm(item.font, item.text), item.rect.width());
                const double anchor = item.rotation != 0 || item.align == Align::Left ? item.rect.left()
                                      : item.align == Align::Right                    ? left + width
                                                                                      : left + width / 2;
                cells.push_back({anchor, item.rect.top(), item.text});
            }
            if (cells.empty())
                continue;
            if (band.kind == BandKind::ColumnHeader) {
                headerTaken = true;
                headerOnPage = true;
            }
            std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
                if (std::abs(a.top - b.top) > 0.25)
                    return a.top < b.top;
                return a.anchor < b.anchor;
            });
            prints.push_back({band.kind, std::move(cells)});
        }
    }

    // The columns are where the detail lines' cells stand, left to right:
    // the sections of a report (sub-details of other fields) add their own,
    // and figures set right at one edge share a column whatever section
    // they are in.  A heading, a total or a summary line goes under the
    // column its cell stands at, else under the column before it.
    constexpr double kSameColumnMm = 1.0;
    std::vector<double> columns;
    for (const BandCells& print : prints) {
        if (print.kind != BandKind::Detail && print.kind != BandKind::SubDetail)
            continue;
        for (const Cell& c : print.cells)
            if (std::none_of(columns.begin(), columns.end(),
                             [&](double x) { return std::abs(x - c.anchor) < kSameColumnMm; }))
                columns.push_back(c.anchor);
    }
    std::sort(columns.begin(), columns.end());
    const auto columnOf = [&](const Cell& c) {
        size_t column = 0;
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i] < c.anchor + kSameColumnMm)
                column = i;
        return column;
    };

    QList<QStringList> rows;
    for (const BandCells& print : prints) {
        if (columns.empty()) {
            // no detail lines: the cells as they stand, left to right
            QStringList row;
            for (const Cell& c : print.cells)
                row << c.text;
            rows << row;
            continue;
        }
        // A band of several lines (a summary) gives a row a line.
        QStringList row;
        double lineTop = print.cells.front().top;
        for (const Cell& c : print.cells) {
            if (std::abs(c.top - lineTop) > 0.25 && !row.isEmpty()) {
                rows << row;
                row.clear();
                lineTop = c.top;
            }
            if (row.isEmpty())
                for (size_t i = 0; i < columns.size(); ++i)
                    row << QString();
            QString& cell = row[qsizetype(columnOf(c))];
            cell = cell.isEmpty() ? c.text : cell + u' ' + c.text;
        }
        rows << row;
    }
    return rows;
}

QString toCsv(const PageList& pages)
{
    QString out;
    for (const QStringList& row : exportRows(pages)) {
        QStringList fields;
        for (const QString& cell : row)
            fields << csvField(cell);
        out += fields.join(u',') + QStringLiteral("\r\n");
    }
    return out;
}

QString toText(const PageList& pages)
{
    QStringList pageTexts;
    for (const Page& page : pages.pages) {
        std::vector<const PlacedItem*> texts;
        for (const PlacedItem& item : page.items)
            if (item.kind == PlacedItem::Kind::Text)
                texts.push_back(&item);
        std::stable_sort(texts.begin(), texts.end(), [](const PlacedItem* a, const PlacedItem* b) {
            if (std::abs(a->rect.top() - b->rect.top()) > 0.25)
                return a->rect.top() < b->rect.top();
            return textLeft(*a) < textLeft(*b);
        });
        QStringList lines;
        QString line;
        double lineTop = -1e9;
        for (const PlacedItem* item : texts) {
            if (std::abs(item->rect.top() - lineTop) > 0.25) {
                if (lineTop > -1e9)
                    lines << line;
                line.clear();
                lineTop = item->rect.top();
            }
            const int column = qMax(0, int(std::lround(textLeft(*item) / kTextColumnMm)));
            if (line.size() < column)
                line += QString(column - line.size(), u' ');
            else if (!line.isEmpty())
                line += u' ';
            line += item->text;
        }
        if (lineTop > -1e9)
            lines << line;
        pageTexts << lines.join(u'\n');
    }
    return pageTexts.join(QStringLiteral("\n\f")) + u'\n';
}

ExportFormat formatForPath(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"csv")
        return ExportFormat::Csv;
    if (suffix == u"xlsx")
        return ExportFormat::Xlsx;
    if (suffix == u"txt")
        return ExportFormat::Text;
    return ExportFormat::Pdf;
}

namespace {

bool writeTextFile(const QString& path, const QString& text, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    // The write may only fill QFile's buffer: the flush shows whether the
    // text reached the file.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// A cell the spreadsheet stores as a number: a plain decimal such as 1001,
// -5 or 12.50.  Codes keep their text: leading zeros ("00123"), exponents
// ("12E3"), and runs of digits as long as a bar code, which the spreadsheet
// would show rounded.
bool looksLikeNumber(const QString& cell)
{
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]{0,10})(\\.[0-9]+)?$"));
    return plain.match(cell.trimmed()).hasMatch();
}

bool writeXlsx(const PageList& pages, const QString& path, QString* error)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new(file.constData());
    if (!workbook) {
        if (error)
            *error = QStringLiteral("The spreadsheet could not be created.");
        return false;
    }
    QString sheetName = pages.title.left(31);
    for (QChar bad : QStringLiteral("[]:*?/\\"))
        sheetName.replace(bad, u' ');
    const QByteArray sheetBytes = sheetName.trimmed().isEmpty() ? QByteArray("Report")
                                                                 : sheetName.trimmed().toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetBytes.constData());
    const QList<QStringList> rows = exportRows(pages);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString& cell = rows[r][c];
            if (looksLikeNumber(cell))
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), cell.trimmed().toDouble(),
                                       nullptr);
            else
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cell.toUtf8().constData(),
                                       nullptr);
        }
    }
    const lxw_error status = workbook_close(workbook);
    if (status != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(status));
        return false;
    }
    return true;
}

}  // namespace

bool exportReport(const PageList& pages, const QString& path, ExportFormat format, QString* error)
{
    switch (format) {
    case ExportFormat::Pdf: return writePdf(pages, path, error);
    case ExportFormat::Csv: return writeTextFile(path, toCsv(pages), error);
    case ExportFormat::Text: return writeTextFile(path, toText(pages), error);
    case ExportFormat::Xlsx: return writeXlsx(pages, path, error);
    }
    return false;
}

}  // namespace brindle::report
