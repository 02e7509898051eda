#pragma once
// The entry's choice dialogs: the option buttons on three levels
// (TPOSQSOptionsListForm, TPOSQSSubOptionsForm, TPOSQSSubOptions3Form; one
// form parameterised by the level, pos/OptionButtons.h holds the rules and
// the differences between the levels) and the detail-items dialog
// TDetailsPromptForm (pos/DetailItems.h).  The forms only show their rules
// objects: a touch or a press goes to the rules, and the form closes when
// the rules ask it to.
#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace brindle::pos {

class DetailsPrompt;
class OptionButtons;

class TPOSQSOptionsForm : public QDialog {
    Q_OBJECT
public:
    TPOSQSOptionsForm(OptionButtons& rules, QWidget* parent = nullptr);

    OptionButtons& rules;
    QWidget* Panel1;                    // the option buttons
    QPushButton* AdvSmoothButton1;      // "Finished"
    QPushButton* PriorPageBtn;          // the pages beyond 24 options
    QPushButton* NextPageBtn;
    std::vector<QPushButton*> buttons;  // of the page shown

    void DrawOptionBtns();
    void OptionClicked(int tag);
};

// The three levels by their names.
class TPOSQSOptionsListForm : public TPOSQSOptionsForm {
    Q_OBJECT
public:
    using TPOSQSOptionsForm::TPOSQSOptionsForm;
};
class TPOSQSSubOptionsForm : public TPOSQSOptionsForm {
    Q_OBJECT
public:
    using TPOSQSOptionsForm::TPOSQSOptionsForm;
};
class TPOSQSSubOptions3Form : public TPOSQSOptionsForm {
    Q_OBJECT
public:
    using TPOSQSOptionsForm::TPOSQSOptionsForm;
};

class TDetailsPromptForm : public QDialog {
    Q_OBJECT
public:
    TDetailsPromptForm(DetailsPrompt& rules, QWidget* parent = nullptr);

    DetailsPrompt& rules;
    QLineEdit* edQty;        // "Quantity :"
    QLineEdit* edbarcode;    // "Scan bar code:"
    QPushButton* BitBtn7;    // sell or return
    QPushButton* BitBtn1;    // "Return to POS"
    QTableWidget* DBGrid1;   // the pieces

    void UpDateGrid();
    void SetButtons();
    void BitBtn7Click();
    void FixDBGridColumnsWidth();

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace brindle::pos
