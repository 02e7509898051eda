#pragma once
// The item editor TStockMainForm and its extras prompt dialog TExtrasForm.
// The form only shows an ItemEditor (stock/ItemEditor.h): its boxes are
// built from the field map, every user action goes to the editor, and the
// widgets are set again from it afterwards.
//
//   showItemEditor(hub, EditorMode::Edit, owner);  // the hub's "Edit F3" (HubCommands.h)
//
// The number boxes filter their keys through the editor (the locale's
// decimal separator); boxes turn sky blue while focused.  The placement is
// kept under "StockMainForm" in YWQCash.ini, the prompt dialog's under
// "ExtrasForm".
#include "stock/ItemEditor.h"

#include <QDialog>

#include <array>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace brindle::stock {
class StockHub;
}

namespace brindle::stock::forms {

class TExtrasForm : public QDialog {
    Q_OBJECT
public:
    explicit TExtrasForm(QWidget* parent = nullptr);
    QLineEdit* PromptEdit;       // "Text to display :"
    QPushButton* SaveButton;     // "Save": OK
    QPushButton* CancelButton;   // "Cancel "
};

class TStockMainForm : public QDialog {
    Q_OBJECT
public:
    TStockMainForm(StockContext& context, const EditorSetup& setup, QWidget* parent = nullptr);
    ~TStockMainForm() override;

    ItemEditor& editor() { return *editor_; }

    QTabWidget* Tabs;
    // One widget per box (QLineEdit, QCheckBox, QDateEdit, the publisher's
    // editable QComboBox, or the "  POS response" group) and its caption.
    std::array<QWidget*, kItemBoxCount> Boxes{};
    std::array<QLabel*, kItemBoxCount> Captions{};
    QButtonGroup* PosResponse = nullptr;
    QLabel* LineName;
    QLabel* GroupName;
    QLabel* SupplierName;
    QPushButton* LineButton;
    QPushButton* GroupButton;
    QPushButton* SupplierButton;
    QPushButton* PublisherButton;
    QPushButton* AltCodeButton;
    QPushButton* CheckDigitButton;   // "Barcode check digit"
    QPushButton* SameCodeButton;     // "Make Code/PLU the same as the bar code"
    QCheckBox* KeepPackagePrice;     // "Do not update package price"
    QPushButton* CloseButton;        // "Close"
    QPushButton* SaveCloseButton;    // "Save and close"
    QPushButton* CancelButton;       // "Cancel"
    QPushButton* ClearButton;        // "Clear fields"
    QPushButton* SaveAddButton;      // "Save and add"
    QWidget* PictureTab;
    QLabel* Picture;
    QPushButton* LoadButton;         // "Load"
    QPushButton* ClearPictureButton; // "Clear"

    void done(int result) override;
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeBox(const ItemFieldRow& row, QWidget* parent);
    void connectBox(ItemBox box);
    // Sets every widget from the editor.
    void push();
    void act(const std::function<void()>& action);

    std::unique_ptr<ItemEditor> editor_;
    QComboBox* publisherBox_ = nullptr;
    bool pushing_ = false;
    bool closed_ = false;
    bool shown_ = false;
};

// Shows the editor in the mode for the hub's current item (none when
// adding) over owner, modally, with the hub's access level and buttons.
// The hub's checks before and its refresh after are the hub command's
// (stock/HubCommands.h).
void showItemEditor(StockHub& hub, EditorMode mode, QWidget* owner);

} // namespace brindle::stock::forms
