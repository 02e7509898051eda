// The order docket layout dialog ("Set orders printing size"): the fonts of
// the laid-out and stock-line order dockets and the switch that splits an
// order by stock line, kept in OrderLO.ini of the data folder
// (OrderLayout.h).  The lane settings form opens it:
//
//   TOrdersLayoutForm form(settingsForm);
//   form.iCoyCode = iCoyCode;
//   platform::dialogs().runModal(form);   // nothing is read back
//
// On its first showing it reads the file into its size lists and style
// boxes and shows two rough previews (60 mm and 80 mm) that follow every
// change.  "Accept" writes all seven keys in one step and stays open; a
// save that fails shows why and leaves the old file.  "Exit" closes without
// writing.  A stored size selects its entry in the list, so Accept without
// a change keeps it; a size typed rather than chosen saves as 0.
#pragma once

#include "documents/OrderLayout.h"
#include "documents/forms/FormParts.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace brindle::documents {

class TOrdersLayoutForm : public QDialog {
    Q_OBJECT
public:
    explicit TOrdersLayoutForm(QWidget* parent = nullptr);

    int iCoyCode = 0;

    // What "Accept" would write now.
    OrderLayoutFile currentLayout() const;

public slots:
    void FormActivate();
    void HeadSizeChange();
    void IdSizeChange();
    void DescSizeChange();
    void HeadStyleClick();
    void IdStyleClick();
    void DescStyleClick();
    void GroupBoxClick();
    void AcceptBtnClick();
    void ExitBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* HeadSizeBox;
    QComboBox* IdSizeBox;
    QComboBox* DescSizeBox;
    StyleBoxes headBoxes, idBoxes, descBoxes;
    QCheckBox* GroupBox;
    QPushButton* AcceptBtn;
    QPushButton* ExitBtn;
    // the previews: [0] 60 mm, [1] 80 mm
    QLabel* orderId[2];
    QLabel* dateTime[2];
    QLabel* cashier[2];
    QLabel* itemDesc[2];
    bool activated_ = false;
};

}  // namespace brindle::documents
