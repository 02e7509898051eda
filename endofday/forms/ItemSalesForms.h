#pragma once
// The item sales dialogs ("Cash sales" of the sales reports menu and of the
// library menu, TSalesDiaForm and TLibSalesDiaForm), the margin dialog
// ("Margin analysis", TSalesMarDiaForm) and the linked items dialog
// ("Linked items - alternate code", TLinkedSalesDiaForm), each in the report
// dialog frame.  Rules and reports: endofday/ItemSalesReports.h.
//
//   TSalesDiaForm d(dataFolder, iCoyCode, iCurrPrnt, false, owner);
//   platform::dialogs().runModal(d);
//
// A report over many items shows a progress window while it reads; the
// dialog takes no input meanwhile.
#include "endofday/ItemSalesReports.h"
#include "endofday/forms/ReportDialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressDialog;

namespace brindle::endofday {

// The progress window over a report's reading: window-modal, so the dialog
// takes no input meanwhile; shown once reading has taken kShowAfterMs on
// the application's clock, with the items read so far.
class ItemSalesProgressWindow {
public:
    static constexpr qint64 kShowAfterMs = 400;
    explicit ItemSalesProgressWindow(QWidget* owner);
    ~ItemSalesProgressWindow();
    ItemSalesProgressWindow(const ItemSalesProgressWindow&) = delete;
    ItemSalesProgressWindow& operator=(const ItemSalesProgressWindow&) = delete;
    // For the reader: called between items.
    ItemSalesProgress callback();
    QProgressDialog* window() const { return window_; }

private:
    QProgressDialog* window_;
    QDateTime started_;
};

class TSalesDiaForm : public ReportDialog {
    Q_OBJECT
public:
    TSalesDiaForm(QString dataFolder, int iCoyCode, int iCurrPrnt, bool library, QWidget* owner = nullptr);

    SalesDialogSwitches switches;
    bool library() const { return library_; }
    QCheckBox* CheckBox3 = nullptr;   // "Summary"
    QCheckBox* CheckBox2 = nullptr;   // "for selected stock item"
    QCheckBox* CheckBox4 = nullptr;   // "Free items only" (live only)
    QCheckBox* CheckBox5 = nullptr;   // "Cash payouts only" (live only)
    QGroupBox* GroupBox1 = nullptr;
    CodeLookupBox* CodeEdit = nullptr;

protected:
    void onFirstShown() override;
    void onPreviewClosed() override;

private:
    void setSwitch(SalesSwitch which, bool on);
    void showSwitches();
    bool library_;
    bool showing_ = false;
};

class TSalesMarDiaForm : public ReportDialog {
    Q_OBJECT
public:
    TSalesMarDiaForm(QString dataFolder, int iCoyCode, int iCurrPrnt, QWidget* owner = nullptr);

    QCheckBox* SelectedItem = nullptr;   // "for selected stock item"
    QCheckBox* ExcludeGst = nullptr;     // "Exclude G.S.T from prices."
    QGroupBox* GroupBox1 = nullptr;
    CodeLookupBox* CodeEdit = nullptr;

protected:
    void onFirstShown() override;
    void onPreviewClosed() override;
};

class TLinkedSalesDiaForm : public ReportDialog {
    Q_OBJECT
public:
    TLinkedSalesDiaForm(QString dataFolder, int iCoyCode, int iCurrPrnt, QWidget* owner = nullptr);

    QString sAltCode;
    CodeLookupBox* CodeEdit = nullptr;
    QLabel* LinkLabel = nullptr;

protected:
    void onFirstShown() override;
    bool readyToRun() override;

private:
    void lookUp();
};

} // namespace brindle::endofday
