/*
 * Builds the sales statistics dialog and the stock line dialogs, and opens the right one from its
 * class name. In the line dialogs a StockLineSelection owns the state: each user action changes it
 * first, then SetLineFields copies the result to the widgets under the showing_ flag, so that
 * their signals are not taken for new input. Report builders read that selection or the option
 * boxes only when a report runs, over a connection of their own. Failures while a dialog is being
 * built are caught in openLineStatsDialog.
 */
#include "endofday/forms/LineStatsForms.h"

#include "data/DataError.h"
#include "data/sql/Connection.h"
#include "endofday/LineSalesReports.h"
#include "endofday/SalesStatistics.h"
#include "endofday/forms/ReportPickers.h"
#include "report/ReadingProgress.h"
#include "platform/Dialogs.h"
#include "report/PageList.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace brindle::endofday {

// --- sales statistics -------------------------------------------------------------------

TSalesStatsDiaForm::TSalesStatsDiaForm(QString dataFolder, int iCoyCode, int iCurrPrnt, bool library, QWidget* owner)
    : ReportDialog(reportDialog(library ? QStringLiteral("TLibSalesStatsDiaForm") : QStringLiteral("TSalesStatsDiaForm")),
                   std::move(dataFolder), iCoyCode, iCurrPrnt, owner),
      library_(library)
{
    setDateCaptions(QStringLiteral("Sales between : "), QStringLiteral("and :"));
    auto* group = new QGroupBox(QStringLiteral("  Coverage  "), this);
    group->setObjectName(QStringLiteral("RadioGroup3"));
    auto* row = new QHBoxLayout(group);
    CashSales = new QRadioButton(QStringLiteral("Cash sales"), group);
    InvoicedSales = new QRadioButton(QStringLiteral("Invoiced sales"), group);
    CashSales->setObjectName(QStringLiteral("CashSales"));
    InvoicedSales->setObjectName(QStringLiteral("InvoicedSales"));
    row->addWidget(CashSales);
    row->addWidget(InvoicedSales);
    optionsArea()->addWidget(group);
    CheckBox1 = addCheck(QStringLiteral("Summary report"), QStringLiteral("CheckBox1"));
    // On creation: cash sales, summary.
    CashSales->setChecked(true);
    CheckBox1->setChecked(true);
    setReportBuilder([this](const ReportDialog& d) {
        // Coverage, summary and library together choose the form. If there is no form for the
        // combination, the report has no pages and no connection is opened.
        const SalesStatsForm* f = chosenStatsForm(coverageIndex(), CheckBox1->isChecked(), library_);
        if (!f)
            return report::PageList{};
        // The library forms connect their own connection; so does every
        // report here: one per run, closed when the run ends.
        data::sql::Connection db(d.dataFolder());
        report::ReadingProgress progress(this, QStringLiteral("Reading the sales..."));
        const ReportPeriod p = d.model.period();
        // With no from date, both ends become the to date: a period with only 31 March covers 31
        // March to 31 March.
        return layOutSalesStats(readSalesStats(db, *f, {d.model.iCoyCode(), p.from.value_or(p.to), p.to},
                                               progress.callback()));
    });
}

int TSalesStatsDiaForm::coverageIndex() const
{
    // Both buttons sit in the same group box, so Qt keeps at most one checked. The value -1 stands
    // for neither.
    return CashSales->isChecked() ? 0 : InvoicedSales->isChecked() ? 1 : -1;
}

// --- the stock-line selection --------------------------------------------------------------

StockLineDialog::StockLineDialog(const ReportDialogSpec& spec, QString dataFolder, int iCoyCode, int iCurrPrnt,
                                 const QString& checkCaption, QWidget* owner)
    : ReportDialog(spec, std::move(dataFolder), iCoyCode, iCurrPrnt, owner)
{
    setDateCaptions(QStringLiteral("Sales between :"), QStringLiteral("and :"));
    {
        // this-> is needed: the parameter of the same name hides the method, and it was already
        // moved from in the base initialiser. The block closes the connection once the lines are
        // read, so the selection, which lives on, must not keep using it. A DataError thrown here
        // leaves the constructor.
        data::sql::Connection db(this->dataFolder());
        selection_ = std::make_unique<StockLineSelection>(db, iCoyCode);
    }
    CheckBox1 = addCheck(checkCaption, QStringLiteral("CheckBox1"));
    auto* row = new QHBoxLayout;
    Label3 = new QLabel(QStringLiteral("Stock line : "), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    edStkLine = new QLineEdit(this);
    edStkLine->setObjectName(QStringLiteral("edStkLine"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    row->addWidget(Label3);
    row->addWidget(edStkLine, 1);
    row->addWidget(SpeedButton1);
    optionsArea()->addLayout(row);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    optionsArea()->addWidget(Label4);
    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto* nav = new QHBoxLayout(DBNavigator1);
    nav->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char*, LineStep> steps[] = {
        {"First", LineStep::First}, {"Prior", LineStep::Prior}, {"Next", LineStep::Next}, {"Last", LineStep::Last}};
    for (const auto& [name, s] : steps) {
        auto* b = new QPushButton(QString::fromLatin1(name), DBNavigator1);
        b->setObjectName(QString::fromLatin1(name));
        nav->addWidget(b);
        // A plain copy for the lambda, which cannot capture a structured binding by name before
        // C++20.
        const LineStep which = s;
        connect(b, &QPushButton::clicked, this, [this, which] {
            selection_->step(which);
            SetLineFields();
        });
    }
    optionsArea()->addWidget(DBNavigator1);
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        // Changes made by SetLineFields itself are ignored, so only the user's clicks reach the
        // selection. The text handler below does the same.
        if (showing_)
            return;
        selection_->setChecked(on);
        SetLineFields();
    });
    connect(edStkLine, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (showing_)
            return;
        selection_->setText(text);
        SetLineFields();
    });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        // An empty result means no line was picked, and the selection stays as it was.
        if (auto code = reportPickers().pickLine(model.iCoyCode(), this)) {
            selection_->picked(*code);
            SetLineFields();
        }
    });
    // Comes last because it touches nearly every widget made above.
    SetLineFields();
}

// Defined here because unique_ptr can only delete a complete type, and StockLineSelection is
// complete in this place.
StockLineDialog::~StockLineDialog() = default;

StockLineSelection& StockLineDialog::selection()
{
    return *selection_;
}

void StockLineDialog::SetLineFields()
{
    // Raised before the first setter, as setChecked and setText both emit signals, and lowered
    // only after the last.
    showing_ = true;
    CheckBox1->setChecked(selection_->checked());
    const bool shown = selection_->fieldsShown();
    for (QWidget* w : {static_cast<QWidget*>(Label3), static_cast<QWidget*>(Label4),
                       static_cast<QWidget*>(edStkLine), DBNavigator1})
        w->setVisible(shown);
    // While the user types, the text usually matches already. Setting it again would throw the
    // cursor to the end, so typing in the middle of a code would be disturbed.
    if (edStkLine->text() != selection_->text())
        edStkLine->setText(selection_->text());
    Label4->setText(selection_->label());
    showing_ = false;
}

void StockLineDialog::activatedLines()
{
    // Lets the selection adjust its own state first, then shows it. The first show and the close
    // of a preview both come through here, so the dialog looks the same after either.
    selection_->activated();
    SetLineFields();
}

void StockLineDialog::onFirstShown()
{
    activatedLines();
}

void StockLineDialog::onPreviewClosed()
{
    activatedLines();
}

TLineGrpsDiaForm::TLineGrpsDiaForm(QString dataFolder, int iCoyCode, int iCurrPrnt, bool library, QWidget* owner)
    : StockLineDialog(reportDialog(QString::fromLatin1(lineGroupMember(library).dialog)), std::move(dataFolder),
                      iCoyCode, iCurrPrnt, QString::fromLatin1(lineGroupMember(library).checkCaption), owner)
{
    // library is captured by value, since the constructor's parameter is gone by the time the
    // builder runs.
    setReportBuilder([this, library](const ReportDialog& d) {
        data::sql::Connection db(d.dataFolder());
        // A missing from date falls back to the to date here too, giving a single day.
        const ReportPeriod p = d.model.period();
        return layOutLineGroupSales(readLineGroupSales(
            db, lineGroupMember(library), selection().request(d.model.iCoyCode(), p.from.value_or(p.to), p.to)));
    });
}

TLinesDiaForm::TLinesDiaForm(QString dataFolder, int iCoyCode, int iCurrPrnt, QWidget* owner)
    : StockLineDialog(reportDialog(QStringLiteral("TLinesDiaForm")), std::move(dataFolder), iCoyCode, iCurrPrnt,
                      QStringLiteral("Select a stock line"), owner)
{
    CheckBox2 = addCheck(QStringLiteral("Include details"), QStringLiteral("CheckBox2"));
    CheckBox2->setChecked(true);
    setReportBuilder([this](const ReportDialog& d) {
        data::sql::Connection db(d.dataFolder());
        const ReportPeriod p = d.model.period();
        // The details box is read at run time, so its state when the report starts is what counts.
        return layOutLineSales(readLineSales(db, CheckBox2->isChecked(),
                                             selection().request(d.model.iCoyCode(), p.from.value_or(p.to), p.to)));
    });
}

void TLinesDiaForm::onFirstShown()
{
    // The base call restores the line selection. This class must then restore the one box that the
    // base does not know about.
    StockLineDialog::onFirstShown();
    CheckBox2->setChecked(true);
}

void TLinesDiaForm::onPreviewClosed()
{
    StockLineDialog::onPreviewClosed();
    CheckBox2->setChecked(true);
}

bool openLineStatsDialog(const QString& dialogClass, const QString& dataFolder, int iCoyCode, int iCurrPrnt,
                         QWidget* owner)
{
    const bool stats = dialogClass == QLatin1String("TSalesStatsDiaForm")
                       || dialogClass == QLatin1String("TLibSalesStatsDiaForm");
    const bool groups = dialogClass == QLatin1String("TLineGrpsDiaForm")
                        || dialogClass == QLatin1String("TLibLineGrpsDiaForm");
    const bool lines = dialogClass == QLatin1String("TLinesDiaForm");
    // False is returned only for a class name that belongs to none of these dialogs, before
    // anything is built.
    if (!stats && !groups && !lines)
        return false;
    // The prefix tells the two kinds apart: TLibLineGrpsDiaForm begins with TLib, while
    // TLineGrpsDiaForm begins with TLin and is not a library dialog.
    const bool library = dialogClass.startsWith(QLatin1String("TLib"));
    std::unique_ptr<ReportDialog> dialog;
    // Covers construction only. Errors raised once the dialog is running do not come to this
    // handler.
    try {
        if (stats)
            dialog = std::make_unique<TSalesStatsDiaForm>(dataFolder, iCoyCode, iCurrPrnt, library, owner);
        else if (groups)
            dialog = std::make_unique<TLineGrpsDiaForm>(dataFolder, iCoyCode, iCurrPrnt, library, owner);
        else
            dialog = std::make_unique<TLinesDiaForm>(dataFolder, iCoyCode, iCurrPrnt, owner);
    } catch (const data::DataError& e) {
        // The line dialogs read the company's stock lines as they open.
        platform::dialogs().error(ReportFrameText::ReportFailed + QString::fromUtf8(e.what()));
        // Still true: the name was recognised and the user has been told of the error, so only the
        // opening failed.
        return true;
    }
    // The unique_ptr deletes the dialog on return, before its owner could do so as its parent.
    platform::dialogs().runModal(*dialog);
    return true;
}

} // namespace brindle::endofday
