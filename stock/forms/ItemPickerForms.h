#pragma once
// The item pickers TListDisCodesForm (by stock line) and TListMatCodesForm
// (plain) over ItemPicker (stock/ItemPicker.h).  One form builds either
// from the pickers' table of differences; the two classes only name them.
//
//   PickedItem got = pickItem(dataFolder, iCoyCode, owner);        // the hub's choice of picker
//   if (got.bSelected) use(got.CodeHolder);
//
// The caller may set sSuppCode and disable "Select" (SelectButton) before
// showing the form.  "Print list" prints the list at once on the default
// printer; "Image" opens the item picture form; the "..." beside the line
// code opens the stock line lookup.  No title-bar buttons; the placement
// is kept under "ListDisCodesForm" or "ListMatCodesForm" (left and top 0
// at first).
#include "stock/ItemPicker.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace brindle::stock::forms {

class ListGridModel;

class ItemPickerForm : public QDialog {
    Q_OBJECT
public:
    ItemPicker& model() { return model_; }

    QCheckBox* CheckBox1;        // "Display all items" (picker by line)
    QCheckBox* NonStockBox;      // "Display non-stock items only"
    QWidget* LineBox;            // "  Active Line  " (picker by line)
    QLineEdit* LineEdit;         // "Code :"
    QPushButton* LinePickButton; // "..."
    QLabel* LineLabel;
    QLineEdit* CodeEdit;         // "Search code :" (picker by line)
    QLineEdit* GroupEdit;        // "Search Group :" (picker by line)
    QLineEdit* DescEdit;         // "Search description : "
    QLineEdit* AltEdit;          // "Alternate code :"
    QTableView* DBGrid1;
    ListGridModel* gridModel;
    QPushButton* SelectButton;
    QPushButton* ImageButton;    // "Image"
    QPushButton* ExitButton;
    QPushButton* PrintButton;    // "Print list"

    void SelectButtonClick();
    void ImageButtonClick();
    void PrintButtonClick();

protected:
    ItemPickerForm(const QString& dataFolder, PickerKind kind, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showList();
    void showCurrent();
    void fitColumns();

    ItemPicker model_;
    bool shown_ = false;
};

class TListDisCodesForm : public ItemPickerForm {
    Q_OBJECT
public:
    explicit TListDisCodesForm(const QString& dataFolder, QWidget* parent = nullptr);
};

class TListMatCodesForm : public ItemPickerForm {
    Q_OBJECT
public:
    explicit TListMatCodesForm(const QString& dataFolder, QWidget* parent = nullptr);
};

// What a picker hands back.
struct PickedItem {
    bool bSelected = false;
    QString CodeHolder;
    QString sAltCodeHolder;
};

// The stock picker choice of the stock hub: the plain picker while
// StkLine.dbf holds no row at all, else the picker by line.
PickerKind hubPickerKind(const QString& dataFolder);
// Shows that picker for the company over owner; selectEnabled false opens
// it for looking only.
PickedItem pickItem(const QString& dataFolder, int iCoyCode, QWidget* owner, bool selectEnabled = true,
                    const QString& sSuppCode = {});

} // namespace brindle::stock::forms
