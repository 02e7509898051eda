#include "FakePrinters.h"

#include <QBuffer>
#include <QDir>
#include <QPageLayout>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryFile>

namespace brindle::testing {

bool FakePrinterDriver::print(const QString& printer, const platform::PrintJobSetup& setup,
                              const platform::PagePainter& paint, QString* error)
{
    if (!names.contains(printer)) {
        if (error)
            *error = QStringLiteral("Printer \"%1\" is not installed.").arg(printer);
        return false;
    }
    if (failJobs) {
        if (error)
            *error = QStringLiteral("The print job to \"%1\" failed.").arg(printer);
        return false;
    }
    FakePrintJob job;
    job.printer = printer;
    job.title = setup.title;
    job.pageSizeMm = setup.pageSizeMm;
    job.copies = setup.copies;
    QBuffer buffer(&job.pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(setup.title);
        if (!setup.pageSizeMm.isEmpty())
            writer.setPageLayout(platform::paperLayout(setup.pageSizeMm));
        if (!paint(writer))
            return false;
    }
    jobs.push_back(std::move(job));
    return true;
}

bool FakePrinterDriver::printEmptyJob(const QString& printer, QString* error)
{
    if (!names.contains(printer) || failJobs) {
        if (error)
            *error = QStringLiteral("Printer \"%1\" is not installed.").arg(printer);
        return false;
    }
    FakePrintJob job;
    job.printer = printer;
    job.title = QStringLiteral("Cash drawer");
    job.empty = true;
    jobs.push_back(job);
    return true;
}

ScopedFakePrinters::ScopedFakePrinters(QStringList names, QString defaultName)
    : driver_(std::make_shared<FakePrinterDriver>())
{
    driver_->names = std::move(names);
    driver_->defaultName = std::move(defaultName);
    platform::Printers::instance().setDriver(driver_);
}

ScopedFakePrinters::~ScopedFakePrinters()
{
    platform::Printers::instance().setDriver(nullptr);
}

QString pdfFileText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QByteArray& pdf)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/brindle-XXXXXX.pdf"));
    if (!file.open())
        return {};
    file.write(pdf);
    file.flush();
    return pdfFileText(file.fileName());
}

}  // namespace brindle::testing
