/*
 * Runs a sales report dialog from its dates through to a preview or a printout. The model holds
 * the dates and decides the refusals and titles; the pickers and the switch write into it, and
 * refresh() copies it back onto the widgets. The first showing activates the model and then calls
 * the dialog's own onFirstShown(). Preview and Print test for a refusal, ask readyToRun() and then
 * build the pages, so a builder has to be set before either yields anything.
 */
#include "endofday/forms/ReportDialog.h"

#include "platform/FieldNames.h"

#include "platform/Dialogs.h"
#include "report/PageList.h"
#include "report/ReportPreview.h"
#include "report/ReportPrint.h"
#include "shell/CompanyControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::endofday {

namespace {

const char* const kDialogSkyBlue = "background-color: rgb(166, 202, 240);";

// One wait function shared by every dialog; returning a reference lets setPreviewWait() replace it
// in place.
ReportDialog::PreviewWait& previewWait()
{
    static ReportDialog::PreviewWait wait = [](report::ReportPreview& preview) { preview.waitUntilClosed(); };
    return wait;
}

Qt::WindowFlags reportDialogFlags(const ReportDialogSpec& spec)
{
    // CustomizeWindowHint drops the default title bar buttons, so the close box appears only when
    // the spec asks for it.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (spec.closeBox)
        flags |= Qt::WindowCloseButtonHint;
    return flags;
}

} // namespace

void ReportDialog::setPreviewWait(PreviewWait wait)
{
    // An empty function puts the default wait back, so PreviewClick() can call the result without
    // testing it.
    previewWait() = wait ? std::move(wait) : [](report::ReportPreview& preview) { preview.waitUntilClosed(); };
}

ReportDialog::ReportDialog(const ReportDialogSpec& spec, QString dataFolder, int iCoyCode, int iCurrPrnt,
                           QWidget* owner)
    : QDialog(owner, reportDialogFlags(spec)), model(spec, iCoyCode, iCurrPrnt), dataFolder_(std::move(dataFolder))
{
    // Drops the class name's first letter: "TReceiptsDiaForm" gives the object name
    // "ReceiptsDiaForm".
    setObjectName(QString::fromLatin1(spec.dialogClass).mid(1));
    auto* outer = new QVBoxLayout(this);
    auto* dates = new QGridLayout;
    outer->addLayout(dates);
    const QString longFormat = QLocale().dateFormat(QLocale::LongFormat);
    const auto picker = [&](const char* name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(QLatin1String(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(longFormat);
        d->installEventFilter(this);
        controls_.insert(d->objectName(), d);
        return d;
    };
    first_ = picker("DateTimePicker1");
    second_ = picker("DateTimePicker2");
    firstCaption_ = new QLabel(this);
    secondCaption_ = new QLabel(this);
    dates->addWidget(firstCaption_, 0, 0);
    dates->addWidget(first_, 0, 1);
    dates->addWidget(secondCaption_, 1, 0);
    dates->addWidget(second_, 1, 1);
    if (spec.upToFirst)
        setDateCaptions(QStringLiteral("Sales up to :"), QStringLiteral("Sales from :"));
    else
        setDateCaptions(QStringLiteral("From :"), QStringLiteral("To :"));
    if (spec.fromOff != FromDateOff::NoSwitch) {
        switch_ = new QCheckBox(QString::fromUtf8(spec.switchCaption), this);
        switch_->setObjectName(QStringLiteral("DateSwitch"));
        controls_.insert(switch_->objectName(), switch_);
        dates->addWidget(switch_, 2, 0, 1, 2);
        // refresh() ticks this box itself; the flag keeps that from reaching the model as the
        // user's choice. A real click can change which dates show, hence the refresh.
        connect(switch_, &QCheckBox::toggled, this, [this](bool on) {
            if (refreshing_)
                return;
            model.setSwitch(on);
            refresh();
        });
    }
    // The from and to roles are settled by the spec, so each picker is wired once to the date it
    // stands for, whichever row it is in.
    connect(fromPicker(), &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!refreshing_)
            model.setFrom(d);
    });
    connect(toPicker(), &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!refreshing_)
            model.setTo(d);
    });

    // Placed before the button row, so what addLookup() and addCheck() add later still lands
    // between the dates and the buttons.
    options_ = new QVBoxLayout;
    outer->addLayout(options_);

    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    const std::pair<const char*, QString> keys[] = {
        {"PrintBtn", ReportFrameText::Print},
        {"PreviewBtn", ReportFrameText::Preview},
        {"ExitBtn", QString::fromUtf8(spec.exitCaption)},
    };
    for (const auto& [name, caption] : keys) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // QDialog makes its push buttons auto-default; turning that off keeps Enter in a field
        // from pressing one of these.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        controls_.insert(b->objectName(), b);
    }
    connect(static_cast<QPushButton*>(controls_.value(QStringLiteral("PrintBtn"))), &QPushButton::clicked, this,
            &ReportDialog::PrintClick);
    connect(static_cast<QPushButton*>(controls_.value(QStringLiteral("PreviewBtn"))), &QPushButton::clicked, this,
            &ReportDialog::PreviewClick);
    connect(static_cast<QPushButton*>(controls_.value(QStringLiteral("ExitBtn"))), &QPushButton::clicked, this,
            &ReportDialog::ExitClick);

    // Titled before it shows: the menu's caption, or the report's own as
    // the activation words it.
    if (*spec.menuCaption)
        setWindowTitle(QString::fromUtf8(spec.menuCaption));
    else
        setWindowTitle(QString::fromUtf8(spec.caption)
                       + (spec.captionWithBusName ? shell::CompanyControl(dataFolder_).businessName(iCoyCode) : QString()));
    model.created();
    refresh();
}

ReportDialog::~ReportDialog() = default;

// With upToFirst the top picker holds the end date, so the from date is in the second one;
// toPicker() is the mirror of this.
QDateEdit* ReportDialog::fromPicker() const
{
    return model.spec().upToFirst ? second_ : first_;
}

QDateEdit* ReportDialog::toPicker() const
{
    return model.spec().upToFirst ? first_ : second_;
}

void ReportDialog::setDateCaptions(const QString& first, const QString& second)
{
    firstCaption_->setText(first);
    secondCaption_->setText(second);
    // The second date's caption ("and :") reads only with the first: its
    // name says which date of the period it is.
    first_->setAccessibleName(platform::captionName(first));
    second_->setAccessibleName(platform::captionName(first) + QStringLiteral(", end date"));
}

CodeLookupBox* ReportDialog::addLookup(CodeLookupBox::Kind kind, const QString& caption)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, this));
    auto* box = new CodeLookupBox(kind, dataFolder_, model.iCoyCode(), this);
    row->addWidget(box, 1);
    options_->addLayout(row);
    return box;
}

QCheckBox* ReportDialog::addCheck(const QString& caption, const QString& name)
{
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(name);
    options_->addWidget(box);
    return box;
}

void ReportDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!model.firstShown())
        FormActivate();
}

void ReportDialog::FormActivate()
{
    // Stays empty when the name cannot be read: the error is shown and the activation still goes
    // on.
    QString busName;
    try {
        busName = shell::CompanyControl(dataFolder_).businessName(model.iCoyCode());
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromUtf8(e.what()));
    }
    model.activated(busName);
    setWindowTitle(model.caption());
    refresh();
    // Comes last, so an override finds the model activated and the widgets already filled.
    onFirstShown();
}

void ReportDialog::refresh()
{
    // setDate() and setChecked() emit the signals wired in the constructor; without the flag they
    // would write back into the model while its dates are still being copied out.
    refreshing_ = true;
    const ReportDates& d = model.dates();
    fromPicker()->setDate(d.from);
    toPicker()->setDate(d.to);
    // Visibility goes by role, not by position: with upToFirst, first_ is the to picker, so a
    // false toShown hides the top row and its caption.
    const bool firstIsFrom = fromPicker() == first_;
    const bool firstShown = firstIsFrom ? d.fromShown : d.toShown;
    const bool secondShown = firstIsFrom ? d.toShown : d.fromShown;
    first_->setVisible(firstShown);
    firstCaption_->setVisible(firstShown);
    second_->setVisible(secondShown);
    secondCaption_->setVisible(secondShown);
    if (switch_)
        switch_->setChecked(d.switchOn);
    refreshing_ = false;
}

// Gives true when there was a message, after showing it, so callers simply return; no message
// means go on.
bool ReportDialog::refused(const std::optional<QString>& message)
{
    if (!message)
        return false;
    platform::dialogs().beep();
    platform::dialogs().beep();
    platform::dialogs().showMessage(*message);
    return true;
}

// Without a builder this gives false and says nothing. The pre-check runs inside the try, so an
// exception from it is reported like one from the builder, and pages is assigned only when the
// builder succeeds.
bool ReportDialog::build(report::PageList& pages)
{
    if (!builder_)
        return false;
    try {
        if (preCheck_) {
            if (const std::optional<QString> refusal = preCheck_(*this)) {
                platform::dialogs().beep();
                platform::dialogs().showMessage(*refusal);
                return false;
            }
        }
        pages = builder_(*this);
        return true;
    } catch (const std::exception& e) {
        platform::dialogs().beep();
        platform::dialogs().error(ReportFrameText::ReportFailed + QString::fromUtf8(e.what()));
        return false;
    }
}

void ReportDialog::PreviewClick()
{
    // The refusal comes first and short-circuits, so readyToRun() is not asked, and no data is
    // read, while a preview under this title is open.
    if (refused(model.previewRefusal()) || !readyToRun())
        return;
    report::PageList pages;
    if (!build(pages))
        return;
    pages.title = model.reportTitle();
    report::ReportPreview* preview =
        report::ReportPreview::open(std::move(pages), report::PrintTarget::index(model.iCurrPrnt()), this);
    // open() can still give null although the earlier test passed; the user then gets the same
    // sort of refusal, and the dates are left alone.
    if (!preview) {
        refused(ReportFrameText::PreviewActive);
        return;
    }
    // Done after open(), so the new window loses its button too.
    report::ReportPreview::removeMinimiseButtons();
    // Blocks until the window has closed. What follows relies on that: the model is told first,
    // refresh() shows the dates it then holds, and onPreviewClosed() sees both settled.
    previewWait()(*preview);
    // The preview's window has closed: the dialog is the active window again.
    model.previewClosed();
    refresh();
    onPreviewClosed();
}

// Makes the same tests in the same order as PreviewClick(), but never calls previewClosed() or
// refresh(), so the dates the user chose stay after printing.
void ReportDialog::PrintClick()
{
    if (refused(model.previewRefusal()) || !readyToRun())
        return;
    report::PageList pages;
    if (!build(pages))
        return;
    report::ReportPreview::removeMinimiseButtons();
    QString error;
    if (!report::printReport(pages, report::PrintTarget::index(model.iCurrPrnt()), 1, &error))
        platform::dialogs().error(ReportFrameText::PrintFailed + error);
}

void ReportDialog::ExitClick()
{
    if (refused(model.exitRefusal()))
        return;
    // Names the base class on purpose: the override of reject() calls ExitClick(), so a plain
    // reject() here would recurse without end.
    QDialog::reject();
}

void ReportDialog::reject()
{
    ExitClick();
}

void ReportDialog::closeEvent(QCloseEvent* event)
{
    // Tested before the base class is called, because QDialog::closeEvent() goes through reject()
    // and so through ExitClick(); returning here shows the refusal once rather than twice.
    if (refused(model.exitRefusal())) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool ReportDialog::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && (widget == first_ || widget == second_)) {
        if (event->type() == QEvent::FocusIn)
            widget->setStyleSheet(QLatin1String(kDialogSkyBlue));
        else if (event->type() == QEvent::FocusOut)
            widget->setStyleSheet(QString());
    }
    // The filter only colours the focused picker; passing the event on lets the picker handle its
    // focus as usual.
    return QDialog::eventFilter(watched, event);
}

} // namespace brindle::endofday
