#pragma once
// The customer list of one company, TClientListForm: a full-screen grid with
// four live searches, five sorting titles, "Select", "Cancel" and "Maintain
// clients".  Rules: customers/CustomerList.h.
//
//   TClientListForm list(owner);
//   list.iCoyCode = 1;
//   list.SelectButton->setVisible(true);
//   platform::dialogs().runModal(list);
//   if (list.bSelected) use(list.CodeHolder);
#include "customers/CustomerList.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brindle::customers {

namespace forms {
class CustomerGrid;
template <typename Row>
class RowsModel;
} // namespace forms

class TClientListForm : public QDialog {
    Q_OBJECT
public:
    explicit TClientListForm(QWidget* parent = nullptr);
    ~TClientListForm() override;

    int iCoyCode = 1;
    bool bSelected = false;
    QString CodeHolder;

    QPushButton* SelectButton;
    QPushButton* CancelButton;
    QPushButton* MaintainButton;
    QLineEdit* NameSrchEdit;
    QLineEdit* edFName;
    QLineEdit* AddressSrchEdit;
    QLineEdit* edPhoneSrch;

    CustomerList* list() { return list_.get(); }
    int currentRow() const;
    void setCurrentRow(int row);

public slots:
    void FormActivate();
    void SelectButtonClick();
    void MaintainButtonClick();
    void TitleClick(int column);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refill();

    std::unique_ptr<CustomerList> list_;
    forms::CustomerGrid* DBGrid1;
    forms::RowsModel<CustomerRow>* model_;
    QLabel* ClosedLegend;
};

} // namespace brindle::customers
