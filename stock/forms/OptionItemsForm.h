#pragma once
// The option buttons screen: a thin form over stock::OptionList
// (stock/OptionLists.h), with a preview of the buttons laid out by
// optionPreview().  Messages, questions and beeps go through
// platform::dialogs().
//
//   TOptionItemsForm form(dataFolder, iCoyCode, "BURGER", "FOOD");
//   form.setWindowTitle("Option items for:  Burger");
//   platform::dialogs().runModal(form);
//
// Leaving the screen ("Exit", or Escape, which does the same) marks the
// item as an item with options, or clears the mark, through
// OptionList::markOnExit(); a mark that cannot be written is reported and
// the screen closes with the option rows as saved.  "Delete" is offered only
// while browsing and asks first.
#include "stock/OptionLists.h"
#include "stock/forms/SubRowScreen.h"

#include <QDialog>

#include <optional>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QWidget;

namespace brindle::stock {

class TOptionItemsForm : public SubRowScreen {
    Q_OBJECT
public:
    TOptionItemsForm(const QString& dataFolder, int iCoyCode, const QString& sMatCode, const QString& sStkLine,
                     QWidget* parent = nullptr);

    int iCoyCode;
    QString sMatCode;
    QString sStkLine;
    int iID = 1;                   // the id the next new option receives

    QGroupBox* OptionBox;          // "  Item option (buttons)   "
    QLineEdit* CodeEdit;           // "Code : "
    QToolButton* PickButton;
    QLineEdit* CaptionEdit;        // "Button caption"
    QLineEdit* PriceEdit;          // "Price :"
    QLineEdit* AddCaptionEdit;     // "Add caption: "
    QCheckBox* PrintGroupCheck;    // "Print in group on display orders"
    QPushButton* NewButton;        // "New button"
    QPushButton* EditButton;       // "Edit"
    QPushButton* SaveButton;       // "Save"
    QPushButton* CancelButton;     // "Cancel "
    QPushButton* DeleteButton;     // "Delete"
    QPushButton* ExitButton;       // "Exit"
    // Grid: "Code", "Button caption", "fdesc"
    QWidget* PreviewPanel;
    std::vector<QPushButton*> OptionsBtnArray;   // the preview buttons, in list order

    void NewButtonClick();
    void EditButtonClick();
    void SaveButtonClick();
    void CancelButtonClick();
    void DeleteButtonClick();
    void ExitButtonClick();
    void PickButtonClick();
    void CodeEditChange(const QString& text);
    void PrintGroupCheckClick(bool checked);

    void reject() override;   // Escape leaves through "Exit"

private:
    void GetPackageItems(uint32_t keepRecNo, int fallback = 0) override;
    void SetControls() override;
    void InitFields() override;
    void DisplayFields() override;
    void RefreshButtons();
    void FreeButtons();

    QString dataFolder_;
    OptionList list_;
    QString shownPrice_;
    bool leaving_ = false;
};

} // namespace brindle::stock
