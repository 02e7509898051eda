#pragma once
// The multi-item discount screen and its link dialog: thin forms over
// stock::DiscountSets (stock/DiscountSets.h), which holds every rule and
// write.  Messages, questions and beeps go through platform::dialogs(); the
// link dialog is shown through its runModal.
//
//   TBucketPricesForm form(dataFolder, iCoyCode, owner);
//   form.setWindowTitle("Maintain bucket prices.");
//   platform::dialogs().runModal(form);
#include <QDialog>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace brindle::stock {

class DiscountSets;
struct DiscountSetRow;

class TBucketPricesForm : public QDialog {
    Q_OBJECT
public:
    TBucketPricesForm(const QString& dataFolder, int iCoyCode, QWidget* parent = nullptr);
    ~TBucketPricesForm() override;

    QLineEdit* UnitsEdit;            // "Number of units :"
    QLineEdit* PriceEdit;            // "Discounted price :"
    QPushButton* FirstButton;
    QPushButton* PriorButton;
    QPushButton* NextButton;
    QPushButton* LastButton;
    QTableWidget* MembersGrid;       // "Stock code", "Description"
    QPushButton* ExitButton;         // "Exit"
    QPushButton* NewButton;          // "New price discount"
    QPushButton* ChangeButton;       // "Change discount settings"
    QPushButton* RemoveButton;       // "Remove discount"
    QPushButton* SaveButton;         // "Save discount"
    QPushButton* CancelButton;       // "Cancel changes"
    QPushButton* SelectItemButton;   // "Select stock item"
    QPushButton* RemoveItemButton;   // "Remove item"

    void NewButtonClick();
    void ChangeButtonClick();
    void SaveButtonClick();
    void CancelButtonClick();
    void RemoveButtonClick();
    void SelectItemButtonClick();
    void RemoveItemButtonClick();
    void move(int step);             // navigator: -2 first, -1 prior, 1 next, 2 last

    int currentBucket() const;
    bool bBrowsing = true;
    bool bAdding = false;
    bool bEditing = false;

private:
    void reload(int keepBucket);
    void DisplayPrices();
    void InitFields();
    void SetControls();
    void refuse(int beeps, const QString& message);

    QString dataFolder_;
    std::unique_ptr<DiscountSets> sets_;
    std::vector<DiscountSetRow> rows_;
    int current_ = -1;
};

class TBucketItemsLink : public QDialog {
    Q_OBJECT
public:
    TBucketItemsLink(DiscountSets& sets, int bucketCode, QWidget* parent = nullptr);

    QLineEdit* CodeEdit;             // "Stock item :"
    QLabel* StatusLabel;
    QPushButton* SaveButton;         // "Save"
    QPushButton* CancelButton;       // "Cancel"

    void CodeEditChange(const QString& text);
    void SaveButtonClick();

private:
    DiscountSets& sets_;
    int bucketCode_;
};

} // namespace brindle::stock
