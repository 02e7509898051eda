/*
 * Holds a dialog whose public CashCount is both its state and its result. The accessors for the
 * total and the accepted flag read straight from count, so there is no second copy to keep in
 * step. One index picks the same row in both widget arrays.
 */
#pragma once
// The cash calculator window: twelve count boxes beside their
// denominations, each value and the total.  Rules: endofday/CashCalculator.h.
#include "endofday/CashCalculator.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brindle::endofday {

class TCashCalculatorForm : public QDialog {
    Q_OBJECT
public:
    explicit TCashCalculatorForm(QWidget* parent = nullptr);

    CashCount count;
    // Public results.
    double dCalcTotal() const { return count.dCalcTotal; }
    bool bAccepted() const { return count.bAccepted; }

    // i must lie from 0 to kDenominations - 1: operator[] checks nothing, and a negative i turns
    // into a huge size_t.
    QLineEdit* countEdit(int i) const { return edits_[size_t(i)]; }
    QLabel* valueLabel(int i) const { return values_[size_t(i)]; }
    QLabel* totalLabel() const { return total_; }

public slots:
    void FormActivate();
    void BitBtn1Click();   // "Accept"
    void BitBtn2Click();   // "Cancel"

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void countChanged(int i);

    std::array<QLineEdit*, kDenominations> edits_{};
    std::array<QLabel*, kDenominations> values_{};
    QLabel* total_ = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
};

} // namespace brindle::endofday
