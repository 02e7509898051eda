#pragma once
// The percentage price change screen TUpdatePricesForm: the percentage box,
// the coverage choice and "Proceed" / "Cancel".  The change itself is
// stock/PriceChange.h; the screen asks, runs it and says how it went, and
// stays open.
//
//   TUpdatePricesForm form(dataFolder, iCoyCode, owner);
//   platform::dialogs().runModal(form);
#include "stock/PriceChange.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace brindle::stock::forms {

class TUpdatePricesForm : public QDialog {
    Q_OBJECT
public:
    TUpdatePricesForm(QString dataFolder, int iCoyCode, QWidget* parent = nullptr);

    QLineEdit* PercentEdit;                 // "Percentage change :"
    std::vector<QRadioButton*> Coverage;    // in the order of coverageTable()
    QPushButton* ProceedButton;
    QPushButton* CancelButton;

    void ProceedClick();
    // Tests: called before each row's post.
    PriceChangeProbe probe;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString dataFolder_;
    int iCoyCode_;
};

} // namespace brindle::stock::forms
