#pragma once
// The tender screens' forms: the plain tender screen TTSPayForm, the EFTPOS
// tender screen TTSEFTPOSPayForm and the payment-method screen
// TTSQSPayMethodForm.  They only bind widgets to the rules objects
// (TenderAmounts, EftposTender, PayMethodRules) and redraw from them after
// every event; PaymentScreens shows them through platform::dialogs() for
// the counter.
#include "tender/EftposTender.h"
#include "tender/PayMethod.h"
#include "tender/TenderAmounts.h"
#include "pos/SaleCompletion.h"
#include "pos/seams/TenderScreens.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brindle::payment {

// The amount fields, keypad and quick values both tender screens share.
class TenderFormBase : public QDialog {
    Q_OBJECT
public:
    // The screen's amounts are a member of the screen, made after this base:
    // the screen binds them in its constructor's body (bindAmounts).
    TenderFormBase(bool eftposButtons, QWidget* parent);

    QLabel* Label4;
    QLabel* Label3;
    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QLineEdit* Edit2;
    QLabel* Label5;
    QLineEdit* CashOutEdit;
    QPushButton* SpeedButton1;  // "Enter here" / "Enter here first"
    QPushButton* Button11;      // "Accept"
    QPushButton* Button13;      // "Cancel"
    std::array<QPushButton*, 14> NumBtn{};
    std::array<QPushButton*, 16> quickValues{};   // in the order of kQuickValues

    // The sixteen quick-value amounts.
    static const std::array<double, 16> kQuickValues;

    // Redraws every control from the rules; closes when they ask to.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void accept_();
    virtual void cancel_();
    virtual void refreshMore() {}
    int fieldOf(QObject* edit) const;
    // Stops the widgets reaching the rules: the derived form calls it before
    // its rules object goes, since the widgets outlive it.
    void unbind();

    void bindAmounts(TenderAmounts& amounts) { amounts_ = &amounts; }
    TenderAmounts* amounts_ = nullptr;
    QWidget* cardColumn_ = nullptr;   // where the EFTPOS form adds its buttons
    bool syncing_ = false;
};

class TTSPayForm : public TenderFormBase {
    Q_OBJECT
public:
    explicit TTSPayForm(QWidget* parent = nullptr);
    ~TTSPayForm() override;
    TenderAmounts rules{TenderPolicy::Plain};

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
};

class TTSEFTPOSPayForm : public TenderFormBase {
    Q_OBJECT
public:
    TTSEFTPOSPayForm(EftposProvider& provider, pos::SaleRecords& records, const QString& traceFolder,
                     QWidget* parent = nullptr);
    ~TTSEFTPOSPayForm() override;
    EftposTender tender;

    QLineEdit* edMessage;
    QLineEdit* edMessage2;
    QPushButton* Button12;           // "Clear"
    QPushButton* BitBtn3;            // "To pinpad"
    QPushButton* Button17;           // "To manual"
    QPushButton* Button18;           // "Yes" (the pinpad's question)
    QPushButton* Button19;           // "No"
    QPushButton* AdvSmoothButton12;  // "Add cash out"
    QPushButton* AdvSmoothButton13;  // "Last receipt"

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void accept_() override;
    void cancel_() override;
    void refreshMore() override;
};

class TTSQSPayMethodForm : public QDialog {
    Q_OBJECT
public:
    TTSQSPayMethodForm(PayMethodContext context, PayMethodRules::TenderRunner runTender,
                       PayMethodRules::RefundTypePrompt selectRefundType, QWidget* parent = nullptr);
    PayMethodRules rules;

    QLabel* SmthLabel2;
    QLabel* Label13;   // total tendered
    QLabel* Label15;   // balance due
    QLineEdit* edChange;
    QPushButton* BitBtn8;   // "Cash / Coupon"
    QPushButton* BitBtn16;  // "Offline EFTPOS"
    QPushButton* BitBtn10;  // "EFTPOS / Coupon"
    QPushButton* BitBtn13;  // "Coupon"
    QPushButton* BitBtn1;   // "Cancel"
    QPushButton* Button1;   // "Accept F2"

    void refresh();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The tender screens as the counter opens them (pos/seams/TenderScreens.h).
// The EFTPOS tender screen stamps the docket of the attached counter and
// reaches the lane's provider.
class PaymentScreens : public pos::TenderScreens {
public:
    explicit PaymentScreens(EftposProvider& provider);

    // The counter whose dockets the screens complete.
    void attach(pos::CounterSession* session) { session_ = session; }

    // The refund-type dialog (TSelRefundForm) of the completing-sales
    // screens: "CASH", "EFTPOS", "CREDIT", or empty when cancelled.
    std::function<QString()> selectRefundType;

    pos::TenderResult tender(const pos::TenderRequest& request) override;
    pos::PayMethodResult payMethod(const pos::PayMethodRequest& request, pos::CounterSession& session) override;
    // One tender screen with every field it hands back.
    TenderOutcome runTender(const pos::TenderRequest& request);

private:
    EftposProvider& provider_;
    pos::CounterSession* session_ = nullptr;
    pos::CompletionSteps steps_;
    // A docket's card payment approved but not yet stored.
    std::optional<KeptCardPayment> kept_;
};

} // namespace brindle::payment
