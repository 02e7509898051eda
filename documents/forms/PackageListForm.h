// The package list: the counter's confirmation of a package item's
// contents, with the package contents slip to print.
//
//   TPackageListForm list(saleScreen);
//   list.iCoyCode = iCoyCode;
//   list.sMatCode = item.matCode;
//   list.sDesc = item.matDesc;
//   list.sPrintSize = settings.uses60mm() ? "60" : "80";
//   list.sPrinter = settings.receiptPrn;    // the slip's printer; empty: the current printer
//   platform::dialogs().runModal(list);
//   if (list.bConfirmed) ...                // else the package line is taken off again
//
// It lists the package's components (readPackageComponents) in a grid;
// "Print" prints the slip at the width of sPrintSize and leaves the list
// open, "Confirm" sets bConfirmed and closes, "Cancel" closes.  A slip that
// cannot be printed, or components that cannot be read, are shown in a
// message and change nothing else.
#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTableWidget;

namespace brindle::documents {

class TPackageListForm : public QDialog {
    Q_OBJECT
public:
    explicit TPackageListForm(QWidget* parent = nullptr);

    int iCoyCode = 0;
    QString sMatCode;    // the package item's MATCODE
    QString sDesc;       // its MATDESC
    QString sPrintSize;  // "60": the 58 mm slip; anything else the 80 mm one
    QString sPrinter;    // the lane's receipt printer by name; empty: the application's current printer
    bool bConfirmed = false;

public slots:
    void FormActivate();
    void CancelBtnClick();
    void ConfirmBtnClick();
    void PrintBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTableWidget* Grid;
    QPushButton* CancelBtn;
    QPushButton* ConfirmBtn;
    QPushButton* PrintBtn;
};

}  // namespace brindle::documents
