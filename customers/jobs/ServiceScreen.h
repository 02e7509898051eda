#pragma once
// The services (booking reasons) of a company and the screen that keeps
// them, TPOSServiceForm, without its widgets: the "POS" rows of
// WZService.dbf, the three modes, the code test on leaving the code box,
// save, cancel and delete with their messages.
//
//   ServiceScreen s(dataDir, 1);
//   s.open();                      // the company's "POS" services, browsing
//   s.Add();
//   s.code = "WOF";  s.codeLeft();  // a code already used refuses
//   s.description = "Warrant of fitness";
//   s.Save();                      // browsing again, on the new service
//
// Writes: a new service is appended only when the company has no "POS"
// service of that code (data::Table::postIfAbsent on COYCODE, SERVCODE and
// SERVTYPE), so two lanes adding one code store it once; an edit locks and
// re-reads its row and writes the description; a delete asks first and
// leaves a service with a checklist (HASMENU 1) alone.  Messages, beeps and
// the question go through platform::dialogs(); nothing throws.
#include "customers/jobs/JobTables.h"

#include <QString>

#include <vector>

namespace brindle::customers::jobs {

enum class ServiceMode { Browsing, Adding, Editing };

class ServiceScreen {
public:
    ServiceScreen(QString dataDir, int coyCode);

    int coyCode() const { return coyCode_; }
    // Reads the company's "POS" services; browsing on the first.
    void open();
    const std::vector<JobService>& rows() const { return rows_; }
    int current() const { return current_; }
    // A move in the grid: the boxes follow it while browsing.
    void setCurrent(int row);
    const JobService* selected() const;

    ServiceMode mode() const { return mode_; }
    bool browsing() const { return mode_ == ServiceMode::Browsing; }
    // The edit panel's boxes.
    QString code;
    QString description;
    // "Has standard service set up.": shown (ticked, read only) only for a
    // service with a checklist, never while adding.
    bool hasMenuShown() const;
    bool codeEnabled() const { return mode_ == ServiceMode::Adding; }
    bool saveEnabled() const { return saveEnabled_; }

    // "Add F2", "Edit F3" (with no service: nothing), "Cancel F5".
    void Add();
    void Edit();
    void Cancel();
    // Leaving the code box: an empty code disables "Save F4"; while adding
    // a code used by another of the company's services beeps, says so and
    // returns false (the focus goes back to the box).
    bool codeLeft();
    // "Save F4": true when the service was written (browsing again).
    bool Save();
    // "Delete F6": true when the service was deleted.
    bool Delete();
    // The window closes (and "Back" works) only while browsing.
    bool canClose() const { return browsing(); }

private:
    void show();
    void reread(const QString& onCode);

    QString dataDir_;
    int coyCode_;
    std::vector<JobService> rows_;
    int current_ = -1;
    ServiceMode mode_ = ServiceMode::Browsing;
    bool saveEnabled_ = false;
};

namespace ServiceText {
inline const QString Duplicated = QStringLiteral("Duplicated reason code.  Please enter a unique code.");
inline const QString NoCode = QStringLiteral("Please include a reason code.");
inline const QString NoDescription = QStringLiteral("Please include a description for the reason.");
inline const QString NotSaved = QStringLiteral("Something went wrong. The record was not saved.");
inline const QString HasMenu = QStringLiteral("Can only edit here. Select 'Standard service' on bookings form to delete.");
inline const QString NotDeleted = QStringLiteral("Deletion did not succeed.  Is someone else accessing this table?");
} // namespace ServiceText

} // namespace brindle::customers::jobs
