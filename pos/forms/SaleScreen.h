#pragma once
// The sale screen TJXPOSaleQSForm: the cashier's full-screen counter.  It
// owns a CounterSession (pos/CounterSession.h) and only shows it: buttons,
// keys and text go to the session, and every change the session reports
// redraws the screen.  The main menu's "Cash register" creates it with the
// company and the EFTPOS flag, shows it modally and frees it.
//
// Regions, top to bottom and left to right: the left button column Panel5,
// the docket grid DBGrid1, the due amount TotalEdit with the refund marker
// Label2, the command block Panel6, the entry fields Panel2 with the
// numeric pad AdvSmoothPanel1, the stock-line buttons StkLinePanel, and the
// overlays Panel1 (item buttons) with the weigh panel Panel3.  Buttons whose
// commands later parts of the counter bring are laid out here and connected
// when their command is built.
#include "pos/CounterSession.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>

#include <array>
#include <vector>
#include <functional>
#include <optional>
#include <memory>

class QKeyEvent;
class QWheelEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QWidget;

namespace brindle::platform {
class Paths;
}

namespace brindle::pos {

class CounterReview;
class DocketLifeCycle;
class EntryKeys;
class FormCounterPrompts;
class LineCommands;
class LineDialogs;
class FormDocketScreens;
struct UnbuiltSeams;
class SaleCompletionFlow;
class TouchButtons;
class TWZCustomerDisplay;

// The tender screens, sale documents and stock screens of the subsystems
// the counter cannot reach itself, joined by the program's opener of the
// sale screen; attached is called with the new session (the tender screens
// complete its dockets).  Without them the counter says the screens are not
// built.
struct SaleScreenJoin {
    TenderScreens* tenders = nullptr;
    SaleDocuments* documents = nullptr;
    StockScreens* stock = nullptr;
    LineDisplay* lineDisplay = nullptr;   // the lane's pole display; none: NoLineDisplay
    std::function<void(CounterSession&)> attached;
};

class TJXPOSaleQSForm : public QDialog {
    Q_OBJECT
public:
    // seams: the counter's seams; nullptr gives the real dialogs and the
    // stand-ins for the screens of other subsystems.
    TJXPOSaleQSForm(const platform::Paths& paths, int iCoyCode, bool bEFTPOSon, CounterSeams* seams = nullptr,
                    QWidget* parent = nullptr, const SaleScreenJoin& join = {});
    ~TJXPOSaleQSForm() override;

    CounterSession& session() { return *session_; }
    CounterReview& review() { return *review_; }
    // The keys, the line commands and the docket life-cycle
    // (pos/forms/SaleScreenKeys.cpp connects them).
    EntryKeys& keys() { return *keys_; }
    DocketLifeCycle& lifeCycle() { return *lifeCycle_; }
    // The touch buttons and the weigh panel (pos/TouchButtons.h, drawn by
    // pos/forms/SaleScreenTouch.cpp).
    TouchButtons& touch() { return *touch_; }
    // The second monitor while it is open.
    TWZCustomerDisplay* customerDisplay() const { return customerDisplay_.get(); }
    // The buttons drawn, in their flow panels' order.
    std::vector<QPushButton*> StkLineBtnArray;
    std::vector<QPushButton*> StkItemsBtnArray;

    // Left button column.
    QWidget* Panel5;
    QPushButton* Button4;            // "Lock POS" / "Log on to POS"
    QPushButton* SmthBtn5;           // "Pay out"
    QPushButton* AdvSmoothButton5;   // "Print order"
    QPushButton* AdvSmoothButton6;   // "Docket discount"
    QPushButton* Button3;            // "Tax exempt"
    QPushButton* BitBtn14;           // "Review sale F8"
    QPushButton* BitBtn2;            // "Other tenders "
    QPushButton* AdvSmoothButton8;   // "Refresh due Amount"
    // Docket and due amount.
    QTableWidget* DBGrid1;
    QLabel* Label1;                  // "Due :"
    QLineEdit* TotalEdit;
    QLabel* Label2;                  // refund marker
    // Command block.
    QWidget* Panel6;
    QPushButton* AdvSmoothButton7;   // "Void docket"
    QPushButton* BitBtn1;            // "Void item F6"
    QPushButton* Button5;            // "Exit POS"
    QPushButton* BitBtn6;            // "To manual F3"
    QPushButton* SmthBtn3;           // "Stock list  F12"
    QPushButton* BitBtn26;           // "Open   drawer"
    QPushButton* SaveBtn;            // "Accept item F4"
    QPushButton* BitBtn5;            // "Change item F7"
    QPushButton* CancelBtn;          // "Clear fields F5"
    QPushButton* SmthBtn1;           // "Hold sale"
    QPushButton* SmthBtn2;           // "Rel. sale"
    QPushButton* AdvSmoothButton10;  // "Item disc"
    QPushButton* AdvSmoothButton11;  // "Item text"
    QPushButton* BitBtn7;            // "Refund / Credit F9"
    QPushButton* AdvSmoothButton2;   // "EFTPOS"
    QPushButton* AdvSmoothButton3;   // "Cash"
    QPushButton* AdvSmoothButton4;   // "Cash EFTPOS"
    QPushButton* AdvSmoothButton9;   // "Credit card"
    // Entry fields and pad.
    QWidget* Panel2;
    QLineEdit* MatCodeEdit;
    QLabel* CodeDescLabel;
    QLineEdit* NoUnitsEdit;
    QLineEdit* edUnitPrice;
    QLineEdit* CashEdit;
    // The captions of the entry rows, set for items or for an amount.
    QLabel* MatCodeCaption;
    QLabel* NoUnitsCaption;
    QLabel* UnitPriceCaption;
    QLabel* CashCaption;
    QWidget* AdvSmoothPanel1;
    std::array<QPushButton*, 15> NumBtn{};   // NumBtn0..NumBtn13 and NumBtn15
    // Stock-line buttons.
    QWidget* StkLinePanel;
    QScrollArea* ScrollBox1;
    QWidget* FlowPanel1;
    // Item-button overlay and weigh panel.
    QWidget* Panel1;
    QLineEdit* edQty;
    QPushButton* AdvSmoothButton1;   // "Finished"
    QScrollArea* ScrollBox2;
    QWidget* FlowPanel2;
    QWidget* Panel3;
    QLineEdit* edUnitRate;
    QLineEdit* edWeight;
    QLineEdit* edAmount;
    QPushButton* Button16;           // "Accept"
    QPushButton* Button14;           // "Get weight"
    QPushButton* Button17;           // "Clear"
    QPushButton* Button15;           // "Cancel"
    QWidget* Panel4;                 // main panel

public slots:
    void FormActivate();
    void Button4Click();
    void Button5Click();
    void AdvSmoothButton8Click();
    void TotalEditEnter();
    void BitBtn14Click();
    void BitBtn2Click();
    void SmthBtn3Click();

public:
    void done(int result) override;
    // Escape does not close the counter; only "Exit POS" does.
    void reject() override {}

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A modal window over the screen (a question, a tender screen) holds
    // every button of the screen until it closes (holdCommands).
    bool event(QEvent* event) override;

private:
    void redraw();
    void FixDBGridColumnsWidth();
    void connectEntryKeys();
    void drawEntryKeys();
    void connectTouchButtons();
    void drawTouchButtons();
    void drawItemButtons();
    // Scrolls the button area or grid under the pointer; true when the
    // wheel is spent.
    bool FormMouseWheel(QObject* watched, QWheelEvent* event);
    void OpenSecondDisplay();
    void afterCommand();
    // While held, the screen's buttons emit nothing, whatever presses them
    // (a screen reader's actions reach a window a modal one blocks).
    void holdCommands(bool hold);
    std::optional<DocketLine> selectedLine() const;

    std::unique_ptr<FormCounterPrompts> prompts_;
    std::unique_ptr<UnbuiltSeams> unbuilt_;
    std::unique_ptr<CounterSession> session_;
    std::unique_ptr<FormDocketScreens> docketScreens_;
    std::unique_ptr<CounterReview> review_;
    std::unique_ptr<LineCommands> lineCommands_;
    std::unique_ptr<DocketLifeCycle> lifeCycle_;
    std::unique_ptr<EntryKeys> keys_;
    std::unique_ptr<LineDialogs> lineDialogs_;
    std::unique_ptr<SaleCompletionFlow> completion_;
    std::unique_ptr<TouchButtons> touch_;
    std::unique_ptr<TWZCustomerDisplay> customerDisplay_;
    QString shownItemButtons_;   // the line and edQty whose buttons are drawn
    QObject* focusWatch_ = nullptr;   // the entry fields' focus changes (gone before the fields)
    void connectSaleCompletion();
    bool closed_ = false;
    std::vector<QPointer<QAbstractButton>> heldButtons_;
    QString shownDocket_;   // what the grid shows: docket, total, postings
};

// Creates the sale screen for the company, shows it modally through
// platform::dialogs() and frees it: what the main menu's "Cash register"
// does.
void runSaleScreen(const platform::Paths& paths, int iCoyCode, bool bEFTPOSon, QWidget* owner = nullptr,
                   const SaleScreenJoin& join = {});

} // namespace brindle::pos
