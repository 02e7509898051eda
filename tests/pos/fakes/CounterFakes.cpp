/*
 * Plays the cashier, the customer display and the tender screens for counter tests, with no window
 * or device behind them. Tests queue steps and answers beforehand; when the counter calls a seam,
 * the fake records the call and then takes the next entry from the front of that seam's queue.
 * Each kind of prompt has its own queue, so order matters within a kind, and `shown` keeps the
 * order across kinds. A prompt with an empty queue fails the test, whereas a tender screen with an
 * empty queue returns a default result.
 */
#include "CounterFakes.h"

#include <gtest/gtest.h>

namespace brindle::testing {

// A step left over means that the counter never opened a dialog the test counted on. The check
// runs when the fake is destroyed, so the fake has to be destroyed while its test is still running
// for the failure to count against it.
FakeCounterPrompts::~FakeCounterPrompts()
{
    EXPECT_TRUE(logons_.empty()) << logons_.size() << " scripted logon(s) not used";
    EXPECT_TRUE(suspends_.empty()) << suspends_.size() << " scripted lock dialog(s) not used";
    EXPECT_TRUE(confirms_.empty()) << confirms_.size() << " scripted answer(s) not used";
    EXPECT_TRUE(options_.empty()) << options_.size() << " scripted option dialog(s) not used";
    EXPECT_TRUE(details_.empty()) << details_.size() << " scripted detail dialog(s) not used";
}

FakeCounterPrompts& FakeCounterPrompts::onLogon(LogonStep step)
{
    logons_.push_back(std::move(step));
    return *this;
}

FakeCounterPrompts& FakeCounterPrompts::onSuspend(SuspendStep step)
{
    suspends_.push_back(std::move(step));
    return *this;
}

FakeCounterPrompts& FakeCounterPrompts::answerConfirm(bool yes)
{
    confirms_.push_back(yes);
    return *this;
}

bool FakeCounterPrompts::cashierLogon(pos::CashierLogon& rules, const QString& caption, QString& message)
{
    shown << QStringLiteral("logon: ") + caption;
    // Copied before the step runs, because the step receives the message by reference and may
    // change it.
    offeredMessage = message;
    if (logons_.empty()) {
        ADD_FAILURE() << "a cashier logon nobody scripted";
        return false;
    }
    // The step is moved out and removed before it is called, so if it leads to another logon, that
    // one takes the next step in the queue and not this one again.
    LogonStep step = std::move(logons_.front());
    logons_.pop_front();
    // A step that returns true is not enough: the rules must also have the cashier logged on, so a
    // script cannot claim a logon that they refused.
    return step(rules, message) && rules.bLoggedOn;
}

bool FakeCounterPrompts::suspend(pos::SuspendCheck& rules, const QString& caption, bool cancelVisible)
{
    shown << QStringLiteral("suspend: ") + caption;
    lastCancelVisible = cancelVisible;
    if (suspends_.empty()) {
        ADD_FAILURE() << "a lock dialog nobody scripted";
        return false;
    }
    SuspendStep step = std::move(suspends_.front());
    suspends_.pop_front();
    return step(rules);
}

bool FakeCounterPrompts::confirm(const QString& question, const QString&, const QString&)
{
    shown << QStringLiteral("confirm: ") + question;
    if (confirms_.empty()) {
        // The question is printed with the failure to show which one lacked an answer; the counter
        // is then told no.
        ADD_FAILURE() << "a question nobody scripted: " << question.toStdString();
        return false;
    }
    const bool yes = confirms_.front();
    confirms_.pop_front();
    return yes;
}

QString FakeCounterPrompts::payOutReason()
{
    shown << QStringLiteral("payout reason");
    if (payOutReasons.empty()) {
        ADD_FAILURE() << "a pay-out reason nobody scripted";
        return {};
    }
    QString reason = payOutReasons.front();
    payOutReasons.pop_front();
    return reason;
}

void FakeCounterPrompts::showChange(double change)
{
    shown << QStringLiteral("change: %1").arg(change, 0, 'f', 2);
}

void FakeCounterPrompts::showCashOut(double amount)
{
    shown << QStringLiteral("cash out: %1").arg(amount, 0, 'f', 2);
}

FakeCounterPrompts& FakeCounterPrompts::onOptions(OptionStep step)
{
    options_.push_back(std::move(step));
    return *this;
}

FakeCounterPrompts& FakeCounterPrompts::onDetails(DetailStep step)
{
    details_.push_back(std::move(step));
    return *this;
}

void FakeCounterPrompts::showOptions(pos::OptionButtons& dialog)
{
    shown << QStringLiteral("options %1: %2").arg(dialog.level).arg(dialog.caption());
    if (options_.empty()) {
        ADD_FAILURE() << "an option dialog nobody scripted: " << dialog.caption().toStdString();
        return;
    }
    OptionStep step = std::move(options_.front());
    options_.pop_front();
    step(dialog);
}

void FakeCounterPrompts::showDetails(pos::DetailsPrompt& dialog)
{
    shown << QStringLiteral("details: %1").arg(dialog.caption());
    if (details_.empty()) {
        ADD_FAILURE() << "a detail dialog nobody scripted: " << dialog.caption().toStdString();
        return;
    }
    DetailStep step = std::move(details_.front());
    details_.pop_front();
    step(dialog);
}

FakeCounterPrompts::LogonStep typeCashier(const QString& id, const QString& password)
{
    // Captures copies, since the step runs long after typeCashier() has returned. The id goes in
    // first because okEnabled() is asked after it, and while OK is disabled the password is never
    // tried.
    return [id, password](pos::CashierLogon& rules, QString&) {
        rules.idChanged(id);
        return rules.okEnabled() && rules.logOn(password);
    };
}

FakeCounterPrompts::SuspendStep typeUsers(std::vector<std::pair<QString, QString>> tries)
{
    return [tries](pos::SuspendCheck& rules) {
        for (const auto& [number, password] : tries) {
            // Each try leaves the number field before it submits, in the order a user would. The
            // first accepted try ends the loop, so later ones are not submitted; an empty list
            // returns false.
            rules.userNumberLeft(number);
            if (rules.submit(number, password) == pos::SuspendCheck::Result::Accepted)
                return true;
        }
        return false;
    };
}

FakeCounterPrompts::SuspendStep typeUser(const QString& number, const QString& password)
{
    return typeUsers({{number, password}});
}

bool FakeLineDisplay::open(const QString& deviceName)
{
    calls << QStringLiteral("open ") + deviceName;
    return true;
}

bool FakeLineDisplay::claim(int timeoutMs)
{
    calls << QStringLiteral("claim %1").arg(timeoutMs);
    return true;
}

void FakeLineDisplay::setEnabled(bool enabled)
{
    // The flag is written as a number, so the recorded call reads "enabled 1" or "enabled 0".
    calls << QStringLiteral("enabled %1").arg(enabled);
}

int FakeLineDisplay::checkHealth(int level)
{
    calls << QStringLiteral("health %1").arg(level);
    return health;
}

void FakeLineDisplay::clearText()
{
    calls << QStringLiteral("clear");
}

void FakeLineDisplay::displayTextAt(int row, int column, const QString& text, int)
{
    calls << QStringLiteral("text %1,%2 %3").arg(row).arg(column).arg(text);
    if (onText)
        onText(text);
}

void FakeLineDisplay::release()
{
    calls << QStringLiteral("release");
}

pos::TenderResult FakeTenderScreens::tender(const pos::TenderRequest& request)
{
    tenders.push_back(request);
    // Runs after the request is recorded and before a result is taken, so the callback can find
    // the request in `tenders` and can still queue the result that this same call returns.
    if (duringTender)
        duringTender(request);
    if (tenderResults.empty())
        return {};
    pos::TenderResult r = tenderResults.front();
    tenderResults.pop_front();
    return r;
}

pos::PayMethodResult FakeTenderScreens::payMethod(const pos::PayMethodRequest& request, pos::CounterSession&)
{
    payMethods.push_back(request);
    if (payMethodResults.empty())
        return {};
    pos::PayMethodResult r = payMethodResults.front();
    payMethodResults.pop_front();
    return r;
}

} // namespace brindle::testing
