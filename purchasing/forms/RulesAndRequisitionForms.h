#pragma once
// The replenishment screen's rules form (TSupplierReplenishForm, "Set
// supplier rules"), the requisition screen's companions: the report
// dialog (TRequisitionsDiaForm, "Report") and the requisition picker
// (TRequisitionListForm, "Search"), and the e-mail screen's mail server
// settings (TMailServerForm, "Mail server").  Thin over
// SupplierReplenishRules, Requisitions, the printouts and OrderMail.
//
//   TSupplierReplenishForm rules(dataFolder, "ACME", 1, "Acme Wholesale", this);
//   platform::dialogs().runModal(rules);
//   TRequisitionListForm pick(dataFolder, 1, this);
//   pick.SelectButton->setEnabled(true);
//   if (platform::dialogs().runModal(pick) == QDialog::Accepted) show(pick.CodeHolder);
//
// Messages and beeps go through platform::dialogs(); a failed write is
// shown and leaves the form open with the rows as stored.
#include "stock/Navigator.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QRadioButton;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace brindle::purchasing {

class TSupplierReplenishForm : public QDialog {
    Q_OBJECT
public:
    TSupplierReplenishForm(QString dataFolder, QString sSuppCode, int iCoyNo, const QString& supplierName,
                           QWidget* parent = nullptr);
    QString sSuppCode;
    int iCoyNo = 0;
    QLabel* Heading = nullptr;
    QCheckBox* AutoReplenish = nullptr;
    QCheckBox* ApplyToAll = nullptr;
    QLineEdit* MinimumBox = nullptr;
    QLineEdit* MaximumBox = nullptr;
    QPushButton* SaveButton = nullptr;
    QTableWidget* Grid = nullptr;

    // Reads the supplier's items again, staying on the item at row.
    void refill(int row = 0);
    // The current item's rule into the boxes.
    void showRule();
    // "Save": true when written (with "Apply to all items" the form closes).
    bool save();

private:
    QString dataFolder_;
};

class TRequisitionsDiaForm : public QDialog {
    Q_OBJECT
public:
    TRequisitionsDiaForm(QString dataFolder, int iCoyCode, QWidget* parent = nullptr);
    int iCoyCode = 0;
    QDateEdit* FromDate = nullptr;   // "Requisitions between"
    QDateEdit* ToDate = nullptr;     // "and :"
    QPushButton* PrintButton = nullptr;
    QPushButton* PreviewButton = nullptr;

    void Print();
    void Preview();
    // "E&xit": refused while the report's preview is open.
    void reject() override;

private:
    bool refusedOrEmpty();
    QString dataFolder_;
};

class TRequisitionListForm : public QDialog {
    Q_OBJECT
public:
    TRequisitionListForm(QString dataFolder, int iCoyCode, QWidget* parent = nullptr);
    int iCoyCode = 0;
    QString CodeHolder;
    QLineEdit* SearchBox = nullptr;   // "Search by employee :"
    QTableWidget* Grid = nullptr;
    QPushButton* SelectButton = nullptr;   // disabled until the caller enables it

    void refill();
    void select();

private:
    QString dataFolder_;
};

// The lane's own mail server: host, port, TLS from the start or STARTTLS,
// and a CA file trusted besides the system's store, in the INI file given
// (brindle.ini of the program folder).  It holds no password.
class TMailServerForm : public QDialog {
    Q_OBJECT
public:
    TMailServerForm(QString iniPath, QWidget* parent = nullptr);
    QLineEdit* HostBox = nullptr;
    QLineEdit* PortBox = nullptr;
    QRadioButton* ImplicitTls = nullptr;
    QRadioButton* StartTls = nullptr;
    QLineEdit* CaFileBox = nullptr;
    // "Save": checked, written, closed; false with a message otherwise.
    bool save();

private:
    QString iniPath_;
};

// A navigator: "First", "Prior", "Next", "Last" buttons calling move (the
// row a step leads to is stock::movedRow's).
using NavStep = stock::NavMove;
QWidget* recordNavigator(QWidget* parent, std::function<void(NavStep)> move);

} // namespace brindle::purchasing
