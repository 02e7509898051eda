#include "report/ReportExport.h"

#include "report/ReportFonts.h"
#include "report/ReportRender.h"

#include <QDate>
#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace brindle::report {

namespace {

constexpr double kTextColumnMm = 2.54;  // ten characters to the inch

// A cell the spreadsheet stores as a number: a plain decimal such as 1001,
// -5 or 12.50.  Codes keep their text: leading zeros ("00123"), exponents
// ("12E3"), and runs of digits as long as a bar code, which the spreadsheet
// would show rounded.
bool looksLikeNumber(const QString& cell)
{
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]{0,10})(\\.[0-9]+)?$"));
    return plain.match(cell.trimmed()).hasMatch();
}

}  // namespace

std::optional<CellFigure> cellFigure(const QString& cell)
{
    const QString text = cell.trimmed();
    if (looksLikeNumber(text))
        return CellFigure{text.toDouble(), QString()};
    // An amount through the report masks ("$0.00", "$#,##0.00",
    // "##,##0.00"): the minus before the dollar sign, commas between
    // thousands.
    static const QRegularExpression amount(
        QStringLiteral("^(-?)(\\$?)([1-9][0-9]{0,2}(?:,[0-9]{3})+|0|[1-9][0-9]{0,10})(\\.[0-9]+)?$"));
    const QRegularExpressionMatch m = amount.match(text);
    if (m.hasMatch() && (m.capturedLength(2) > 0 || m.captured(3).contains(u','))) {
        const QString digits = m.captured(3).remove(u',') + m.captured(4);
        const double magnitude = digits.toDouble();
        QString format = m.capturedLength(2) > 0 ? QStringLiteral("$") : QString();
        format += m.captured(3).contains(u',') || m.capturedLength(2) > 0 ? QStringLiteral("#,##0")
                                                                           : QStringLiteral("0");
        if (m.capturedLength(4) > 1)
            format += u'.' + QString(m.capturedLength(4) - 1, u'0');
        return CellFigure{m.capturedLength(1) > 0 ? -magnitude : magnitude, format};
    }
    return std::nullopt;
}

std::optional<CellDate> cellDate(const QString& cell)
{
    // The date masks of the reports, "dd/mm/yyyy" (the short date),
    // "d mmm yyyy" and "d mmmm yyyy", with the spreadsheet's own codes.
    static const struct {
        const char* qt;
        const char* sheet;
    } kForms[] = {{"dd/MM/yyyy", "dd/mm/yyyy"}, {"d/M/yyyy", "d/m/yyyy"},
                  {"d MMM yyyy", "d mmm yyyy"}, {"d MMMM yyyy", "d mmmm yyyy"}};
    const QString text = cell.trimmed();
    if (text.size() < 8 || !text.front().isDigit() || !text.back().isDigit())
        return std::nullopt;
    for (const auto& form : kForms) {
        const QDate date = QDate::fromString(text, QString::fromLatin1(form.qt));
        if (date.isValid())
            return CellDate{date, QString::fromLatin1(form.sheet)};
    }
    return std::nullopt;
}

namespace {

QString csvField(const QString& cell)
{
    // A text a spreadsheet would take for a formula (=HYPERLINK(...),
    // +SUM(...), -2+3, @cmd) starts with an apostrophe, so it opens as the
    // text it is; figures keep their sign.
    QString text = cell;
    if (!text.isEmpty() && QStringLiteral("=+-@").contains(text.front()) && !cellFigure(text))
        text.prepend(u'\'');
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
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
    return formatForSuffix(path, nullptr);
}

ExportFormat formatForSuffix(const QString& path, bool* known)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (known)
        *known = true;
    if (suffix == u"pdf")
        return ExportFormat::Pdf;
    if (suffix == u"csv")
        return ExportFormat::Csv;
    if (suffix == u"xlsx")
        return ExportFormat::Xlsx;
    if (suffix == u"txt")
        return ExportFormat::Text;
    if (known)
        *known = false;
    return ExportFormat::Pdf;
}

namespace {

// Every export is written whole beside the file it replaces and renamed
// over it only when complete: a full disk or a refused write leaves the
// earlier file as it was.  A device or a pipe chosen as the target (no file
// to replace) is written as it stands.
bool commitFile(const QString& path, const std::function<bool(QIODevice&, QString*)>& write,
                QString* error)
{
    QString why;
    const QFileInfo target(path);
    if (target.exists() && !target.isFile() && !target.isDir()) {
        QFile file(path);
        const bool ok = file.open(QIODevice::WriteOnly) && write(file, &why) && file.flush();
        if (!ok && error)
            *error = !why.isEmpty() ? why : file.errorString();
        return ok;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!write(file, &why)) {
        file.cancelWriting();
        if (error)
            *error = !why.isEmpty() ? why : file.errorString();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool writeBytes(QIODevice& device, const QByteArray& bytes, QString* error)
{
    if (device.write(bytes) == bytes.size())
        return true;
    if (error)
        *error = device.errorString();
    return false;
}

// The longest text a spreadsheet cell holds.
constexpr qsizetype kCellTextMax = 32767;
const QString kCutMark = QStringLiteral(" [cut]");

QString sheetNameFor(lxw_workbook* workbook, const QString& title)
{
    QString name = title;
    for (QChar bad : QStringLiteral("[]:*?/\\"))
        name.replace(bad, u' ');
    // The spreadsheet refuses a name that starts or ends with an
    // apostrophe, or is longer than 31 characters.
    const auto tidy = [](QString text) {
        text = text.trimmed();
        while (text.startsWith(u'\'') || text.endsWith(u'\''))
            text = (text.startsWith(u'\'') ? text.mid(1) : text.chopped(1)).trimmed();
        return text;
    };
    name = tidy(name);
    if (name.size() > 31) {
        name.truncate(name.at(30).isHighSurrogate() ? 30 : 31);
        name = tidy(name);
    }
    const QByteArray bytes = name.toUtf8();
    if (name.isEmpty() || workbook_validate_sheet_name(workbook, bytes.constData()) != LXW_NO_ERROR)
        return QStringLiteral("Report");
    return name;
}

struct XlsxWriter {
    lxw_workbook* workbook = nullptr;
    QHash<QString, lxw_format*> formats;

    lxw_format* format(const QString& numberFormat)
    {
        if (numberFormat.isEmpty())
            return nullptr;
        lxw_format*& f = formats[numberFormat];
        if (!f) {
            f = workbook_add_format(workbook);
            format_set_num_format(f, numberFormat.toUtf8().constData());
        }
        return f;
    }
};

bool writeXlsxFile(const PageList& pages, const QString& path, QString* error)
{
    const QByteArray file = QFile::encodeName(path);
    XlsxWriter out;
    out.workbook = workbook_new(file.constData());
    if (!out.workbook) {
        if (error)
            *error = QStringLiteral("The spreadsheet could not be created.");
        return false;
    }
    const QByteArray sheetName = sheetNameFor(out.workbook, pages.title).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(out.workbook, sheetName.constData());
    if (!sheet) {
        workbook_close(out.workbook);
        if (error)
            *error = QStringLiteral("The spreadsheet could not be created.");
        return false;
    }
    lxw_error status = LXW_NO_ERROR;
    const QList<QStringList> rows = exportRows(pages);
    for (int r = 0; r < rows.size() && status == LXW_NO_ERROR; ++r) {
        for (int c = 0; c < rows[r].size() && status == LXW_NO_ERROR; ++c) {
            const QString& cell = rows[r][c];
            const auto row = lxw_row_t(r);
            const auto col = lxw_col_t(c);
            if (const auto figure = cellFigure(cell)) {
                status = worksheet_write_number(sheet, row, col, figure->value, out.format(figure->format));
            } else if (const auto date = cellDate(cell)) {
                lxw_datetime when{date->date.year(), date->date.month(), date->date.day(), 0, 0, 0};
                status = worksheet_write_datetime(sheet, row, col, &when, out.format(date->format));
            } else {
                // A text longer than a cell holds keeps what fits, marked as cut.
                const QString text = cell.size() <= kCellTextMax
                                         ? cell
                                         : cell.left(kCellTextMax - kCutMark.size()) + kCutMark;
                status = worksheet_write_string(sheet, row, col, text.toUtf8().constData(), nullptr);
            }
            if (status != LXW_NO_ERROR && error)
                *error = QStringLiteral("Row %1, column %2 could not be written: %3")
                             .arg(r + 1)
                             .arg(c + 1)
                             .arg(QString::fromUtf8(lxw_strerror(status)));
        }
    }
    const lxw_error closed = workbook_close(out.workbook);
    if (status != LXW_NO_ERROR)
        return false;
    if (closed != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(closed));
        return false;
    }
    return true;
}

// The spreadsheet library writes to a named file: it is made in the
// temporary folder and copied into the target whole.
bool writeXlsx(const PageList& pages, QIODevice& device, QString* error)
{
    QTemporaryFile scratch(QDir::tempPath() + QStringLiteral("/brindle-export-XXXXXX.xlsx"));
    if (!scratch.open()) {
        if (error)
            *error = scratch.errorString();
        return false;
    }
    scratch.close();
    if (!writeXlsxFile(pages, scratch.fileName(), error))
        return false;
    if (!scratch.open()) {
        if (error)
            *error = scratch.errorString();
        return false;
    }
    return writeBytes(device, scratch.readAll(), error);
}

}  // namespace

bool exportReport(const PageList& pages, const QString& path, ExportFormat format, QString* error)
{
    return commitFile(
        path,
        [&](QIODevice& device, QString* why) {
            switch (format) {
            case ExportFormat::Pdf:
                if (writePdf(pages, &device))
                    return true;
                *why = QStringLiteral("The PDF file could not be written.");
                return false;
            case ExportFormat::Csv: return writeBytes(device, toCsv(pages).toUtf8(), why);
            case ExportFormat::Text: return writeBytes(device, toText(pages).toUtf8(), why);
            case ExportFormat::Xlsx: return writeXlsx(pages, device, why);
            }
            return false;
        },
        error);
}

}  // namespace brindle::report
