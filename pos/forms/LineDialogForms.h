#pragma once
// The line dialogs of the counter: the line price and discount dialog
// TQSQtyDiscountForm over the rules of pos/LineDialogs.h (QtyDiscount), and
// the line text dialog TSalesTextForm; formLineDialogs gives the seams that
// show them through platform::dialogs().
#include "pos/LineDialogs.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace brindle::platform {
class TouchKeyboard;
}

namespace brindle::pos {

class TQSQtyDiscountForm : public QDialog {
    Q_OBJECT
public:
    explicit TQSQtyDiscountForm(QtyDiscount& rules, QWidget* parent = nullptr);

    QtyDiscount& rules;
    QLabel* Label3;                  // "Price :"
    QLineEdit* edPrice;
    QLabel* Label2;                  // "Discount :"
    QLineEdit* edDiscount;
    QLabel* Label1;                  // "Description (optional)"
    QPlainTextEdit* Memo1;
    platform::TouchKeyboard* TouchKeyboard1;
    QPushButton* SpeedButton5;       // "Accept"
    QPushButton* SpeedButton3;       // "Clear "
    QPushButton* AdvSmoothButton1;   // "Cancel"
    QPushButton* AdvSmoothButton2;   // "$ Discount"

    void FormActivate();
    void SpeedButton5Click();
    void SpeedButton3Click();
    void AdvSmoothButton1Click();
    void AdvSmoothButton2Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showFields();
};

class TSalesTextForm : public QDialog {
    Q_OBJECT
public:
    explicit TSalesTextForm(QWidget* parent = nullptr);

    QString sText;
    bool bFromTab = false;
    bool bOk = false;
    QLabel* Label1;                  // "Enter text"
    QLineEdit* edCustomer;
    platform::TouchKeyboard* TouchKeyboard1;
    QPushButton* BitBtn1;            // "Accept"
    QPushButton* AdvSmoothButton1;   // "Cancel"

    void FormActivate();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
};

// The seams showing the two forms modally over parent.
LineDialogSeams formLineDialogs(QWidget* parent);

} // namespace brindle::pos
