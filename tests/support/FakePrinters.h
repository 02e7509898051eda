// A scriptable printer driver for tests: a fixed list of printer names, a
// default printer, and every job recorded (its pages rendered to PDF bytes,
// so a test can read the printed text back).
#pragma once

#include "platform/Printers.h"

#include <QByteArray>
#include <memory>
#include <vector>

namespace brindle::testing {

struct FakePrintJob {
    QString printer;
    QString title;
    QSizeF pageSizeMm;
    int copies = 1;
    bool empty = false;  // the cash-drawer job
    QByteArray pdf;      // what was painted, as a PDF document
};

class FakePrinterDriver : public platform::PrinterDriver {
public:
    QStringList names;
    QString defaultName;
    bool failJobs = false;  // every print reports failure
    std::vector<FakePrintJob> jobs;

    QStringList printerNames() const override { return names; }
    QString defaultPrinterName() const override { return defaultName; }
    bool print(const QString& printer, const platform::PrintJobSetup& setup,
               const platform::PagePainter& paint, QString* error) override;
    bool printEmptyJob(const QString& printer, QString* error) override;
};

// Installs a fake driver into Printers::instance() for the lifetime of the
// object and restores the real one afterwards.
class ScopedFakePrinters {
public:
    explicit ScopedFakePrinters(QStringList names = {"Receipt", "Kitchen", "Office A4"},
                                QString defaultName = "Office A4");
    ~ScopedFakePrinters();
    FakePrinterDriver& driver() { return *driver_; }

private:
    std::shared_ptr<FakePrinterDriver> driver_;
};

// Text of a PDF document through pdftotext (-layout); empty on failure.
QString pdfText(const QByteArray& pdf);
QString pdfFileText(const QString& path);

}  // namespace brindle::testing
