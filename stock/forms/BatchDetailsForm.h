#pragma once
// The batch view TBatchDetailsForm ("Batch details" of the stock hub): the
// order lines of the hub's current item that carry a batch id, with their
// manufacture and expiry dates, in order-number order.
#include <QDialog>

class QPushButton;
class QTableWidget;

namespace brindle::stock {

class StockHub;

namespace forms {

class TBatchDetailsForm : public QDialog {
    Q_OBJECT
public:
    TBatchDetailsForm(const StockHub& hub, QWidget* parent = nullptr);

    QTableWidget* DBGrid1;
    QPushButton* CloseButton;   // "Close"
};

} // namespace forms
} // namespace brindle::stock
