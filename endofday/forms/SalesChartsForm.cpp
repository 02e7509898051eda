/*
 * Shows three sales charts, for a stock item, a cashier and a stock line, each with its own
 * selection row, over one shared pair of dates. User input goes to model as a code, a step or a
 * date range; model calls back through onRedraw, and draw() rebuilds the chart concerned from
 * model.series(). The SalesChart value doubles as the index into rows_ and as the row in the
 * selection grid. The model is started at the first showing, by FormActivate().
 */
#include "endofday/forms/SalesChartsForm.h"

#include "endofday/forms/ReportPickers.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "shell/CompanyControl.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

namespace brindle::endofday {

namespace {

// The positions are the step numbers navigate() switches on, so the two must change together.
const char* const kChartSteps[4] = {"First", "Prior", "Next", "Last"};
constexpr int kChartOpacity = 200;   // of 255

// How each chart looks.
struct ChartLook {
    const char* caption;     // the selection's caption
    QString title;
    QColor from, to;         // the bars' gradient (the same colour: plain bars)
    int labelAngle;
    const char* bottomTitle;
    const char* leftTitle;
    bool perDay;             // labels are days ("dd MMMM") rather than one per line
};

ChartLook chartLook(SalesChart chart)
{
    switch (chart) {
    case SalesChart::Item:
        return {"Selected stock item : ", SalesChartText::ItemTitle, Qt::red, Qt::yellow, 45, "", "", true};
    case SalesChart::Cashier:
        return {"Selected cashier : ", SalesChartText::CashierTitle, Qt::darkGreen, Qt::yellow, 45, "", "", true};
    case SalesChart::Line:
        return {"Selected stock line :", SalesChartText::LineTitle, QColor(0, 255, 0), QColor(0, 255, 0), 90,
                "Sale date", "No. of items", false};
    }
    // Reached only for a value outside the enumerators, which gets the item chart's look.
    return chartLook(SalesChart::Item);
}

constexpr SalesChart kCharts[] = {SalesChart::Item, SalesChart::Cashier, SalesChart::Line};

} // namespace

// Members are initialised in the order of their declaration, so model must stay declared before
// dataFolder_: it reads the parameter that dataFolder_ then moves from.
TTCStockSalesGraph::TTCStockSalesGraph(QString dataFolder, int iCoyCode, QWidget* owner)
    : QDialog(owner), model(dataFolder, iCoyCode), dataFolder_(std::move(dataFolder)), iCoyCode_(iCoyCode)
{
    setObjectName(QStringLiteral("TCStockSalesGraph"));
    setWindowTitle(caption());
    auto* outer = new QVBoxLayout(this);
    auto* selections = new QGridLayout;
    outer->addLayout(selections);
    for (SalesChart c : kCharts) {
        SelectionRow& row = rows_[size_t(c)];
        const int r = int(c);
        selections->addWidget(new QLabel(QString::fromLatin1(chartLook(c).caption), this), r, 0);
        row.edit = new QLineEdit(this);
        row.edit->setObjectName(QStringLiteral("Edit%1").arg(r + 1));
        selections->addWidget(row.edit, r, 1);
        row.pick = new QPushButton(QStringLiteral("..."), this);
        row.pick->setObjectName(QStringLiteral("Pick%1").arg(r + 1));
        row.pick->setAutoDefault(false);
        selections->addWidget(row.pick, r, 2);
        auto* steps = new QHBoxLayout;
        for (int i = 0; i < 4; ++i) {
            row.steps[i] = new QPushButton(QString::fromLatin1(kChartSteps[i]), this);
            // These names repeat in all three rows, so searching the whole dialog by name is
            // ambiguous; navigatorButton() looks within one row.
            row.steps[i]->setObjectName(QString::fromLatin1(kChartSteps[i]));
            row.steps[i]->setAutoDefault(false);
            steps->addWidget(row.steps[i]);
            connect(row.steps[i], &QPushButton::clicked, this, [this, c, i] { navigate(c, i); });
        }
        selections->addLayout(steps, r, 3);
        row.label = new QLabel(this);
        selections->addWidget(row.label, r, 4);
        // textChanged also fires for setText(): pick() relies on that to select its code, and
        // showSelection() has to block it.
        connect(row.edit, &QLineEdit::textChanged, this, [this, c] { typed(c); });
        connect(row.pick, &QPushButton::clicked, this, [this, c] { pick(c); });
    }
    selections->setColumnStretch(4, 1);

    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Sales between : "), this));
    DateFrom = new QDateEdit(this);
    DateFrom->setObjectName(QStringLiteral("DateTimePicker1"));
    DateFrom->setCalendarPopup(true);
    dates->addWidget(DateFrom);
    dates->addWidget(new QLabel(QStringLiteral("and : "), this));
    DateTo = new QDateEdit(this);
    DateTo->setObjectName(QStringLiteral("DateTimePicker2"));
    DateTo->setCalendarPopup(true);
    DateTo->setAccessibleName(QStringLiteral("Sales between, end date"));
    dates->addWidget(DateTo);
    dates->addStretch(1);
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setAutoDefault(false);
    dates->addWidget(CloseBtn);
    outer->addLayout(dates);
    connect(DateFrom, &QDateEdit::dateChanged, this, [this] { datesChanged(); });
    connect(DateTo, &QDateEdit::dateChanged, this, [this] { datesChanged(); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto* charts = new QGridLayout;
    for (SalesChart c : kCharts) {
        const ChartLook look = chartLook(c);
        auto* chart = new QChart;
        chart->setTitle(look.title);
        chart->legend()->setVisible(false);
        auto* view = new QChartView(chart, this);
        view->setObjectName(QStringLiteral("Chart%1").arg(int(c) + 1));
        view->setMinimumSize(320, 220);
        rows_[size_t(c)].view = view;
        // The item chart goes top left and the cashier chart top right; the line chart fills the
        // row below across both columns.
        charts->addWidget(view, c == SalesChart::Line ? 1 : 0, c == SalesChart::Cashier ? 1 : 0, 1,
                          c == SalesChart::Line ? 2 : 1);
    }
    outer->addLayout(charts, 1);
    // Set last, because draw() needs the views created above.
    model.onRedraw = [this](SalesChart c) { draw(c); };
}

// Cuts the callback before the members are destroyed, so the model cannot call draw() on a form
// being torn down.
TTCStockSalesGraph::~TTCStockSalesGraph()
{
    model.onRedraw = nullptr;
}

// Returns null for a step name other than the four in kChartSteps.
QPushButton* TTCStockSalesGraph::navigatorButton(SalesChart chart, const QString& step) const
{
    for (QPushButton* b : rows_[size_t(chart)].steps)
        if (b->objectName() == step)
            return b;
    return nullptr;
}

QChart* TTCStockSalesGraph::chart(SalesChart chart) const
{
    return rows_[size_t(chart)].view->chart();
}

QString TTCStockSalesGraph::caption() const
{
    return QStringLiteral("Sales graphs for : ") + shell::CompanyControl(dataFolder_).businessName(iCoyCode_);
}

void TTCStockSalesGraph::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!activated_)
        FormActivate();
}

// The first showing only: the caption, the first item, cashier and line,
// the last 60 days, every chart drawn.
void TTCStockSalesGraph::FormActivate()
{
    // Set before the model starts: an error box runs its own event loop, and a further show event
    // during it must not start everything again.
    activated_ = true;
    setWindowTitle(caption());
    try {
        model.start(platform::appClock().today());
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromUtf8(e.what()));
    }
    // Without the flag, setting DateFrom would hand the model the new start with the old end date,
    // and setting DateTo would call it a second time.
    settingDates_ = true;
    DateFrom->setDate(model.from());
    DateTo->setDate(model.to());
    settingDates_ = false;
    for (SalesChart c : kCharts)
        showSelection(c);
}

void TTCStockSalesGraph::showSelection(SalesChart chart)
{
    SelectionRow& row = rows_[size_t(chart)];
    if (row.edit->text() != model.code(chart)) {
        // Keeps setText() from going round through typed() and selecting the code the model
        // already has.
        const QSignalBlocker quiet(row.edit);
        row.edit->setText(model.code(chart));
    }
    row.label->setText(model.text(chart));
}

void TTCStockSalesGraph::typed(SalesChart chart)
{
    try {
        model.select(chart, rows_[size_t(chart)].edit->text());
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromUtf8(e.what()));
    }
    // Only the label is written back; the edit is left alone so that typing and the cursor are not
    // disturbed. This runs after a failed select too and shows the text the model then holds.
    rows_[size_t(chart)].label->setText(model.text(chart));
}

void TTCStockSalesGraph::navigate(SalesChart chart, int step)
{
    try {
        switch (step) {
        case 0: model.first(chart); break;
        case 1: model.prior(chart); break;
        case 2: model.next(chart); break;
        // Step 3, the "Last" button, is the only other value the connections pass.
        default: model.last(chart); break;
        }
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromUtf8(e.what()));
    }
    showSelection(chart);
}

void TTCStockSalesGraph::pick(SalesChart chart)
{
    ReportPickers& pickers = reportPickers();
    std::optional<QString> chosen;
    switch (chart) {
    case SalesChart::Item: chosen = pickers.pickItem(iCoyCode_, this); break;
    case SalesChart::Cashier: chosen = pickers.pickCashier(this); break;
    case SalesChart::Line: chosen = pickers.pickLine(iCoyCode_, this); break;
    }
    if (!chosen)
        return;
    // The code goes in through the edit, so typed() does the selecting. Picking the code already
    // there changes no text and selects nothing again.
    rows_[size_t(chart)].edit->setFocus();
    rows_[size_t(chart)].edit->setText(chosen->trimmed());
}

void TTCStockSalesGraph::datesChanged()
{
    if (settingDates_)
        return;
    try {
        model.setDates(DateFrom->date(), DateTo->date());
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromUtf8(e.what()));
    }
}

void TTCStockSalesGraph::draw(SalesChart c)
{
    QChart* ch = chart(c);
    ch->removeAllSeries();   // deletes them
    // axes() returns a list of its own, so removing axes does not disturb the loop; removeAxis()
    // gives up ownership, hence the delete.
    for (QAbstractAxis* axis : ch->axes()) {
        ch->removeAxis(axis);   // hands the axis back
        delete axis;
    }
    const ChartLook look = chartLook(c);
    auto* bars = new QBarSet(look.title);
    QLinearGradient shade(0, 0, 1, 1);   // along the forward diagonal of each bar
    shade.setCoordinateMode(QGradient::ObjectBoundingMode);
    QColor from = look.from, to = look.to;
    from.setAlpha(kChartOpacity);
    to.setAlpha(kChartOpacity);
    shade.setColorAt(0, from);
    shade.setColorAt(1, to);
    bars->setBrush(shade);
    bars->setPen(Qt::NoPen);
    QStringList labels;
    // Starting both at 0 keeps the zero line in the range: values 3 and 7 give 0 to 7, values -5
    // and -2 give -5 to 0.
    double low = 0, high = 0;
    for (const ChartBar& b : model.series(c)) {
        *bars << b.value;
        // 5 March 2024 reads "05 March" on the item and cashier charts and "05 Mar 2024" on the
        // line chart.
        labels << (look.perDay ? b.day.toString(QStringLiteral("dd MMMM"))
                               : b.day.toString(QStringLiteral("dd MMM yyyy")));
        low = std::min(low, b.value);
        high = std::max(high, b.value);
    }
    auto* series = new QBarSeries;
    series->append(bars);
    // The series and each axis must belong to the chart before attachAxis() can join them. The
    // chart owns them from then on, which is why the next draw() has to clear them first.
    ch->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(labels);
    x->setLabelsAngle(look.labelAngle);
    if (*look.bottomTitle)
        x->setTitleText(QString::fromLatin1(look.bottomTitle));
    ch->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis;
    // With no bars, or only zeros, low and high are both 0 and the range becomes 0 to 1, so the
    // axis keeps some height.
    y->setRange(low, high > low ? high : low + 1);
    if (*look.leftTitle)
        y->setTitleText(QString::fromLatin1(look.leftTitle));
    ch->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

void runSalesGraphs(const QString& dataFolder, int iCoyCode, QWidget* owner)
{
    TTCStockSalesGraph graphs(dataFolder, iCoyCode, owner);
    platform::dialogs().runModal(graphs);
}

} // namespace brindle::endofday
