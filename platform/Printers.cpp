#include "platform/Printers.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace brindle::platform {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString noPrinterText(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("No printer is installed.")
                          : QStringLiteral("Printer \"%1\" is not installed.").arg(name);
}

}  // namespace

QPageLayout paperLayout(const QSizeF& sizeMm)
{
    const bool landscape = sizeMm.width() > sizeMm.height();
    const QSizeF portrait = landscape ? sizeMm.transposed() : sizeMm;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

// --- real driver --------------------------------------------------------------

QStringList QtPrinterDriver::printerNames() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString QtPrinterDriver::defaultPrinterName() const
{
    return QPrinterInfo::defaultPrinterName();
}

bool QtPrinterDriver::print(const QString& printerName, const PrintJobSetup& setup,
                            const PagePainter& paint, QString* error)
{
    if (printerName.isEmpty() || QPrinterInfo::printerInfo(printerName).isNull()) {
        setError(error, noPrinterText(printerName));
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(printerName);
    printer.setDocName(setup.title);
    printer.setCopyCount(qMax(1, setup.copies));
    if (!setup.pageSizeMm.isEmpty())
        printer.setPageLayout(paperLayout(setup.pageSizeMm));
    printer.setFullPage(true);
    if (!printer.isValid()) {
        setError(error, noPrinterText(printerName));
        return false;
    }
    if (!paint(printer)) {
        setError(error, QStringLiteral("The print job to \"%1\" failed.").arg(printerName));
        return false;
    }
    return true;
}

bool QtPrinterDriver::printEmptyJob(const QString& printerName, QString* error)
{
    // Qt cannot submit a job without a page, so the job carries one blank page
    // of the smallest size, which feeds next to no paper on a roll printer.
    PrintJobSetup setup;
    setup.title = QStringLiteral("Cash drawer");
    setup.pageSizeMm = QSizeF(10, 10);
    return print(printerName, setup,
                 [](QPagedPaintDevice& device) {
                     QPainter painter;
                     if (!painter.begin(&device))
                         return false;
                     return painter.end();
                 },
                 error);
}

// --- application-wide state -----------------------------------------------------

Printers::Printers() : driver_(std::make_shared<QtPrinterDriver>()) {}

Printers& Printers::instance()
{
    static Printers printers;
    return printers;
}

void Printers::setDriver(std::shared_ptr<PrinterDriver> driver)
{
    driver_ = driver ? std::move(driver) : std::make_shared<QtPrinterDriver>();
    current_ = -1;
}

QStringList Printers::names() const
{
    return driver_->printerNames();
}

QString Printers::defaultName() const
{
    return driver_->defaultPrinterName();
}

int Printers::indexOf(const QString& name) const
{
    return name.isEmpty() ? -1 : int(names().indexOf(name));
}

QString Printers::nameAt(int index) const
{
    const QStringList list = names();
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

void Printers::setCurrentIndex(int index)
{
    current_ = index >= 0 && index < names().size() ? index : -1;
}

int Printers::selectByName(const QString& name)
{
    current_ = indexOf(name);
    return current_;
}

QString Printers::currentName() const
{
    const QString name = nameAt(current_);
    return name.isEmpty() ? defaultName() : name;
}

QString Printers::resolveReportIndex(int index) const
{
    const QString name = nameAt(index);
    return name.isEmpty() ? currentName() : name;
}

bool Printers::print(const QString& printer, const PrintJobSetup& setup, const PagePainter& paint,
                     QString* error)
{
    const QString name = printer.isEmpty() ? currentName() : printer;
    if (name.isEmpty()) {
        setError(error, noPrinterText(name));
        return false;
    }
    return driver_->print(name, setup, paint, error);
}

bool Printers::openCashDrawer(QString* error)
{
    const QString name = currentName();
    if (name.isEmpty()) {
        setError(error, noPrinterText(name));
        return false;
    }
    return driver_->printEmptyJob(name, error);
}

}  // namespace brindle::platform
