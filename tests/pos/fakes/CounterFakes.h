#pragma once
// Recording fakes of the counter's seams, for every test of the counter.
//
//   FakeCounterPrompts prompts;
//   prompts.onLogon([](CashierLogon& r, QString&) { r.idChanged("101"); return r.logOn(); });
//   CounterSeams seams = fakes.seams();
//
// Each fake records what it was asked, in order; a prompt nobody scripted
// fails the test and answers as a cancelled dialog.
#include "pos/CounterAccess.h"
#include "pos/DetailItems.h"
#include "pos/OptionButtons.h"
#include "pos/seams/CounterPrompts.h"
#include "pos/seams/LineDisplay.h"
#include "pos/seams/SaleDocuments.h"
#include "pos/seams/StockScreens.h"
#include "pos/seams/TenderScreens.h"
#include "pos/CounterSession.h"
#include "platform/Printers.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace brindle::testing {

class FakeCounterPrompts : public pos::CounterPrompts {
public:
    using LogonStep = std::function<bool(pos::CashierLogon&, QString& message)>;
    using SuspendStep = std::function<bool(pos::SuspendCheck&)>;
    // What the cashier does in an option dialog or the detail dialog; the
    // dialog closes when the step returns ("Finished", "Return to POS").
    using OptionStep = std::function<void(pos::OptionButtons&)>;
    using DetailStep = std::function<void(pos::DetailsPrompt&)>;

    ~FakeCounterPrompts() override;

    FakeCounterPrompts& onLogon(LogonStep step);
    FakeCounterPrompts& onSuspend(SuspendStep step);
    FakeCounterPrompts& answerConfirm(bool yes);
    FakeCounterPrompts& onOptions(OptionStep step);
    // Option steps scripted for a dialog that did not open are dropped.
    void dropUnusedOptions() { options_.clear(); }
    FakeCounterPrompts& onDetails(DetailStep step);

    // Captions of the dialogs shown, in order ("logon: <caption>",
    // "suspend: <caption>", "confirm: <question>", "change: <amount>",
    // "cash out: <amount>", "options <level>: <caption>", "details: <caption>").
    QStringList shown;
    // The receipt message the last logon was offered.
    QString offeredMessage;
    // Whether the last suspend dialog could be cancelled.
    bool lastCancelVisible = false;

    bool cashierLogon(pos::CashierLogon& rules, const QString& caption, QString& message) override;
    bool suspend(pos::SuspendCheck& rules, const QString& caption, bool cancelVisible) override;
    bool confirm(const QString& question, const QString& yesCaption, const QString& noCaption) override;
    void showChange(double change) override;
    void showCashOut(double amount) override;
    void showOptions(pos::OptionButtons& dialog) override;
    void showDetails(pos::DetailsPrompt& dialog) override;
    // Answers "payout reason" with the next of payOutReasons; none left
    // fails the test.
    QString payOutReason() override;
    std::deque<QString> payOutReasons;

private:
    std::deque<LogonStep> logons_;
    std::deque<SuspendStep> suspends_;
    std::deque<bool> confirms_;
    std::deque<OptionStep> options_;
    std::deque<DetailStep> details_;
};

// A logon step: types the id, presses OK with the password.
FakeCounterPrompts::LogonStep typeCashier(const QString& id, const QString& password = {});
// A suspend step that keeps submitting the tries until one is accepted or
// the tries run out; the dialog's result is whether one was accepted.
FakeCounterPrompts::SuspendStep typeUser(const QString& number, const QString& password);
FakeCounterPrompts::SuspendStep typeUsers(std::vector<std::pair<QString, QString>> tries);

class FakeLineDisplay : public pos::LineDisplay {
public:
    bool installed = true;
    int health = 0;
    QStringList calls;   // "open LineDisplay", "claim 100", "text 0,0 Shop", "clear", "release"

    bool driverInstalled() const override { return installed; }
    bool open(const QString& deviceName) override;
    bool claim(int timeoutMs) override;
    void setEnabled(bool enabled) override;
    int checkHealth(int level) override;
    void clearText() override;
    void displayTextAt(int row, int column, const QString& text, int attribute) override;
    void release() override;
};

class FakeTenderScreens : public pos::TenderScreens {
public:
    std::vector<pos::TenderRequest> tenders;
    std::vector<pos::PayMethodRequest> payMethods;
    std::deque<pos::TenderResult> tenderResults;   // answered in order; none left: not accepted
    std::deque<pos::PayMethodResult> payMethodResults;
    // Runs while a tender screen is open (a card approved there).
    std::function<void(const pos::TenderRequest&)> duringTender;

    pos::TenderResult tender(const pos::TenderRequest& request) override;
    pos::PayMethodResult payMethod(const pos::PayMethodRequest& request, pos::CounterSession& session) override;
};

class FakeSaleDocuments : public pos::SaleDocuments {
public:
    std::vector<pos::ReceiptRequest> receipts;
    std::vector<pos::OrderDocketRequest> orderDockets;
    std::vector<pos::PackageListRequest> packageLists;
    bool confirmPackages = true;

    bool failReceipts = false;      // each receipt throws DocumentNotPrinted
    bool failOrderDockets = false;  // each order docket throws DocumentNotPrinted
    // The current printer's index when each order docket was printed.
    std::vector<int> orderDocketPrinters;

    void printReceipt(const pos::ReceiptRequest& request) override
    {
        receipts.push_back(request);
        if (failReceipts)
            throw pos::DocumentNotPrinted("the receipt printer is out of paper");
    }
    void printOrderDocket(const pos::OrderDocketRequest& request) override
    {
        orderDockets.push_back(request);
        orderDocketPrinters.push_back(platform::Printers::instance().currentIndex());
        if (failOrderDockets)
            throw pos::DocumentNotPrinted("the kitchen printer is off line");
    }
    bool showPackageList(const pos::PackageListRequest& request) override
    {
        packageLists.push_back(request);
        return confirmPackages;
    }
};

class FakeStockScreens : public pos::StockScreens {
public:
    std::vector<pos::StockHubRequest> hubs;
    std::vector<int> stockControls;
    std::vector<pos::ItemImageRequest> images;
    std::optional<QString> stockLineChoice;
    int stockLinePicks = 0;

    void openStockHub(const pos::StockHubRequest& request) override { hubs.push_back(request); }
    void openStockControl(int iCoyCode) override { stockControls.push_back(iCoyCode); }
    std::optional<QString> pickStockLine(int) override
    {
        ++stockLinePicks;
        return stockLineChoice;
    }
    void showItemImage(const pos::ItemImageRequest& request) override { images.push_back(request); }
};

// One of each, and the seams made of them.
struct CounterFakes {
    FakeCounterPrompts prompts;
    FakeLineDisplay display;
    FakeTenderScreens tenders;
    FakeSaleDocuments documents;
    FakeStockScreens stock;

    pos::CounterSeams seams() { return {prompts, display, tenders, documents, stock}; }
};

} // namespace brindle::testing
