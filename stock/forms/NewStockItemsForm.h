#pragma once
// The stock level entry TNewStockItems ("New stock levels" of the stock
// hub): a small keyboard-and-scanner form over StockLevels
// (stock/StockLevels.h).  Scanning or typing a code finds the item and puts
// the cursor in the quantity box; Enter anywhere books the quantity and
// returns to the code box for the next scan.
#include "stock/StockLevels.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brindle::stock {

class StockHub;

namespace forms {

class TNewStockItems : public QDialog {
    Q_OBJECT
public:
    TNewStockItems(StockHub& hub, QWidget* parent = nullptr);

    StockLevels& levels() { return levels_; }

    QLineEdit* edItemCode;     // "Item code :"
    QLineEdit* edNewItems;     // "New items:"
    QLabel* ItemDesc;
    QPushButton* AcceptButton; // "Accept <CR>"
    QPushButton* ClearButton;  // "Clear"
    QPushButton* BackButton;   // "Back"

    void AcceptClick();
    void ClearClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void codeChanged(const QString& text);
    void showEntries();

    StockLevels levels_;
};

} // namespace forms
} // namespace brindle::stock
