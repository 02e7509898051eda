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
#include "stock/forms/SubRowScreen.h"

#include <QDialog>

#include <optional>
#include <vector>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace brindle::stock {

class TComponentItemsForm : public SubRowScreen {
    Q_OBJECT
public:
    TComponentItemsForm(const QString& dataFolder, int iCoyCode, const QString& sMatCode, ComponentScreen screen,
                        QWidget* parent = nullptr);

    int iCoyCode;
    QString sMatCode;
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
    // Grid: "Code", "Description", "No. of items"

    void AddButtonClick();
    void EditButtonClick();
    void SaveButtonClick();
    void CancelButtonClick();
    void DeleteButtonClick();
    void PickButtonClick();
    void CodeEditChange(const QString& text);
    void UnitsEditChange(const QString& text);

    const ComponentList& list() const { return list_; }

private:
    void GetPackageItems(uint32_t keepRecNo, int fallback = 0) override;
    void SetControls() override;
    void InitFields() override;
    void DisplayFields() override;
    ComponentEntry boxes() const;

    QString dataFolder_;
    ComponentList list_;
    ComponentEntry shownWhenEditing_;
};

class TPackageItemsForm : public TComponentItemsForm {
    Q_OBJECT
public:
    TPackageItemsForm(const QString& dataFolder, int iCoyCode, const QString& sMatCode, QWidget* parent = nullptr)
        : TComponentItemsForm(dataFolder, iCoyCode, sMatCode, ComponentScreen::Package, parent)
    {
    }
};

class TComboItemsForm : public TComponentItemsForm {
    Q_OBJECT
public:
    TComboItemsForm(const QString& dataFolder, int iCoyCode, const QString& sMatCode, QWidget* parent = nullptr)
        : TComponentItemsForm(dataFolder, iCoyCode, sMatCode, ComponentScreen::Combo, parent)
    {
    }
};

} // namespace brindle::stock
