// The printers of the workstation: the installed list, the default printer,
// the application-wide current printer, and print jobs sent to a named
// printer.  Screens talk to `Printers::instance()`; the driver behind it is
// the real CUPS one (through Qt Print Support) unless a test installs another.
#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPageLayout;

namespace brindle::platform {

// What a print job needs to know before the first page is painted.
struct PrintJobSetup {
    QString title;      // the job's document name
    QSizeF pageSizeMm;  // paper size of every page; empty keeps the printer's own
    int copies = 1;
};

// The page layout of paper of that size with no margins; paper wider than
// it is high is laid out as landscape.
QPageLayout paperLayout(const QSizeF& sizeMm);

// Paints every page of a job on the device it is given, calling newPage()
// between pages.  Returns false when painting failed.
using PagePainter = std::function<bool(QPagedPaintDevice& device)>;

class PrinterDriver {
public:
    virtual ~PrinterDriver() = default;
    virtual QStringList printerNames() const = 0;
    virtual QString defaultPrinterName() const = 0;
    // Prints one job on the printer of that exact name.
    virtual bool print(const QString& printer, const PrintJobSetup& setup,
                       const PagePainter& paint, QString* error) = 0;
    // A job without content: the receipt printer's driver kicks the cash
    // drawer open at the start of every job.
    virtual bool printEmptyJob(const QString& printer, QString* error) = 0;
};

// The real driver: printers known to CUPS, through Qt Print Support.
class QtPrinterDriver : public PrinterDriver {
public:
    QStringList printerNames() const override;
    QString defaultPrinterName() const override;
    bool print(const QString& printer, const PrintJobSetup& setup, const PagePainter& paint,
               QString* error) override;
    bool printEmptyJob(const QString& printer, QString* error) override;
};

// Application-wide printer state.  Indexes are positions in printerNames();
// the index -1 stands for the system's default printer.
class Printers {
public:
    static Printers& instance();

    // Replaces the driver (tests install a fake); the current printer goes
    // back to the default.  Passing nullptr restores the real driver.
    void setDriver(std::shared_ptr<PrinterDriver> driver);
    PrinterDriver& driver() const { return *driver_; }

    QStringList names() const;
    QString defaultName() const;
    // Position of the name in the list (exact text), -1 when not installed.
    int indexOf(const QString& name) const;
    // Name at that position; empty when the index is outside the list.
    QString nameAt(int index) const;

    // The current printer: -1 means the system default.
    int currentIndex() const { return current_; }
    // Any index outside the list selects the default (-1).
    void setCurrentIndex(int index);
    // Makes the printer of that name current and returns its index; a name
    // that is not installed selects the default printer and returns -1.
    int selectByName(const QString& name);
    void resetToDefault() { current_ = -1; }
    // Name of the current printer, the default printer's name for -1.
    QString currentName() const;

    // The printer a report goes to for its printer index: -1 is the current
    // printer, an index in the list that printer; an index outside the list
    // falls back to the current printer.
    QString resolveReportIndex(int index) const;

    // Prints on the named printer; an empty name means the current printer.
    bool print(const QString& printer, const PrintJobSetup& setup, const PagePainter& paint,
               QString* error = nullptr);
    // Sends the empty job that opens the cash drawer to the current printer.
    bool openCashDrawer(QString* error = nullptr);

private:
    Printers();
    std::shared_ptr<PrinterDriver> driver_;
    int current_ = -1;
};

}  // namespace brindle::platform
