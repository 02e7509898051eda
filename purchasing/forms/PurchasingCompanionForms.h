#pragma once
// The order screen's companions and the hub's replenishment and requisition
// screens, thin over the rules of purchasing/: the order list
// (TStockListForm, "Find"), the pick list (TOrderPickForm, "From sales"),
// the e-mail screen (TEmailOrderForm, "Email"), the replenishment screen
// (TReplenishStockForm) and the requisition screen (TRequisitionForm).
//
//   installOrderCompanions(dataFolder, programDir);   // the order screen's seams
//   runReplenishStock(dataFolder, 1, owner);
//   runRequisitions(dataFolder, 1, owner);
//
// Messages go through platform::dialogs(); failures of the rules are shown
// as their messages and leave the screens usable.
#include "purchasing/OrderMail.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace brindle::purchasing {

struct OrderContext;
class OrderList;
class Requisitions;

class TStockListForm : public QDialog {
    Q_OBJECT
public:
    TStockListForm(QString dataFolder, int iCoyCode, QWidget* parent = nullptr);
    ~TStockListForm() override;
    QString CodeHolder;
    QLineEdit* ClientSearch = nullptr;
    QLineEdit* SupplierSearch = nullptr;
    QRadioButton* BySupplier = nullptr;
    QRadioButton* ByDate = nullptr;
    QRadioButton* ByCustomer = nullptr;
    QPushButton* SelectButton = nullptr;
    QTableWidget* Grid = nullptr;
    void refill();

private:
    void show(const std::vector<struct OrderListRow>& rows);
    QString dataFolder_;
    int coy_;
};

class TOrderPickForm : public QDialog {
    Q_OBJECT
public:
    TOrderPickForm(const OrderContext& ctx, const QString& supplierName, QWidget* parent = nullptr);
    bool bUpDated = false;
    QDateEdit* StartDate = nullptr;
    QDateEdit* EndDate = nullptr;
    QPushButton* RefreshButton = nullptr;
    QPushButton* SelectAllButton = nullptr;
    QTableWidget* Grid = nullptr;
    void refresh(bool dated);
    void selectAll();

private:
    const OrderContext& ctx_;
};

class TEmailOrderForm : public QDialog {
    Q_OBJECT
public:
    TEmailOrderForm(QString dataFolder, QString programDir, int iCoyCode, QWidget* parent = nullptr);
    // The opener's fields.
    QString sEmailAddress;
    QString sType = QStringLiteral("ORDER");
    bool bUseStandText = true;
    QString sText;
    QString sFileLoc;
    QString sAttachName;
    // Results.
    QString sNewAddr;
    bool bSent = false;

    QLineEdit* UserName = nullptr;
    QLineEdit* Password = nullptr;
    QLineEdit* ToBox = nullptr;
    QLineEdit* FromBox = nullptr;
    QLineEdit* CcBox = nullptr;
    QLineEdit* BcBox = nullptr;
    QLineEdit* SubjectBox = nullptr;
    QCheckBox* RequestReceipt = nullptr;
    QCheckBox* RetainMessage = nullptr;
    QPlainTextEdit* Body = nullptr;
    QPushButton* SendButton = nullptr;
    QPushButton* ServerButton = nullptr;   // the lane's mail server settings
    // The attachments panel: one row per part of the message ("File items",
    // "Location"), and "Browse", which attaches a file chosen in a file
    // dialog.
    QTableWidget* Attachments = nullptr;
    QPushButton* BrowseButton = nullptr;

    void FormActivate();
    void browse();
    // Adds a file to the message (name: what the supplier sees; the file's
    // own name when empty) and shows it in the list.
    void attach(const QString& path, const QString& name = {});
    const std::vector<MailAttachment>& attached() const { return attached_; }
    bool send();
    void fromChanged(const QString& text);
    // "Exit" and Escape: asks first when nothing was sent.
    void reject() override;
    // Keeps the user name typed (never the password) for next time.
    void done(int r) override;

private:
    void refreshAttachments();

    QString dataFolder_;
    QString programDir_;
    int coy_;
    std::vector<MailAttachment> attached_;
};

class TReplenishStockForm : public QDialog {
    Q_OBJECT
public:
    TReplenishStockForm(QString dataFolder, int iCoyCode, QWidget* parent = nullptr);
    QLineEdit* SupplierBox = nullptr;
    QLabel* SupplierName = nullptr;
    QLabel* Heading = nullptr;
    QTableWidget* Grid = nullptr;
    QPushButton* ReplenishButton = nullptr;
    QPushButton* ReviewButton = nullptr;
    QPushButton* ExitButton = nullptr;
    QPushButton* LookupButton = nullptr;
    QPushButton* ReportButton = nullptr;
    QPushButton* RulesButton = nullptr;
    bool bRunning = false;
    void FormActivate();
    void supplierChanged();
    void replenish();
    // "Report": the replenishment report previewed.
    void report();
    // "Set supplier rules": TSupplierReplenishForm for the supplier box.
    void setSupplierRules();
    // Refused while an order is being generated.
    void reject() override;

private:
    QString dataFolder_;
    int coy_;
    QStringList openOrderNumbers_;
};

class TRequisitionForm : public QDialog {
    Q_OBJECT
public:
    TRequisitionForm(QString dataFolder, int iCoyCode, QWidget* parent = nullptr);
    ~TRequisitionForm() override;
    QLineEdit* NumberBox = nullptr;
    QLineEdit* WhoBox = nullptr;
    QLineEdit* ReasonBox = nullptr;
    QDateEdit* DateBox = nullptr;
    QCheckBox* DrawDown = nullptr;
    QTableWidget* Lines = nullptr;
    QLineEdit* CodeBox = nullptr;
    QLabel* DescLabel = nullptr;
    QLineEdit* QuantityBox = nullptr;
    QPushButton* LineSaveButton = nullptr;

    // The operations of the buttons.
    void addHeader();
    void editHeader();
    bool saveHeader();
    void cancelHeader();
    void deleteHeader();
    void addLine();
    void editLine();
    bool saveLine();
    void deleteLine();
    void codeChanged(const QString& text);
    void show(const QString& reqNo);
    // "Search": the requisition picker; the chosen requisition shown.
    void search();
    // "Report": the report dialog of requisitions between two dates.
    void openReport();
    // The navigator over the company's requisitions.
    void navigate(int step);
    // A function key: while browsing F2, F3, F6, F10, F11 and F12 act as
    // their buttons, while a header is added or edited F4 and F5, while a
    // line is added or edited none.  True when the key acted.
    bool functionKey(int key);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setMode(int mode);
    QString dataFolder_;
    int coy_;
    std::unique_ptr<Requisitions> reqs_;
    int mode_ = 0;   // 0 browsing, 1 adding, 2 editing, 3 adding a line, 4 editing a line
    std::optional<uint32_t> lineAt_;
    QWidget* linePanel_ = nullptr;
    QWidget* headerGroup_ = nullptr;
};

// The order screen's "Find", "Print", "From sales" and "Email".
void installOrderCompanions(const QString& dataFolder, const QString& programDir);
void removeOrderCompanions();
void runReplenishStock(const QString& dataFolder, int iCoyCode, QWidget* owner);
void runRequisitions(const QString& dataFolder, int iCoyCode, QWidget* owner);

} // namespace brindle::purchasing
