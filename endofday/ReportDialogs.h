#pragma once
// The sales report dialogs as data, and the rules every one of them shares:
// the caption, the report title that guards against a second run while a
// preview is open, the exit message, and the report dates with their
// defaults and the from-date switch.  The widgets (forms/ReportDialog.h)
// show a ReportDialogModel and forward its events; the tests drive the
// model and the widgets from the same table.
//
//   const ReportDialogSpec& spec = reportDialog("TReceiptsDiaForm");
//   ReportDialogModel m(spec, iCoyCode, iCurrPrnt);
//   m.created();                   // dates set on creation
//   m.activated(busName);          // first shown: caption, dates set on activation
//   if (auto refusal = m.previewRefusal()) ...   // a preview of the title is open
//   ReportPeriod p = m.period();   // what the report runs over
//   m.previewClosed();             // dates set on every activation come back
//
// Activation is explicit: the model hears "first shown" and "a preview it
// opened has closed", and nothing else; a picker that it runs modally
// returns to it without resetting anything.  Dates carry no time of day:
// the dialogs whose pickers show "now" take today, and the reports bind
// their dates as dates.
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace brindle::endofday {

// When a dialog's date defaults are set.
enum class DateReset {
    Creation,          // once, when the dialog is created
    FirstActivation,   // once, when it is first shown
    EveryActivation,   // when first shown and again after each preview it opened has closed
};

// What a report's from-date switch means when it is off.
enum class FromDateOff {
    NoSwitch,          // the dialog has no switch: both dates always apply
    From1900,          // the report runs from 1 January 1900
    UpTo,              // only the upper bound applies
    OneDay,            // the first date is the one day reported ("Set a date range" off)
};

// The menu a dialog hangs from.
enum class ReportMenu { Sales, Library };

struct ReportDialogSpec {
    const char* dialogClass;     // "TReceiptsDiaForm"
    ReportMenu menu;
    const char* openedBy;        // the menu button's caption
    const char* menuCaption;     // caption the menu sets before showing it (empty: none)
    const char* caption;         // set on activation
    bool captionWithBusName;     // the company's BUSNAME follows the caption
    const char* reportTitle;     // the report form's caption under Preview
    const char* exitMessage;     // Exit while a preview of the title is open
    // Dates: from = today - fromDays, to = today + toDays.
    int fromDays;
    int toDays;
    FromDateOff fromOff;
    const char* switchCaption;   // empty when fromOff is NoSwitch
    DateReset rangeReset;        // the to date (the range, the day) and the switch turned off
    DateReset fromReset;         // the from date while the switch is on
    bool upToFirst;              // the first picker holds the "up to" date, the second the from date
    const char* exitCaption;     // "Exit", or "Close"
    bool closeBox;               // a close box on the title bar (it does what Exit does)
};

// The sixteen dialogs, the sales menu's in its button order, then the
// library menu's.
const std::vector<ReportDialogSpec>& reportDialogs();
// The dialog of that class; std::out_of_range when there is none.
const ReportDialogSpec& reportDialog(const QString& dialogClass);

// What a report runs over.  from is empty for an "up to" report.
struct ReportPeriod {
    std::optional<QDate> from;
    QDate to;
};

// The date pickers and the from-date switch of one dialog.
struct ReportDates {
    QDate from;            // the from date (the day of a one-day report)
    QDate to;
    bool switchOn = false;
    bool fromShown = true; // the from-date picker (or the second one of a day-or-range dialog) is shown
    bool toShown = true;
};

class ReportDialogModel {
public:
    ReportDialogModel(const ReportDialogSpec& spec, int iCoyCode, int iCurrPrnt);

    const ReportDialogSpec& spec() const { return *spec_; }
    int iCoyCode() const { return iCoyCode_; }
    int iCurrPrnt() const { return iCurrPrnt_; }
    QString reportTitle() const { return QString::fromUtf8(spec_->reportTitle); }
    QString caption() const { return caption_; }
    const ReportDates& dates() const { return dates_; }
    bool firstShown() const { return shown_; }

    // The events.
    void created();
    void activated(const QString& busName);   // first shown
    void previewClosed();                     // a preview this dialog opened has closed

    // The user's choices.
    void setFrom(const QDate& d) { dates_.from = d; }
    void setTo(const QDate& d) { dates_.to = d; }
    void setSwitch(bool on);

    // The report's period under the switch's meaning.
    ReportPeriod period() const;

    // The run guard: the message refusing Preview or Print, or Exit, while
    // a preview under the report title is open (each after two beeps).
    std::optional<QString> previewRefusal() const;
    std::optional<QString> exitRefusal() const;

private:
    void setRange();
    void setFromDefault();
    bool resetsAt(DateReset when, bool creation, bool first) const;

    const ReportDialogSpec* spec_;
    int iCoyCode_;
    int iCurrPrnt_;
    QString caption_;
    ReportDates dates_;
    bool shown_ = false;
};

namespace ReportFrameText {
inline const QString PreviewActive = QStringLiteral("The preview is already active.  Reselect it.");
inline const QString StillActive = QStringLiteral("The preview is still active.  Close it.");
inline const QString ReportFailed = QStringLiteral("The report could not be made: ");
inline const QString PrintFailed = QStringLiteral("The report could not be printed: ");
inline const QString Print = QStringLiteral("Print");
inline const QString Preview = QStringLiteral("Preview");
} // namespace ReportFrameText

// 1 January 1900: the start of a report whose from-date switch is off.
inline QDate reportEpoch() { return QDate(1900, 1, 1); }

} // namespace brindle::endofday
