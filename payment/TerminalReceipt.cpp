/*
 * Prints receipt text as one job after choosing the printer. receiptPrinterStatus() yields 0 or
 * 4096, and printerStatusMessage() turns a failure into the warning. A printer that fails the
 * check is replaced by an empty name before the text is split and drawn.
 */
#include "payment/TerminalReceipt.h"

#include "platform/Dialogs.h"
#include "platform/Printers.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

namespace brindle::payment {

QString printerStatusMessage(int status)
{
    switch (status) {
    case 0:
    case 1024: return {};
    case 1: return QStringLiteral("Printer is busy. Please wait.");
    case 2: return QStringLiteral("Printer is open. Please close.");
    case 9: return QStringLiteral("Printer is offline. Please check connections.");
    case 14: return QStringLiteral("Printer is out of paper. Please replace.");
    case 18: return QStringLiteral("Printer is printing. Please wait.");
    case 4096: return QStringLiteral("The printer is offline. Please reconnect.");
    default: return QStringLiteral("There is a problem with the printer.  Please correct.");
    }
}

int receiptPrinterStatus(const QString& printer)
{
    const platform::Printers& printers = platform::Printers::instance();
    if (printer.isEmpty())
        return printers.currentName().isEmpty() ? 4096 : 0;
    return printers.indexOf(printer) >= 0 ? 0 : 4096;
}

bool printTerminalReceipt(const QString& printer, const QString& text)
{
    QString target = printer;
    if (const int status = receiptPrinterStatus(printer)) {
        const QString message = printerStatusMessage(status);
        if (!message.isEmpty())
            platform::dialogs().message(
                {platform::MessageKind::Warning, message, {}, platform::MessageButtons::OkCancel});
        target.clear();
    }
    // Tested after the printer, so an empty receipt can still bring the warning, yet counts as
    // success.
    if (text.isEmpty())
        return true;
    const QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    platform::PrintJobSetup setup;
    setup.title = QStringLiteral("EFTPOS receipt");
    // lines is captured by reference, so the callback must not be kept past this call.
    return platform::Printers::instance().print(target, setup, [&lines](QPagedPaintDevice& device) {
        QPainter painter;
        if (!painter.begin(&device))
            return false;
        QFont font(QStringLiteral("Monospace"), 9);
        font.setStyleHint(QFont::TypeWriter);
        painter.setFont(font);
        const qreal lineHeight = QFontMetricsF(font, &device).lineSpacing();
        const qreal pageHeight = device.height();
        // drawText() takes y as the baseline: starting at 0 would put the first line above the
        // page.
        qreal y = lineHeight;
        for (const QString& line : lines) {
            // With a line height of 15 and a page of 40, baselines fall at 15 and 30; 45 is past
            // the end, so the third line goes to a new page at 15. The second test keeps a page
            // shorter than one line from breaking before its first line.
            if (y > pageHeight && y > lineHeight) {
                device.newPage();
                y = lineHeight;
            }
            painter.drawText(QPointF(0, y), line);
            y += lineHeight;
        }
        return painter.end();
    });
}

} // namespace brindle::payment
