#pragma once
// The docket review screen TSalesReviewForm and the held dockets screen
// THeldSalesReviewForm: full-screen lists of stored dockets over the rules of
// pos/DocketReview.h and pos/HeldDockets.h.  The sale screen creates one,
// sets iCoyCode, enables or disables its select button (BitBtn2) by whether
// an entry is being edited, shows it modally and reads the public fields.
//
// The F4 key stands for the select button and does nothing while that
// button is disabled.
#include "pos/DocketReview.h"
#include "pos/HeldDockets.h"
#include "pos/seams/DocketScreens.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

namespace brindle::pos {

namespace forms {
class DocketListModel;
}

class TSalesReviewForm : public QDialog {
    Q_OBJECT
public:
    explicit TSalesReviewForm(QWidget* parent = nullptr);
    ~TSalesReviewForm() override;

    // Public fields.
    int iCoyCode = 0;
    bool bSelected = false;
    QString sSalesSlip;
    QString sSlipNo;
    bool bNotProcessed = false;

    QTableView* DBGrid1;
    QLineEdit* SrchQuEdit;
    QLineEdit* edDateSrch;
    QLineEdit* edTimeSrch;
    QCheckBox* CheckBox1;   // "Display interrupted transactions only"
    QCheckBox* CheckBox2;   // "Display free sales"
    QCheckBox* CheckBox3;   // "Display loyalty redemptions"
    QCheckBox* CheckBox4;   // "Display partially completed transaction only"
    QLineEdit* edfirst;
    QLineEdit* edlast;
    QPushButton* gobtn;
    QPushButton* BitBtn2;   // "Review (F4)"
    QPushButton* BitBtn1;   // "Cancel (F5)"
    QPushButton* PriorBtn;
    QPushButton* NextBtn;

    // The docket of the selected row, nullptr when none.
    const DocketHeader* selectedDocket() const;

public slots:
    void FormActivate();
    void DisplayTransactions();
    void SrchQuEditChange();
    void edDateSrchChange();
    void edTimeSrchChange();
    void gobtnClick();
    void BitBtn2Click();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void checkBoxClick(QCheckBox* box);
    void showList();
    void take(const ReviewChoice& choice);
    template <typename F>
    void guarded(F f);

    std::unique_ptr<DocketReview> review_;
    forms::DocketListModel* model_;
};

class THeldSalesReviewForm : public QDialog {
    Q_OBJECT
public:
    explicit THeldSalesReviewForm(QWidget* parent = nullptr);
    ~THeldSalesReviewForm() override;

    // Public fields.
    int iCoyCode = 0;
    bool bSelected = false;
    QString sSlipCoy;
    QString sSlipNo;

    QTableView* DBGrid1;       // held dockets
    QTableWidget* DBGrid2;     // the selected docket's lines
    QLineEdit* SrchQuEdit;
    QPushButton* BitBtn2;      // "Release (F4)"
    QPushButton* BitBtn1;      // "Cancel (F5)"

    const DocketHeader* selectedDocket() const;

public slots:
    void FormActivate();
    void SrchQuEditChange();
    void BitBtn2Click();
    void BitBtn1Click();
    // After every move in the docket list.
    void showLines();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void take(const std::optional<HeldChoice>& choice);

    std::unique_ptr<HeldDockets> held_;
    forms::DocketListModel* model_;
};

// The two screens shown modally through platform::dialogs(), as the sale
// screen opens them.
class FormDocketScreens : public DocketScreens {
public:
    explicit FormDocketScreens(QWidget* owner = nullptr) : owner_(owner) {}
    std::optional<ReviewChoice> reviewDocket(int iCoyCode, bool selectEnabled) override;
    std::optional<HeldChoice> heldDocket(int iCoyCode, bool releaseEnabled) override;

private:
    QWidget* owner_;
};

} // namespace brindle::pos
