#pragma once
// The touch-button set-up screens: THospPackageDefForm ("Link buttons to
// stock lines"), the stock-line buttons of a company, and
// THospDefineItemBtns, the item buttons of one stock line.  Both are thin:
// the writes are ButtonSetup's (pos/ButtonSetup.h); they show the buttons
// as the sale screen will draw them.  The button under the pointer or last
// clicked is lime with a black bevel; leaving it brings its colour back.
// The item screen's limit message blinks (text and background colours swap
// every two seconds on the application clock) while the limit is reached.
// Both keep their place and size in the lane's YWQCash.ini
// (platform/WindowPlacement.h); the wheel scrolls the button area or the
// grid under the pointer by the system's wheel lines.
//
//   THospPackageDefForm form(dataFolder, stockScreens, owner);
//   form.iCoyCode = 1;
//   form.bFrmCashReg = true;
//   platform::dialogs().runModal(form);
#include <QColor>
#include <QDialog>
#include <QPushButton>
#include <QString>

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QTableWidget;
class QWidget;

namespace brindle::platform {
class Timer;
}

namespace brindle::pos {

class ButtonSetup;
class StockScreens;
struct LineItem;
struct SetupLine;
struct StockLineButton;
struct ItemButton;

namespace forms {

class FlowLayout;

// A set-up button that also answers a double-click and tells when the
// pointer comes onto it and leaves it.  face() and bevel() are the colours
// it is painted in.
class SetupButton : public QPushButton {
    Q_OBJECT
public:
    SetupButton(const QString& caption, int btnId, QWidget* parent);
    int btnId() const { return btnId_; }
    void paint(const QColor& face, const QColor& bevel);
    QColor face() const { return face_; }
    QColor bevel() const { return bevel_; }
signals:
    void doubleClicked(int btnId);
    void pointerEntered(int btnId);
    void pointerLeft(int btnId);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int btnId_;
    QColor face_;
    QColor bevel_;
};

class THospPackageDefForm : public QDialog {
    Q_OBJECT
public:
    THospPackageDefForm(QString dataFolder, StockScreens& stock, QWidget* parent = nullptr);
    ~THospPackageDefForm() override;

    int iCoyCode = 0;
    bool bFrmCashReg = false;
    int iBtnIndex = 0;

    QTableWidget* DBGrid1;   // stock lines
    QTableWidget* DBGrid2;   // links
    QWidget* ButtonArea;
    QPushButton* SmthBtn20;  // "Create link"
    QPushButton* SmthBtn19;  // "Remove link"
    QPushButton* AdvSmoothButton19;   // "Exit"
    QPushButton* BitBtn3;    // "Item buttons"
    QPushButton* SpeedButton1;   // "Line settings"
    QPushButton* SpeedButton2;   // "Stock items"
    QCheckBox* CheckBox1;    // "Selected item buttons have pictures"

    void FormActivate();
    void GenerateLineButtons();
    void SmthBtn20Click();
    void SmthBtn19Click();
    void BitBtn3Click();
    void CheckBox1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SetButtonColor(int btnId);
    void ChangeColour(int btnId);
    // The pointer comes onto a button (selects it, lime) and leaves it (its
    // colour comes back).
    void ResetBtnColor(int btnId);
    void ColorToDefault(int btnId);
    // Moves the list of links to the selected button's row; true ("free")
    // when there is none.  "Create link" follows (never at the limit).
    bool CheckSmthButton();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadLines();
    void selectLink(int btnId);
    void updateCreate();
    const SetupLine* selectedLine() const;

    QString dataFolder_;
    StockScreens& stock_;
    std::unique_ptr<ButtonSetup> setup_;
    std::vector<SetupLine> lines_;
    std::vector<StockLineButton> links_;
    FlowLayout* flow_ = nullptr;
    QScrollArea* area_ = nullptr;
    bool activated_ = false;
    bool usePictures_ = true;
    bool atLimit_ = false;
    bool linking_ = false;   // a link is being created or removed
    QColor remembered_;   // the face of the button under the pointer
};

class THospDefineItemBtns : public QDialog {
    Q_OBJECT
public:
    THospDefineItemBtns(QString dataFolder, StockScreens& stock, QWidget* parent = nullptr);
    ~THospDefineItemBtns() override;

    int iCoyCode = 0;
    QString sStkLine;
    bool bUsePics = false;
    bool bFrmCashReg = false;
    int iBtnIdx = -1;

    QLineEdit* edSearch;
    QLabel* SearchResult;
    std::vector<QRadioButton*> RadioGroup1;
    QWidget* ButtonArea;
    QLineEdit* EdMatCode;
    QLineEdit* EdShortDesc;
    QPushButton* BitBtn1;   // "Accept"
    QPushButton* BitBtn2;   // "Clear button"
    QTableWidget* DBGrid1;  // the line's items
    QLabel* Label6;         // discontinued legend
    QLabel* Label7;         // limit message
    QPushButton* AdvSmoothButton3;   // "Get picture"
    QPushButton* AdvSmoothButton1;   // "Stock items"
    QPushButton* AdvSmoothButton2;   // "Clear all buttons"
    QPushButton* BitBtn3;            // "Back"

    void FormActivate();
    void UpDateLineQu();
    void SetButtons();
    void CheckForButton();
    void StockItemsClicked(int btnId);
    void ChangeColour(int btnId);
    void BitBtn1Click();
    void BitBtn2Click();
    void ClearAllButtons();
    void AdvSmoothButton3Click();
    void AdvSmoothButton1Click();
    void SearchForDescription();
    // Every button but the selected one (lime) in the colour of its number.
    void ResetButtonColors();
    // The pointer leaves a text button: the colour it had before it was
    // clicked comes back.  A picture button: sky blue, then
    // ResetButtonColors.
    void ColorToDefault(int btnId);
    void ChangeBtnState(int btnId);
    // Swaps the limit message's text and background colours.
    void Timer1Timer();
    bool blinking() const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    int limit() const;
    void paintLimitMessage();
    const LineItem* selectedItem() const;

    QString dataFolder_;
    StockScreens& stock_;
    std::unique_ptr<ButtonSetup> setup_;
    std::vector<LineItem> items_;
    std::vector<ItemButton> buttons_;
    FlowLayout* flow_ = nullptr;
    QScrollArea* area_ = nullptr;
    bool activated_ = false;
    bool atLimit_ = false;
    QColor remembered_;   // the face of the button last clicked; invalid: none
    std::unique_ptr<platform::Timer> Timer1;   // the limit message's blinking
    bool swapped_ = false;
};

} // namespace forms
} // namespace brindle::pos
