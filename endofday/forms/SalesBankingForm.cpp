/*
 * Builds the end-of-day banking window and keeps it in step with the rules object, which holds the
 * figures. Typed amounts, the sales day and button clicks go into rules; refresh() then copies the
 * rules' texts, dates and button state back to widgets, finding most of them by object name in
 * controls_. The calculator, the previews and the security log are reached through the callbacks
 * made in seams(). Showing the window runs FormActivate(), which fills the widgets for the first
 * time.
 */
#include "endofday/forms/SalesBankingForm.h"

#include "report/ReportPrint.h"

#include "endofday/AuditReport.h"
#include "endofday/CashUpSummary.h"
#include "endofday/forms/CashCalculatorForm.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/WindowPlacement.h"
#include "report/ReportPreview.h"
#include "shell/CompanyControl.h"
#include "shell/forms/SecurityLogForm.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace brindle::endofday {

namespace {

const char* const kSkyBlue = "background-color: rgb(166, 202, 240);";

// Opens the pages in a preview; one already open under the same title is
// closed first, so the preview shows the figures just handed over.
void preview(report::PageList pages, const report::PrintTarget& target, QWidget* owner)
{
    // The title is looked up before pages is moved into open(). With WA_DeleteOnClose a preview
    // frees itself when closed, so no pointer is kept here.
    if (report::ReportPreview* old = report::ReportPreview::find(pages.title))
        old->close();
    if (report::ReportPreview* p = report::ReportPreview::open(std::move(pages), target, owner))
        p->setAttribute(Qt::WA_DeleteOnClose);
}

} // namespace

// The window flags give a title bar without a close button, so the user leaves by Exit or Escape,
// or by posting a deposit. Labels and amount boxes are only created and wired here and stay empty
// until the first refresh().
TSalesBankingForm::TSalesBankingForm(const QString& dataFolder, int iCoyCode, bool bUse60mm, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      rules(dataFolder, iCoyCode, bUse60mm, seams()), dataFolder_(dataFolder)
{
    setObjectName(QStringLiteral("SalesBankingForm"));
    setWindowTitle(BankingText::CaptionPrefix + shell::CompanyControl(dataFolder).businessName(iCoyCode));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    int row = 0;
    // Places a caption and its value without advancing row, so a second call with column 2 shares
    // the line: the left pair takes columns 0 and 1, the right pair 2 and 3.
    const auto line = [&](const QString& caption, QWidget* value, int column = 0) {
        grid->addWidget(new QLabel(caption, this), row, column);
        grid->addWidget(value, row, column + 1);
    };
    DateTimePicker3 = new QDateEdit(this);
    DateTimePicker3->setObjectName(QStringLiteral("DateTimePicker3"));
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker3}) {
        d->setCalendarPopup(true);
        d->installEventFilter(this);
        controls_.insert(d->objectName(), d);
    }
    // userDateChanged follows dateChanged, so it also fires when refresh() puts a different day in
    // the picker; the rules then get back the day they already hold. New figures show at the next
    // refresh().
    connect(DateTimePicker1, &QDateEdit::userDateChanged, this, [this](const QDate& d) { rules.setSalesOn(d); });
    line(QStringLiteral("Deposit Date : "), DateTimePicker3);
    line(QStringLiteral("Sales on :"), DateTimePicker1, 2);
    ++row;
    // The day's figures on the left, the counted amounts on the right.
    const struct {
        const char* caption;
        const char* label;
        const char* countCaption;
        const char* count;
    } rows[] = {
        {"Float :", "Label14", "Minus next day's float :", "FloatEdit"},
        {"+ Cash tendered :", "Label15", "Total cash :", "DrawerAmtEdit"},
        {"+ Cheques :", "Label16", "Cheques :", "ChequesEdit"},
        {"- Cash outs/pay outs", "Label19", "Drawer balance :", nullptr},
        {"- Change :", "Label20", nullptr, nullptr},
        {"Cash pay outs ", "Label32", nullptr, nullptr},
        {"To deposit :", "Label27", nullptr, nullptr},
        {"Refunded :", "Label71", "Coupons : ", "CouponsEdit"},
        {"Coupons ", "Label43", nullptr, nullptr},
        {"Offline EFTPOS", "Label73", "Offline EFTPOS", "ManEFTEdit"},
        {"+ EFTPOS ", "Label17", "EFTPOS", "EftposEdit"},
        {"Credit cards", "Label7", "Credit cards", "edCrCard"},
        {"Total electronic transfers :", "Label30", "Total EFTPOS.", nullptr},
        {"Total banking from sales :", "Label22", nullptr, nullptr},
    };
    // The first entry lands on grid row 1, below the dates. A name in count makes an edit box; a
    // right-hand caption alone makes a label, Label41 in the Label19 row and Label55 in the
    // Label30 row. With neither, the Label27 row gives its free right side to DepositNote, two
    // columns wide.
    for (const auto& r : rows) {
        line(QString::fromUtf8(r.caption), addLabel(r.label));
        if (r.count)
            line(QString::fromUtf8(r.countCaption), addEdit(r.count), 2);
        else if (r.countCaption && QLatin1String(r.label) == QLatin1String("Label19"))
            line(QString::fromUtf8(r.countCaption), addLabel("Label41"), 2);
        else if (r.countCaption)
            line(QString::fromUtf8(r.countCaption), addLabel("Label55"), 2);
        else if (QLatin1String(r.label) == QLatin1String("Label27"))
            grid->addWidget(addLabel("DepositNote"), row, 2, 1, 2);
        ++row;
    }
    // The discrepancies: caption and amount.
    grid->addWidget(addLabel("Label34"), row, 2);
    grid->addWidget(addLabel("Label35"), row, 3);
    ++row;
    grid->addWidget(addLabel("Label56"), row, 2);
    grid->addWidget(addLabel("Label57"), row, 3);
    ++row;
    // A sale paid but not yet stored, which the figures leave out.
    QLabel* waiting = addLabel("WaitingNote");
    waiting->setWordWrap(true);
    waiting->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(waiting, row, 0, 1, 4);

    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    using namespace BankingText;
    // caption and hint are references, read only while the loop runs. The temporary QString() for
    // the missing hint lives as long as the table, because brace initialisation binds it to the
    // member.
    const struct {
        const char* name;
        const QString& caption;
        const QString& hint;
        void (BankingScreen::*handler)();
    } keys[] = {
        {"BitBtn1", Calculate, CalculateHint, &BankingScreen::BitBtn1Click},
        {"BitBtn2", Audit, AuditHint, &BankingScreen::BitBtn2Click},
        {"BitBtn5", Summary, SummaryHint, &BankingScreen::BitBtn5Click},
        {"BitBtn3", Bank, BankHint, &BankingScreen::BitBtn3Click},
        {"BitBtn6", Refresh, RefreshHint, &BankingScreen::BitBtn6Click},
        {"Button1", SecurityLog, QString(), &BankingScreen::Button1Click},
    };
    for (const auto& k : keys) {
        QPushButton* b = addButton(k.name, k.caption, k.hint);
        buttons->addWidget(b);
        // Copied out because the click lambda outlives the local table that k refers to.
        const auto handler = k.handler;
        // The order matters: the rules get the picker's day before the handler runs, the widgets
        // then take up the result, and bBanked is tested last because the handler may just have
        // set it.
        connect(b, &QPushButton::clicked, this, [this, handler] {
            // "Refresh" reads the day the picker shows.
            rules.setSalesOn(DateTimePicker1->date());
            (rules.*handler)();
            refresh();
            // A posted deposit closes the screen.
            if (rules.bBanked)
                accept();
        });
    }
    QPushButton* exit = addButton("BitBtn4", BankingText::Exit, {});
    buttons->addWidget(exit);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    platform::WindowPlacement::keep(*this, QStringLiteral("SalesBankingForm"));
}

// The callbacks capture this, which stays valid for the rules because they are a member of the
// form. The summary and audit callbacks turn standard exceptions into an error box, so these do
// not travel through the rules into Qt's signal delivery.
BankingSeams TSalesBankingForm::seams()
{
    BankingSeams s;
    s.calculator = [this]() -> std::optional<double> {
        TCashCalculatorForm calculator(this);
        calculator.setWindowTitle(CashCalculatorText::Caption);
        platform::dialogs().runModal(calculator);
        // Leaving the calculator without accepting gives nullopt, which keeps a cancelled count
        // apart from a counted total of 0.
        if (!calculator.bAccepted())
            return std::nullopt;
        return calculator.dCalcTotal();
    };
    s.summary = [this](const SummaryRequest& r) {
        try {
            const SummaryData data = makeSummary(dataFolder_, r.coyCode, r.day, r.values);
            // An empty printer name stands for the current printer. Target and pages are prepared
            // before the choice below, so the printed summary and the preview have the same
            // content.
            const report::PrintTarget target =
                r.printer.isEmpty() ? report::PrintTarget::current() : report::PrintTarget::named(r.printer);
            const report::PageList pages = layOutSummary(data, r.use57mm ? SummaryWidth::Mm57 : SummaryWidth::Mm80);
            // Printing at once does not fall back to the preview when it fails: the error box is
            // then the only result.
            if (r.printNow) {
                QString error;
                if (!report::printReport(pages, target, 1, &error))
                    platform::dialogs().error(BankingText::SummaryNotPrinted + error);
                return;
            }
            preview(pages, target, this);
        } catch (const std::exception& e) {
            platform::dialogs().error(BankingText::DatabaseError + QString::fromUtf8(e.what()));
        }
    };
    s.audit = [this](const AuditRequest& r) {
        try {
            // The rows the screen shows: the audit and the screen agree.
            const AuditData audit = auditOf(r.rows, shell::CompanyControl(dataFolder_).businessName(r.coyCode),
                                            platform::appClock().now());
            preview(layOutAudit(audit), report::PrintTarget::index(r.printerIndex), this);
        } catch (const std::exception& e) {
            platform::dialogs().error(BankingText::DatabaseError + QString::fromUtf8(e.what()));
        }
    };
    s.securityLog = [this] {
        shell::TSecurityLogForm log(this);
        platform::dialogs().runModal(log);
    };
    return s;
}

// Names the label and files it in controls_, where refresh() looks it up. A name used twice would
// replace the earlier entry, and the first label would no longer be updated.
QLabel* TSalesBankingForm::addLabel(const char* name, const QString& text)
{
    auto* l = new QLabel(text, this);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    controls_.insert(l->objectName(), l);
    return l;
}

// textEdited fires for the user's typing but not for setText(), so refresh() can write into the
// box without calling the setter again. The setter is chosen by the box's name: a new box needs a
// branch here and an entry in refresh().
QLineEdit* TSalesBankingForm::addEdit(const char* name)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setAlignment(Qt::AlignRight);
    e->installEventFilter(this);
    controls_.insert(e->objectName(), e);
    const QString box = e->objectName();
    connect(e, &QLineEdit::textEdited, this, [this, box](const QString& t) {
        if (box == QLatin1String("FloatEdit"))
            rules.setFloat(t);
        else if (box == QLatin1String("DrawerAmtEdit"))
            rules.setDrawerAmt(t);
        else if (box == QLatin1String("ChequesEdit"))
            rules.setCheques(t);
        else if (box == QLatin1String("CouponsEdit"))
            rules.setCoupons(t);
        else if (box == QLatin1String("ManEFTEdit"))
            rules.setManEft(t);
        else if (box == QLatin1String("EftposEdit"))
            rules.setEftpos(t);
        else if (box == QLatin1String("edCrCard"))
            rules.setCrCard(t);
        refresh();
    });
    return e;
}

QPushButton* TSalesBankingForm::addButton(const char* name, const QString& caption, const QString& hint)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    // Without this, Enter in an amount box could press one of the dialog's buttons.
    b->setAutoDefault(false);
    b->setToolTip(hint);
    controls_.insert(b->objectName(), b);
    return b;
}

// Runs on every show, not just the first, so a window hidden and shown again activates the rules
// anew.
void TSalesBankingForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TSalesBankingForm::FormActivate()
{
    rules.FormActivate();
    refresh();
}

// Copies one way, from the rules to the widgets. The names must match those given in the
// constructor: a label or box that is not found is skipped silently, while BitBtn3 is used without
// a test and has to exist.
void TSalesBankingForm::refresh()
{
    setWindowTitle(rules.caption);
    const std::pair<const char*, const QString*> texts[] = {
        {"Label14", &rules.Label14}, {"Label15", &rules.Label15}, {"Label16", &rules.Label16},
        {"Label19", &rules.Label19}, {"Label20", &rules.Label20}, {"Label71", &rules.Label71},
        {"Label43", &rules.Label43}, {"Label73", &rules.Label73}, {"Label17", &rules.Label17},
        {"Label7", &rules.Label7},   {"Label30", &rules.Label30}, {"Label22", &rules.Label22},
        {"Label32", &rules.Label32}, {"Label27", &rules.Label27}, {"Label41", &rules.Label41},
        {"Label34", &rules.Label34}, {"Label35", &rules.Label35}, {"Label55", &rules.Label55},
        {"Label56", &rules.Label56}, {"Label57", &rules.Label57}, {"DepositNote", &rules.DepositNote},
        {"WaitingNote", &rules.WaitingNote},
    };
    for (const auto& [name, text] : texts)
        if (auto* l = qobject_cast<QLabel*>(controls_.value(QLatin1String(name))))
            l->setText(*text);
    const std::pair<const char*, const QString*> boxes[] = {
        {"FloatEdit", &rules.FloatEdit},   {"DrawerAmtEdit", &rules.DrawerAmtEdit}, {"ChequesEdit", &rules.ChequesEdit},
        {"CouponsEdit", &rules.CouponsEdit}, {"ManEFTEdit", &rules.ManEFTEdit},     {"EftposEdit", &rules.EftposEdit},
        {"edCrCard", &rules.edCrCard},
    };
    for (const auto& [name, text] : boxes) {
        // The text is set only when it differs, since setText() moves the cursor to the end.
        // Someone inserting a digit in the middle of 1250 keeps their place as long as the rules
        // hold the text as typed.
        auto* e = qobject_cast<QLineEdit*>(controls_.value(QLatin1String(name)));
        if (e && e->text() != *text)
            e->setText(*text);
    }
    DateTimePicker1->setDate(rules.DateTimePicker1);
    DateTimePicker3->setDate(rules.DateTimePicker3);
    controls_.value(QStringLiteral("BitBtn3"))->setEnabled(rules.bankEnabled);
}

bool TSalesBankingForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // CouponsEdit and ManEFTEdit keep their plain look on focus but still go through the key check
    // below.
    if (widget && event->type() == QEvent::FocusIn && widget->objectName() != QLatin1String("CouponsEdit")
        && widget->objectName() != QLatin1String("ManEFTEdit"))
        widget->setStyleSheet(QLatin1String(kSkyBlue));
    else if (widget && event->type() == QEvent::FocusOut)
        widget->setStyleSheet(QString());
    if (event->type() == QEvent::KeyPress) {
        auto* field = qobject_cast<QLineEdit*>(watched);
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Only a key that yields one printable character is checked, so Backspace, Enter and the
        // arrows pass. The rules see the text as it is before the key takes effect: typing 5 after
        // the 2 of 123 passes 123, 5 and position 2. Returning true after the message drops the
        // key.
        if (field && typed.size() == 1 && typed[0].isPrint()) {
            if (const auto refusal = rules.keyRefusal(field->text(), typed[0], field->cursorPosition())) {
                platform::dialogs().showMessage(*refusal);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void runBankingScreen(int iCoyCode, bool bUse60mm, QWidget* owner)
{
    TSalesBankingForm form(platform::paths().dataDir(), iCoyCode, bUse60mm, owner);
    platform::dialogs().runModal(form);
}

} // namespace brindle::endofday
