#pragma once
// The sales graphs window (TTCStockSalesGraph, "Sales graphs" of the sales
// reports menu): three selections (stock item, cashier, stock line), each
// an edit, a picker button, its text and a record navigator, the range of
// days, and the three bar charts drawn with Qt Charts.  Rules:
// endofday/SalesCharts.h.  It prints nothing; "Close" closes it.
//
//   TTCStockSalesGraph graphs(dataFolder, iCoyCode, menu);
//   platform::dialogs().runModal(graphs);
#include "endofday/SalesCharts.h"

#include <QDialog>

class QChart;
class QChartView;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brindle::endofday {

class TTCStockSalesGraph : public QDialog {
    Q_OBJECT
public:
    TTCStockSalesGraph(QString dataFolder, int iCoyCode, QWidget* owner = nullptr);
    ~TTCStockSalesGraph() override;

    SalesChartModel model;
    QDateEdit* DateFrom = nullptr;   // "Sales between : "
    QDateEdit* DateTo = nullptr;     // "and : "
    QPushButton* CloseBtn = nullptr;

    QLineEdit* edit(SalesChart chart) const { return rows_[size_t(chart)].edit; }
    QLabel* label(SalesChart chart) const { return rows_[size_t(chart)].label; }
    QPushButton* pickButton(SalesChart chart) const { return rows_[size_t(chart)].pick; }
    // "First", "Prior", "Next", "Last".
    QPushButton* navigatorButton(SalesChart chart, const QString& step) const;
    QChart* chart(SalesChart chart) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct SelectionRow {
        QLineEdit* edit = nullptr;
        QLabel* label = nullptr;
        QPushButton* pick = nullptr;
        QPushButton* steps[4] = {};
        QChartView* view = nullptr;
    };
    void FormActivate();
    QString caption() const;
    void typed(SalesChart chart);
    void navigate(SalesChart chart, int step);
    void pick(SalesChart chart);
    // The edit and text of a selection as the model has them.
    void showSelection(SalesChart chart);
    void draw(SalesChart chart);
    void datesChanged();

    QString dataFolder_;
    int iCoyCode_;
    SelectionRow rows_[3];
    bool activated_ = false;
    bool settingDates_ = false;
};

// Opens the window modally.
void runSalesGraphs(const QString& dataFolder, int iCoyCode, QWidget* owner);

} // namespace brindle::endofday
