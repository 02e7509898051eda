#pragma once
// The sales statistics dialog ("Sales statistics", TSalesStatsDiaForm, and
// its library twin TLibSalesStatsDiaForm), the line and group dialog
// ("Stock lines and groups", TLineGrpsDiaForm, twin TLibLineGrpsDiaForm)
// and the stock line dialog ("By stock line", TLinesDiaForm), each in the
// report dialog frame.  Rules and reports: endofday/SalesStatistics.h and
// endofday/LineSalesReports.h.
//
//   TLineGrpsDiaForm d(dataFolder, iCoyCode, iCurrPrnt, false, owner);
//   platform::dialogs().runModal(d);
//
// The two line dialogs show a StockLineSelection: its check box, code box,
// label, picker button and navigator.  The selection is reset when the
// dialog is first shown and when a preview it opened closes, not when the
// picker returns.  A report over many items shows a progress window while
// it reads.
#include "endofday/forms/ReportDialog.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace brindle::endofday {

class StockLineSelection;

class TSalesStatsDiaForm : public ReportDialog {
    Q_OBJECT
public:
    TSalesStatsDiaForm(QString dataFolder, int iCoyCode, int iCurrPrnt, bool library, QWidget* owner = nullptr);

    QRadioButton* CashSales = nullptr;       // RadioGroup3 index 0
    QRadioButton* InvoicedSales = nullptr;   // RadioGroup3 index 1
    QCheckBox* CheckBox1 = nullptr;          // "Summary report"
    int coverageIndex() const;

private:
    bool library_;
};

// The frame and stock-line selection the two line dialogs share.  It reads
// the company's stock lines as it is made: data::DataError when it cannot
// (openLineStatsDialog shows it and opens nothing).
class StockLineDialog : public ReportDialog {
    Q_OBJECT
public:
    StockLineDialog(const ReportDialogSpec& spec, QString dataFolder, int iCoyCode, int iCurrPrnt,
                    const QString& checkCaption, QWidget* owner);
    ~StockLineDialog() override;

    StockLineSelection& selection();
    QCheckBox* CheckBox1 = nullptr;   // "Select a stock line" / "Selected stock line"
    QLabel* Label3 = nullptr;         // "Stock line : "
    QLineEdit* edStkLine = nullptr;
    QLabel* Label4 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QWidget* DBNavigator1 = nullptr;  // buttons "First", "Prior", "Next", "Last"

protected:
    void onFirstShown() override;
    void onPreviewClosed() override;
    // The selection's state on the widgets.
    void SetLineFields();

private:
    void activatedLines();
    std::unique_ptr<StockLineSelection> selection_;
    bool showing_ = false;
};

class TLineGrpsDiaForm : public StockLineDialog {
    Q_OBJECT
public:
    TLineGrpsDiaForm(QString dataFolder, int iCoyCode, int iCurrPrnt, bool library, QWidget* owner = nullptr);
};

class TLinesDiaForm : public StockLineDialog {
    Q_OBJECT
public:
    TLinesDiaForm(QString dataFolder, int iCoyCode, int iCurrPrnt, QWidget* owner = nullptr);

    QCheckBox* CheckBox2 = nullptr;   // "Include details"

protected:
    void onFirstShown() override;
    void onPreviewClosed() override;
};

// Opens one of these dialogs modally; false when the class is none of them.
bool openLineStatsDialog(const QString& dialogClass, const QString& dataFolder, int iCoyCode, int iCurrPrnt,
                         QWidget* owner);

} // namespace brindle::endofday
