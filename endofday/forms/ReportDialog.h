#pragma once
// The frame of every sales report dialog: the caption, the report dates and
// the from-date switch, the room for the dialog's own options and look-up
// boxes, and Print, Preview and Exit.  Rules: endofday/ReportDialogs.h (one
// table row per dialog).
//
//   ReportDialog d(reportDialog("TReceiptsDiaForm"), dataFolder, iCoyCode, iCurrPrnt, menu);
//   d.setReportBuilder([&](const ReportDialog& dlg) { return layOutDockets(...); });
//   platform::dialogs().runModal(d);
//
// Preview and Print first test the report title (two beeps and "The
// preview is already active.  Reselect it." while a preview under it is
// open), then build the report; a database error is shown and nothing is
// previewed or printed.  Preview opens a non-modal preview window over the
// dialog and returns only when that window has closed; the dialog stays
// usable meanwhile.  Its closing counts as the dialog becoming active again
// (dates set "on every activation" come back), as does its first showing;
// nothing else does -- a picker it runs modally returns to it unchanged.
// Print goes straight to the report printer.  Every report run, previewed
// or printed, takes the minimise button off each open preview window.  Exit
// (also Escape and a close
// box) is refused with the dialog's exit message while a preview under its
// title is open.
#include "endofday/ReportDialogs.h"
#include "endofday/forms/ReportLookupBoxes.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace brindle::report {
struct PageList;
class ReportPreview;
}

namespace brindle::endofday {

class ReportDialog : public QDialog {
    Q_OBJECT
public:
    ReportDialog(const ReportDialogSpec& spec, QString dataFolder, int iCoyCode, int iCurrPrnt,
                 QWidget* owner = nullptr);
    ~ReportDialog() override;

    ReportDialogModel model;
    const QString& dataFolder() const { return dataFolder_; }

    // Makes the report from the dialog's choices (throws on a database error).
    using ReportBuilder = std::function<report::PageList(const ReportDialog& dialog)>;
    void setReportBuilder(ReportBuilder builder) { builder_ = std::move(builder); }
    // A check for data made after the title test and before the report:
    // a message refuses the run (one beep, the message shown).
    using PreCheck = std::function<std::optional<QString>(const ReportDialog& dialog)>;
    void setPreCheck(PreCheck check) { preCheck_ = std::move(check); }

    // How Preview waits for its window to close: a nested event loop unless
    // a test sets its own (which must close the window).
    using PreviewWait = std::function<void(report::ReportPreview& preview)>;
    static void setPreviewWait(PreviewWait wait);

    // The captions beside the two date pickers, first and second.
    void setDateCaptions(const QString& first, const QString& second);
    // A code box in the dialog's option area.
    CodeLookupBox* addLookup(CodeLookupBox::Kind kind, const QString& caption);
    // A check box, named name, in the dialog's option area.
    QCheckBox* addCheck(const QString& caption, const QString& name);
    // The room for the dialog's own options.
    QVBoxLayout* optionsArea() const { return options_; }

    // The controls by name: "DateTimePicker1", "DateTimePicker2", "DateSwitch",
    // "PrintBtn", "PreviewBtn", "ExitBtn".
    QWidget* control(const QString& name) const { return controls_.value(name); }
    QDateEdit* fromPicker() const;
    QDateEdit* toPicker() const;

public slots:
    void PrintClick();
    void PreviewClick();
    void ExitClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The dialog's own steps on its first showing, after the frame's.
    virtual void onFirstShown() {}
    // The dialog's own steps when a preview it opened has closed.
    virtual void onPreviewClosed() {}
    // The dialog's own check before Preview or Print makes the report
    // (after the frame's); false when it has told the user why not.
    virtual bool readyToRun() { return true; }

private:
    void FormActivate();
    // The model's dates on the widgets.
    void refresh();
    bool refused(const std::optional<QString>& message);
    // False (the error shown) when the report could not be made.
    bool build(report::PageList& pages);

    QString dataFolder_;
    ReportBuilder builder_;
    PreCheck preCheck_;
    QHash<QString, QWidget*> controls_;
    QDateEdit* first_ = nullptr;
    QDateEdit* second_ = nullptr;
    QLabel* firstCaption_ = nullptr;
    QLabel* secondCaption_ = nullptr;
    QCheckBox* switch_ = nullptr;
    QVBoxLayout* options_ = nullptr;
    bool refreshing_ = false;
};

} // namespace brindle::endofday
