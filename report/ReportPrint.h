// Printing a laid-out report through the workstation's printers
// (platform/Printers.h).
#pragma once

#include "report/PageList.h"

namespace brindle::report {

// Which printer a report goes to.
class PrintTarget {
public:
    // The application's current printer (the default one when none is set).
    static PrintTarget current() { return PrintTarget(Kind::Current, {}, -1); }
    static PrintTarget systemDefault() { return PrintTarget(Kind::Default, {}, -1); }
    // A printer by name; a name that is not installed falls back to the
    // default printer, as everywhere in the system.
    static PrintTarget named(const QString& name) { return PrintTarget(Kind::Named, name, -1); }
    // A report printer index: a position in the printer list, -1 (or any
    // index outside the list) the current printer.
    static PrintTarget index(int index) { return PrintTarget(Kind::Index, {}, index); }

    // The name of the printer the report would go to now.
    QString printerName() const;

private:
    enum class Kind { Current, Default, Named, Index };
    PrintTarget(Kind kind, QString name, int index) : kind_(kind), name_(std::move(name)), index_(index) {}
    Kind kind_;
    QString name_;
    int index_;
};

bool printReport(const PageList& pages, const PrintTarget& target = PrintTarget::current(),
                 int copies = 1, QString* error = nullptr);

}  // namespace brindle::report
