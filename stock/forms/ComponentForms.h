#pragma once
// The package and combo component screens: one thin form over
// stock::ComponentList (stock/ComponentLists.h), which holds every rule and
// write; the two screens differ only by the points of
// componentScreenTraits().  Messages, questions and beeps go through
// platform::dialogs(); the stock picker through pickItem().
//
//   TPackageItemsForm form(dataFolder, iCoyCode, "HAMPER");
//   form.setWindowTitle("Package items for:  Gift hamper");
//   platform::dialogs().runModal(form);
//   if (!form.bHasComponents) ...
//
// The list is read when the form is created: an empty list opens in add
// mode.  "Delete" is offered only while browsing and asks first.  A save or
// delete that fails shows its message and leaves the screen in its mode,
// with nothing of it written.
#include "stock/ComponentLists.h"

#include <QDialog>

#include <optional>
#include <vector>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace brindle::stock {

class TComponentItemsForm : public QDialog {
public:
    TComponentItemsForm(const QString& dataFolder, int iCoyCode, const QString& sMatCode, ComponentScreen screen,
                        QWidget* parent = nullptr);

    int iCoyCode;
    QString sMatCode;
    bool bHasComponents = false;   // read back by the hub
    bool bModified = false;        // read back by the hub
    bool bBrowsing = true;
    bool bAppending = false;
    bool bEditing = false;
    double dMatPrice = 1.0;
    double dTradeprice = 1.0;

    QGroupBox* ComponentBox;       // "  Package component  "
    QLineEdit* CodeEdit;           // "Code : "
    QToolButton* PickButton;
    QLineEdit* DescEdit;           // "Description :"
    QLineEdit* UnitsEdit;          // "Number of units :"
    QLineEdit* TradeEdit;          // "Trade price:" / "Combo price:"
    QLineEdit* RetailEdit;         // "Retail price:"
    QPushButton* AddButton;        // "Add to package"
    QPushButton* EditButton;       // "Edit"
    QPushButton* SaveButton;       // "Save"
    QPushButton* CancelButton;     // "Cancel "
    QPushButton* DeleteButton;     // "Delete"
    QPushButton* ExitButton;       // "Exit"
    QTableWidget* Grid;            // "Code", "Description", "No. of items"

    void AddButtonClick();
    void EditButtonClick();
    void SaveButtonClick();
    void CancelButtonClick();
    void DeleteButtonClick();
    void PickButtonClick();
    void CodeEditChange(const QString& text);
    void UnitsEditChange(const QString& text);

    const ComponentList& list() const { return list_; }
    // The row the grid stands on, if any.
    std::optional<SubRow> currentRow() const;

private:
    void GetPackageItems(uint32_t keepRecNo, int fallback = 0);
    void SetControls();
    void InitFields();
    void DisplayFields();
    ComponentEntry boxes() const;
    void refuse(int beeps, const QString& message);

    QString dataFolder_;
    ComponentList list_;
    std::vector<SubRow> rows_;
    ComponentEntry shownWhenEditing_;
    bool filling_ = false;   // boxes being filled by the screen, not typed
};

class TPackageItemsForm : public TComponentItemsForm {
public:
    TPackageItemsForm(const QString& dataFolder, int iCoyCode, const QString& sMatCode, QWidget* parent = nullptr)
        : TComponentItemsForm(dataFolder, iCoyCode, sMatCode, ComponentScreen::Package, parent)
    {
    }
};

class TComboItemsForm : public TComponentItemsForm {
public:
    TComboItemsForm(const QString& dataFolder, int iCoyCode, const QString& sMatCode, QWidget* parent = nullptr)
        : TComponentItemsForm(dataFolder, iCoyCode, sMatCode, ComponentScreen::Combo, parent)
    {
    }
};

} // namespace brindle::stock
